// The LL(1) table: the cell (A, a) holds every alternative of A whose FIRST
// holds a, or which derives the empty chain while a is in FOLLOW(A); end of
// input is the last column. A cell with two or more alternatives is a
// conflict, explained in words (FIRST/FIRST or FIRST/FOLLOW, and a
// left-recursive nonterminal named as the cause), with a shortest chain
// prefix after which the parser stands on that cell, when the grammar's
// chains reach it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "grammar/parsing/first_follow.h"
#include "grammar/parsing/parsing_grammar.h"

namespace chaingen {

struct Ll1Cell {
  std::uint32_t nonterminal = 0;
  std::uint32_t column = 0;          // terminal index, or endColumn() for end of input
  std::vector<std::uint32_t> rules;  // ParsingGrammar rule indices, in table order
};

struct Ll1Conflict {
  enum class Kind { kFirstFirst, kFirstFollow };
  Ll1Cell cell;
  Kind kind = Kind::kFirstFirst;
  bool leftRecursive = false;  // the cell's nonterminal is left-recursive
  std::string reason;          // in words, in Russian
  // Terminal indices read before the lookahead when the parser meets the
  // cell; nothing when no chain of the language leads there.
  std::optional<std::vector<std::uint32_t>> prefix;
};

struct Ll1Table {
  std::vector<Ll1Cell> cells;  // the non-empty cells, by nonterminal, then column
  std::vector<Ll1Conflict> conflicts;
  bool ll1() const { return conflicts.empty(); }
  // The cell of (A, column), or nullptr when it is empty.
  const Ll1Cell* find(std::uint32_t nonterminal, std::uint32_t column) const;
};

Ll1Table ll1Table(const ParsingGrammar& pg, const FirstFollow& ff);

// Nonterminals A with A ⇒+ Aα, by nonterminal.
std::vector<bool> leftRecursive(const ParsingGrammar& pg, const FirstFollow& ff);

}  // namespace chaingen
