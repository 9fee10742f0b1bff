// The mirror of a left-linear grammar: a right-linear grammar with the same
// chains and the same trees, read from the other end. Internal to the core.
//
// A left-linear grammar (every rule B u or u: at most one nonterminal, first)
// is an automaton that reads a chain from its start: a fresh start state I,
// a rule A -> u read as the move I --u--> A, a rule A -> B u as B --u--> A,
// and the start symbol S the accepting state. Written as rules again, each
// move X --u--> A is X -> u A, and, when A is S, also X -> u (the chain may
// end there). A tree of S of k steps is a path of k moves from I that ends
// in S, and such a path is one tree of I of k steps in the mirror, each of
// its rules one step: the same chains, each with as many trees and steps,
// so a listing within the same limits is the same. The ordered walk takes
// the mirror when the grammar itself is not right-linear (S -> Sa | Sb | a |
// b becomes I -> a | aS | b | bS, S -> a | aS | b | bS).
#pragma once

#include <optional>

#include "grammar/generation/engine_grammar.h"

namespace chaingen::detail {

// The mirror of `grammar` when each of its rules is left-linear; nothing
// otherwise. Its start symbol is one nonterminal more than `grammar` has.
std::optional<Grammar> mirrorLeftLinear(const Grammar& grammar);

}  // namespace chaingen::detail
