// The depth bound; see sufficient_depth.h.
#include "grammar/analysis/sufficient_depth.h"

#include <algorithm>
#include <limits>

#include "grammar/core/saturating.h"

namespace chaingen {

std::optional<std::int32_t> sufficientDepth(const WorkbenchGrammar& grammar,
                                            std::int32_t maxChainLength) {
  if (grammar.nonterminals.empty()) return 1;
  // A smallest tree of a chain of n >= 1 symbols: its nodes with a non-empty
  // piece are at most (2n - 1) groups of nodes over one span (a group holds
  // each nonterminal at most once, or a smaller tree would exist), and each
  // of them has at most R children that are smallest erasing trees.
  std::uint64_t withRules = 0;
  std::uint64_t costliestErase = 0;
  for (std::uint32_t id = 0; id < grammar.nonterminalCount(); ++id) {
    if (!grammar.rulesOf[id].empty()) ++withRules;
    if (grammar.nullable(id)) {
      costliestErase = std::max(costliestErase, static_cast<std::uint64_t>(grammar.emptyCost[id]));
    }
  }
  std::uint64_t widest = 0;
  for (const GrammarRule& rule : grammar.rules) {
    widest = std::max<std::uint64_t>(widest, rule.right.size());
  }
  std::uint64_t bound = 1;
  if (maxChainLength >= 1) {
    const std::uint64_t groups = 2 * static_cast<std::uint64_t>(maxChainLength) - 1;
    bound = mulSaturating(mulSaturating(groups, withRules),
                          addSaturating<std::uint64_t>(1, mulSaturating(widest, costliestErase)));
  }
  if (grammar.nullable(grammar.start)) {
    bound = std::max(bound, static_cast<std::uint64_t>(grammar.emptyCost[grammar.start]));
  }
  bound = std::max<std::uint64_t>(bound, 1);
  if (bound > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) {
    return std::nullopt;
  }
  return static_cast<std::int32_t>(bound);
}

std::optional<std::int32_t> sufficientDepth(const GrammarState& state,
                                            std::int32_t maxChainLength) {
  return sufficientDepth(lowerGrammar(state), maxChainLength);
}

}  // namespace chaingen
