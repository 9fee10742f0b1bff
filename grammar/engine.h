// The chain engine: every terminal chain of at most MaxChainLength symbols
// that some parse tree with at most MaxDepth rule applications derives from
// the start symbol. Internal to the core; `generateChains` wraps it.
//
// Glossary: cost = steps = rule applications (the nodes of a parse tree); a
// piece is the terminal chain a nonterminal derives in a subtree; an item is
// one (nonterminal, piece) with the least cost known for it.
//
// A chain is listed by a depth-bounded search exactly when it has such a
// parse tree (each derivation step is one node of the tree, and a tree is one
// leftmost and one rightmost derivation of the same length), so the engine
// works on trees, not derivations: it computes, for each nonterminal, the
// pieces it derives and the fewest steps each needs, cheapest first (a
// Knuth-style generalisation of Dijkstra's algorithm). Every subtree's piece
// is part of the final chain, so pieces longer than the nonterminal's share
// of the length limit, or costlier than its share of the step limit, are
// never stored. The cost follows the number of pieces, not of derivations,
// and nothing recurses on the input's size.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "grammar/chain_store.h"
#include "grammar/generation_run.h"
#include "grammar/grammar_state.h"
#include "grammar/large_array.h"

namespace chaingen::detail {

struct EngineOutput {
  RunStatus status = RunStatus::kOk;
  std::shared_ptr<ChainStore> store;
  std::vector<std::uint32_t> sortedIds;  // the start symbol's pieces, sorted
};

EngineOutput runEngine(const GrammarState& state, const RunControl& control,
                       std::uint64_t memoryLimit);

struct DerivationOutput {
  RunStatus status = RunStatus::kOk;
  bool found = false;
  std::vector<std::string> forms;
};

// A least-steps derivation of one terminal chain, in the state's mode.
DerivationOutput deriveWithEngine(const GrammarState& state, const std::u32string& chain,
                                  const RunControl& control, std::uint64_t memoryLimit);

// Both sorts look at `stop` between passes and, when it is raised, end the
// engine's run as cancelled; only the engine calls them.
//
// Sorts item ids by their pieces' symbols (an in-place radix sort over keys
// of packed symbols; no recursion). `space`, when large enough, is used as
// working memory.
void sortPieces(const ChainStore& store, std::vector<std::uint32_t>& ids,
                LargeArray<std::uint64_t> space = {}, const std::atomic<bool>* stop = nullptr);

// Sorts packed pieces (an LSD radix sort of the words).
void sortKeys(LargeArray<std::uint64_t>& keys, const std::atomic<bool>* stop = nullptr);

// Working memory that sortPieces takes for each id.
std::size_t sortBytesPerPiece();

}  // namespace chaingen::detail
