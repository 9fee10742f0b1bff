// Counting the trees of a grammar whose chains each have one; see
// tree_count.h.
#include "grammar/generation/tree_count.h"

#include <algorithm>

#include "grammar/core/saturating.h"
#include "grammar/generation/rule_plans.h"

namespace chaingen::detail {
namespace {

// The tables' cells at most: nonterminals x lengths when the depth does not
// bind, nonterminals x lengths x steps when it does.
constexpr std::uint64_t kMostFlatCells = std::uint64_t{1} << 24;
constexpr std::uint64_t kMostCells = std::uint64_t{1} << 22;

// A rule as the count reads it: `terminals` terminals and at most one
// nonterminal, `next`.
struct CountRule {
  std::uint32_t next = kNone;
  std::uint64_t terminals = 0;
  std::uint32_t applyCost = 1;
};

// Whether every nonterminal that `start` reaches through the planned rules
// is distinct.
bool allDistinct(const Grammar& grammar, const RulePlans& plans) {
  std::vector<char> seen(grammar.nonterminalCount, 0);
  std::vector<std::uint32_t> stack{grammar.start};
  seen[grammar.start] = 1;
  while (!stack.empty()) {
    const std::uint32_t node = stack.back();
    stack.pop_back();
    if (!plans.distinct[node]) return false;
    for (const Rule& rule : grammar.rules) {
      if (rule.lhs != node) continue;
      for (const Symbol& symbol : rule.rhs) {
        if (symbol.nonterminal && !seen[symbol.id]) {
          seen[symbol.id] = 1;
          stack.push_back(symbol.id);
        }
      }
    }
  }
  return true;
}

std::vector<std::vector<CountRule>> countRules(const Grammar& grammar) {
  std::vector<std::vector<CountRule>> rulesOf(grammar.nonterminalCount);
  for (const Rule& rule : grammar.rules) {
    CountRule counted;
    counted.applyCost = rule.applyCost;
    for (const Symbol& symbol : rule.rhs) {
      if (symbol.nonterminal) {
        counted.next = symbol.id;
      } else {
        ++counted.terminals;
      }
    }
    rulesOf[rule.lhs].push_back(counted);
  }
  return rulesOf;
}

// The nonterminals in an order where a rule with no terminals, which reads
// its nonterminal's trees of the same length, reads one that comes before
// its own; nothing when such rules make a cycle.
std::optional<std::vector<std::uint32_t>> sameLengthOrder(
    const std::vector<std::vector<CountRule>>& rulesOf) {
  const std::size_t nodes = rulesOf.size();
  std::vector<std::uint32_t> waiting(nodes, 0);
  std::vector<std::vector<std::uint32_t>> readBy(nodes);
  for (std::uint32_t node = 0; node < nodes; ++node) {
    for (const CountRule& rule : rulesOf[node]) {
      if (rule.next == kNone || rule.terminals != 0) continue;
      ++waiting[node];
      readBy[rule.next].push_back(node);
    }
  }
  std::vector<std::uint32_t> order;
  for (std::uint32_t node = 0; node < nodes; ++node) {
    if (waiting[node] == 0) order.push_back(node);
  }
  for (std::size_t i = 0; i < order.size(); ++i) {
    for (const std::uint32_t reader : readBy[order[i]]) {
      if (--waiting[reader] == 0) order.push_back(reader);
    }
  }
  if (order.size() != nodes) return std::nullopt;
  return order;
}

// The table of nonterminals x lengths: trees of each length, saturated, and
// the most steps of any of them (-1 when none). Counts by length when no
// tree of the start symbol within the length limit has more than
// `maxDepth` steps, nothing otherwise.
std::optional<std::vector<std::uint64_t>> countFlat(
    const std::vector<std::vector<CountRule>>& rulesOf, std::uint32_t start, std::uint64_t lengths,
    std::int64_t maxDepth, const RunControl& control, MemoryBudget& budget) {
  const std::optional<std::vector<std::uint32_t>> order = sameLengthOrder(rulesOf);
  const std::size_t nodes = rulesOf.size();
  if (!order || lengths > kMostFlatCells / std::max<std::size_t>(nodes, 1)) return std::nullopt;
  const std::uint64_t bytes = nodes * lengths * (sizeof(std::uint64_t) + sizeof(std::int64_t));
  budget.charge(bytes);
  std::vector<std::uint64_t> trees(nodes * lengths, 0);
  std::vector<std::int64_t> most(nodes * lengths, -1);
  for (std::uint64_t l = 0; l < lengths; ++l) {
    if ((l & 1023) == 0) checkStop(control.stop);
    for (const std::uint32_t node : *order) {
      std::uint64_t& count = trees[node * lengths + l];
      std::int64_t& steps = most[node * lengths + l];
      for (const CountRule& rule : rulesOf[node]) {
        if (rule.terminals > l) continue;
        if (rule.next == kNone) {
          if (rule.terminals != l) continue;
          count = addSaturating(count, 1);
          steps = std::max<std::int64_t>(steps, rule.applyCost);
          continue;
        }
        const std::size_t from = rule.next * lengths + (l - rule.terminals);
        if (trees[from] == 0) continue;
        count = addSaturating(count, trees[from]);
        steps = std::max(steps, most[from] + std::int64_t{rule.applyCost});
      }
    }
  }
  budget.refund(bytes);
  const std::int64_t* startMost = most.data() + start * lengths;
  if (*std::max_element(startMost, startMost + lengths) > maxDepth) return std::nullopt;
  return std::vector<std::uint64_t>(
      trees.begin() + static_cast<std::ptrdiff_t>(start * lengths),
      trees.begin() + static_cast<std::ptrdiff_t>(start * lengths + lengths));
}

// The table of nonterminals x steps x lengths, for when the depth binds.
std::optional<std::vector<std::uint64_t>> countBySteps(const Grammar& grammar,
                                                       std::uint64_t lengths, std::int64_t maxDepth,
                                                       const RunControl& control,
                                                       MemoryBudget& budget) {
  const auto steps = static_cast<std::uint64_t>(maxDepth) + 1;
  if (lengths > kMostCells / steps ||
      lengths * steps > kMostCells / std::max<std::uint64_t>(grammar.nonterminalCount, 1)) {
    return std::nullopt;
  }
  const std::uint64_t bytes = grammar.nonterminalCount * steps * lengths * sizeof(std::uint64_t);
  budget.charge(bytes);
  // trees[(node * steps + c) * lengths + l]: trees of `node` with c steps and
  // l symbols, saturated. A step's rules read the row of one step fewer; a
  // root's rules cost no step and read the same row, after the other rules
  // (a root is on no right side).
  std::vector<std::uint64_t> trees(grammar.nonterminalCount * steps * lengths, 0);
  const auto row = [&](std::uint32_t node, std::uint64_t c) {
    return trees.data() + (node * steps + c) * lengths;
  };
  for (std::uint64_t c = 0; c < steps; ++c) {
    checkStop(control.stop);
    for (const std::uint32_t cost : {1u, 0u}) {
      for (const Rule& rule : grammar.rules) {
        if (rule.applyCost != cost || c < cost) continue;
        std::uint64_t* out = row(rule.lhs, c);
        const auto at = std::find_if(rule.rhs.begin(), rule.rhs.end(),
                                     [](const Symbol& s) { return s.nonterminal; });
        const std::uint64_t terminals = rule.rhs.size() - (at == rule.rhs.end() ? 0 : 1);
        if (at == rule.rhs.end()) {
          if (c == cost && terminals < lengths) out[terminals] = addSaturating(out[terminals], 1);
          continue;
        }
        const std::uint64_t* in = row(at->id, c - cost);
        for (std::uint64_t l = terminals; l < lengths; ++l) {
          out[l] = addSaturating(out[l], in[l - terminals]);
        }
      }
    }
  }
  budget.refund(bytes);
  std::vector<std::uint64_t> byLength(lengths, 0);
  for (std::uint64_t c = 0; c < steps; ++c) {
    const std::uint64_t* startRow = row(grammar.start, c);
    for (std::uint64_t l = 0; l < lengths; ++l) {
      byLength[l] = addSaturating(byLength[l], startRow[l]);
    }
  }
  return byLength;
}

}  // namespace

std::optional<std::vector<std::uint64_t>> countTreesByLength(Grammar grammar,
                                                             std::int64_t maxChainLength,
                                                             std::int64_t maxDepth,
                                                             const RunControl& control,
                                                             MemoryBudget& budget) {
  if (maxChainLength < 0 || maxDepth < 0) return std::nullopt;
  const auto lengths = static_cast<std::uint64_t>(maxChainLength) + 1;
  RulePlans plans;
  plans.plan(grammar, maxChainLength, maxDepth, true,
             [](const Symbol*, std::size_t) { return kNone; });
  if (!allDistinct(grammar, plans)) return std::nullopt;
  std::optional<std::vector<std::uint64_t>> byLength =
      countFlat(countRules(grammar), grammar.start, lengths, maxDepth, control, budget);
  if (!byLength) byLength = countBySteps(grammar, lengths, maxDepth, control, budget);
  if (!byLength) return std::nullopt;
  // The empty chain: let the list tell. A count that saturated is not known.
  if ((*byLength)[0] != 0) return std::nullopt;
  std::uint64_t total = 0;
  for (const std::uint64_t chains : *byLength) total = addSaturating(total, chains);
  if (total == kSaturated) return std::nullopt;
  return byLength;
}

}  // namespace chaingen::detail
