// One generation run: read the six field texts and the rule rows, validate
// them in a fixed order, fill the rule table, generate the chains, and return
// either the first fault's message or the sorted chain list with its count.
//
// The window, the command line and the tests all drive this one function.
// It can also be split in two: `readGrammar` (validation.h, fast, on the
// caller's thread) and `generateChains` (possibly long, on a worker thread).
// This header is the listing's front door: it brings in the run's control
// (run_control.h) and validation (validation.h); the derivation of one chain
// is explain's (grammar/explain/derivation.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "grammar/core/grammar_state.h"
#include "grammar/core/run_control.h"
#include "grammar/core/validation.h"
#include "grammar/core/workbench_grammar.h"
#include "grammar/generation/chain_list.h"

namespace chaingen {

struct RunResult {
  RunStatus status = RunStatus::kOk;
  std::string message;           // the fault's text for every status but kOk
  ChainList chains;              // sorted, duplicates removed (kOk only)
  std::uint64_t chainCount = 0;  // chains.size() (kOk only)
  // `countChainsByLength` only: the chains of each length from 0, at least
  // up to the longest listed (the lengths after it have none).
  std::vector<std::uint64_t> chainsByLength;
};

// Generates the chains of the grammar held in `state` (after `readGrammar`
// succeeded). Does not modify `state`; safe to call on another thread while
// nobody writes `state`.
RunResult generateChains(const GrammarState& state, const RunControl& control = {});

// The number of chains `generateChains` would list, in `chainCount`, with an
// empty `chains`: the same search, without making and sorting the list (and,
// when every chain has one tree, without the search).
RunResult countChains(const GrammarState& state, const RunControl& control = {});

// The same count by length, in `chainsByLength` (and the whole in
// `chainCount`), with an empty `chains`; by arithmetic where that one is.
RunResult countChainsByLength(const GrammarState& state, const RunControl& control = {});

// The same three on the grammar already lowered from `state`
// (`lowerGrammar(state)`), for a request that reads the lowering for other
// work too: the run lowers nothing again. The limits are `state`'s, which
// may differ from those `lowered` was made with.
RunResult generateChains(const GrammarState& state, const WorkbenchGrammar& lowered,
                         const RunControl& control = {});
RunResult countChains(const GrammarState& state, const WorkbenchGrammar& lowered,
                      const RunControl& control = {});
RunResult countChainsByLength(const GrammarState& state, const WorkbenchGrammar& lowered,
                              const RunControl& control = {});

// `readGrammar` then `generateChains`.
RunResult runGeneration(const RunInput& input, GrammarState& state, const RunControl& control = {});

}  // namespace chaingen
