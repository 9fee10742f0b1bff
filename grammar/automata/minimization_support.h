// What the two minimizations share: the reachable part of a DFA completed,
// and the automaton of a partition into classes, numbered breadth-first.
#pragma once

#include <cstdint>
#include <vector>

#include "grammar/automata/automaton.h"

namespace chaingen::automata {

// The states reachable from the start (breadth-first, the start first),
// completed with the dead state when needed; a message for an automaton that
// is not deterministic.
AutomatonResult reachableComplete(const FiniteAutomaton& dfa, const ConstructionOptions& options);

// The DFA whose states are the classes of the complete `dfa` (a class named
// by its member, or by the set of its members), after `steps`.
AutomatonResult quotientDfa(const FiniteAutomaton& dfa, const std::vector<std::uint32_t>& classOf,
                            std::uint32_t classCount, std::vector<ConstructionStep> steps,
                            bool withSteps);

}  // namespace chaingen::automata
