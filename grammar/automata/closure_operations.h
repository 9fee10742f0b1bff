// Concatenation, star and reversal of automata, by ε-transitions between
// copies (the ε-NFA a student draws).
#pragma once

#include "grammar/automata/automaton.h"

namespace chaingen {

AutomatonResult concatenateAutomata(const FiniteAutomaton& first, const FiniteAutomaton& second,
                                    const ConstructionOptions& options = {});
AutomatonResult starAutomaton(const FiniteAutomaton& automaton,
                              const ConstructionOptions& options = {});
// Every transition turned round; a new start state with ε-transitions to the
// old final states when there is not exactly one.
AutomatonResult reverseAutomaton(const FiniteAutomaton& automaton,
                                 const ConstructionOptions& options = {});

}  // namespace chaingen
