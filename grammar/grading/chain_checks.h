// Checking many chains against one grammar: the grammar is lowered once, and
// each chain gets the verdict that checking it alone gives. A chain that
// runs out of the memory budget gets that status of its own and the next
// chain is checked as usual.
//
//   ChainChecker checker(state);      // after readGrammar() succeeded
//   for (line : lines) checkLine(checker.check(line, control));
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "grammar/core/grammar_state.h"
#include "grammar/core/run_control.h"
#include "grammar/explain/chain_parser.h"

namespace chaingen {

class ChainChecker {
 public:
  // `countTrees`: also count each chain's trees (for the machine-readable
  // verdict); the verdict itself does not need them. Building it may throw
  // std::bad_alloc.
  explicit ChainChecker(GrammarState state, bool countTrees = false);

  const GrammarState& state() const { return state_; }

  // The verdict on one chain (UTF-8; the empty chain is "" or the empty
  // symbol). `status` is kOutOfMemory or kCancelled when the work on this
  // chain ended early.
  ChainCheck check(std::string_view chain, const RunControl& control = {}) const;

  // The verdicts on `chains`, in their order, checked by up to `threads`
  // threads side by side; each thread's parse keeps within its share of the
  // memory budget. Progress is not reported.
  std::vector<ChainCheck> checkAll(std::span<const std::string_view> chains,
                                   const RunControl& control, unsigned threads) const;

 private:
  GrammarState state_;
  ChainGrammar grammar_;  // lowered once for every chain
};

// The verdict's line, or "Out of memory" / "Cancelled" for a chain whose
// check ended early.
std::string checkText(const ChainCheck& check);

}  // namespace chaingen
