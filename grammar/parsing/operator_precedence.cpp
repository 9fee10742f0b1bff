// Operator precedence: the operator-grammar check, LEADING and TRAILING by
// rounds, the relations with their reasons, and the skeletal parse.
#include "grammar/parsing/operator_precedence.h"

#include "grammar/parsing/trace_support.h"

namespace chaingen {
namespace {

// LEADING (or, with `trailing`, TRAILING) of every nonterminal, by rounds.
std::vector<TerminalSet> leadingSets(const ParsingGrammar& pg, bool trailing) {
  // The sets only grow and are bounded by the columns, so the rounds end: the first round that
  // adds nothing is the last.
  std::vector<TerminalSet> sets(pg.nonterminalCount, TerminalSet(pg.columnCount()));
  for (bool changed = true; changed;) {
    changed = false;
    for (std::uint32_t r = 1; r < pg.rules.size(); ++r) {
      const ParsingRule& rule = pg.rules[r];
      const std::size_t n = rule.right.size();
      // Empty rules reach this point, because operatorPrecedence goes on after operatorFault has
      // found one; at(0) would read outside the right side.
      if (n == 0) continue;
      // Reads the right side from the left or, for TRAILING, from the right, so one loop serves
      // both. For E → E + T, at(0) is E for LEADING and T for TRAILING, and at(1) is + in both.
      auto at = [&](std::size_t k) { return rule.right[trailing ? n - 1 - k : k]; };
      const std::uint32_t x = at(0);
      if (pg.isTerminal(x)) {
        changed |= sets[rule.left].insert(x);
        continue;
      }
      changed |= sets[rule.left].unite(sets[pg.nonterminalOf(x)]);
      if (n > 1 && pg.isTerminal(at(1))) changed |= sets[rule.left].insert(at(1));
    }
  }
  return sets;
}

// Gives the first fault in rule order, in words, or nothing for an operator grammar. A lone
// nonterminal on the right side is allowed.
std::optional<std::string> operatorFault(const ParsingGrammar& pg) {
  for (std::uint32_t r = 1; r < pg.rules.size(); ++r) {
    const std::vector<std::uint32_t>& right = pg.rules[r].right;
    if (right.empty()) return "пустое правило " + pg.ruleText(r);
    for (std::size_t k = 0; k + 1 < right.size(); ++k) {
      if (!pg.isTerminal(right[k]) && !pg.isTerminal(right[k + 1])) {
        return "в правиле " + pg.ruleText(r) + " два нетерминала рядом";
      }
    }
  }
  return std::nullopt;
}

// Needs op.leading and op.trailing finished and the matrix sized. Every relation carries its
// reason as text. For F → ( E ), the pair ( E gives ( ≐ ) and ( ⋖ b for each b in LEADING(E); the
// pair E ) gives a ⋗ ) for each a in TRAILING(E).
void addRuleRelations(const ParsingGrammar& pg, OperatorPrecedence& op, std::uint32_t r) {
  const std::vector<std::uint32_t>& right = pg.rules[r].right;
  PrecedenceMatrix& m = op.matrix;
  const std::string where = ": правило " + pg.ruleText(r);
  for (std::size_t k = 0; k + 1 < right.size(); ++k) {
    const std::uint32_t x = right[k], y = right[k + 1];
    if (pg.isTerminal(x) && pg.isTerminal(y)) {
      m.add(x, y, Relation::kEqual, m.name(x) + " ≐ " + m.name(y) + where);
    }
    if (pg.isTerminal(x) && !pg.isTerminal(y)) {
      // The ≐ of two terminals around one nonterminal is found from the left terminal only, so it
      // is added once per occurrence.
      if (k + 2 < right.size() && pg.isTerminal(right[k + 2])) {
        m.add(x, right[k + 2], Relation::kEqual, m.name(x) + " ≐ " + m.name(right[k + 2]) + where);
      }
      op.leading[pg.nonterminalOf(y)].forEach([&](std::size_t b) {
        const auto bs = static_cast<std::uint32_t>(b);
        m.add(x, bs, Relation::kLess,
              m.name(x) + " ⋖ " + m.name(bs) + where + ", " + m.name(bs) + " ∈ LEADING(" +
                  pg.symbolName(y) + ")");
      });
    }
    if (!pg.isTerminal(x) && pg.isTerminal(y)) {
      op.trailing[pg.nonterminalOf(x)].forEach([&](std::size_t a) {
        const auto as = static_cast<std::uint32_t>(a);
        m.add(as, y, Relation::kGreater,
              m.name(as) + " ⋗ " + m.name(y) + where + ", " + m.name(as) + " ∈ TRAILING(" +
                  pg.symbolName(x) + ")");
      });
    }
  }
}

}  // namespace

OperatorPrecedence operatorPrecedence(const ParsingGrammar& pg, const RunControl& control) {
  OperatorPrecedence op;
  // A fault is only recorded; the sets and the matrix are still built for such a grammar.
  op.notOperator = operatorFault(pg);
  op.leading = leadingSets(pg, false);
  op.trailing = leadingSets(pg, true);
  std::vector<std::string> names;
  for (std::uint32_t c = 0; c < pg.columnCount(); ++c) names.push_back(pg.columnName(c));
  MemoryBudget budget(memoryLimitOf(control));
  try {
    op.matrix = PrecedenceMatrix(std::move(names), &budget);
    for (std::uint32_t r = 1; r < pg.rules.size(); ++r) {
      checkStop(control.stop);
      addRuleRelations(pg, op, r);
    }
    // The loop above skips rule 0, so the end marker's relations are added separately, from the
    // start symbol's LEADING and TRAILING.
    const std::string start = "(" + pg.nonterminalNames[pg.start] + ")";
    addEndRelations(op.matrix, op.leading[pg.start], "LEADING" + start, op.trailing[pg.start],
                    "TRAILING" + start);
  } catch (const RunStopped& stopped) {
    // A fresh result carries the status alone, so no half-filled matrix or sets get out.
    OperatorPrecedence out;
    out.status = stopped.status;
    return out;
  }
  // The budget is a local whose address the matrix was given, so the matrix must let go of it
  // before being returned.
  op.matrix.detachBudget();
  op.conflicts = op.matrix.conflicts();
  return op;
}

namespace {

struct Entry {
  std::uint32_t terminal;  // a terminal column, ⊣ at the bottom; kNoSymbol for a nonterminal
  std::string name;
  // For a nonterminal: the nonterminals it may stand for, by index.
  std::vector<bool> may = {};
};

// By nonterminal A: every B that derives A by unit rules alone, A among them.
// The skeletal parse never reduces a unit rule, so what it reduces to A may
// stand for any such B.
std::vector<std::vector<bool>> unitAncestors(const ParsingGrammar& pg) {
  const std::uint32_t n = pg.nonterminalCount;
  std::vector<std::vector<bool>> up(n, std::vector<bool>(n, false));
  std::vector<std::vector<std::uint32_t>> parents(n);  // B → A: B is a parent of A
  for (std::uint32_t r = 1; r < pg.rules.size(); ++r) {
    const std::vector<std::uint32_t>& right = pg.rules[r].right;
    if (right.size() == 1 && !pg.isTerminal(right[0])) {
      parents[pg.nonterminalOf(right[0])].push_back(pg.rules[r].left);
    }
  }
  // Climbs from each A through its unit parents. With E → T and T → F, the row of F holds F, T and
  // E, while the row of E holds E alone.
  for (std::uint32_t a = 0; a < n; ++a) {
    std::vector<std::uint32_t> todo{a};
    up[a][a] = true;
    while (!todo.empty()) {
      const std::uint32_t b = todo.back();
      todo.pop_back();
      for (const std::uint32_t p : parents[b]) {
        if (!up[a][p]) up[a][p] = true, todo.push_back(p);
      }
    }
  }
  return up;
}

// The rules whose right sides fit the handle: its terminals in their places,
// a nonterminal wherever it has one (with `strict`, one the stack's
// nonterminal may stand for).
std::vector<std::uint32_t> rulesOfHandle(const ParsingGrammar& pg, const std::vector<Entry>& stack,
                                         std::size_t from, bool strict) {
  std::vector<std::uint32_t> out;
  for (std::uint32_t r = 1; r < pg.rules.size(); ++r) {
    const std::vector<std::uint32_t>& right = pg.rules[r].right;
    if (right.size() != stack.size() - from) continue;
    bool fits = true;
    for (std::size_t k = 0; k < right.size() && fits; ++k) {
      const Entry& e = stack[from + k];
      // `may` is read only for nonterminal entries, as terminal entries leave it empty.
      fits = e.terminal == kNoSymbol
                 ? !pg.isTerminal(right[k]) && (!strict || e.may[pg.nonterminalOf(right[k])])
                 : right[k] == e.terminal;
    }
    if (fits) out.push_back(r);
  }
  return out;
}

// Index of the nearest terminal strictly under position `below`, which must be at least 1. The end
// marker at stack[0] is a terminal entry and stops the walk.
std::size_t topTerminal(const std::vector<Entry>& stack, std::size_t below) {
  std::size_t k = below;
  while (stack[k - 1].terminal == kNoSymbol) --k;
  return k - 1;
}

std::string stackText(const std::vector<Entry>& stack, std::size_t from = 0) {
  std::string out;
  for (std::size_t k = from; k < stack.size(); ++k) out += stack[k].name;
  return out;
}

}  // namespace

ParseTrace traceOperatorPrecedence(const ParsingGrammar& pg, const OperatorPrecedence& op,
                                   std::string_view chain, const RunControl& control) {
  ParseTrace trace;
  const PrecedenceMatrix& m = op.matrix;
  const trace::Input input = trace::readInput(pg, chain);
  trace::TraceBudget budget(control);
  const std::vector<std::vector<bool>> up = unitAncestors(pg);
  // The end marker stays at the bottom throughout: a handle starts at `below` + 1, so it never
  // includes index 0.
  std::vector<Entry> stack{{m.end(), std::string(kEndOfInput)}};
  std::size_t at = 0;
  for (;;) {
    // The step is recorded before the decision, so it shows the stack and input the action was
    // chosen on. The reference to it is taken anew each round, because push_back may move the
    // steps.
    trace.steps.push_back(TraceStep{stackText(stack), trace::restOf(input, at), "", ""});
    TraceStep& step = trace.steps.back();
    const std::uint32_t column = at < input.columns.size() ? input.columns[at] : m.end();
    const std::uint32_t top = stack[topTerminal(stack, stack.size())].terminal;
    // With the marker as topmost terminal and two entries, the upper one must be a nonterminal, so
    // its `may` is filled.
    if (column == m.end() && top == m.end() && stack.size() == 2) {
      if (!stack[1].may[pg.start]) {
        trace::fail(trace, "ошибка: «" + stack[1].name + "» не выводится из целевого символа " +
                               pg.nonterminalNames[pg.start]);
        return trace;
      }
      step.action = "допуск";
      trace.accepted = true;
      return trace;
    }
    // A kNoSymbol column has no place in the matrix; it gets no relation and ends in the error
    // branch.
    const std::optional<Relation> relation =
        column == kNoSymbol ? std::nullopt : m.only(top, column);
    if (relation) step.relation = relationSign(*relation);
    // Both ⋖ and ≐ shift. End of input is excluded, so `at` indexes a real symbol here and never
    // passes the end.
    if (relation && *relation != Relation::kGreater && column != m.end()) {
      step.action = "перенос";
      stack.push_back(Entry{column, input.names[at]});
      ++at;
    } else if (relation) {
      // Pop terminals while the one below is ≐ the one popped.
      std::size_t last = topTerminal(stack, stack.size());
      // For the stack ⊣(N) the pair ( ≐ ) moves `last` to ( and `below` to ⊣, so the handle is
      // (N). For ⊣N+N it is N+N: a nonterminal left of the last popped terminal belongs to the
      // handle.
      std::size_t below = topTerminal(stack, last);
      while (m.has(stack[below].terminal, stack[last].terminal, Relation::kEqual)) {
        last = below;
        below = topTerminal(stack, last);
      }
      const std::size_t from = below + 1;
      // Matches by shape alone, which decides how the step is worded and how the result is named;
      // `fitting` decides whether the reduction is possible.
      const std::vector<std::uint32_t> rules = rulesOfHandle(pg, stack, from, false);
      // Only these can have made the handle: the nonterminals in it fit.
      const std::vector<std::uint32_t> fitting = rulesOfHandle(pg, stack, from, true);
      // The handle's left edge must be marked by ⋖. `fitting` is a subset of `rules`, so past this
      // test rules.front() exists.
      if (!m.has(stack[below].terminal, stack[last].terminal, Relation::kLess) || fitting.empty()) {
        trace::fail(trace, "ошибка: нет правила для основы «" + stackText(stack, from) + "»");
        return trace;
      }
      const bool unique = rules.size() == 1;
      step.action = unique ? "свёртка по " + pg.ruleText(rules.front())
                           : "свёртка основы «" + stackText(stack, from) + "» (правил " +
                                 std::to_string(rules.size()) + ")";
      Entry reduced{kNoSymbol, unique ? pg.nonterminalNames[pg.rules[rules.front()].left] : "N",
                    std::vector<bool>(pg.nonterminalCount, false)};
      // Joins what every fitting rule could have produced, unit ancestors included. With F → i, T
      // → F and E → T, reducing i may stand for F, T or E, so N+N later fits E → E + T though no
      // unit rule was ever applied.
      for (const std::uint32_t r : fitting) {
        const std::vector<bool>& ancestors = up[pg.rules[r].left];
        for (std::uint32_t a = 0; a < pg.nonterminalCount; ++a) {
          if (ancestors[a]) reduced.may[a] = true;
        }
      }
      // Cuts the handle only now, since the step's text above is read from the stack. A handle
      // holds at least one terminal, so each reduction lowers the stack's terminal count and the
      // loop can't reduce forever.
      stack.resize(from);
      stack.push_back(std::move(reduced));
    } else {
      // No relation between the top terminal and the input: the columns offered as expected are
      // those with a nonempty cell in the top terminal's row.
      trace::failExpecting(pg, trace, [&](std::uint32_t c) { return !m.empty(top, c); });
      return trace;
    }
    if (budget.exceeded(trace)) return trace;
  }
}

}  // namespace chaingen
