// Ambiguity within the limits: the engine's 2-best run, which gives the
// first chains shortest first, and their trees counted; see ambiguity.h.
#include "grammar/analysis/ambiguity.h"

#include <new>

#include "grammar/core/saturating.h"
#include "grammar/core/text.h"
#include "grammar/core/workbench_grammar.h"
#include "grammar/generation/engine.h"

namespace chaingen {
namespace {

// Work beyond which trees are not counted (some milliseconds a chain).
constexpr std::uint64_t kCountingWork = 5'000'000;

// Counts the trees of `chain` (code points) with at most `maxDepth` steps:
// for every nonterminal, every part i..j of the chain and every number of
// steps c, the trees of exactly c steps, by increasing c; a rule's right side
// is taken a symbol at a time (the ways its first p symbols derive i..j in s
// steps). Nothing when the work would be too large or a count overflows.
std::optional<std::uint64_t> treesWithin(const WorkbenchGrammar& grammar,
                                         const std::vector<const GrammarRule*>& rules,
                                         const std::u32string& chain, std::int64_t maxDepth) {
  const std::size_t n = chain.size();
  if (maxDepth < 0) return std::nullopt;
  const auto depth = static_cast<std::size_t>(maxDepth);
  std::uint64_t positions = 0;
  for (const GrammarRule* rule : rules) positions += rule->right.size() + 1;
  const double spans = static_cast<double>(n + 1) * static_cast<double>(n + 1);
  const double work = static_cast<double>(positions) * spans * static_cast<double>(n + 1) *
                      static_cast<double>(depth + 1) * static_cast<double>(depth + 1) / 2;
  const double cells = static_cast<double>(positions + grammar.nonterminalCount()) * spans *
                       static_cast<double>(depth + 1);
  if (work > static_cast<double>(kCountingWork) || cells > static_cast<double>(kCountingWork)) {
    return std::nullopt;
  }
  const std::size_t steps = depth + 1;
  const auto at = [&](std::size_t i, std::size_t j, std::size_t c) {
    return (i * (n + 1) + j) * steps + c;
  };
  const std::size_t cellCount = (n + 1) * (n + 1) * steps;
  // trees[A]: by part and steps; partial[r][p]: the first p symbols of rule r.
  std::vector<std::vector<std::uint64_t>> trees(grammar.nonterminalCount(),
                                                std::vector<std::uint64_t>(cellCount, 0));
  std::vector<std::vector<std::vector<std::uint64_t>>> partial(rules.size());
  for (std::size_t r = 0; r < rules.size(); ++r) {
    partial[r].assign(rules[r]->right.size() + 1, std::vector<std::uint64_t>(cellCount, 0));
    for (std::size_t i = 0; i <= n; ++i) partial[r][0][at(i, i, 0)] = 1;
  }
  bool saturated = false;
  const auto add = [&](std::uint64_t& to, std::uint64_t value) {
    to = addSaturating(to, value);
    saturated = saturated || to == kSaturated;
  };
  for (std::size_t c = 0; c <= depth; ++c) {
    // Trees of c steps that apply a rule at their root: its right side in
    // c - 1 steps.
    for (std::size_t r = 0; r < rules.size() && c > 0; ++r) {
      const GrammarRule& rule = *rules[r];
      const auto& whole = partial[r][rule.right.size()];
      for (std::size_t i = 0; i <= n; ++i) {
        for (std::size_t j = i; j <= n; ++j)
          add(trees[rule.left][at(i, j, c)], whole[at(i, j, c - 1)]);
      }
    }
    // Right sides in c steps, a symbol at a time.
    for (std::size_t r = 0; r < rules.size(); ++r) {
      const GrammarRule& rule = *rules[r];
      for (std::size_t p = 1; p <= rule.right.size(); ++p) {
        const GrammarSymbol& symbol = rule.right[p - 1];
        const auto& before = partial[r][p - 1];
        auto& after = partial[r][p];
        for (std::size_t i = 0; i <= n; ++i) {
          for (std::size_t m = i; m <= n; ++m) {
            if (!symbol.nonterminal) {
              if (m < n && chain[m] == symbol.id) add(after[at(i, m + 1, c)], before[at(i, m, c)]);
              continue;
            }
            const auto& child = trees[symbol.id];
            for (std::size_t j = m; j <= n; ++j) {
              std::uint64_t sum = 0;
              for (std::size_t cc = 1; cc <= c; ++cc) {
                const std::uint64_t left = before[at(i, m, c - cc)];
                if (left != 0) sum = addSaturating(sum, mulSaturating(left, child[at(m, j, cc)]));
              }
              if (sum != 0) add(after[at(i, j, c)], sum);
            }
          }
        }
      }
    }
  }
  std::uint64_t total = 0;
  for (std::size_t c = 0; c <= depth; ++c)
    total = addSaturating(total, trees[grammar.start][at(0, n, c)]);
  if (saturated || total == kSaturated) return std::nullopt;
  return total;
}

}  // namespace

Ambiguity findAmbiguousChains(const GrammarState& state, std::size_t most,
                              const RunControl& control, bool countTrees) {
  std::optional<WorkbenchGrammar> lowered;
  try {
    lowered = lowerGrammar(state);
  } catch (const std::bad_alloc&) {
    return Ambiguity{RunStatus::kOutOfMemory, {}, 0};
  }
  return findAmbiguousChains(state, *lowered, most, control, countTrees);
}

Ambiguity findAmbiguousChains(const GrammarState& state, const WorkbenchGrammar& grammar,
                              std::size_t most, const RunControl& control, bool countTrees) {
  detail::AmbiguousPieces found =
      detail::ambiguousWithEngine(state, grammar, control, memoryLimitOf(control), most);
  Ambiguity ambiguity;
  ambiguity.status = found.status;
  if (found.status != RunStatus::kOk) return ambiguity;
  ambiguity.total = found.total;
  std::vector<const GrammarRule*> rules;  // each rule once: a copy adds no tree
  for (const GrammarRule& rule : grammar.rules) {
    if (countTrees && !rule.duplicate) rules.push_back(&rule);
  }
  for (detail::AmbiguousPieces::Piece& piece : found.pieces) {
    if (stopRequested(control.stop)) {
      return Ambiguity{RunStatus::kCancelled, {}, 0};
    }
    std::optional<std::uint64_t> trees;
    if (countTrees) trees = treesWithin(grammar, rules, decodeUtf8(piece.text), state.MaxDepth);
    ambiguity.chains.push_back({piece.text.empty() ? state.EmptySymbol : std::move(piece.text),
                                piece.steps, piece.secondSteps, trees});
  }
  return ambiguity;
}

}  // namespace chaingen
