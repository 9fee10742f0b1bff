// Counting the trees of a grammar whose chains each have one; see
// tree_count.h.
#include "grammar/generation/tree_count.h"

#include <algorithm>
#include <vector>

#include "grammar/generation/engine_grammar.h"
#include "grammar/generation/rule_plans.h"

namespace chaingen::detail {
namespace {

// The table's cells at most: (length + 1) x (steps + 1) x nonterminals.
constexpr std::uint64_t kMostCells = std::uint64_t{1} << 22;
constexpr std::uint64_t kMostChains = 0x7FFFFFFF;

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

}  // namespace

std::optional<std::uint64_t> countByTrees(const GrammarState& state) {
  if (state.MaxChainLength < 0 || state.MaxDepth < 0) return std::nullopt;
  Grammar grammar = buildGrammar(state);
  const auto lengths = static_cast<std::uint64_t>(state.MaxChainLength) + 1;
  const auto steps = static_cast<std::uint64_t>(state.MaxDepth) + 1;
  if (lengths * steps > kMostCells / std::max<std::uint64_t>(grammar.nonterminalCount, 1)) {
    return std::nullopt;
  }
  RulePlans plans;
  plans.plan(grammar, state.MaxChainLength, state.MaxDepth, true,
             [](const Symbol*, std::size_t) { return kNone; });
  if (!allDistinct(grammar, plans)) return std::nullopt;
  // trees[(node * steps + c) * lengths + l]: trees of `node` with c steps and
  // l symbols, saturated above kMostChains. A step's rules read the row of
  // one step fewer; a root's rules cost no step and read the same row, after
  // the other rules (a root is on no right side).
  std::vector<std::uint64_t> trees(grammar.nonterminalCount * steps * lengths, 0);
  const auto row = [&](std::uint32_t node, std::uint64_t c) {
    return trees.data() + (node * steps + c) * lengths;
  };
  for (std::uint64_t c = 0; c < steps; ++c) {
    for (const std::uint32_t cost : {1u, 0u}) {
      for (const Rule& rule : grammar.rules) {
        if (rule.applyCost != cost || c < cost) continue;
        std::uint64_t* out = row(rule.lhs, c);
        const auto at = std::find_if(rule.rhs.begin(), rule.rhs.end(),
                                     [](const Symbol& s) { return s.nonterminal; });
        const std::uint64_t terminals = rule.rhs.size() - (at == rule.rhs.end() ? 0 : 1);
        if (at == rule.rhs.end()) {
          if (c == cost && terminals < lengths) out[terminals] += 1;
          continue;
        }
        const std::uint64_t* in = row(at->id, c - cost);
        for (std::uint64_t l = terminals; l < lengths; ++l) {
          out[l] = std::min(out[l] + in[l - terminals], kMostChains + 1);
        }
      }
    }
  }
  std::uint64_t count = 0;
  for (std::uint64_t c = 0; c < steps; ++c) {
    const std::uint64_t* start = row(grammar.start, c);
    if (start[0] != 0) return std::nullopt;  // the empty chain: let the list tell
    for (std::uint64_t l = 0; l < lengths; ++l) count = std::min(count + start[l], kMostChains + 1);
  }
  if (count > kMostChains) return std::nullopt;
  return count;
}

}  // namespace chaingen::detail
