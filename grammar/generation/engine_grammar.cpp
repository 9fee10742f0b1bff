// Lowering the grammar state to the engine's grammar; see engine_grammar.h.
#include "grammar/generation/engine_grammar.h"

#include <string>
#include <unordered_map>

#include "grammar/core/text.h"

namespace chaingen::detail {

Grammar buildGrammar(const GrammarState& state) {
  Grammar grammar;
  const std::u32string alphabet = decodeUtf8(state.Nonterminals);
  std::unordered_map<char32_t, std::uint32_t> ids;
  std::vector<int> rows;
  for (std::size_t p = 0; p < alphabet.size(); ++p) {
    if (ids.emplace(alphabet[p], static_cast<std::uint32_t>(rows.size())).second) {
      rows.push_back(static_cast<int>(p + 1));
      grammar.symbols.push_back(alphabet[p]);
    }
  }
  grammar.nonterminalCount = static_cast<std::uint32_t>(rows.size());

  std::vector<char32_t> terminals;
  const auto toSymbols = [&](const std::u32string& text) {
    std::vector<Symbol> symbols;
    symbols.reserve(text.size());
    for (char32_t c : text) {
      const auto found = ids.find(c);
      if (found != ids.end()) {
        symbols.push_back({true, found->second});
      } else {
        symbols.push_back({false, c});  // a code point for now
        terminals.push_back(c);
      }
    }
    return symbols;
  };

  for (std::uint32_t id = 0; id < grammar.nonterminalCount; ++id) {
    for (const std::string& alternative : state.RuleTable.alternatives(rows[id])) {
      Rule rule{id, 1, {}};
      if (alternative != state.EmptySymbol) rule.rhs = toSymbols(decodeUtf8(alternative));
      grammar.rules.push_back(std::move(rule));
    }
  }

  const std::u32string start = decodeUtf8(state.StartSymbol);
  const auto single = start.size() == 1 ? ids.find(start[0]) : ids.end();
  if (single != ids.end()) {
    grammar.start = single->second;
  } else {
    grammar.start = grammar.nonterminalCount++;
    grammar.symbols.push_back(0);
    grammar.rules.push_back({grammar.start, 0, toSymbols(start)});
  }

  std::sort(terminals.begin(), terminals.end());
  terminals.erase(std::unique(terminals.begin(), terminals.end()), terminals.end());
  for (Rule& rule : grammar.rules) {
    for (Symbol& symbol : rule.rhs) {
      if (!symbol.nonterminal) {
        symbol.id = static_cast<std::uint32_t>(
            std::lower_bound(terminals.begin(), terminals.end(), symbol.id) - terminals.begin());
      }
    }
  }
  grammar.terminalPoints = std::move(terminals);
  std::sort(grammar.rules.begin(), grammar.rules.end());
  grammar.rules.erase(std::unique(grammar.rules.begin(), grammar.rules.end()), grammar.rules.end());
  return grammar;
}

}  // namespace chaingen::detail
