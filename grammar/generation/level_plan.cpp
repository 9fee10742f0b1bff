// Planning the listing by lengths; see level_plan.h.
#include "grammar/generation/level_plan.h"

#include <algorithm>
#include <limits>

#include "grammar/core/graph.h"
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

// The most contributions a plan takes on from unit cycles; past it the
// grammar goes to the search. It bounds a circle's size too, and so the
// cube of it that its shortest paths take.
constexpr std::size_t kMostBorrowed = std::size_t{1} << 16;

// The steps a same-length copy of `part` into `node` through `c` adds (the
// other part empty), or nothing when `c` gives no such copy.
std::optional<std::uint64_t> copySteps(const LevelPlan& plan, const LevelContribution& c,
                                       std::uint32_t part) {
  if (c.terminals() != 0 || part == kNoLevelNode) return std::nullopt;
  const std::uint32_t other = part == c.left ? c.right : c.left;
  if (part == c.left && part == c.right) {
    // A -> BB: a copy when B is erasable, at its empty cost.
    const std::int64_t empty = plan.nodes[part].emptyCost;
    if (empty < 0) return std::nullopt;
    return c.add + static_cast<std::uint64_t>(empty);
  }
  if (other == kNoLevelNode) return std::uint64_t{c.add};
  const std::int64_t empty = plan.nodes[other].emptyCost;
  if (empty < 0) return std::nullopt;
  return c.add + static_cast<std::uint64_t>(empty);
}

// The same-length copies that go round through two or more nodes, made
// into contributions: each node of such a circle takes on the others'
// contributions (all but their copies from within the circle), each at the
// least steps of the copies from that node to it, and reads no node of its
// circle at its own length. A circle never lowers a cost (each copy adds a
// step), so a piece's least cost at a node is its least cost at some node
// of the circle plus the shortest path from there. False when that would
// take more than kMostBorrowed contributions.
bool unfoldCircles(LevelPlan& plan) {
  std::vector<LevelNode>& nodes = plan.nodes;
  const auto count = static_cast<std::uint32_t>(nodes.size());
  Successors copiedInto(count);
  std::vector<std::uint32_t> sources;
  for (std::uint32_t n = 0; n < count; ++n) nodes[n].circle = n;
  for (std::uint32_t n = 0; n < count; ++n) {
    for (const LevelContribution& c : nodes[n].contributions) {
      sources.clear();
      sameLengthSources(plan, n, c, sources);
      for (const std::uint32_t source : sources) copiedInto[source].push_back(n);
    }
  }
  const Components parts = stronglyConnectedComponents(copiedInto);
  std::size_t borrowed = 0;
  // Each node's place among the members of its circle.
  std::vector<std::uint32_t> place(count, 0);
  for (const std::vector<std::uint32_t>& members : parts.members) {
    if (members.size() < 2) continue;
    const std::uint32_t circle = *std::min_element(members.begin(), members.end());
    for (std::uint32_t i = 0; i < members.size(); ++i) {
      nodes[members[i]].circle = circle;
      place[members[i]] = i;
    }
  }
  constexpr std::uint64_t kFar = std::numeric_limits<std::uint64_t>::max();
  for (const std::vector<std::uint32_t>& members : parts.members) {
    if (members.size() < 2) continue;
    const std::size_t size = members.size();
    // Each member takes on at most every other member's contributions.
    std::size_t contributions = 0;
    for (const std::uint32_t n : members) contributions += nodes[n].contributions.size();
    borrowed += (size - 1) * contributions;
    if (borrowed > kMostBorrowed) return false;
    // distance[i * size + j]: least steps of copies from member i to j.
    std::vector<std::uint64_t> distance(size * size, kFar);
    for (std::uint32_t j = 0; j < size; ++j) {
      distance[j * size + j] = 0;
      for (const LevelContribution& c : nodes[members[j]].contributions) {
        for (const std::uint32_t part : {c.left, c.right}) {
          if (part == members[j] || !sameCircle(plan, members[j], part)) continue;
          const std::optional<std::uint64_t> steps = copySteps(plan, c, part);
          if (!steps) continue;
          std::uint64_t& d = distance[place[part] * size + j];
          d = std::min(d, *steps);
        }
      }
    }
    // Floyd–Warshall: a circle has at most 2^8 members (kMostBorrowed).
    for (std::size_t k = 0; k < size; ++k) {
      for (std::size_t i = 0; i < size; ++i) {
        if (distance[i * size + k] == kFar) continue;
        for (std::size_t j = 0; j < size; ++j) {
          if (distance[k * size + j] == kFar) continue;
          distance[i * size + j] =
              std::min(distance[i * size + j], distance[i * size + k] + distance[k * size + j]);
        }
      }
    }
    // The members' own contributions, before any is taken on by another.
    std::vector<std::vector<LevelContribution>> own(size);
    for (std::size_t i = 0; i < size; ++i) own[i] = nodes[members[i]].contributions;
    for (std::size_t j = 0; j < size; ++j) {
      for (std::size_t i = 0; i < size; ++i) {
        const std::uint64_t d = distance[i * size + j];
        if (i == j || d == kFar) continue;
        for (LevelContribution c : own[i]) {
          const std::uint64_t add = c.add + d;
          c.add = static_cast<std::uint32_t>(
              std::min<std::uint64_t>(add, std::numeric_limits<std::uint32_t>::max()));
          nodes[members[j]].contributions.push_back(std::move(c));
        }
      }
    }
  }
  return true;
}

