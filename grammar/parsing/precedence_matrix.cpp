// The precedence matrix: its cells, their reasons, conflicts and CSV.
#include "grammar/parsing/precedence_matrix.h"

#include <array>

namespace chaingen {
namespace {

// `relations` lists a cell in this order, and cell texts, conflict reasons and CSV cells follow
// it; it matches the slots of `slotOf`.
constexpr std::array<Relation, 3> kRelations = {Relation::kLess, Relation::kEqual,
                                                Relation::kGreater};

// Turns the bit values 1, 2 and 4 into the offsets 0, 1 and 2 of a cell's three reasons.
std::size_t slotOf(Relation relation) {
  return relation == Relation::kLess ? 0 : relation == Relation::kEqual ? 1 : 2;
}

// A CSV field, quoted when it needs to be.
std::string csvField(const std::string& text) {
  if (text.find_first_of(",\"\n") == std::string::npos) return text;
  std::string out = "\"";
  for (const char c : text) {
    // A quote inside a quoted field is doubled: a"b comes out as "a""b".
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

}  // namespace

std::string_view relationSign(Relation relation) {
  return relation == Relation::kLess ? "⋖" : relation == Relation::kEqual ? "≐" : "⋗";
}

std::string_view relationAscii(Relation relation) {
  return relation == Relation::kLess ? "<" : relation == Relation::kEqual ? "=" : ">";
}

namespace {

// The bytes of a matrix of `n` symbols before its reasons' texts, charged
// before it is made.
std::size_t chargedBytes(std::size_t n, MemoryBudget* budget) {
  // One byte for the cell and three string objects for its reasons, n × n times; 10 symbols make
  // 100 cells and 300 strings. Returning n lets the charge sit inside an initializer.
  if (budget != nullptr) budget->charge(n * n * (1 + 3 * sizeof(std::string)));
  return n;
}

}  // namespace

// Members are initialized in the order they are declared, so `names_` is filled before its size is
// read, and the charge made while computing the size of `cells_` comes before either table is
// allocated. Reordering the members would break this.
PrecedenceMatrix::PrecedenceMatrix(std::vector<std::string> names, MemoryBudget* budget)
    : names_(std::move(names)),
      cells_(chargedBytes(names_.size(), budget) * names_.size(), 0),
      reasons_(names_.size() * names_.size() * 3),
      budget_(budget) {}

void PrecedenceMatrix::add(std::uint32_t row, std::uint32_t column, Relation relation,
                           std::string_view reason) {
  const std::size_t cell = std::size_t{row} * size() + column;
  // A relation already present keeps its first reason and isn't charged again.
  if (has(row, column, relation)) return;
  // The charge comes before the writes, so when it throws the cell is unchanged.
  if (budget_ != nullptr) budget_->charge(reason.size());
  cells_[cell] |= static_cast<std::uint8_t>(relation);
  reasons_[cell * 3 + slotOf(relation)] = reason;
}

std::vector<Relation> PrecedenceMatrix::relations(std::uint32_t row, std::uint32_t column) const {
  std::vector<Relation> out;
  for (const Relation r : kRelations) {
    if (has(row, column, r)) out.push_back(r);
  }
  return out;
}

// Empty cells and conflicts both give nullopt; a caller that has to tell them apart must ask
// `empty` or `relations`.
std::optional<Relation> PrecedenceMatrix::only(std::uint32_t row, std::uint32_t column) const {
  const std::vector<Relation> rs = relations(row, column);
  return rs.size() == 1 ? std::optional<Relation>(rs.front()) : std::nullopt;
}

// The reference points into the matrix. For a relation the cell doesn't hold, the text is empty.
const std::string& PrecedenceMatrix::reason(std::uint32_t row, std::uint32_t column,
                                            Relation relation) const {
  return reasons_[(std::size_t{row} * size() + column) * 3 + slotOf(relation)];
}

std::string PrecedenceMatrix::cellText(std::uint32_t row, std::uint32_t column) const {
  std::string out;
  for (const Relation r : relations(row, column)) {
    out += (out.empty() ? "" : "/") + std::string(relationSign(r));
  }
  return out;
}

std::vector<PrecedenceConflict> PrecedenceMatrix::conflicts() const {
  std::vector<PrecedenceConflict> out;
  for (std::uint32_t row = 0; row < size(); ++row) {
    for (std::uint32_t column = 0; column < size(); ++column) {
      const std::vector<Relation> rs = relations(row, column);
      if (rs.size() < 2) continue;
      PrecedenceConflict conflict{row, column, {}};
      for (const Relation r : rs) {
        conflict.reason += (conflict.reason.empty() ? "" : "; ") + reason(row, column, r);
      }
      out.push_back(std::move(conflict));
    }
  }
  return out;
}

// Heads fill the row of ⊣ and tails its column, so both sets must number symbols as the matrix
// does.
void addEndRelations(PrecedenceMatrix& m, const TerminalSet& heads, std::string_view headsName,
                     const TerminalSet& tails, std::string_view tailsName) {
  heads.forEach([&](std::size_t x) {
    const auto s = static_cast<std::uint32_t>(x);
    m.add(m.end(), s, Relation::kLess,
          "⊣ ⋖ " + m.name(s) + ": " + m.name(s) + " ∈ " + std::string(headsName));
  });
  tails.forEach([&](std::size_t x) {
    const auto s = static_cast<std::uint32_t>(x);
    m.add(s, m.end(), Relation::kGreater,
          m.name(s) + " ⋗ ⊣: " + m.name(s) + " ∈ " + std::string(tailsName));
  });
}

std::string precedenceCsv(const PrecedenceMatrix& matrix) {
  std::string out;
  // The comma before each name leaves the corner field empty: symbols a and ⊣ give the header
  // ",a,⊣".
  for (std::uint32_t c = 0; c < matrix.size(); ++c) out += "," + csvField(matrix.name(c));
  out += "\n";
  for (std::uint32_t row = 0; row < matrix.size(); ++row) {
    out += csvField(matrix.name(row));
    for (std::uint32_t column = 0; column < matrix.size(); ++column) {
      std::string cell;
      for (const Relation r : matrix.relations(row, column)) {
        cell += (cell.empty() ? "" : "/") + std::string(relationAscii(r));
      }
      out += "," + csvField(cell);
    }
    out += "\n";
  }
  return out;
}

}  // namespace chaingen
