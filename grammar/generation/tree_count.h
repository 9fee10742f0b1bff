// Counting the chains without listing them, for grammars where each chain
// has exactly one tree. Internal to the core.
//
// When every nonterminal the start symbol reaches is distinct (see engine.h:
// each rule has at most one nonterminal and no two rules of a nonterminal
// can make the same chain), a chain has exactly one tree, so the listed
// chains are as many as the trees of at most MaxChainLength symbols and
// MaxDepth steps. Those are counted by length and steps, a table of
// nonterminals x lengths x steps, instead of being made one by one.
#pragma once

#include <cstdint>
#include <optional>

#include "grammar/core/grammar_state.h"

namespace chaingen::detail {

// The number of chains the engine would list for `state`, when every chain
// has one tree, the count fits a 32-bit count, the table is small and the
// empty chain is not among them (its text may equal a listed chain's); nothing
// otherwise.
std::optional<std::uint64_t> countByTrees(const GrammarState& state);

}  // namespace chaingen::detail
