// Planning the listing by lengths; see level_plan.h.
#include "grammar/generation/level_plan.h"

#include <map>

#include "grammar/generation/rule_plans.h"

namespace chaingen::detail {
namespace {

// Fewest steps of the empty piece of each nonterminal, -1 when it has none.
std::vector<std::int64_t> emptyCostsOf(const Grammar& grammar) {
  std::vector<std::int64_t> empty(grammar.nonterminalCount, -1);
  for (bool changed = true; changed;) {
    changed = false;
    for (const Rule& rule : grammar.rules) {
      std::int64_t cost = rule.applyCost;
      for (const Symbol& symbol : rule.rhs) {
        if (!symbol.nonterminal || empty[symbol.id] < 0) {
          cost = -1;
          break;
        }
        cost += empty[symbol.id];
      }
      if (cost >= 0 && (empty[rule.lhs] < 0 || cost < empty[rule.lhs])) {
        empty[rule.lhs] = cost;
        changed = true;
      }
    }
  }
  return empty;
}

// Kahn's order of the nodes, each after the nodes it copies; nothing when
// the copies go round in a circle.
std::optional<std::vector<std::uint32_t>> copyOrder(const std::vector<LevelNode>& nodes) {
  std::vector<std::vector<std::uint32_t>> copiedBy(nodes.size());
  std::vector<std::size_t> waiting(nodes.size(), 0);
  for (std::uint32_t n = 0; n < nodes.size(); ++n) {
    for (const LevelContribution& c : nodes[n].contributions) {
      if (!c.copy) continue;
      copiedBy[c.right].push_back(n);
      ++waiting[n];
    }
  }
  std::vector<std::uint32_t> order;
  for (std::uint32_t n = 0; n < nodes.size(); ++n) {
    if (waiting[n] == 0) order.push_back(n);
  }
  for (std::size_t i = 0; i < order.size(); ++i) {
    for (const std::uint32_t next : copiedBy[order[i]]) {
      if (--waiting[next] == 0) order.push_back(next);
    }
  }
  if (order.size() != nodes.size()) return std::nullopt;
  return order;
}

class Planner {
 public:
  Planner(Grammar& grammar, std::int64_t maxChainLength, std::int64_t maxDepth)
      : grammar_(grammar), maxDepth_(maxDepth) {
    rules_.plan(grammar_, maxChainLength, maxDepth, false,
                [](const Symbol*, std::size_t) { return std::uint32_t{0}; });
    plan_.start = grammar_.start;
    plan_.nodes.resize(grammar_.nonterminalCount);
    const std::vector<std::int64_t> empty = emptyCostsOf(grammar_);
    for (std::uint32_t a = 0; a < grammar_.nonterminalCount; ++a) {
      plan_.nodes[a].maxCost = rules_.maxCost[a];
      plan_.nodes[a].maxLength = rules_.maxLength[a];
      plan_.nodes[a].emptyCost = empty[a];
    }
  }

  LevelPlan take() {
    for (const Rule& rule : grammar_.rules) addRule(rule);
    return std::move(plan_);
  }

 private:
  std::uint32_t nodeOf(const Symbol& symbol) {
    if (symbol.nonterminal) return symbol.id;
    const auto [at, added] = terminals_.try_emplace(symbol.id, 0);
    if (added) {
      at->second = static_cast<std::uint32_t>(plan_.nodes.size());
      LevelNode node;
      node.maxCost = maxDepth_;
      node.maxLength = 1;
      node.terminal = symbol.id;
      plan_.nodes.push_back(node);
    }
    return at->second;
  }
  std::int64_t minCost(const Symbol& s) const {
    return s.nonterminal ? static_cast<std::int64_t>(rules_.minCost[s.id]) : 0;
  }
  std::int64_t minLength(const Symbol& s) const {
    return s.nonterminal ? static_cast<std::int64_t>(rules_.minLength[s.id]) : 1;
  }

  // A rule's contributions: those of its whole right side go to its left
  // side, a step more; the prefixes before it get nodes of their own.
  void addRule(const Rule& rule) {
    const std::vector<Symbol>& rhs = rule.rhs;
    const std::uint32_t lhs = rule.lhs;
    if (rhs.empty()) return;  // the empty piece, at level 0
    if (rhs.size() == 1) {
      const std::uint32_t only = nodeOf(rhs[0]);  // may add a node: first
      plan_.nodes[lhs].contributions.push_back({true, 0, only, rule.applyCost});
      return;
    }
    std::int64_t restCost = 0;
    std::int64_t restLength = 0;
    for (std::size_t i = 2; i < rhs.size(); ++i) restCost += minCost(rhs[i]);
    for (std::size_t i = 2; i < rhs.size(); ++i) restLength += minLength(rhs[i]);
    std::uint32_t prefix = nodeOf(rhs[0]);
    for (std::size_t j = 1; j < rhs.size(); ++j) {
      const std::uint32_t next = nodeOf(rhs[j]);
      const std::int64_t prefixEmpty = plan_.nodes[prefix].emptyCost;
      const std::int64_t nextEmpty = plan_.nodes[next].emptyCost;
      const bool whole = j + 1 == rhs.size();
      const std::uint32_t add = whole ? rule.applyCost : 0;
      std::vector<LevelContribution> made;
      made.push_back({false, prefix, next, add});
      if (nextEmpty >= 0) made.push_back({true, 0, prefix, add + static_cast<std::uint32_t>(nextEmpty)});
      if (prefixEmpty >= 0) made.push_back({true, 0, next, add + static_cast<std::uint32_t>(prefixEmpty)});
      if (whole) {
        for (const LevelContribution& c : made) plan_.nodes[lhs].contributions.push_back(c);
        return;
      }
      LevelNode node;
      node.contributions = std::move(made);
      node.maxCost = rules_.maxCost[lhs] - rule.applyCost - restCost;
      node.maxLength = rules_.maxLength[lhs] - restLength;
      node.emptyCost = prefixEmpty >= 0 && nextEmpty >= 0 ? prefixEmpty + nextEmpty : -1;
      prefix = static_cast<std::uint32_t>(plan_.nodes.size());
      plan_.nodes.push_back(std::move(node));
      restCost -= minCost(rhs[j + 1]);
      restLength -= minLength(rhs[j + 1]);
    }
  }

  Grammar& grammar_;
  std::int64_t maxDepth_;
  RulePlans rules_;
  LevelPlan plan_;
  std::map<std::uint32_t, std::uint32_t> terminals_;  // code index -> node
};

}  // namespace

std::optional<LevelPlan> planLevels(Grammar grammar, std::int64_t maxChainLength,
                                    std::int64_t maxDepth) {
  LevelPlan plan = Planner(grammar, maxChainLength, maxDepth).take();
  // A node's copy of its own pieces costs more steps than the pieces it
  // copies (every copy adds a step, or an erased nonterminal's steps): it
  // never gives a piece a lower cost, so it goes (S -> SS with S erasable).
  for (std::uint32_t n = 0; n < plan.nodes.size(); ++n) {
    std::erase_if(plan.nodes[n].contributions,
                  [n](const LevelContribution& c) { return c.copy && c.right == n; });
  }
  std::optional<std::vector<std::uint32_t>> order = copyOrder(plan.nodes);
  if (!order) return std::nullopt;
  plan.order = std::move(*order);
  return plan;
}

}  // namespace chaingen::detail
