// The parsers' view of the workbench grammar: numbered symbols, distinct
// rules, the augmented start rule and the items.
#include "grammar/parsing/parsing_grammar.h"

#include <algorithm>
#include <numeric>

#include "grammar/core/text.h"

namespace chaingen {

// Numbers the symbols of the workbench grammar and flattens its rules into vectors indexed by
// those numbers, then turns numbers back into text. `parsingGrammar` fills the vectors in a fixed
// order: counts and names, the sorted code lookup, the rules, and last the indexes derived from
// the rules. `productivePart` and `productiveRules` return changed copies and leave their argument
// as it was, so rule and item numbers can be compared between them.
std::string ParsingGrammar::symbolName(std::uint32_t symbol) const {
  return isTerminal(symbol) ? terminalNames[symbol] : nonterminalNames[nonterminalOf(symbol)];
}

std::string ParsingGrammar::columnName(std::uint32_t column) const {
  // The end column is one past the last terminal name, so it has to be tested before the names are
  // indexed.
  return column == endColumn() ? std::string(kEndOfInput) : terminalNames[column];
}

std::string ParsingGrammar::symbolsText(const std::vector<std::uint32_t>& symbols) const {
  if (symbols.empty()) return emptySymbol;
  std::string out;
  for (const std::uint32_t symbol : symbols) out += symbolName(symbol);
  return out;
}

std::string ParsingGrammar::ruleText(std::uint32_t rule) const {
  const ParsingRule& r = rules[rule];
  return nonterminalNames[r.left] + " → " + symbolsText(r.right);
}

std::string ParsingGrammar::itemText(std::uint32_t item) const {
  const ParsingRule& r = rules[itemRule[item]];
  const std::uint32_t dot = itemDot(item);
  std::string out = nonterminalNames[r.left] + " → ";
  for (std::uint32_t k = 0; k < r.right.size(); ++k) {
    if (k == dot) out += "·";
    out += symbolName(r.right[k]);
  }
  // The loop stops before the position behind the last symbol. For S → aSb, dot 1 is written
  // inside the loop as "a·Sb" and dot 3 here as "aSb·"; an erasing rule shows the dot alone.
  if (dot == r.right.size()) out += "·";
  return out;
}

std::uint32_t ParsingGrammar::terminalOf(char32_t code) const {
  const auto found = std::lower_bound(sortedCodes_.begin(), sortedCodes_.end(), code);
  if (found == sortedCodes_.end() || *found != code) return kNoSymbol;
  return terminalByCode_[static_cast<std::size_t>(found - sortedCodes_.begin())];
}

ParsingGrammar parsingGrammar(const WorkbenchGrammar& g) {
  ParsingGrammar pg;
  pg.terminalCount = static_cast<std::uint32_t>(g.terminals.size());
  // The extra one is S′, which takes the index after the grammar's own nonterminals.
  pg.nonterminalCount = static_cast<std::uint32_t>(g.nonterminalCount() + 1);
  pg.start = g.start;
  pg.emptySymbol = g.emptySymbol.empty() ? std::string("ε") : g.emptySymbol;
  pg.terminalCodes = g.terminals;
  for (const char32_t c : g.terminals) pg.terminalNames.push_back(encodeUtf8(std::u32string(1, c)));
  for (std::uint32_t a = 0; a < g.nonterminalCount(); ++a) pg.nonterminalNames.push_back(g.name(a));
  pg.nonterminalNames.push_back(g.name(g.start) + "′");

  std::vector<std::uint32_t> order(g.terminals.size());
  std::iota(order.begin(), order.end(), 0u);
  // Indices are sorted, not the terminals, so terminal numbers keep the alphabet's order. For the
  // alphabet b, a the order is 1, 0, giving sorted codes a, b beside terminal indices 1, 0.
  std::sort(order.begin(), order.end(),
            [&g](std::uint32_t x, std::uint32_t y) { return g.terminals[x] < g.terminals[y]; });
  for (const std::uint32_t t : order) {
    pg.sortedCodes_.push_back(g.terminals[t]);
    pg.terminalByCode_.push_back(t);
  }

  ParsingRule augmented;
  augmented.left = pg.augmentedStart();
  augmented.right = {pg.symbolOf(g.start)};
  augmented.text = g.name(g.start);
  pg.rules.push_back(std::move(augmented));
  for (const GrammarRule& rule : g.rules) {
    // Skipping makes rule numbers here differ from positions in `g.rules`; `ref` leads back to the
    // table.
    if (rule.duplicate) continue;
    ParsingRule r;
    r.left = rule.left;
    r.ref = RuleRef{rule.tableRow, rule.slot};
    r.text = rule.text;
    for (const GrammarSymbol& symbol : rule.right) {
      // A nonterminal's id is its index, but a terminal's id is a code point, so the sorted lookup
      // must already be filled.
      r.right.push_back(symbol.nonterminal ? pg.symbolOf(symbol.id) : pg.terminalOf(symbol.id));
    }
    pg.rules.push_back(std::move(r));
  }
  pg.rulesOf.resize(pg.nonterminalCount);
  for (std::uint32_t r = 0; r < pg.rules.size(); ++r) pg.rulesOf[pg.rules[r].left].push_back(r);
  pg.productive.assign(g.productive.begin(), g.productive.end());
  pg.productive.push_back(g.productive[g.start]);

  for (std::uint32_t r = 0; r < pg.rules.size(); ++r) {
    pg.ruleStart.push_back(static_cast<std::uint32_t>(pg.itemRule.size()));
    const ParsingRule& rule = pg.rules[r];
    // A right side of n symbols gives n + 1 items. S′ → S takes items 0 and 1, so a following S →
    // aSb starts at 2 and ends at 5, whose symbol is `kNoSymbol`.
    for (std::size_t k = 0; k <= rule.right.size(); ++k) {
      pg.itemRule.push_back(r);
      pg.itemSymbol.push_back(k < rule.right.size() ? rule.right[k] : kNoSymbol);
    }
  }
  return pg;
}

namespace {

bool holdsUnproductive(const ParsingGrammar& pg, const ParsingRule& rule) {
  return std::any_of(rule.right.begin(), rule.right.end(), [&pg](std::uint32_t symbol) {
    return !pg.isTerminal(symbol) && !pg.productive[pg.nonterminalOf(symbol)];
  });
}

}  // namespace

ParsingGrammar productivePart(const ParsingGrammar& pg) {
  ParsingGrammar part = pg;
  for (ParsingRule& rule : part.rules) {
    for (const std::uint32_t symbol : rule.right) {
      if (!pg.isTerminal(symbol) && !pg.productive[pg.nonterminalOf(symbol)]) {
        rule.right = {symbol};  // stays unproductive, so it never yields a FIRST
        // The assignment replaced the vector being walked, so the loop must not go on.
        break;
      }
    }
  }
  return part;
}

ParsingGrammar productiveRules(const ParsingGrammar& pg) {
  ParsingGrammar part = pg;
  for (std::vector<std::uint32_t>& rules : part.rulesOf) {
    // Only the lists shrink; the rules stay in place, so their numbers and the items remain valid.
    std::erase_if(rules, [&pg](std::uint32_t r) { return holdsUnproductive(pg, pg.rules[r]); });
  }
  return part;
}

}  // namespace chaingen
