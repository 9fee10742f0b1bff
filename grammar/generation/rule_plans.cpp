// Planning the rules for the engine; see rule_plans.h.
#include "grammar/generation/rule_plans.h"

#include <algorithm>
#include <span>

namespace chaingen::detail {

void RulePlans::plan(Grammar& grammar, std::int64_t maxChainLength, std::int64_t maxDepth,
                     bool distinctNodes, const MakeLiteral& literal) {
  computeLowerBounds(grammar);
  computeBudgets(grammar, maxChainLength, maxDepth);
  std::vector<Rule> usable;
  for (Rule& rule : grammar.rules) {
    if (ruleFits(rule)) usable.push_back(std::move(rule));
  }
  grammar.rules = std::move(usable);
  const std::uint32_t nonterminals = grammar.nonterminalCount;
  uses.assign(nonterminals, {});
  recorded.assign(nonterminals, 0);
  partials.clear();
  plans.clear();
  for (std::uint32_t r = 0; r < grammar.rules.size(); ++r) {
    plans.push_back(planRule(grammar, r, literal));
  }
  // Budgets of the partial nodes: their rule's, less what the rest needs.
  const std::size_t nodes = nonterminals + partials.size();
  maxCost.resize(nodes);
  maxLength.resize(nodes);
  recorded.resize(nodes, 1);
  for (std::size_t i = 0; i < partials.size(); ++i) {
    const Plan& rulePlan = plans[partials[i].plan];
    const Position& position = rulePlan.positions[partials[i].position];
    maxCost[nonterminals + i] = maxCost[rulePlan.lhs] - rulePlan.applyCost - position.restCost;
    maxLength[nonterminals + i] = maxLength[rulePlan.lhs] - position.restLength;
  }
  distinct.assign(nodes, 0);
  if (distinctNodes) markDistinct(grammar);
}

// Fewest steps and fewest symbols of any terminal piece, per nonterminal.
void RulePlans::computeLowerBounds(const Grammar& grammar) {
  minCost.assign(grammar.nonterminalCount, kInfinite);
  minLength.assign(grammar.nonterminalCount, kInfinite);
  for (bool changed = true; changed;) {
    changed = false;
    for (const Rule& rule : grammar.rules) {
      const std::uint64_t cost = ruleMinCost(rule);
      const std::uint64_t length = ruleMinLength(rule);
      if (cost < minCost[rule.lhs]) minCost[rule.lhs] = cost, changed = true;
      if (length < minLength[rule.lhs]) minLength[rule.lhs] = length, changed = true;
    }
  }
}

std::uint64_t RulePlans::ruleMinCost(const Rule& rule) const {
  std::uint64_t cost = rule.applyCost;
  for (const Symbol& s : rule.rhs)
    cost = addSaturating(cost, s.nonterminal ? minCost[s.id] : 0, kInfinite);
  return cost;
}
std::uint64_t RulePlans::ruleMinLength(const Rule& rule) const {
  std::uint64_t length = 0;
  for (const Symbol& s : rule.rhs)
    length = addSaturating(length, s.nonterminal ? minLength[s.id] : 1, kInfinite);
  return length;
}
bool RulePlans::ruleFits(const Rule& rule) const {
  const std::int64_t costBudget = maxCost[rule.lhs];
  const std::int64_t lengthBudget = maxLength[rule.lhs];
  if (costBudget < 0 || lengthBudget < 0) return false;
  const std::uint64_t cost = ruleMinCost(rule);
  const std::uint64_t length = ruleMinLength(rule);
  return cost < kInfinite && length < kInfinite && cost <= static_cast<std::uint64_t>(costBudget) &&
         length <= static_cast<std::uint64_t>(lengthBudget);
}

// The most steps and symbols a piece of each nonterminal may take and still
// be part of a listed chain; -1 for nonterminals that can't be.
void RulePlans::computeBudgets(const Grammar& grammar, std::int64_t maxChainLength,
                               std::int64_t maxDepth) {
  maxCost.assign(grammar.nonterminalCount, -1);
  maxLength.assign(grammar.nonterminalCount, -1);
  maxCost[grammar.start] = maxDepth;
  maxLength[grammar.start] = maxChainLength;
  for (bool changed = true; changed;) {
    changed = false;
    for (const Rule& rule : grammar.rules) {
      if (!ruleFits(rule)) continue;
      const auto cost = static_cast<std::int64_t>(ruleMinCost(rule));
      const auto length = static_cast<std::int64_t>(ruleMinLength(rule));
      for (const Symbol& symbol : rule.rhs) {
        if (!symbol.nonterminal) continue;
        const std::int64_t costShare =
            maxCost[rule.lhs] - (cost - static_cast<std::int64_t>(minCost[symbol.id]));
        const std::int64_t lengthShare =
            maxLength[rule.lhs] - (length - static_cast<std::int64_t>(minLength[symbol.id]));
        if (costShare > maxCost[symbol.id]) maxCost[symbol.id] = costShare, changed = true;
        if (lengthShare > maxLength[symbol.id]) maxLength[symbol.id] = lengthShare, changed = true;
      }
    }
  }
}

// One rule split into positions; its partial nodes are numbered from
// `partials.size()` on.
Plan RulePlans::planRule(const Grammar& grammar, std::uint32_t r, const MakeLiteral& literal) {
  const std::uint32_t nonterminals = grammar.nonterminalCount;
  const Rule& rule = grammar.rules[r];
  Plan plan;
  plan.lhs = rule.lhs;
  plan.applyCost = rule.applyCost;
  const std::vector<Symbol>& rhs = rule.rhs;
  std::size_t p = 0;
  while (p < rhs.size() && !rhs[p].nonterminal) ++p;
  if (p == rhs.size()) {
    return plan;  // terminals only: a seed
  }
  plan.prefix = literal(rhs.data(), p);
  plan.prefixLength = static_cast<std::int64_t>(p);
  while (p < rhs.size()) {
    Position position;
    position.nonterminal = rhs[p].id;
    const std::size_t first = ++p;
    while (p < rhs.size() && !rhs[p].nonterminal) ++p;
    position.literal = literal(rhs.data() + first, p - first);
    position.literalLength = static_cast<std::int64_t>(p - first);
    position.literalBegin = first;
    plan.positions.push_back(position);
  }
  const std::size_t n = plan.positions.size();
  std::int64_t restLength = 0;
  std::int64_t restCost = 0;
  for (std::size_t j = n; j-- > 0;) {
    Position& position = plan.positions[j];
    position.restLength = restLength;
    position.restCost = restCost;
    restLength +=
        static_cast<std::int64_t>(minLength[position.nonterminal]) + position.literalLength;
    restCost += static_cast<std::int64_t>(minCost[position.nonterminal]);
  }
  for (std::size_t j = 0; j < n; ++j) {
    Position& position = plan.positions[j];
    uses[position.nonterminal].push_back({r, static_cast<std::uint32_t>(j)});
    if (n >= 2) recorded[position.nonterminal] = 1;
    if (j >= 1 && j + 1 < n) {
      position.node = nonterminals + static_cast<std::uint32_t>(partials.size());
      partials.push_back({r, static_cast<std::uint32_t>(j)});
    } else {
      position.node = plan.lhs;
    }
  }
  return plan;
}

// Nodes whose candidates are distinct by construction. A nonterminal is
// one when each of its rules has at most one nonterminal, u B v or u: the
// pieces of B are distinct and each is finalized once (listing keeps one
// tree an item), x -> u x v is one to one, and no two of its rules can
// make the same chain (`apart`). Each candidate is then a new piece with
// its only tree.
void RulePlans::markDistinct(const Grammar& grammar) {
  std::vector<std::vector<std::uint32_t>> rulesOf(grammar.nonterminalCount);
  for (std::uint32_t r = 0; r < grammar.rules.size(); ++r) {
    rulesOf[grammar.rules[r].lhs].push_back(r);
  }
  for (std::uint32_t node = 0; node < grammar.nonterminalCount; ++node) {
    bool apartAll = true;
    const std::vector<std::uint32_t>& rules = rulesOf[node];
    for (std::size_t i = 0; i < rules.size() && apartAll; ++i) {
      apartAll = plans[rules[i]].positions.size() <= 1;
      for (std::size_t j = 0; j < i && apartAll; ++j) {
        apartAll = apart(grammar, rules[i], rules[j]);
      }
    }
    distinct[node] = apartAll ? 1 : 0;
  }
}

// Whether two rules with at most one nonterminal each never make the same
// chain: their terminal prefixes differ at some place, or their suffixes
// do, or their lengths cannot be equal. A rule of terminals only is its own
// prefix and suffix.
bool RulePlans::apart(const Grammar& grammar, std::uint32_t first, std::uint32_t second) const {
  struct Shape {
    std::span<const Symbol> prefix, suffix;
    std::uint64_t shortest, longest;
  };
  const auto shape = [&](std::uint32_t r) {
    const std::vector<Symbol>& rhs = grammar.rules[r].rhs;
    const auto at =
        std::find_if(rhs.begin(), rhs.end(), [](const Symbol& s) { return s.nonterminal; });
    if (at == rhs.end()) return Shape{rhs, rhs, rhs.size(), rhs.size()};
    const auto terminals = rhs.size() - 1;
    return Shape{{rhs.begin(), at},
                 {at + 1, rhs.end()},
                 addSaturating(terminals, minLength[at->id], kInfinite),
                 kInfinite};
  };
  const Shape a = shape(first);
  const Shape b = shape(second);
  if (a.longest < b.shortest || b.longest < a.shortest) return true;
  for (std::size_t i = 0; i < std::min(a.prefix.size(), b.prefix.size()); ++i) {
    if (a.prefix[i] != b.prefix[i]) return true;
  }
  for (std::size_t i = 1; i <= std::min(a.suffix.size(), b.suffix.size()); ++i) {
    if (a.suffix[a.suffix.size() - i] != b.suffix[b.suffix.size() - i]) return true;
  }
  return false;
}

}  // namespace chaingen::detail
