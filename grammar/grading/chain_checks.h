// Checking many chains against one grammar: the grammar is lowered once, and
// each chain gets the verdict that checking it alone gives. A chain that
// runs out of the memory budget gets that status of its own and the next
// chain is checked as usual. A grammar whose LALR(1) table has no conflict
// is checked by that table (deterministic_check.h), any other by the chain
// parser; the verdicts are the same.
//
//   ChainChecker checker(state);      // after readGrammar() succeeded
//   for (line : lines) checkLine(checker.check(line, control));
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "grammar/core/grammar_state.h"
#include "grammar/core/run_control.h"
#include "grammar/core/workbench_grammar.h"
#include "grammar/explain/chain_parser.h"
#include "grammar/grading/deterministic_check.h"

namespace chaingen {

class ChainChecker {
 public:
  // `countTrees`: also count each chain's trees (for the machine-readable
  // verdict); the verdict itself does not need them. Building it may throw
  // std::bad_alloc.
  explicit ChainChecker(GrammarState state, bool countTrees = false);
  // The same on the grammar already lowered from `state`.
  ChainChecker(GrammarState state, const WorkbenchGrammar& lowered, bool countTrees = false);

  const GrammarState& state() const { return state_; }
  // Whether the chains are checked by the grammar's LALR(1) table.
  bool deterministic() const { return deterministic_.has_value(); }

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
  // The verdict by the LALR(1) table; nothing when it gives none.
  std::optional<ChainCheck> checkDeterministic(std::string_view chain,
                                               const RunControl& control) const;
  std::optional<ChainCheck> verdictOf(std::u32string_view symbols, const RunControl& control) const;

  GrammarState state_;
  ChainGrammar grammar_;  // lowered once for every chain
  bool countTrees_ = false;
  std::optional<DeterministicChecker> deterministic_;
  std::vector<char32_t> terminals_;  // the alphabet's, ascending
};

// The verdict's line, or "Out of memory" / "Cancelled" for a chain whose
// check ended early.
std::string checkText(const ChainCheck& check);

}  // namespace chaingen
