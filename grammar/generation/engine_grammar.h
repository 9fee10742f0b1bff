// The engine's sorted view of the workbench grammar. Internal to the core.
//
// Exports `Grammar` (nonterminals numbered as in the workbench grammar,
// terminals numbered by code point, rules sorted and without duplicates) and
// `buildGrammar`, which derives it from the one lowering
// (workbench_grammar.h).
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "grammar/core/grammar_state.h"
#include "grammar/core/workbench_grammar.h"

namespace chaingen::detail {

struct Symbol {
  bool nonterminal;
  std::uint32_t id;  // nonterminal id, or terminal code index
  friend bool operator==(const Symbol&, const Symbol&) = default;
  friend auto operator<=>(const Symbol&, const Symbol&) = default;
};

struct Rule {
  std::uint32_t lhs;
  std::uint32_t applyCost;  // steps the rule costs: 1
  std::vector<Symbol> rhs;
  bool operator<(const Rule& other) const {
    if (lhs != other.lhs) return lhs < other.lhs;
    return rhs < other.rhs;
  }
  bool operator==(const Rule& other) const { return lhs == other.lhs && rhs == other.rhs; }
};

struct Grammar {
  std::uint32_t nonterminalCount = 0;
  std::uint32_t start = 0;
  std::vector<Rule> rules;
  std::vector<char32_t> terminalPoints;  // code index -> code point, ascending; those rules use
  std::vector<char32_t> symbols;         // nonterminal id -> its symbol
};

// The workbench grammar's rules, sorted, each once, with their terminals
// numbered by code point.
Grammar buildGrammar(const WorkbenchGrammar& workbench);
// The same for a grammar state that passed validation, lowered first.
Grammar buildGrammar(const GrammarState& state);

}  // namespace chaingen::detail
