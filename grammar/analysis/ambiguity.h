// Ambiguity within the limits: the listed chains that have two or more
// distinct parse trees of at most MaxDepth steps each.
//
// The engine keeps, for every item, the costs of its two cheapest distinct
// trees (2-best), so the cost stays near that of the listing run rather than
// that of enumerating derivations: a listed chain is ambiguous within the
// limits exactly when its second-cheapest tree has at most MaxDepth steps.
// Two trees differ when their shapes or the rules at some node differ, which
// is when their leftmost (or rightmost) derivations differ.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "grammar/core/grammar_state.h"
#include "grammar/core/run_control.h"
#include "grammar/core/workbench_grammar.h"

namespace chaingen {

struct AmbiguousChain {
  std::string chain;         // as listed (the empty chain as the empty symbol)
  std::int64_t steps;        // the cheapest tree's steps
  std::int64_t secondSteps;  // the next cheapest distinct tree's, at most MaxDepth
  // The number of trees of at most MaxDepth steps, when they were asked for
  // and counting them is cheap (a count over the chain's parts and the step
  // counts up to MaxDepth, within a fixed amount of work, without overflow).
  std::optional<std::uint64_t> trees;
};

struct Ambiguity {
  RunStatus status = RunStatus::kOk;   // kOutOfMemory or kCancelled: nothing else is set
  std::vector<AmbiguousChain> chains;  // shortest first, then in list order; at most `most`
  std::uint64_t total = 0;             // ambiguous listed chains in all
};

inline constexpr std::size_t kAmbiguousChainsShown = 100;

// The ambiguous listed chains of the grammar in `state` (after `readGrammar`
// succeeded): the first `most` of them, shortest first. With `countTrees`,
// each shown chain's trees within the limits are counted where that is cheap
// (some milliseconds a chain at most).
Ambiguity findAmbiguousChains(const GrammarState& state, std::size_t most = kAmbiguousChainsShown,
                              const RunControl& control = {}, bool countTrees = false);
// The same on the grammar already lowered from `state`.
Ambiguity findAmbiguousChains(const GrammarState& state, const WorkbenchGrammar& lowered,
                              std::size_t most = kAmbiguousChainsShown,
                              const RunControl& control = {}, bool countTrees = false);

}  // namespace chaingen
