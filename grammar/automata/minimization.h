// Minimizing a DFA: the unreachable states removed, the automaton completed,
// then the classes of equivalent states refined round by round (0-, 1-,
// 2-equivalence, each round the table of classes a student fills in) until a
// round changes nothing; the minimal DFA's states are named by their classes.
// Hopcroft's algorithm gives the same automaton faster, without the rounds.
#pragma once

#include "grammar/automata/automaton.h"

namespace chaingen {

// Both take a deterministic automaton (a message otherwise) and give the
// complete minimal one, its states numbered in breadth-first order from the
// start over the alphabet in code point order, so that two minimal automata
// of one language come out the same.
AutomatonResult minimizeByRounds(const FiniteAutomaton& dfa,
                                 const ConstructionOptions& options = {});
AutomatonResult minimizeHopcroft(const FiniteAutomaton& dfa,
                                 const ConstructionOptions& options = {});

}  // namespace chaingen
