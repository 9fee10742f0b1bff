// An NFA (ε-transitions allowed) to a DFA by subsets: only the subset states
// reachable from the start's ε-closure, each named by its set ("{A,B}"), as
// the table a student fills in. Completed, the DFA gets the dead state "∅"
// for the empty set. Past the memory budget the construction stops with a
// message that says how many states it reached.
#pragma once

#include <vector>

#include "grammar/automata/automaton.h"

namespace chaingen {

AutomatonResult subsetConstruction(const FiniteAutomaton& nfa, bool complete,
                                   const ConstructionOptions& options = {});

// A complete DFA of the automaton over `alphabet` (a superset of its own;
// empty: its own): a DFA is only completed, with the dead state "∅" where a
// transition is missing; any other automaton goes through the subsets.
AutomatonResult toCompleteDfa(const FiniteAutomaton& automaton,
                              const std::vector<char32_t>& alphabet = {},
                              const ConstructionOptions& options = {});

}  // namespace chaingen
