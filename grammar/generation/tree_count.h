// Counting the chains without listing them, for grammars where each chain
// has exactly one tree. Internal to the core.
//
// When every nonterminal the start symbol reaches is distinct (see engine.h:
// each rule has at most one nonterminal and no two rules of a nonterminal
// can make the same chain), a chain has exactly one tree, so the listed
// chains are as many as the trees of at most MaxChainLength symbols and
// MaxDepth steps. Those are counted by length, with arithmetic instead of
// making them one by one: a table of nonterminals x lengths when no tree
// within the length limit can take more than MaxDepth steps, otherwise one
// of nonterminals x lengths x steps. Counts are 64 bits; a count past that
// is not given.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "grammar/core/run_control.h"
#include "grammar/generation/engine_grammar.h"

namespace chaingen::detail {

// The number of chains of each length 0..maxChainLength the engine would
// list, when every chain has one tree, their number fits 64 bits, the table
// is small and the empty chain is not among them (its text may equal a
// listed chain's); nothing otherwise. `grammar` is the engine's lowering.
std::optional<std::vector<std::uint64_t>> countTreesByLength(Grammar grammar,
                                                             std::int64_t maxChainLength,
                                                             std::int64_t maxDepth,
                                                             const RunControl& control,
                                                             MemoryBudget& budget);

}  // namespace chaingen::detail
