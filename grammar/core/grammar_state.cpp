// The rule table's three operations and the nonterminal index lookup.
#include "grammar/core/grammar_state.h"

#include <algorithm>

#include "grammar/core/text.h"

namespace chaingen {
namespace {
// Alternatives are kept in a map from nonterminal index to a list, and lookups use find, so
// reading never creates a row. A missed lookup returns a reference to this long-lived empty
// string.
const std::string kNoText;
}

RuleTable::RuleTable() = default;

void RuleTable::clear() { rows_.clear(); }

bool RuleTable::append(int row, std::string rhs) {
  if (row < 1 || rhs.empty()) return false;
  // The checks come first because operator[] creates the row; no stored row is ever empty, so
  // rowCount can trust the highest key.
  std::vector<std::string>& slots = rows_[row];
  if (!unlimited_ && slots.size() >= kSlotsPerRow) return false;
  slots.push_back(std::move(rhs));
  return true;
}

const std::string& RuleTable::at(int row, int slot) const {
  if (slot < 1) return kNoText;
  const auto found = rows_.find(row);
  if (found == rows_.end() || static_cast<std::size_t>(slot) > found->second.size()) return kNoText;
  return found->second[static_cast<std::size_t>(slot) - 1];
}

int RuleTable::rowCount() const {
  return rows_.empty() ? kMinRows : std::max(kMinRows, rows_.rbegin()->first);
}
std::vector<std::string> RuleTable::alternatives(int row) const {
  const auto found = rows_.find(row);
  return found == rows_.end() ? std::vector<std::string>{} : found->second;
}

int nonterminalIndex(const GrammarState& state, char32_t symbol) {
  // Decoding first makes the index count symbols, not bytes: in "ЖS", S is 2.
  const std::u32string alphabet = decodeUtf8(state.Nonterminals);
  return static_cast<int>(positionOf(alphabet, std::u32string_view(&symbol, 1)));
}

}  // namespace chaingen
