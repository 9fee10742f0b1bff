// Counting the restricted parse trees of each nonterminal and length, and
// drawing one tree top down; see the header for the restriction and the
// rounding.
#include "grammar/grading/chain_sampler.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

#include "grammar/core/graph.h"
#include "grammar/core/messages.h"
#include "grammar/core/text.h"
#include "grammar/grading/messages.h"

namespace chaingen {
namespace {

// Simple paths walked while counting over a cycle of unit or erasing rules;
// a grammar that needs more gets a message instead of a long wait.
constexpr std::uint64_t kPathBudget = 5'000'000;

TreeWeight uniform(std::mt19937_64& random) {
  return std::ldexp(static_cast<TreeWeight>(random()), -64);
}

}  // namespace

bool ChainSampler::fail(RunStatus status, std::string message) {
  status_ = status;
  message_ = std::move(message);
  counts_.clear();
  ways_.clear();
  proper_.clear();
  return false;
}

TreeWeight ChainSampler::symbolTrees(const GrammarSymbol& symbol, std::int32_t length) const {
  if (!symbol.nonterminal) return length == 1 ? 1 : 0;
  return countOf(symbol.id, length);
}

TreeWeight ChainSampler::prefixWays(std::size_t rule, std::size_t prefix, std::int32_t length,
                                    bool proper) const {
  if (length < 0) return 0;
  const std::size_t at = offsets_[rule] + prefix * stride() + static_cast<std::size_t>(length);
  return proper ? proper_[at] : ways_[at];
}

TreeWeight ChainSampler::properTrees(std::uint32_t nonterminal, std::int32_t length) const {
  return properAt_[nonterminal * stride() + static_cast<std::size_t>(length)];
}

TreeWeight ChainSampler::unitPaths(std::uint32_t from, std::int32_t length,
                                   std::vector<char>& onPath, std::uint64_t& budget) const {
  if (budget == 0) return 0;
  --budget;
  onPath[from] = 1;
  TreeWeight total = properTrees(from, length);
  for (const Edge& edge : unitEdges_[from]) {
    if (unitComponent_[edge.to] != unitComponent_[from]) {
      total += edge.weight * countOf(edge.to, length);
    } else if (!onPath[edge.to]) {
      total += edge.weight * unitPaths(edge.to, length, onPath, budget);
    }
  }
  onPath[from] = 0;
  return total;
}

TreeWeight ChainSampler::emptyTrees(std::uint32_t nonterminal, std::vector<char>& onPath,
                                    std::uint64_t& budget) const {
  if (budget == 0) return 0;
  --budget;
  onPath[nonterminal] = 1;
  TreeWeight total = 0;
  for (std::uint32_t r : rulesOf_[nonterminal]) {
    TreeWeight product = 1;
    for (const GrammarSymbol& symbol : grammar_.rules[rules_[r]].right) {
      if (!symbol.nonterminal || !grammar_.nullable(symbol.id) || onPath[symbol.id]) {
        product = 0;
      } else if (emptyComponent_[symbol.id] == emptyComponent_[nonterminal]) {
        product *= emptyTrees(symbol.id, onPath, budget);
      } else {
        product *= countOf(symbol.id, 0);
      }
      if (product == 0) break;
    }
    total += product;
  }
  onPath[nonterminal] = 0;
  return total;
}

ChainSampler ChainSampler::build(WorkbenchGrammar grammar, std::int32_t maxLength,
                                 const RunControl& control) {
  ChainSampler s;
  s.grammar_ = std::move(grammar);
  s.maxLength_ = std::max(maxLength, 0);
  const WorkbenchGrammar& g = s.grammar_;
  const std::size_t n = g.nonterminalCount();
  const std::size_t stride = s.stride();

  s.rulesOf_.resize(n);
  std::size_t ruleCells = 0;  // prefixes of every rule, one row of lengths each
  for (std::uint32_t r = 0; r < g.rules.size(); ++r) {
    if (g.rules[r].duplicate) continue;  // the same rule again gives no other tree
    s.rulesOf_[g.rules[r].left].push_back(static_cast<std::uint32_t>(s.rules_.size()));
    s.rules_.push_back(r);
    s.offsets_.push_back(ruleCells);
    ruleCells += (g.rules[r].right.size() + 1) * stride;
  }
  // Two tables by rule prefix and two by nonterminal.
  if (2 * (ruleCells + n * stride) > memoryLimitOf(control) / sizeof(TreeWeight)) {
    s.fail(RunStatus::kOutOfMemory, std::string(messages::kOutOfMemory));
    return s;
  }
  s.counts_.assign(n * stride, 0);
  s.properAt_.assign(n * stride, 0);
  s.ways_.assign(ruleCells, 0);
  s.proper_.assign(ruleCells, 0);
  const auto at = [&s, stride](std::size_t rule, std::size_t prefix, std::int32_t length) {
    return s.offsets_[rule] + prefix * stride + static_cast<std::size_t>(length);
  };
  // Ways the first `prefix` symbols of counted rule `k` derive `length` > 0
  // symbols from the shorter prefix's ways; `proper`: without a nonterminal
  // that takes all of it, which needs only the counts of shorter lengths.
  const auto waysOf = [&s, &g, &at](std::size_t k, std::size_t prefix, std::int32_t length,
                                    bool proper) {
    const GrammarSymbol& symbol = g.rules[s.rules_[k]].right[prefix - 1];
    if (!symbol.nonterminal) return s.ways_[at(k, prefix - 1, length - 1)];
    const std::vector<TreeWeight>& shorter = proper ? s.proper_ : s.ways_;
    TreeWeight ways = shorter[at(k, prefix - 1, length)] * s.countOf(symbol.id, 0);
    for (std::int32_t t = 1; t < length; ++t) {
      ways += s.ways_[at(k, prefix - 1, length - t)] * s.countOf(symbol.id, t);
    }
    if (!proper) ways += s.ways_[at(k, prefix - 1, 0)] * s.countOf(symbol.id, length);
    return ways;
  };

  // The empty trees, by component of the erasing graph: A -> B when B is in
  // a rule of A whose symbols all derive the empty chain.
  std::vector<std::vector<std::uint32_t>> erasing(n);
  for (std::uint32_t r : s.rules_) {
    const GrammarRule& rule = g.rules[r];
    bool allNullable = true;
    for (const GrammarSymbol& symbol : rule.right) {
      allNullable = allNullable && symbol.nonterminal && g.nullable(symbol.id);
    }
    if (!allNullable) continue;
    for (const GrammarSymbol& symbol : rule.right) erasing[rule.left].push_back(symbol.id);
  }
  const Components emptyParts = stronglyConnectedComponents(erasing);
  s.emptyComponent_ = emptyParts.of;
  s.emptyCyclic_ = nodesOnCycles(erasing);
  std::vector<char> onPath(n, 0);
  std::uint64_t budget = kPathBudget;
  // Components in reverse topological order: each after those it leads to.
  for (auto part = emptyParts.members.rbegin(); part != emptyParts.members.rend(); ++part) {
    for (std::uint32_t a : *part) {
      if (g.nullable(a)) s.count(a, 0) = s.emptyTrees(a, onPath, budget);
    }
  }
  if (budget == 0) {
    s.fail(RunStatus::kInvalidGrammar, std::string(messages::kTooManyPaths));
    return s;
  }

  // The unit steps: a nonterminal of a rule whose other symbols all derive
  // the empty chain; each counts the erased siblings' trees.
  s.unitEdges_.resize(n);
  std::vector<std::vector<std::uint32_t>> unitGraph(n);
  for (std::uint32_t r : s.rules_) {
    const GrammarRule& rule = g.rules[r];
    for (std::size_t j = 0; j < rule.right.size(); ++j) {
      const GrammarSymbol& unit = rule.right[j];
      if (!unit.nonterminal || unit.id == rule.left) continue;
      TreeWeight weight = 1;
      for (std::size_t i = 0; i < rule.right.size() && weight != 0; ++i) {
        if (i != j) weight *= s.symbolTrees(rule.right[i], 0);
      }
      if (weight == 0) continue;
      std::vector<Edge>& edges = s.unitEdges_[rule.left];
      auto found = std::find_if(edges.begin(), edges.end(),
                                [&](const Edge& edge) { return edge.to == unit.id; });
      if (found == edges.end()) {
        edges.push_back({unit.id, weight});
        unitGraph[rule.left].push_back(unit.id);
      } else {
        found->weight += weight;
      }
    }
  }
  const Components unitParts = stronglyConnectedComponents(unitGraph);
  s.unitComponent_ = unitParts.of;
  s.unitCyclic_ = nodesOnCycles(unitGraph);

  // Length 0: a prefix derives the empty chain when each of its symbols does.
  for (std::size_t k = 0; k < s.rules_.size(); ++k) {
    const GrammarRule& rule = g.rules[s.rules_[k]];
    s.ways_[at(k, 0, 0)] = s.proper_[at(k, 0, 0)] = 1;
    for (std::size_t j = 1; j <= rule.right.size(); ++j) {
      s.ways_[at(k, j, 0)] = s.proper_[at(k, j, 0)] =
          s.ways_[at(k, j - 1, 0)] * s.symbolTrees(rule.right[j - 1], 0);
    }
  }

  for (std::int32_t length = 1; length <= s.maxLength_; ++length) {
    if (control.stop != nullptr && control.stop->load()) {
      s.fail(RunStatus::kCancelled, std::string(messages::kCancelled));
      return s;
    }
    // Ways in which no nonterminal takes the whole length: only shorter
    // counts, all known.
    for (std::size_t k = 0; k < s.rules_.size(); ++k) {
      const GrammarRule& rule = g.rules[s.rules_[k]];
      for (std::size_t j = 1; j <= rule.right.size(); ++j) {
        s.proper_[at(k, j, length)] = waysOf(k, j, length, true);
      }
      s.properAt_[rule.left * stride + static_cast<std::size_t>(length)] +=
          s.proper_[at(k, rule.right.size(), length)];
    }
    // Then the unit steps, a component after those it leads to.
    for (auto part = unitParts.members.rbegin(); part != unitParts.members.rend(); ++part) {
      for (std::uint32_t a : *part) {
        TreeWeight total = 0;
        if (s.unitCyclic_[a]) {
          total = s.unitPaths(a, length, onPath, budget);
        } else {
          total = s.properTrees(a, length);
          for (const Edge& edge : s.unitEdges_[a])
            total += edge.weight * s.countOf(edge.to, length);
        }
        if (!std::isfinite(total)) {
          s.fail(RunStatus::kInvalidGrammar, std::string(messages::kTreeCountRange));
          return s;
        }
        s.count(a, length) = total;
      }
    }
    if (budget == 0) {
      s.fail(RunStatus::kInvalidGrammar, std::string(messages::kTooManyPaths));
      return s;
    }
    // The full ways, now that every count of this length is known.
    for (std::size_t k = 0; k < s.rules_.size(); ++k) {
      for (std::size_t j = 1; j <= g.rules[s.rules_[k]].right.size(); ++j) {
        s.ways_[at(k, j, length)] = waysOf(k, j, length, false);
      }
    }
  }
  return s;
}

TreeWeight ChainSampler::trees(std::int32_t length) const {
  if (status_ != RunStatus::kOk || length < 0 || length > maxLength_ ||
      grammar_.nonterminalCount() == 0) {
    return 0;
  }
  return countOf(grammar_.start, length);
}

std::optional<std::string> ChainSampler::draw(std::int32_t length, std::mt19937_64& random) const {
  if (trees(length) <= 0) return std::nullopt;
  std::string chain;
  std::vector<Task> tasks{{{true, grammar_.start}, length}};
  std::vector<char> onPath(grammar_.nonterminalCount(), 0);
  std::uint64_t budget = std::numeric_limits<std::uint64_t>::max();
  while (!tasks.empty()) {
    const Task task = tasks.back();
    tasks.pop_back();
    if (!task.symbol.nonterminal) {
      appendUtf8(chain, static_cast<char32_t>(task.symbol.id));
      continue;
    }
    if (task.length == 0) continue;  // an erased subtree adds nothing
    const std::uint32_t a = drawUnitSteps(task.symbol.id, task.length, random, onPath, budget);
    drawRule(a, task.length, random, tasks);
  }
  return chain;
}

// Each choice below picks the last one whose weight is positive when
// rounding leaves `x` past the sum of the weights.
std::uint32_t ChainSampler::drawUnitSteps(std::uint32_t from, std::int32_t n,
                                          std::mt19937_64& random, std::vector<char>& onPath,
                                          std::uint64_t& budget) const {
  std::vector<std::uint32_t> marked;
  std::uint32_t a = from;
  for (;;) {
    const TreeWeight total = unitCyclic_[a] ? unitPaths(a, n, onPath, budget) : countOf(a, n);
    TreeWeight x = uniform(random) * total;
    const TreeWeight here = properTrees(a, n);
    if (x < here || unitEdges_[a].empty()) break;
    x -= here;
    std::optional<std::uint32_t> next;
    for (const Edge& edge : unitEdges_[a]) {
      TreeWeight weight = 0;
      if (unitComponent_[edge.to] != unitComponent_[a]) {
        weight = edge.weight * countOf(edge.to, n);
      } else if (!onPath[edge.to]) {
        onPath[a] = 1;
        weight = edge.weight * unitPaths(edge.to, n, onPath, budget);
        onPath[a] = 0;
      }
      if (weight <= 0) continue;
      next = edge.to;
      if (x < weight) break;
      x -= weight;
    }
    if (!next) break;  // rounding: the step here is the last with trees
    if (unitComponent_[*next] == unitComponent_[a]) {
      onPath[a] = 1;
      marked.push_back(a);
    } else {
      for (std::uint32_t m : marked) onPath[m] = 0;
      marked.clear();
    }
    a = *next;
  }
  for (std::uint32_t m : marked) onPath[m] = 0;
  return a;
}

void ChainSampler::drawRule(std::uint32_t a, std::int32_t n, std::mt19937_64& random,
                            std::vector<Task>& tasks) const {
  TreeWeight x = uniform(random) * properTrees(a, n);
  std::size_t chosen = rulesOf_[a].front();
  for (std::uint32_t k : rulesOf_[a]) {
    const TreeWeight weight = prefixWays(k, grammar_.rules[rules_[k]].right.size(), n, true);
    if (weight <= 0) continue;
    chosen = k;
    if (x < weight) break;
    x -= weight;
  }
  const std::vector<GrammarSymbol>& right = grammar_.rules[rules_[chosen]].right;
  std::int32_t rest = n;
  bool whole = true;  // nothing taken yet: no nonterminal may take all of n
  for (std::size_t j = right.size(); j > 0; --j) {
    const GrammarSymbol& symbol = right[j - 1];
    std::int32_t taken = 0;
    if (!symbol.nonterminal) {
      taken = 1;
    } else {
      x = uniform(random) * prefixWays(chosen, j, rest, whole);
      for (std::int32_t t = 0; t <= rest; ++t) {
        if (whole && t == n) break;
        const TreeWeight weight =
            prefixWays(chosen, j - 1, rest - t, whole && t == 0) * symbolTrees(symbol, t);
        if (weight <= 0) continue;
        taken = t;
        if (x < weight) break;
        x -= weight;
      }
    }
    if (taken > 0) whole = false;
    rest -= taken;
    if (taken > 0) tasks.push_back({symbol, taken});
  }
}

}  // namespace chaingen
