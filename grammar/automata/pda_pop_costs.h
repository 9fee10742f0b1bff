// The fewest input symbols an automaton reads to pop a stack symbol and
// everything it pushes in its place, from any state: a lower bound on the
// input left that a stack needs before it can be empty. For the top-down
// automaton of a grammar it is the length of a symbol's shortest terminal
// yield. Computed as the least fixed point of
//   cost(Z) = min over moves popping Z of [reads a symbol] + Σ cost(pushed),
// in rounds (a cheapest way to pop never repeats a symbol on a path, so
// |stack alphabet| + 1 rounds suffice), without recursion.
#pragma once

#include <cstdint>
#include <vector>

#include "grammar/automata/pda.h"

namespace chaingen {

inline constexpr std::uint64_t kNeverPopped = UINT64_MAX;  // saturated sums stay here

// By index in `automaton.stackAlphabet`; kNeverPopped when no computation pops it.
std::vector<std::uint64_t> popCosts(const PushdownAutomaton& automaton);

}  // namespace chaingen
