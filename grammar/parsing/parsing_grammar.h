// The grammar as the parsers read it: the workbench grammar's rules, each
// distinct rule once, with symbols as small numbers and the augmented start
// rule S′ → S in front.
//
// A symbol is a number: terminals are 0 .. terminalCount-1 (their index in
// the terminal alphabet), nonterminal A is terminalCount + A, and the
// augmented start S′ is the last nonterminal. End of input is not a symbol of
// any rule; it is the column `endColumn()` of the tables and of every
// TerminalSet. An item is the index of a position in `items`: rule r with the
// dot before its k-th symbol is item `ruleStart[r] + k`.
//
//   ParsingGrammar pg = parsingGrammar(lowerGrammar(state, &input));
//   pg.ruleText(1);  // "S → aSb"
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "grammar/core/workbench_grammar.h"
#include "grammar/explain/parse_tree.h"

namespace chaingen {

inline constexpr std::uint32_t kNoSymbol = 0xFFFFFFFFu;

struct ParsingRule {
  std::uint32_t left = 0;            // nonterminal index (not a symbol number)
  std::vector<std::uint32_t> right;  // symbol numbers; empty for an erasing rule
  RuleRef ref;                       // its row and slot in the rule table; {0, 0} for S′ → S
  std::string text;                  // the right side as written
};

struct ParsingGrammar {
  std::uint32_t terminalCount = 0;
  std::uint32_t nonterminalCount = 0;               // the grammar's nonterminals and S′
  std::uint32_t start = 0;                          // the grammar's start nonterminal
  std::vector<std::string> terminalNames;           // UTF-8, by terminal index
  std::vector<char32_t> terminalCodes;              // code points, by terminal index
  std::vector<std::string> nonterminalNames;        // UTF-8, by nonterminal; the last is S′
  std::string emptySymbol;                          // UTF-8; "ε" when the grammar has none
  std::vector<ParsingRule> rules;                   // rule 0 is S′ → S, then table order
  std::vector<std::vector<std::uint32_t>> rulesOf;  // by nonterminal
  std::vector<bool> productive;                     // by nonterminal (S′ too)

  // Items: per item, the rule and the symbol after the dot (kNoSymbol at the end).
  std::vector<std::uint32_t> ruleStart;  // by rule
  std::vector<std::uint32_t> itemRule;
  std::vector<std::uint32_t> itemSymbol;

  std::uint32_t augmentedStart() const { return nonterminalCount - 1; }
  std::uint32_t symbolCount() const { return terminalCount + nonterminalCount; }
  std::uint32_t endColumn() const { return terminalCount; }
  std::uint32_t columnCount() const { return terminalCount + 1; }
  bool isTerminal(std::uint32_t symbol) const { return symbol < terminalCount; }
  std::uint32_t nonterminalOf(std::uint32_t symbol) const { return symbol - terminalCount; }
  std::uint32_t symbolOf(std::uint32_t nonterminal) const { return terminalCount + nonterminal; }
  std::uint32_t itemDot(std::uint32_t item) const { return item - ruleStart[itemRule[item]]; }

  // "a", "S", and "⊣" for the end column.
  std::string symbolName(std::uint32_t symbol) const;
  std::string columnName(std::uint32_t column) const;
  // "S → aSb"; an erasing rule shows the empty symbol.
  std::string ruleText(std::uint32_t rule) const;
  // "S → a·Sb"
  std::string itemText(std::uint32_t item) const;
  // Symbols written side by side ("aSb"); the empty sequence as the empty symbol.
  std::string symbolsText(const std::vector<std::uint32_t>& symbols) const;
  // The terminal index of a code point, or kNoSymbol.
  std::uint32_t terminalOf(char32_t code) const;

  std::vector<std::uint32_t> terminalByCode_;  // sorted codes' terminal indices, for terminalOf
  std::vector<char32_t> sortedCodes_;
};

// End of input as the tables show it.
inline constexpr std::string_view kEndOfInput = "⊣";

// The grammar's distinct rules (a rule written twice in a row is read once)
// with S′ → S in front. S′ is the start symbol's name with a prime, which no
// alphabet holds: a symbol of an alphabet is one code point.
ParsingGrammar parsingGrammar(const WorkbenchGrammar& g);

// The grammar for the FIRST and FOLLOW sets of what the chains of the
// language can use: each rule holding an unproductive symbol has that symbol
// alone as its right side, so it yields no FIRST (its items no longer match
// the rule; read only its sets).
ParsingGrammar productivePart(const ParsingGrammar& pg);

// The same rules and items, but each nonterminal's list of rules (`rulesOf`)
// without the rules holding an unproductive symbol: an automaton built on it
// with the FIRST sets of `productivePart` has the items of the chains of the
// language only.
ParsingGrammar productiveRules(const ParsingGrammar& pg);

}  // namespace chaingen
