// Simple precedence: FIRST⁺ and LAST⁺ by rounds, the relations with their
// reasons, the grammar's faults, and the parse.
#include "grammar/parsing/simple_precedence.h"

#include <algorithm>
#include <map>

#include "grammar/parsing/trace_support.h"

namespace chaingen {
namespace {

// FIRST⁺ (or, with `last`, LAST⁺) of every nonterminal, by rounds until nothing changes.
std::vector<TerminalSet> headSets(const ParsingGrammar& pg, std::uint32_t size, bool last) {
  std::vector<TerminalSet> sets(pg.nonterminalCount, TerminalSet(size));
  // Sets only grow, so the rounds end. With E → T, T → F, F → a in that order, round one gives E
  // {T}, T {F}, F {a}; round two adds F to E and a to T; round three adds a to E; round four
  // changes nothing.
  for (bool changed = true; changed;) {
    changed = false;
    for (std::uint32_t r = 1; r < pg.rules.size(); ++r) {
      const ParsingRule& rule = pg.rules[r];
      if (rule.right.empty()) continue;
      const std::uint32_t x = last ? rule.right.back() : rule.right.front();
      // `changed |=` runs the call whatever `changed` already holds; a short-circuit `||` would
      // skip insertions.
      changed |= sets[rule.left].insert(x);
      if (!pg.isTerminal(x)) changed |= sets[rule.left].unite(sets[pg.nonterminalOf(x)]);
    }
  }
  return sets;
}

// Needs `heads` and `tails` complete, since their members are turned into cells just once.
void addPairRelations(const ParsingGrammar& pg, SimplePrecedence& sp, std::uint32_t r) {
  const ParsingRule& rule = pg.rules[r];
  PrecedenceMatrix& m = sp.matrix;
  const std::string where = ": правило " + pg.ruleText(r);
  // Written as k + 1 so that an empty right side doesn't wrap size() - 1 round to a huge number.
  for (std::size_t k = 0; k + 1 < rule.right.size(); ++k) {
    const std::uint32_t x = rule.right[k], y = rule.right[k + 1];
    m.add(x, y, Relation::kEqual, m.name(x) + " ≐ " + m.name(y) + where);
    const bool yNonterminal = !pg.isTerminal(y);
    if (yNonterminal) {
      sp.heads[pg.nonterminalOf(y)].forEach([&](std::size_t z) {
        const auto zs = static_cast<std::uint32_t>(z);
        m.add(x, zs, Relation::kLess,
              m.name(x) + " ⋖ " + m.name(zs) + where + ", " + m.name(zs) + " ∈ FIRST⁺(" +
                  m.name(y) + ")");
      });
    }
    if (pg.isTerminal(x)) continue;
    // What can follow a form of x: y itself or a head of y. A left-recursive y is listed twice,
    // and the matrix ignores the second add.
    std::vector<std::uint32_t> after{y};
    if (yNonterminal) {
      sp.heads[pg.nonterminalOf(y)].forEach(
          [&after](std::size_t w) { after.push_back(static_cast<std::uint32_t>(w)); });
    }
    sp.tails[pg.nonterminalOf(x)].forEach([&](std::size_t z) {
      const auto zs = static_cast<std::uint32_t>(z);
      for (const std::uint32_t w : after) {
        std::string reason = m.name(zs) + " ⋗ " + m.name(w) + where + ", " + m.name(zs) +
                             " ∈ LAST⁺(" + m.name(x) + ")";
        if (w != y) reason += ", " + m.name(w) + " ∈ FIRST⁺(" + m.name(y) + ")";
        m.add(zs, w, Relation::kGreater, reason);
      }
    });
  }
}

void addFaults(const ParsingGrammar& pg, SimplePrecedence& sp) {
  for (const PrecedenceConflict& c : sp.conflicts) {
    sp.faults.push_back("конфликт в клетке (" + sp.matrix.name(c.row) + ", " +
                        sp.matrix.name(c.column) + "): " + c.reason);
  }
  std::map<std::vector<std::uint32_t>, std::uint32_t> byRight;
  for (std::uint32_t r = 1; r < pg.rules.size(); ++r) {
    const ParsingRule& rule = pg.rules[r];
    if (rule.right.empty()) {
      sp.faults.push_back("пустое правило " + pg.ruleText(r));
      continue;
    }
    // emplace keeps the first rule with a right side, so when rules 2, 5 and 7 share one, the
    // faults pair 2 with 5 and 2 with 7.
    const auto [at, fresh] = byRight.emplace(rule.right, r);
    if (!fresh) {
      sp.faults.push_back("правила " + pg.ruleText(at->second) + " и " + pg.ruleText(r) +
                          " с одной правой частью");
    }
  }
}

}  // namespace

std::string symbolSetText(const PrecedenceMatrix& matrix, const TerminalSet& set) {
  std::string out;
  set.forEach([&](std::size_t s) {
    out += (out.empty() ? "" : ", ") + matrix.name(static_cast<std::uint32_t>(s));
  });
  return "{" + out + "}";
}

SimplePrecedence simplePrecedence(const ParsingGrammar& pg, const RunControl& control) {
  SimplePrecedence sp;
  const std::uint32_t size = pg.symbolCount();
  std::vector<std::string> names;
  // The last symbol number is left out and goes to ⊣, so the other symbol numbers serve as rows
  // and columns unchanged.
  for (std::uint32_t s = 0; s + 1 < size; ++s) names.push_back(pg.symbolName(s));
  names.emplace_back(kEndOfInput);
  MemoryBudget budget(memoryLimitOf(control));
  try {
    sp.matrix = PrecedenceMatrix(std::move(names), &budget);
    sp.heads = headSets(pg, size, false);
    sp.tails = headSets(pg, size, true);
    for (std::uint32_t r = 1; r < pg.rules.size(); ++r) {
      checkStop(control.stop);
      addPairRelations(pg, sp, r);
    }
    const std::string start = "(" + pg.nonterminalNames[pg.start] + ")";
    addEndRelations(sp.matrix, sp.heads[pg.start], "FIRST⁺" + start, sp.tails[pg.start],
                    "LAST⁺" + start);
  } catch (const RunStopped& stopped) {
    // A fresh result, so neither the half-filled tables nor the matrix's pointer to the local
    // budget gets out.
    SimplePrecedence out;
    out.status = stopped.status;
    return out;
  }
  // `budget` ends with this function, while the matrix lives on in the result.
  sp.matrix.detachBudget();
  sp.conflicts = sp.matrix.conflicts();
  addFaults(pg, sp);
  return sp;
}

namespace {

constexpr std::string_view kStalled = "ошибка: разбор не продвигается (цикл без чтения входа)";

// `node` is the tree node built for the symbol; in the bottom entry it is a filler that no
// reduction or acceptance reads.
struct Entry {
  std::uint32_t symbol;  // a symbol of the matrix; ⊣ at the bottom
  std::uint32_t node;
};

// The rule whose right side is the stack from `from` on, or kNoSymbol.
std::uint32_t ruleOfHandle(const ParsingGrammar& pg, const std::vector<Entry>& stack,
                           std::size_t from) {
  for (std::uint32_t r = 1; r < pg.rules.size(); ++r) {
    const std::vector<std::uint32_t>& right = pg.rules[r].right;
    // A handle has at least one symbol, so an erasing rule never matches.
    if (right.size() != stack.size() - from) continue;
    if (std::equal(right.begin(), right.end(), stack.begin() + static_cast<std::ptrdiff_t>(from),
                   [](std::uint32_t s, const Entry& e) { return s == e.symbol; })) {
      return r;
    }
  }
  return kNoSymbol;
}

std::string stackText(const PrecedenceMatrix& m, const std::vector<Entry>& stack) {
  std::string out;
  for (const Entry& e : stack) out += m.name(e.symbol);
  return out;
}

}  // namespace

// Each round records one step and then accepts, shifts, reduces or fails. For S → aSb and S → c,
// the chain acb goes: ⊣ ⋖ a and a ⋖ c shift; c ⋗ b reduces c to S; S ≐ b shifts; b ⋗ ⊣ reduces aSb
// to S, and ⊣S at the end of the input is accepted.
ParseTrace traceSimplePrecedence(const ParsingGrammar& pg, const SimplePrecedence& sp,
                                 std::string_view chain, const RunControl& control) {
  ParseTrace trace;
  const PrecedenceMatrix& m = sp.matrix;
  const trace::Input input = trace::readInput(pg, chain);
  trace::TreeBuilder tree(pg);
  trace::TraceBudget budget(control);
  std::vector<Entry> stack{{m.end(), 0}};
  std::size_t at = 0, sinceShift = 0;
  for (;;) {
    // The step is recorded before its action is known; the reference taken next stays valid
    // because `steps` doesn't grow again until the next round.
    trace.steps.push_back(TraceStep{stackText(m, stack), trace::restOf(input, at), "", ""});
    TraceStep& step = trace.steps.back();
    const std::uint32_t column = at < input.columns.size() ? input.columns[at] : m.end();
    const std::uint32_t top = stack.back().symbol;
    // Tested before the relation: with a rule such as S → aS, S is in LAST⁺(S), and S ⋗ ⊣ would
    // ask for a reduction where the parse is done.
    if (column == m.end() && stack.size() == 2 && top == pg.symbolOf(pg.start)) {
      step.action = "допуск";
      trace.accepted = true;
      trace.tree = tree.finish(stack.back().node);
      return trace;
    }
    // A character outside the grammar has no column, so it goes to the error branch without
    // indexing the matrix.
    const std::optional<Relation> relation =
        column == kNoSymbol ? std::nullopt : m.only(top, column);
    if (relation) step.relation = relationSign(*relation);
    if (relation && *relation != Relation::kGreater && column != m.end()) {
      step.action = "перенос";
      stack.push_back(Entry{column, tree.leaf(ParseNode::Kind::kTerminal, input.names[at],
                                              static_cast<std::uint32_t>(at))});
      ++at;
      sinceShift = 0;
    } else if (relation) {
      std::size_t from = stack.size() - 1;
      // Goes down while neighbours are joined by ≐, and stops at 1 so that ⊣ stays out of the
      // handle. On ⊣aSb it moves from b at 3 to a at 1.
      while (from > 1 && m.has(stack[from - 1].symbol, stack[from].symbol, Relation::kEqual)) {
        --from;
      }
      const std::uint32_t rule = m.has(stack[from - 1].symbol, stack[from].symbol, Relation::kLess)
                                     ? ruleOfHandle(pg, stack, from)
                                     : kNoSymbol;
      // Reductions by one-symbol rules don't shrink the stack, so rules that rename symbols in a
      // circle could repeat without reading input. The count since the last shift bounds them:
      // with three entries and five rules the limit is 4 × 5 = 20.
      if (rule == kNoSymbol || ++sinceShift > (stack.size() + 1) * pg.rules.size()) {
        trace::fail(trace,
                    rule == kNoSymbol
                        ? "ошибка: нет правила с правой частью «" +
                              stackText(m, {stack.begin() + static_cast<std::ptrdiff_t>(from),
                                            stack.end()}) +
                              "»"
                        : std::string(kStalled));
        return trace;
      }
      step.action = "свёртка по " + pg.ruleText(rule);
      const std::uint32_t node = tree.inner(rule);
      for (std::size_t k = from; k < stack.size(); ++k)
        tree[node].children.push_back(stack[k].node);
      stack.resize(from);
      stack.push_back(Entry{pg.symbolOf(pg.rules[rule].left), node});
    } else {
      // Candidates come as the grammar's columns, so its end column is mapped to the matrix's ⊣
      // before the cell is looked up.
      trace::failExpecting(pg, trace, [&](std::uint32_t c) {
        return !m.empty(top, c == pg.endColumn() ? m.end() : c);
      });
      return trace;
    }
    // Comes last because the budget counts the action text filled in above.
    if (budget.exceeded(trace)) return trace;
  }
}

}  // namespace chaingen
