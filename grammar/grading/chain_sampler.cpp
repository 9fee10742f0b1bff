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

// A number in [0, 1): the 64 random bits times 2^-64, which is exact (a
// power of two, and the long double holds 64 bits), as ldexp would give it
// without its call.
TreeWeight uniform(std::mt19937_64& random) {
  constexpr TreeWeight kScale = 0x1p-64L;
  return static_cast<TreeWeight>(random()) * kScale;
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

bool ChainSampler::allocateTables(const RunControl& control) {
  const WorkbenchGrammar& g = grammar_;
  const std::size_t n = g.nonterminalCount();
  const std::size_t stride = this->stride();
  rulesOf_.resize(n);
  std::size_t ruleCells = 0;  // prefixes of every rule, one row of lengths each
  for (std::uint32_t r = 0; r < g.rules.size(); ++r) {
    if (g.rules[r].duplicate) continue;  // the same rule again gives no other tree
    rulesOf_[g.rules[r].left].push_back(static_cast<std::uint32_t>(rules_.size()));
    rules_.push_back(r);
    offsets_.push_back(ruleCells);
    ruleCells += (g.rules[r].right.size() + 1) * stride;
  }
  // Two tables by rule prefix and two by nonterminal.
  if (2 * (ruleCells + n * stride) > memoryLimitOf(control) / sizeof(TreeWeight)) {
    return fail(RunStatus::kOutOfMemory, std::string(messages::kOutOfMemory));
  }
  counts_.assign(n * stride, 0);
  properAt_.assign(n * stride, 0);
  ways_.assign(ruleCells, 0);
  proper_.assign(ruleCells, 0);
  return true;
}

// `proper`: without a nonterminal that takes all of the length, which needs
// only the counts of shorter lengths.
TreeWeight ChainSampler::waysFromShorter(std::size_t k, std::size_t prefix, std::int32_t length,
                                         bool proper) const {
  const GrammarSymbol& symbol = grammar_.rules[rules_[k]].right[prefix - 1];
  if (!symbol.nonterminal) return ways_[cell(k, prefix - 1, length - 1)];
  const std::vector<TreeWeight>& shorter = proper ? proper_ : ways_;
  TreeWeight ways = shorter[cell(k, prefix - 1, length)] * countOf(symbol.id, 0);
  for (std::int32_t t = 1; t < length; ++t) {
    ways += ways_[cell(k, prefix - 1, length - t)] * countOf(symbol.id, t);
  }
  if (!proper) ways += ways_[cell(k, prefix - 1, 0)] * countOf(symbol.id, length);
  return ways;
}

// The empty trees, by component of the erasing graph: A -> B when B is in a
// rule of A whose symbols all derive the empty chain.
bool ChainSampler::countEmptyTrees(std::vector<char>& onPath, std::uint64_t& budget) {
  const WorkbenchGrammar& g = grammar_;
  std::vector<std::vector<std::uint32_t>> erasing(g.nonterminalCount());
  for (std::uint32_t r : rules_) {
    const GrammarRule& rule = g.rules[r];
    bool allNullable = true;
    for (const GrammarSymbol& symbol : rule.right) {
      allNullable = allNullable && symbol.nonterminal && g.nullable(symbol.id);
    }
    if (!allNullable) continue;
    for (const GrammarSymbol& symbol : rule.right) erasing[rule.left].push_back(symbol.id);
  }
  const Components emptyParts = stronglyConnectedComponents(erasing);
  emptyComponent_ = emptyParts.of;
  emptyCyclic_ = nodesOnCycles(erasing);
  // Components in reverse topological order: each after those it leads to.
  for (auto part = emptyParts.members.rbegin(); part != emptyParts.members.rend(); ++part) {
    for (std::uint32_t a : *part) {
      if (g.nullable(a)) count(a, 0) = emptyTrees(a, onPath, budget);
    }
  }
  if (budget == 0) return fail(RunStatus::kInvalidGrammar, std::string(messages::kTooManyPaths));
  return true;
}

// A unit step: a nonterminal of a rule whose other symbols all derive the
// empty chain; each counts the erased siblings' trees.
std::vector<std::vector<std::uint32_t>> ChainSampler::weighUnitSteps() {
  const WorkbenchGrammar& g = grammar_;
  unitEdges_.resize(g.nonterminalCount());
  std::vector<std::vector<std::uint32_t>> unitGraph(g.nonterminalCount());
  for (std::uint32_t r : rules_) {
    const GrammarRule& rule = g.rules[r];
    for (std::size_t j = 0; j < rule.right.size(); ++j) {
      const GrammarSymbol& unit = rule.right[j];
      if (!unit.nonterminal || unit.id == rule.left) continue;
      TreeWeight weight = 1;
      for (std::size_t i = 0; i < rule.right.size() && weight != 0; ++i) {
        if (i != j) weight *= symbolTrees(rule.right[i], 0);
      }
      if (weight == 0) continue;
      std::vector<Edge>& edges = unitEdges_[rule.left];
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
  return unitGraph;
}

// Length 0: a prefix derives the empty chain when each of its symbols does.
void ChainSampler::countEmptyPrefixes() {
  for (std::size_t k = 0; k < rules_.size(); ++k) {
    const GrammarRule& rule = grammar_.rules[rules_[k]];
    ways_[cell(k, 0, 0)] = proper_[cell(k, 0, 0)] = 1;
    for (std::size_t j = 1; j <= rule.right.size(); ++j) {
      ways_[cell(k, j, 0)] = proper_[cell(k, j, 0)] =
          ways_[cell(k, j - 1, 0)] * symbolTrees(rule.right[j - 1], 0);
    }
  }
}

bool ChainSampler::countLength(std::int32_t length,
                               const std::vector<std::vector<std::uint32_t>>& unitParts,
                               std::vector<char>& onPath, std::uint64_t& budget) {
  const WorkbenchGrammar& g = grammar_;
  // Ways in which no nonterminal takes the whole length: only shorter
  // counts, all known.
  for (std::size_t k = 0; k < rules_.size(); ++k) {
    const GrammarRule& rule = g.rules[rules_[k]];
    for (std::size_t j = 1; j <= rule.right.size(); ++j) {
      proper_[cell(k, j, length)] = waysFromShorter(k, j, length, true);
    }
    properAt_[rule.left * stride() + static_cast<std::size_t>(length)] +=
        proper_[cell(k, rule.right.size(), length)];
  }
  // Then the unit steps, a component after those it leads to.
  for (auto part = unitParts.rbegin(); part != unitParts.rend(); ++part) {
    for (std::uint32_t a : *part) {
      TreeWeight total = 0;
      if (unitCyclic_[a]) {
        total = unitPaths(a, length, onPath, budget);
      } else {
        total = properTrees(a, length);
        for (const Edge& edge : unitEdges_[a]) total += edge.weight * countOf(edge.to, length);
      }
      if (!std::isfinite(total)) {
        return fail(RunStatus::kInvalidGrammar, std::string(messages::kTreeCountRange));
      }
      count(a, length) = total;
    }
  }
  if (budget == 0) return fail(RunStatus::kInvalidGrammar, std::string(messages::kTooManyPaths));
  // The full ways, now that every count of this length is known.
  for (std::size_t k = 0; k < rules_.size(); ++k) {
    for (std::size_t j = 1; j <= g.rules[rules_[k]].right.size(); ++j) {
      ways_[cell(k, j, length)] = waysFromShorter(k, j, length, false);
    }
  }
  return true;
}

ChainSampler ChainSampler::build(WorkbenchGrammar grammar, std::int32_t maxLength,
                                 const RunControl& control) {
  ChainSampler s;
  s.grammar_ = std::move(grammar);
  s.maxLength_ = std::max(maxLength, 0);
  if (!s.allocateTables(control)) return s;
  std::vector<char> onPath(s.grammar_.nonterminalCount(), 0);
  std::uint64_t budget = kPathBudget;
  if (!s.countEmptyTrees(onPath, budget)) return s;
  const std::vector<std::vector<std::uint32_t>> unitGraph = s.weighUnitSteps();
  const Components unitParts = stronglyConnectedComponents(unitGraph);
  s.unitComponent_ = unitParts.of;
  s.unitCyclic_ = nodesOnCycles(unitGraph);
  s.countEmptyPrefixes();
  for (std::int32_t length = 1; length <= s.maxLength_; ++length) {
    if (control.stop != nullptr && control.stop->load()) {
      s.fail(RunStatus::kCancelled, std::string(messages::kCancelled));
      return s;
    }
    if (!s.countLength(length, unitParts.members, onPath, budget)) return s;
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
