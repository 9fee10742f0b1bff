// ε-closures and an ε-NFA to an automaton without ε-transitions: a state
// gets the transitions of its closure, and is final when its closure holds a
// final state.
#pragma once

#include <cstdint>
#include <vector>

#include "grammar/automata/automaton.h"

namespace chaingen {

// Each state's ε-closure, its states in increasing id order.
std::vector<std::vector<std::uint32_t>> epsilonClosures(const FiniteAutomaton& automaton);

AutomatonResult removeEpsilon(const FiniteAutomaton& automaton,
                              const ConstructionOptions& options = {});

}  // namespace chaingen
