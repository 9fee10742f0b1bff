// Lowering: the grammar state as the engine sees it. Internal to the core.
//
// Exports `Grammar` (nonterminals numbered from 0, terminals numbered by code
// point, rules sorted and without duplicates) and `buildGrammar`, which makes
// it from a `GrammarState` that passed validation.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "grammar/core/grammar_state.h"

namespace chaingen::detail {

struct Symbol {
  bool nonterminal;
  std::uint32_t id;  // nonterminal id, or terminal code index
  friend bool operator==(const Symbol&, const Symbol&) = default;
  friend auto operator<=>(const Symbol&, const Symbol&) = default;
};

struct Rule {
  std::uint32_t lhs;
  std::uint32_t applyCost;  // 1 for a rule; 0 for the root of a multi-symbol start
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
  std::vector<char32_t> terminalPoints;  // code index -> code point, ascending
  std::vector<char32_t> symbols;         // nonterminal id -> its symbol (0 for a root)
};

// The grammar as the search sees it: a symbol is a nonterminal when it occurs
// in the nonterminal alphabet, and its rules are the alternatives of the row
// of its first occurrence; an alternative equal to the empty symbol erases.
// A start form of several symbols (or none) gets a root of its own that
// costs no step.
Grammar buildGrammar(const GrammarState& state);

}  // namespace chaingen::detail
