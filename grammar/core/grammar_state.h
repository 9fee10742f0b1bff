// The grammar as last read from the window or a file, the limits of a run,
// and the rule table that a run builds.
//
// There is one `GrammarState` per window; the generation run fills it from
// the field texts, and the engine reads it. It holds plain values only: the
// grammar, the run's limits and the mode. What the window shows beside it
// (the chain count, the selected cell, whether a run is going) is the
// window's own.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace chaingen {

// Right-hand sides of the production rules, by nonterminal index (the
// 1-based position of the symbol's first occurrence in the nonterminal
// alphabet) and alternative. Every index of the alphabet has a row, however
// long the alphabet (rows are stored only once written); each row keeps at
// most `kSlotsPerRow` alternatives, or any number once `setUnlimited` was
// called (the workbench grammar read with every rule of a file).
class RuleTable {
 public:
  static constexpr int kSlotsPerRow = 20;
  static constexpr int kMinRows = 10;

  RuleTable();

  // Every slot becomes empty.
  void clear();

  // Rows take any number of alternatives from now on (until the next clear,
  // which keeps this setting).
  void setUnlimited(bool unlimited) { unlimited_ = unlimited; }
  bool unlimited() const { return unlimited_; }

  // Stores `rhs` in the first empty slot of row `row` (1-based). Returns
  // false, storing nothing, when `row` is below 1 or the row is full.
  bool append(int row, std::string rhs);

  // The text in row `row`, slot `slot` (both 1-based); empty when either is
  // out of range or the slot is empty.
  const std::string& at(int row, int slot) const;

  // At least kMinRows, and at least the highest row written.
  int rowCount() const;

  // The alternatives of a row: slots 1, 2, ... up to the first empty one.
  std::vector<std::string> alternatives(int row) const;

 private:
  std::map<int, std::vector<std::string>> rows_;  // each row without empty slots
  bool unlimited_ = false;
};

// The grammar, the run's limits and the mode. Strings are UTF-8.
struct GrammarState {
  chaingen::RuleTable RuleTable;    // rules of the last run, by nonterminal index
  std::string StartSymbol;          // a valid grammar has exactly one symbol here
  std::string EmptySymbol;          // stands for the empty string; may be empty
  std::string Nonterminals;         // the nonterminal alphabet
  std::string Terminals;            // the terminal alphabet
  std::int32_t MaxChainLength = 0;  // longest chain (in symbols) a run lists
  std::int32_t MaxDepth = 0;        // most rule applications a run follows
  bool RightmostMode = false;       // expand the rightmost nonterminal, not the leftmost
};

// 1-based index of a nonterminal symbol (its first occurrence in the
// alphabet), 0 when the symbol is not a nonterminal.
int nonterminalIndex(const GrammarState& state, char32_t symbol);

}  // namespace chaingen
