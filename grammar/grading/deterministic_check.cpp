// The LALR(1) table as flat arrays, and the shift-reduce parse over them.
#include "grammar/grading/deterministic_check.h"

#include <algorithm>
#include <new>

#include "grammar/parsing/first_follow.h"
#include "grammar/parsing/lr_table.h"
#include "grammar/parsing/parsing_grammar.h"

namespace chaingen {

// Flattens a conflict-free LALR(1) table into plain arrays once, then runs a shift-reduce parse
// over them for each chain. Building gives nothing when the grammar has a cycle or a conflict, or
// when the run is stopped or out of memory, so the caller needs another way to decide. Parsing
// only reads the arrays and keeps its stack of states local. A parse that passes its reduction
// bound returns before it is marked as answered, which differs from a chain found underivable.
std::optional<DeterministicChecker> DeterministicChecker::build(const WorkbenchGrammar& grammar,
                                                                const RunControl& control) {
  if (std::find(grammar.cyclic.begin(), grammar.cyclic.end(), true) != grammar.cyclic.end()) {
    return std::nullopt;
  }
  try {
    const ParsingGrammar pg = parsingGrammar(grammar);
    const LrParser lr = lrParser(pg, firstFollow(pg), LrKind::kLalr1, control);
    // Each cell below holds a single action, so with a conflict a later action would overwrite an
    // earlier one.
    if (lr.automaton.status != RunStatus::kOk || !lr.table.deterministic()) return std::nullopt;
    DeterministicChecker checker;
    checker.columns_ = pg.columnCount();
    checker.nonterminals_ = pg.nonterminalCount;
    std::fill(std::begin(checker.asciiColumns_), std::end(checker.asciiColumns_), kNoColumn);
    for (std::uint32_t t = 0; t < pg.terminalCount; ++t) {
      const char32_t code = pg.terminalCodes[t];
      if (code < 128) {
        checker.asciiColumns_[code] = t;
      } else {
        checker.wideColumns_.emplace_back(code, t);
      }
    }
    // columnOf() searches these pairs by bisection, which needs them in ascending order of code
    // point.
    std::sort(checker.wideColumns_.begin(), checker.wideColumns_.end());
    const std::size_t states = lr.automaton.states.size();
    MemoryBudget budget(memoryLimitOf(control));
    budget.charge(states * (checker.columns_ * sizeof(std::int32_t) +
                            checker.nonterminals_ * sizeof(std::uint32_t)));
    checker.actions_.assign(states * checker.columns_, kError);
    checker.gotos_.assign(states * checker.nonterminals_, kNoState);
    for (std::uint32_t s = 0; s < states; ++s) {
      for (const LrAction& action : lr.table.actions[s]) {
        std::int32_t& cell = checker.actions_[s * checker.columns_ + action.column];
        // The sign tells the moves apart: a shift to state 4 is stored as 5, a reduction by rule 3
        // as -4. Accept is stored as -1, the code rule 0 would have, so parse() takes rule 0 as
        // acceptance.
        cell = action.kind == LrAction::Kind::kShift
                   ? static_cast<std::int32_t>(action.value) + 1
                   : -(static_cast<std::int32_t>(
                           action.kind == LrAction::Kind::kAccept ? 0 : action.value) +
                       1);
      }
      for (const auto& [symbol, target] : lr.automaton.states[s].transitions) {
        // Moves on terminals are already in the action cells as shifts.
        if (!pg.isTerminal(symbol)) {
          checker.gotos_[s * checker.nonterminals_ + pg.nonterminalOf(symbol)] = target;
        }
      }
    }
    for (const ParsingRule& rule : pg.rules) {
      checker.ruleLength_.push_back(static_cast<std::uint32_t>(rule.right.size()));
      checker.ruleLeft_.push_back(rule.left);
    }
    // A tree of a grammar without cycles has boundedly many rule
    // applications a symbol; past this many the chain parser decides.
    checker.reductionsPerSymbol_ = 64 * (pg.rules.size() + pg.nonterminalCount + 1);
    return checker;
  } catch (const RunStopped&) {
    return std::nullopt;
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}

std::uint32_t DeterministicChecker::columnOf(char32_t symbol) const {
  if (symbol < 128) return asciiColumns_[symbol];
  // Column 0 is the smallest second member, so the search cannot skip past the pair that holds
  // this symbol.
  const auto found =
      std::lower_bound(wideColumns_.begin(), wideColumns_.end(), std::make_pair(symbol, 0u));
  return found != wideColumns_.end() && found->first == symbol ? found->second : kNoColumn;
}

DeterministicChecker::Parse DeterministicChecker::parse(std::u32string_view symbols,
                                                        const RunControl& control) const {
  checkStop(control.stop);
  Parse result;
  MemoryBudget budget(memoryLimitOf(control));
  const std::uint64_t bound = reductionsPerSymbol_ * (symbols.size() + 1);
  std::vector<std::uint32_t> stack;
  // The chain's code points, which the caller holds, and the stack.
  budget.charge(symbols.size() * sizeof(char32_t) + (symbols.size() + 16) * sizeof(std::uint32_t));
  stack.reserve(symbols.size() + 16);
  stack.push_back(0);
  std::size_t position = 0;
  std::uint64_t reductions = 0;
  // The last column stands for the end of the chain, and an empty chain starts there.
  std::uint32_t column = symbols.empty() ? columns_ - 1 : columnOf(symbols[0]);
  for (std::uint64_t moves = 1;; ++moves) {
    if ((moves & 0xFFFF) == 0) checkStop(control.stop);
    // A symbol outside the alphabet ends the parse as soon as it is the lookahead: answered, but
    // not derivable.
    if (column == kNoColumn) break;
    const std::int32_t action = actions_[stack.back() * columns_ + column];
    if (action == kError) break;
    if (action > 0) {
      if (stack.size() == stack.capacity()) budget.charge(stack.capacity() * sizeof(std::uint32_t));
      stack.push_back(static_cast<std::uint32_t>(action - 1));
      ++position;
      column = position < symbols.size() ? columnOf(symbols[position]) : columns_ - 1;
      continue;
    }
    const auto rule = static_cast<std::uint32_t>(-action - 1);
    if (rule == 0) {
      result.derivable = true;
      result.steps = static_cast<std::int64_t>(reductions);
      break;
    }
    // With 10 rules and 4 nonterminals the factor is 64 * 15 = 960, so a chain of 3 symbols may
    // take 960 * 4 = 3840 reductions.
    if (++reductions > bound) return {};
    // One state goes for each symbol of the right side, none for an empty rule. The state
    // uncovered then selects the goto: 6 states less a rule of 3 symbols leave 3, and the target
    // makes 4.
    stack.resize(stack.size() - ruleLength_[rule]);
    const std::uint32_t target = gotos_[stack.back() * nonterminals_ + ruleLeft_[rule]];
    if (target == kNoState) break;
    if (stack.size() == stack.capacity()) budget.charge(stack.capacity() * sizeof(std::uint32_t));
    stack.push_back(target);
  }
  result.answered = true;
  return result;
}

}  // namespace chaingen
