// The engine's sorted view of the workbench grammar; see engine_grammar.h.
#include "grammar/generation/engine_grammar.h"

namespace chaingen::detail {

// Lowers the rules in two passes, because a terminal's index is known only once the terminals of
// all kept rules are collected: the first pass stores code points in the symbol ids, the second
// replaces them by indices.
Grammar buildGrammar(const WorkbenchGrammar& workbench) {
  Grammar grammar;
  grammar.nonterminalCount = static_cast<std::uint32_t>(workbench.nonterminalCount());
  grammar.start = workbench.start;
  grammar.symbols = workbench.nonterminals;

  std::vector<char32_t> terminals;
  grammar.rules.reserve(workbench.rules.size());
  for (const GrammarRule& rule : workbench.rules) {
    if (rule.duplicate) continue;
    Rule lowered{rule.left, 1, {}};
    lowered.rhs.reserve(rule.right.size());
    for (const GrammarSymbol& symbol : rule.right) {
      lowered.rhs.push_back({symbol.nonterminal, symbol.id});  // a code point for now
      if (!symbol.nonterminal) terminals.push_back(static_cast<char32_t>(symbol.id));
    }
    grammar.rules.push_back(std::move(lowered));
  }

  std::sort(terminals.begin(), terminals.end());
  terminals.erase(std::unique(terminals.begin(), terminals.end()), terminals.end());
  for (Rule& rule : grammar.rules) {
    for (Symbol& symbol : rule.rhs) {
      if (!symbol.nonterminal) {
        // With the terminals +, a and b (43, 97, 98), a's id 97 becomes 1. The search finds an
        // exact match, since each id looked up was collected above.
        symbol.id = static_cast<std::uint32_t>(
            std::lower_bound(terminals.begin(), terminals.end(), symbol.id) - terminals.begin());
      }
    }
  }
  grammar.terminalPoints = std::move(terminals);
  // Within one left side, terminals order before nonterminals (false < true), and a right side
  // before its extensions.
  std::sort(grammar.rules.begin(), grammar.rules.end());
  return grammar;
}

Grammar buildGrammar(const GrammarState& state) { return buildGrammar(lowerGrammar(state)); }

}  // namespace chaingen::detail
