// The CYK table (Cocke, Younger, Kasami) of a chain for a grammar in Chomsky
// normal form: the triangle of cells, cell (i, j) holding every nonterminal
// that derives the chain's symbols i .. j-1, each with the first way it was
// found (the rule and the split into the cells (i, k) and (k, j)) and its
// number of trees over that piece. The chain is in the language when the
// start symbol is in the cell (0, n). A tree is read off the table from the
// first ways, top-down without recursion.
//
// Cells are filled by growing length, then from the left, as a student
// fills the triangle: a cell reads only shorter ones. Each split costs the
// entries of its left cell times the rules starting with them, so the whole
// table at most cubic time in the chain's length and quadratic memory. The
// grammar comes from the transformations room (grammar/transform/cyk_grammar.h).
//
//   CykTable table = cykTable(cnf, "aabb");
//   table.accepted; table.cell(0, 4); cykWays(cnf, table, 0, 4, cnf.start);
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "grammar/core/run_control.h"
#include "grammar/explain/parse_tree.h"
#include "grammar/parsing/parsing_grammar.h"

namespace chaingen {

// A rule A → BC (nonterminal ids) or A → a (a terminal index).
struct CnfRule {
  std::uint32_t left = 0;
  std::uint32_t first = 0;           // B, or the terminal's index
  std::uint32_t second = kNoSymbol;  // C; kNoSymbol for A → a
  RuleRef ref;                       // {left + 1, its place among left's rules from 1}
  bool terminal() const { return second == kNoSymbol; }
};

struct CnfGrammar {
  std::vector<std::string> nonterminalNames;  // UTF-8, by id
  std::vector<bool> added;                    // by id: made by the conversion
  std::vector<char32_t> terminalCodes;        // by terminal index
  std::vector<std::string> terminalNames;     // UTF-8, by terminal index
  std::uint32_t start = 0;
  bool startErases = false;  // S → ε is a rule: the empty chain is in the language
  std::string emptySymbol;   // UTF-8; "ε" when the grammar has none
  std::vector<CnfRule> rules;

  // "A → BC", "A → a", and for the start's erasing rule "S → ε".
  std::string ruleText(std::uint32_t rule) const;
  std::string rightText(std::uint32_t rule) const;
  // The terminal index of a code point, or kNoSymbol.
  std::uint32_t terminalOf(char32_t code) const;
};

struct CykEntry {
  std::uint32_t nonterminal = 0;
  std::uint32_t rule = 0;   // the first rule found for it
  std::uint32_t split = 0;  // its split k (for A → a the cell's start)
  std::uint64_t trees = 0;  // trees of the piece with it at the root; kSaturated: too many
};

// One way a nonterminal derives a cell's piece: the rule and the split.
struct CykWay {
  std::uint32_t rule = 0;
  std::uint32_t split = 0;
};

struct CykTable {
  RunStatus status = RunStatus::kOk;  // kCancelled or kOutOfMemory: nothing below holds
  std::uint32_t length = 0;           // n, the chain's symbols
  std::vector<std::string> symbols;   // the chain's symbols, UTF-8
  // The first symbol that is no terminal, and its position; kNoSymbol when none.
  std::uint32_t foreignAt = kNoSymbol;
  std::vector<std::vector<CykEntry>> cells;  // by cellIndex; entries by nonterminal id
  bool accepted = false;
  std::uint64_t trees = 0;  // trees of the whole chain; kSaturated: too many to count
  ParseTree tree;           // of the CNF grammar, on acceptance

  // The cell of the piece [from, to), 0 <= from < to <= length.
  std::size_t cellIndex(std::uint32_t from, std::uint32_t to) const;
  const std::vector<CykEntry>& cell(std::uint32_t from, std::uint32_t to) const {
    return cells[cellIndex(from, to)];
  }
  // The entry of `nonterminal` in the cell, or nullptr.
  const CykEntry* find(std::uint32_t from, std::uint32_t to, std::uint32_t nonterminal) const;
};

// `chain` is UTF-8; the empty chain is the empty symbol or no text. The
// table's cells and entries count against `control.memoryLimit`.
CykTable cykTable(const CnfGrammar& grammar, std::string_view chain,
                  const RunControl& control = {});

// Every way `nonterminal` derives the piece [from, to), in the order of the
// splits, then of the rules; for the window's selected cell.
std::vector<CykWay> cykWays(const CnfGrammar& grammar, const CykTable& table, std::uint32_t from,
                            std::uint32_t to, std::uint32_t nonterminal);

// The CNF tree as a tree of the original grammar: the nodes of the
// nonterminals the conversion added are replaced by their children, and each
// remaining node must then be a rule of `original`. That holds when the
// conversion only replaced terminals and split long right sides (and dropped
// useless rules); after erasing or unit rules were removed it does not, and
// the answer is empty.
ParseTree originalTree(const ParseTree& cnfTree, const CnfGrammar& grammar,
                       const WorkbenchGrammar& original);

}  // namespace chaingen