// Kahn's order of the nodes, each after the nodes whose same length it
// reads; nothing when those go round in a circle.
std::optional<std::vector<std::uint32_t>> sameLengthOrder(const LevelPlan& plan) {
  const std::vector<LevelNode>& nodes = plan.nodes;
  std::vector<std::vector<std::uint32_t>> readBy(nodes.size());
  std::vector<std::size_t> waiting(nodes.size(), 0);
  std::vector<std::uint32_t> sources;
  for (std::uint32_t n = 0; n < nodes.size(); ++n) {
    for (const LevelContribution& c : nodes[n].contributions) {
      sources.clear();
      sameLengthSources(plan, n, c, sources);
      for (const std::uint32_t source : sources) {
        readBy[source].push_back(n);
        ++waiting[n];
      }
    }
  }
  std::vector<std::uint32_t> order;
  for (std::uint32_t n = 0; n < nodes.size(); ++n) {
    if (waiting[n] == 0) order.push_back(n);
  }
  for (std::size_t i = 0; i < order.size(); ++i) {
    for (const std::uint32_t next : readBy[order[i]]) {
      if (--waiting[next] == 0) order.push_back(next);
    }
  }
  if (order.size() != nodes.size()) return std::nullopt;
  return order;
}

class Planner {
 public:
  Planner(Grammar& grammar, std::int64_t maxChainLength, std::int64_t maxDepth)
      : grammar_(grammar) {
    rules_.plan(grammar_, maxChainLength, maxDepth, false,
                [](const Symbol*, std::size_t) { return std::uint32_t{0}; });
    plan_.start = grammar_.start;
    plan_.nodes.resize(grammar_.nonterminalCount);
    const std::vector<std::int64_t> empty = emptyCostsOf(grammar_);
    for (std::uint32_t a = 0; a < grammar_.nonterminalCount; ++a) {
      plan_.nodes[a].maxCost = rules_.maxCost[a];
      plan_.nodes[a].maxLength = rules_.maxLength[a];
      plan_.nodes[a].emptyCost = empty[a];
      plan_.nodes[a].minLength = static_cast<std::int64_t>(
          std::min<std::uint64_t>(rules_.minLength[a], std::uint64_t{1} << 40));
    }
  }

  LevelPlan take() {
    for (const Rule& rule : grammar_.rules) addRule(rule);
    return std::move(plan_);
  }

 private:
  // A rule's right side u0 N1 u1 ... Nm um: its nonterminals and the
  // terminals around them (terminals.size() == nonterminals.size() + 1).
  struct Parts {
    std::vector<std::uint32_t> nonterminals;
    std::vector<std::vector<std::uint32_t>> terminals{1};
  };
  static Parts partsOf(const Rule& rule) {
    Parts parts;
    for (const Symbol& symbol : rule.rhs) {
      if (symbol.nonterminal) {
        parts.nonterminals.push_back(symbol.id);
        parts.terminals.emplace_back();
      } else {
        parts.terminals.back().push_back(symbol.id);
      }
    }
    return parts;
  }

