// Shortest yields by relaxing the rules until nothing gets shorter. A rule's
// chosen rule only changes on a strict improvement, so the chosen rules never
// form a cycle and spelling a symbol out ends.
#include "grammar/parsing/shortest_yields.h"

#include <algorithm>

namespace chaingen {

void ShortestYields::spell(const ParsingGrammar& pg, std::span<const std::uint32_t> symbols,
                           std::vector<std::uint32_t>& out) const {
  std::vector<std::uint32_t> stack(symbols.rbegin(), symbols.rend());
  while (!stack.empty()) {
    const std::uint32_t symbol = stack.back();
    stack.pop_back();
    if (pg.isTerminal(symbol)) {
      out.push_back(symbol);
      continue;
    }
    const std::vector<std::uint32_t>& right = pg.rules[rule[pg.nonterminalOf(symbol)]].right;
    stack.insert(stack.end(), right.rbegin(), right.rend());
  }
}

ShortestYields shortestYields(const ParsingGrammar& pg) {
  ShortestYields y;
  y.length.assign(pg.nonterminalCount, kNoYield);
  y.rule.assign(pg.nonterminalCount, 0);
  for (bool changed = true; changed;) {
    changed = false;
    for (std::uint32_t r = 0; r < pg.rules.size(); ++r) {
      const ParsingRule& rule = pg.rules[r];
      std::uint64_t total = 0;
      for (const std::uint32_t symbol : rule.right) {
        const std::uint64_t part = y.of(pg, symbol);
        if (part == kNoYield) {
          total = kNoYield;
          break;
        }
        total = std::min(total + part, kNoYield - 1);
      }
      if (total < y.length[rule.left]) {
        y.length[rule.left] = total;
        y.rule[rule.left] = r;
        changed = true;
      }
    }
  }
  return y;
}

}  // namespace chaingen
