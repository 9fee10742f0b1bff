// Nullable, FIRST and FOLLOW of every nonterminal of the parsing grammar,
// read from the grammar facts (grammar/core/grammar_facts.h), and FIRST of a
// string of symbols.
//
// FOLLOW holds end of input (the column `endColumn()`) for the start symbol
// and for every nonterminal that can end a sentential form. All rules are
// read, as a hand computation reads them, reachable or not.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "grammar/core/grammar_facts.h"
#include "grammar/core/terminal_set.h"
#include "grammar/parsing/parsing_grammar.h"

namespace chaingen {

struct FirstFollow {
  std::vector<bool> nullable;       // by nonterminal (S′ too)
  std::vector<TerminalSet> first;   // by nonterminal; terminals only
  std::vector<TerminalSet> follow;  // by nonterminal; end of input as endColumn()

  // FIRST of a string of symbols, and whether it derives the empty chain.
  TerminalSet firstOf(const ParsingGrammar& pg, std::span<const std::uint32_t> symbols,
                      bool* nullableOut = nullptr) const;
};

FirstFollow firstFollow(const ParsingGrammar& pg);

// The parsing grammar's rules (S′ → S too) as the grammar facts read them:
// a terminal by its column, a nonterminal by its index.
struct ParsingFacts {
  std::vector<std::vector<GrammarSymbol>> rights;  // by rule; `rules` views them
  FactsRules rules;
};
ParsingFacts parsingFacts(const ParsingGrammar& pg);

// "{a, b, ⊣}": a set of columns in the alphabet's order, end of input last.
std::string columnsText(const ParsingGrammar& pg, const TerminalSet& set);
// "A: FIRST = {a}, FOLLOW = {b, ⊣}", with the empty symbol in FIRST when A is
// nullable.
std::string firstFollowLine(const ParsingGrammar& pg, const FirstFollow& ff,
                            std::uint32_t nonterminal);

}  // namespace chaingen
