// The grammar facts: worklists over the rules, and the two graphs.
#include "grammar/core/grammar_facts.h"

#include <algorithm>
#include <deque>
#include <queue>

#include "grammar/core/saturating.h"

namespace chaingen {
namespace {

// Costs can double from rule to rule: with A1→ε, A2→A1A1, A3→A2A2 they are 1, 3, 7, so some sixty
// rules reach this cap. Two capped costs add up to 2^62, which still fits in 64 signed bits.
constexpr std::int64_t kCostCap = std::int64_t{1} << 61;

// Sorting has to come first, since `std::unique` drops only neighbouring duplicates.
void sortUnique(Successors& successors) {
  for (auto& list : successors) {
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
  }
}

}  // namespace

// Each `right` is a view into the grammar's own rule, so the grammar must outlive the result and
// keep its rules unchanged meanwhile.
FactsRules factsRules(const WorkbenchGrammar& grammar) {
  FactsRules rules;
  rules.reserve(grammar.rules.size());
  for (const GrammarRule& rule : grammar.rules) rules.push_back({rule.left, rule.right});
  return rules;
}

// A rule whose right side is all nullable costs one step plus its symbols'
// costs. Knuth's generalisation of Dijkstra's algorithm: a rule becomes a
// candidate once all its symbols are settled, and the cheapest candidate
// settles its left side, since a rule never costs less than any of its
// symbols. O(size log size).
std::vector<std::int64_t> emptyCosts(std::size_t nonterminals, const FactsRules& rules) {
  std::vector<std::int64_t> cost(nonterminals, kNoCost);
  std::vector<std::size_t> unsettled(rules.size(), 0);
  std::vector<std::vector<std::uint32_t>> waiting(nonterminals);
  using Candidate = std::pair<std::int64_t, std::uint32_t>;  // cost, nonterminal
  std::priority_queue<Candidate, std::vector<Candidate>, std::greater<>> candidates;
  for (std::uint32_t r = 0; r < rules.size(); ++r) {
    const FactsRule& rule = rules[r];
    // One terminal rules the whole rule out. An empty right side passes the test and becomes a
    // candidate of cost 1 below.
    const bool erasable = std::all_of(rule.right.begin(), rule.right.end(),
                                      [](const GrammarSymbol& s) { return s.nonterminal; });
    if (!erasable) continue;
    // A symbol that occurs twice enters the rule twice, which matches `unsettled` counting
    // occurrences: for A→BB, settling B lowers the count from 2 to 0.
    for (const GrammarSymbol& symbol : rule.right) waiting[symbol.id].push_back(r);
    unsettled[r] = rule.right.size();
    if (rule.right.empty()) candidates.push({1, rule.left});
  }
  while (!candidates.empty()) {
    const auto [total, left] = candidates.top();
    candidates.pop();
    // A nonterminal may be queued once for each of its rules. The cheapest entry comes out first
    // and fixes the cost; later ones are dropped here.
    if (cost[left] != kNoCost) continue;
    cost[left] = total;
    for (const std::uint32_t r : waiting[left]) {
      if (--unsettled[r] != 0) continue;
      // The count reached zero, so every symbol of the rule has its final cost and kNoCost cannot
      // enter the sum. With A→ε and B→ε, S→AB costs 1 + 1 + 1 = 3.
      std::int64_t sum = 1;
      for (const GrammarSymbol& symbol : rules[r].right) {
        sum = addSaturating(sum, cost[symbol.id], kCostCap);
      }
      if (cost[rules[r].left] == kNoCost) candidates.push({sum, rules[r].left});
    }
  }
  return cost;
}

std::vector<bool> nullableSet(std::size_t nonterminals, const FactsRules& rules) {
  const std::vector<std::int64_t> cost = emptyCosts(nonterminals, rules);
  std::vector<bool> nullable(nonterminals, false);
  for (std::size_t a = 0; a < nonterminals; ++a) nullable[a] = cost[a] != kNoCost;
  return nullable;
}

// A nonterminal is productive when one of its rules has only terminals and
// productive nonterminals: a worklist over the rules that wait for a symbol.
std::vector<bool> productiveSet(std::size_t nonterminals, const FactsRules& rules) {
  std::vector<bool> productive(nonterminals, false);
  std::vector<std::size_t> missing(rules.size(), 0);
  std::vector<std::vector<std::uint32_t>> waiting(nonterminals);
  std::deque<std::uint32_t> ready;
  for (std::uint32_t r = 0; r < rules.size(); ++r) {
    for (const GrammarSymbol& symbol : rules[r].right) {
      if (!symbol.nonterminal) continue;
      ++missing[r];
      waiting[symbol.id].push_back(r);
    }
    // Rules of terminals alone, and empty ones, wait for nothing and start the worklist.
    if (missing[r] == 0) ready.push_back(r);
  }
  while (!ready.empty()) {
    const std::uint32_t left = rules[ready.front()].left;
    ready.pop_front();
    // Each nonterminal must release its waiting rules once. If A had two ready rules and both
    // lowered the count of C→AB, that rule would become ready with B still unproductive.
    if (productive[left]) continue;
    productive[left] = true;
    for (const std::uint32_t r : waiting[left]) {
      if (--missing[r] == 0) ready.push_back(r);
    }
  }
  return productive;
}

std::vector<bool> reachableSet(std::size_t nonterminals, std::uint32_t start,
                               const FactsRules& rules) {
  std::vector<bool> reachable(nonterminals, false);
  // With no nonterminals, `start` would index an empty vector below.
  if (nonterminals == 0) return reachable;
  std::vector<std::vector<std::uint32_t>> rulesOf(nonterminals);
  for (std::uint32_t r = 0; r < rules.size(); ++r) rulesOf[rules[r].left].push_back(r);
  std::vector<std::uint32_t> stack{start};
  reachable[start] = true;
  while (!stack.empty()) {
    const std::uint32_t a = stack.back();
    stack.pop_back();
    for (const std::uint32_t r : rulesOf[a]) {
      for (const GrammarSymbol& symbol : rules[r].right) {
        if (symbol.nonterminal && !reachable[symbol.id]) {
          // Marked when pushed, not when popped, so a nonterminal enters the stack at most once
          // and cycles end.
          reachable[symbol.id] = true;
          stack.push_back(symbol.id);
        }
      }
    }
  }
  return reachable;
}

Successors unitSuccessors(std::size_t nonterminals, const FactsRules& rules,
                          const std::vector<bool>& nullable) {
  Successors successors(nonterminals);
  for (const FactsRule& rule : rules) {
    // The number of symbols that cannot vanish decides the edges. None: each symbol can be the one
    // left over. One: just that symbol can, if it is a nonterminal. More: no edge. With A nullable
    // and B not, S→AB gives S to B alone; with both nullable it gives S to A and S to B; S→aA
    // gives nothing, as a always remains.
    std::size_t notNullable = 0;
    for (const GrammarSymbol& symbol : rule.right) {
      if (!symbol.nonterminal || !nullable[symbol.id]) ++notNullable;
    }
    if (notNullable > 1) continue;
    for (const GrammarSymbol& symbol : rule.right) {
      if (!symbol.nonterminal) continue;
      if (notNullable == 1 && nullable[symbol.id]) continue;
      successors[rule.left].push_back(symbol.id);
    }
  }
  sortUnique(successors);
  return successors;
}

Successors leftCornerSuccessors(std::size_t nonterminals, const FactsRules& rules,
                                const std::vector<bool>& nullable) {
  Successors successors(nonterminals);
  for (const FactsRule& rule : rules) {
    for (const GrammarSymbol& symbol : rule.right) {
      if (!symbol.nonterminal) break;
      // The edge is added before the nullable test, so the first symbol that cannot vanish is
      // still a left corner. For A→BCD with B nullable and C not, the edges go to B and C, and D
      // is never looked at.
      successors[rule.left].push_back(symbol.id);
      if (!nullable[symbol.id]) break;
    }
  }
  sortUnique(successors);
  return successors;
}

FirstFollowSets firstFollowSets(std::size_t nonterminals, const FactsRules& rules,
                                const std::vector<bool>& nullable, std::size_t columns,
                                std::span<const std::uint32_t> ends, std::uint32_t endColumn) {
  FirstFollowSets sets;
  sets.first.assign(nonterminals, TerminalSet(columns));
  sets.follow.assign(nonterminals, TerminalSet(columns));
  // Sets only grow and hold at most `columns` elements, so the rounds end. Repeating is needed
  // because a rule may read the set of a nonterminal that a later rule still extends.
  for (bool changed = true; changed;) {
    changed = false;
    for (const FactsRule& rule : rules) {
      for (const GrammarSymbol& symbol : rule.right) {
        if (!symbol.nonterminal) {
          changed |= sets.first[rule.left].insert(symbol.id);
          break;
        }
        // Uniting a set with itself would add nothing, but a nullable left side must still let the
        // walk go on to the next symbol.
        if (symbol.id != rule.left) changed |= sets.first[rule.left].unite(sets.first[symbol.id]);
        if (!nullable[symbol.id]) break;
      }
    }
  }
  // FOLLOW is seeded before its rounds, which spread the end column to whatever can end a form.
  // They also read FIRST, which must be complete by now.
  for (const std::uint32_t end : ends) sets.follow[end].insert(endColumn);
  TerminalSet trailer(columns);
  for (bool changed = true; changed;) {
    changed = false;
    for (const FactsRule& rule : rules) {
      // Walking right to left, `trailer` is what may follow the symbol.
      trailer = sets.follow[rule.left];
      // For S→AB with FOLLOW(S) = {$}, FIRST(B) = {b} and B nullable, B receives {$}, then the
      // trailer grows to {$, b} and A receives both. Were B not nullable, the trailer would be
      // cleared first and A would receive just {b}.
      for (std::size_t k = rule.right.size(); k-- > 0;) {
        const GrammarSymbol& symbol = rule.right[k];
        if (!symbol.nonterminal) {
          trailer.clear();
          trailer.insert(symbol.id);
          continue;
        }
        changed |= sets.follow[symbol.id].unite(trailer);
        if (!nullable[symbol.id]) trailer.clear();
        trailer.unite(sets.first[symbol.id]);
      }
    }
  }
  return sets;
}

GrammarFacts grammarFacts(std::size_t nonterminals, std::uint32_t start, const FactsRules& rules) {
  GrammarFacts facts;
  facts.emptyCost = emptyCosts(nonterminals, rules);
  facts.nullable.assign(nonterminals, false);
  // Derived from the costs at hand, with the same test as `nullableSet`, which would compute them
  // again. The two graphs below need this set filled.
  for (std::size_t a = 0; a < nonterminals; ++a) {
    facts.nullable[a] = facts.emptyCost[a] != kNoCost;
  }
  facts.productive = productiveSet(nonterminals, rules);
  facts.reachable = reachableSet(nonterminals, start, rules);
  facts.unitSuccessors = unitSuccessors(nonterminals, rules, facts.nullable);
  facts.leftCorners = leftCornerSuccessors(nonterminals, rules, facts.nullable);
  facts.leftRecursive = nodesOnCycles(facts.leftCorners);
  facts.cyclic = nodesOnCycles(facts.unitSuccessors);
  return facts;
}

}  // namespace chaingen
