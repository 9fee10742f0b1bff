// Checking chains with the grammar's LALR(1) table, when it has no conflict.
//
// A grammar whose LALR(1) table has no conflict is unambiguous: a derivable
// chain has exactly one tree, and the shift-reduce parse that the table
// drives finds it in time linear in the chain, one reduction a rule
// application. So its steps, the fewest any tree takes, are the number of
// reductions, and a chain the table rejects has no tree: the verdict the
// chain parser gives, without its per-chain tables. `ChainChecker` checks
// with it where it can be built, and with the chain parser otherwise.
//
// It is not built for a cyclic grammar (A ⇒+ A, whose chains can have
// infinitely many trees), nor when the table does not fit into the budget
// it is given; a parse that runs past a bound on its reductions gives no
// answer, and the chain parser decides.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "grammar/core/run_control.h"
#include "grammar/core/workbench_grammar.h"

namespace chaingen {

class DeterministicChecker {
 public:
  // The checker of `grammar`, or nothing when its LALR(1) table has a
  // conflict or does not fit into `control`'s budget. Stops with
  // `control.stop` (nothing then too).
  static std::optional<DeterministicChecker> build(const WorkbenchGrammar& grammar,
                                                   const RunControl& control = {});

  // The result of one parse.
  struct Parse {
    bool answered = false;   // false: the reduction bound was reached
    bool derivable = false;  // the chain has a tree
    std::int64_t steps = 0;  // its rule applications, when derivable
  };
  // Parses `symbols`, terminals of the alphabet (a symbol no rule uses makes
  // the chain not derivable). The stack is charged to `control`'s budget;
  // throws `OutOfBudget`, or `Cancelled` on its stop flag.
  Parse parse(std::u32string_view symbols, const RunControl& control = {}) const;

 private:
  DeterministicChecker() = default;
  std::uint32_t columnOf(char32_t symbol) const;

  static constexpr std::int32_t kError = 0;
  std::uint32_t columns_ = 0;       // the terminals the rules use, then end of input
  std::uint32_t nonterminals_ = 0;  // with S′
  // The terminals the rules use past ASCII: (code point, column), ascending.
  std::vector<std::pair<char32_t, std::uint32_t>> wideColumns_;
  std::uint32_t asciiColumns_[128] = {};  // by ASCII code: its column, or kNoColumn
  // By state and column: kError, a shift to state s as s + 1, a reduce by
  // rule r as -(r + 1) (rule 0, S′ → S, accepts).
  std::vector<std::int32_t> actions_;
  std::vector<std::uint32_t> gotos_;  // by state and nonterminal: the state, or kNoState
  std::vector<std::uint32_t> ruleLength_, ruleLeft_;
  std::uint64_t reductionsPerSymbol_ = 0;  // bound on reductions: this times (symbols + 1)
  static constexpr std::uint32_t kNoState = 0xFFFFFFFFu;
  static constexpr std::uint32_t kNoColumn = 0xFFFFFFFFu;
};

}  // namespace chaingen