  // A rule's contributions: its whole right side goes to its left side, a
  // step more; the prefixes of two or more nonterminals before it get nodes
  // of their own.
  void addRule(const Rule& rule) {
    const Parts parts = partsOf(rule);
    const std::vector<std::uint32_t>& n = parts.nonterminals;
    const std::vector<std::vector<std::uint32_t>>& u = parts.terminals;
    const std::size_t m = n.size();
    LevelContribution whole;
    whole.add = rule.applyCost;
    whole.before = u[0];
    if (m <= 1) {
      if (m == 1) whole.left = n[0], whole.after = u[1];
      plan_.nodes[rule.lhs].contributions.push_back(std::move(whole));
      return;
    }
    // What the rest of the rule needs after prefix j (0-based: N0 .. Nj).
    std::int64_t restCost = 0;
    std::int64_t restLength = 0;
    for (std::size_t i = 1; i < m; ++i) {
      restCost += static_cast<std::int64_t>(rules_.minCost[n[i]]);
      restLength += static_cast<std::int64_t>(rules_.minLength[n[i]]);
    }
    for (std::size_t i = 1; i <= m; ++i) restLength += static_cast<std::int64_t>(u[i].size());
    std::uint32_t prefix = n[0];
    std::int64_t prefixLength =
        plan_.nodes[n[0]].minLength + static_cast<std::int64_t>(u[0].size());
    std::int64_t prefixEmpty = u[0].empty() ? plan_.nodes[n[0]].emptyCost : -1;
    for (std::size_t j = 1; j < m; ++j) {
      LevelContribution c;
      c.left = prefix;
      c.right = n[j];
      c.between = u[j];
      if (j == 1) c.before = u[0];
      restCost -= static_cast<std::int64_t>(rules_.minCost[n[j]]);
      restLength -= static_cast<std::int64_t>(rules_.minLength[n[j]] + u[j].size());
      const std::int64_t empty = plan_.nodes[n[j]].emptyCost;
      prefixEmpty = prefixEmpty >= 0 && empty >= 0 && u[j].empty() ? prefixEmpty + empty : -1;
      if (j + 1 == m) {
        c.add = rule.applyCost;
        c.after = u[m];
        plan_.nodes[rule.lhs].contributions.push_back(std::move(c));
        return;
      }
      LevelNode node;
      node.contributions.push_back(std::move(c));
      node.maxCost = rules_.maxCost[rule.lhs] - rule.applyCost - restCost;
      node.maxLength = rules_.maxLength[rule.lhs] - restLength;
      node.emptyCost = prefixEmpty;
      prefixLength += static_cast<std::int64_t>(u[j].size()) + plan_.nodes[n[j]].minLength;
      node.minLength = prefixLength;
      prefix = static_cast<std::uint32_t>(plan_.nodes.size());
      plan_.nodes.push_back(std::move(node));
    }
  }

  Grammar& grammar_;
  RulePlans rules_;
  LevelPlan plan_;
};

}  // namespace

bool sameCircle(const LevelPlan& plan, std::uint32_t node, std::uint32_t part) {
  return part != kNoLevelNode && plan.nodes[part].circle == plan.nodes[node].circle;
}

void sameLengthSources(const LevelPlan& plan, std::uint32_t node, const LevelContribution& c,
                       std::vector<std::uint32_t>& sources) {
  if (c.terminals() != 0) return;
  const auto erasable = [&](std::uint32_t n) {
    return n == kNoLevelNode || plan.nodes[n].emptyCost >= 0;
  };
  if (c.left != kNoLevelNode && !sameCircle(plan, node, c.left) && erasable(c.right)) {
    sources.push_back(c.left);
  }
  if (c.right != kNoLevelNode && !sameCircle(plan, node, c.right) && erasable(c.left)) {
    sources.push_back(c.right);
  }
}

std::optional<LevelPlan> planLevels(Grammar grammar, std::int64_t maxChainLength,
                                    std::int64_t maxDepth) {
  LevelPlan plan = Planner(grammar, maxChainLength, maxDepth).take();
  if (!unfoldCircles(plan)) return std::nullopt;
  std::optional<std::vector<std::uint32_t>> order = sameLengthOrder(plan);
  if (!order) return std::nullopt;
  plan.order = std::move(*order);
  return plan;
}

}  // namespace chaingen::detail
