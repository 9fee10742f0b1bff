// The workbench grammar: the one lowering of a validated grammar that every
// search reads (the listing's engine through its sorted view, the chain
// parser, the analysis, the transformations, the parsing tables). Lowering takes time linear in the
// grammar's size; a request lowers each grammar once and hands the lowering
// to every search it runs (the listing, the counts, the 2-best run, the
// chain parser and the comparisons take one), so a file of chains is
// checked, and a graded file compared, on one lowering.
//
// Nonterminals are numbered from 0 in the order of their first occurrence in
// the nonterminal alphabet; a symbol of both alphabets is a nonterminal, as a
// run reads it. Terminals are the code points of the terminal alphabet that
// are not nonterminals. Rules come in table order: by the nonterminal's row,
// then by slot. A rule keeps its text as written, the grid row (or file rule
// line) it came from, and whether the same rule was written before. Beside
// the rules it holds the facts every search needs: which nonterminals derive
// the empty chain and in how few steps, which derive a terminal chain, which
// the start symbol reaches, the graph of unit and erasing steps and the
// left-corner graph, computed once by grammar_facts.h.
//
//   GrammarState state;  // readGrammar(input, state) succeeded
//   WorkbenchGrammar g = lowerGrammar(state, &input);
//   for (const GrammarRule& rule : g.rules) ... g.name(rule.left) ...
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "grammar/core/grammar_state.h"
#include "grammar/core/validation.h"

namespace chaingen {

// A symbol of a right side: a nonterminal by its id, or a terminal by its
// code point.
struct GrammarSymbol {
  bool nonterminal = false;
  std::uint32_t id = 0;
  friend bool operator==(const GrammarSymbol&, const GrammarSymbol&) = default;
  friend auto operator<=>(const GrammarSymbol&, const GrammarSymbol&) = default;
};

struct GrammarRule {
  std::uint32_t left = 0;            // nonterminal id
  std::vector<GrammarSymbol> right;  // empty for an erasing rule
  std::string text;                  // the right side as written (UTF-8); the empty symbol erases
  int tableRow = 0;        // the rule table's row: the nonterminal's index in the alphabet
  int slot = 0;            // its alternative in that row, from 1
  int gridRow = 0;         // the grid row or rule line it was read from, from 1; 0 unknown
  bool duplicate = false;  // the same left side and text came earlier
};

// A rule row that no search reads: it belongs to a repeated symbol of the
// alphabet, whose rules go to the row of its first occurrence.
struct IgnoredRow {
  int tableRow = 0;
  std::string left;                // the symbol (UTF-8)
  std::vector<std::string> texts;  // its alternatives
  std::vector<int> gridRows;       // each alternative's grid row, from 1; 0 unknown
};

// A rule row of the input past the first `kRuleRows` that a run without
// `RunInput::allRules` does not read.
struct DroppedRow {
  int gridRow = 0;  // from 1
  std::string left, right;
};

// Steps of a least derivation; kNoCost when there is none.
inline constexpr std::int64_t kNoCost = -1;

struct WorkbenchGrammar {
  std::vector<char32_t> nonterminals;  // id -> symbol
  std::vector<char32_t> terminals;     // the terminal alphabet, each once, without nonterminals
  std::vector<char32_t>
      inBothAlphabets;  // terminal-alphabet symbols read as nonterminals, each once
  std::uint32_t start = 0;
  std::string emptySymbol;  // UTF-8, empty when there is none
  std::int32_t maxChainLength = 0;
  std::int32_t maxDepth = 0;
  bool rightmost = false;

  std::vector<GrammarRule> rules;                   // table order, duplicates included
  std::vector<std::vector<std::uint32_t>> rulesOf;  // by nonterminal: rule indices, table order
  std::vector<IgnoredRow> ignoredRows;
  std::vector<DroppedRow> droppedRows;  // known only when lowered with the input

  // Facts, by nonterminal id.
  std::vector<std::int64_t> emptyCost;  // fewest steps to derive the empty chain; kNoCost
  std::vector<bool> productive;         // derives some terminal chain
  std::vector<bool> reachable;          // occurs in some form derived from the start symbol
  // A -> B when a rule of A is B beside symbols that all derive the empty
  // chain (a unit step, possibly after erasing); by nonterminal, each once.
  std::vector<std::vector<std::uint32_t>> unitSuccessors;
  // A -> B when a rule of A starts with B after nullable nonterminals; each
  // once. On its cycles lie the left-recursive nonterminals, on the unit
  // graph's the cyclic ones (A ⇒+ A). See grammar_facts.h.
  std::vector<std::vector<std::uint32_t>> leftCorners;
  std::vector<bool> leftRecursive;
  std::vector<bool> cyclic;

  std::size_t nonterminalCount() const { return nonterminals.size(); }
  bool nullable(std::uint32_t nonterminal) const { return emptyCost[nonterminal] != kNoCost; }
  // The symbol as UTF-8.
  std::string name(std::uint32_t nonterminal) const;
  std::string symbolText(const GrammarSymbol& symbol) const;
  // The nonterminal id of a symbol, or -1.
  std::int64_t idOf(char32_t symbol) const;
};

// Lowers the grammar held in `state` after `readGrammar` succeeded. With
// `input` (the one `readGrammar` read), each rule gets its grid row and the
// rows past the limit are listed.
WorkbenchGrammar lowerGrammar(const GrammarState& state, const RunInput* input = nullptr);

// How many times this process has lowered a grammar, for the tests that
// check a request lowers once; -1 in a release build, which does not count.
std::int64_t loweringCount();

}  // namespace chaingen
