// A precedence matrix: the relations ⋖, ≐ and ⋗ between the symbols of its
// rows and columns (the same symbols on both sides, the end marker ⊣ last),
// each relation in a cell with the first reason that put it there. The
// simple (Wirth–Weber) and the operator precedence matrices are both one of
// these; a cell holding two or more relations is a conflict.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "grammar/core/run_control.h"
#include "grammar/parsing/terminal_set.h"

namespace chaingen {

enum class Relation : std::uint8_t { kLess = 1, kEqual = 2, kGreater = 4 };

// "⋖", "≐", "⋗"; and "<", "=", ">" for the JSON and CSV output.
std::string_view relationSign(Relation relation);
std::string_view relationAscii(Relation relation);

struct PrecedenceConflict {
  std::uint32_t row = 0;
  std::uint32_t column = 0;
  std::string reason;  // every relation of the cell with its reason, "; " between them
};

class PrecedenceMatrix {
 public:
  PrecedenceMatrix() = default;
  // `names` are the rows' and columns' symbols, UTF-8, the end marker last.
  // With a budget, the matrix and every reason put in it are charged to it
  // (which throws `OutOfBudget` when it runs out) until `detachBudget`.
  explicit PrecedenceMatrix(std::vector<std::string> names, MemoryBudget* budget = nullptr);
  void detachBudget() { budget_ = nullptr; }

  std::uint32_t size() const { return static_cast<std::uint32_t>(names_.size()); }
  std::uint32_t end() const { return size() - 1; }
  const std::string& name(std::uint32_t symbol) const { return names_[symbol]; }

  // Puts the relation in the cell; the reason is kept when it is the first.
  void add(std::uint32_t row, std::uint32_t column, Relation relation, std::string_view reason);
  bool has(std::uint32_t row, std::uint32_t column, Relation relation) const {
    return (cells_[row * size() + column] & static_cast<std::uint8_t>(relation)) != 0;
  }
  bool empty(std::uint32_t row, std::uint32_t column) const {
    return cells_[row * size() + column] == 0;
  }
  // The cell's relation when it holds exactly one.
  std::optional<Relation> only(std::uint32_t row, std::uint32_t column) const;
  // The relations of the cell in the order ⋖, ≐, ⋗.
  std::vector<Relation> relations(std::uint32_t row, std::uint32_t column) const;
  // "X ≐ Y: …", the reason that put the relation there.
  const std::string& reason(std::uint32_t row, std::uint32_t column, Relation relation) const;
  // "⋖", "⋖/≐", or "" for an empty cell.
  std::string cellText(std::uint32_t row, std::uint32_t column) const;
  // The cells with two or more relations, by row, then column.
  std::vector<PrecedenceConflict> conflicts() const;

 private:
  std::vector<std::string> names_;
  std::vector<std::uint8_t> cells_;
  std::vector<std::string> reasons_;  // three a cell, in the order ⋖, ≐, ⋗
  MemoryBudget* budget_ = nullptr;
};

// The end marker's relations: ⊣ ⋖ X for X in `heads` and X ⋗ ⊣ for X in
// `tails`, the sets of the start symbol named as `headsName` and `tailsName`
// ("FIRST⁺(E)", "LEADING(E)") in the reasons.
void addEndRelations(PrecedenceMatrix& matrix, const TerminalSet& heads, std::string_view headsName,
                     const TerminalSet& tails, std::string_view tailsName);

// The matrix as CSV: a header row of the symbols, then a row a symbol with
// its cells ("<", "=", ">", "</=" for a conflict, empty when none).
std::string precedenceCsv(const PrecedenceMatrix& matrix);

}  // namespace chaingen
