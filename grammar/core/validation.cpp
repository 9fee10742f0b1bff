// Reading the window's fields into the grammar state, validating them in a
// fixed order, and filling the rule table. The first fault ends the reading.
#include "grammar/core/validation.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "grammar/core/alphabet_index.h"
#include "grammar/core/int_conversion.h"
#include "grammar/core/messages.h"
#include "grammar/core/text.h"

namespace chaingen {
namespace {

// The only symbol of `text`, or nothing when it has none or several.
std::optional<char32_t> onlySymbol(std::string_view text) {
  if (text.empty()) return std::nullopt;
  std::size_t i = 0;
  const char32_t symbol = nextSymbol(text, i);
  if (i != text.size()) return std::nullopt;
  return symbol;
}

// 1-based position, in symbols, of the first occurrence of `needle` (not
// empty) in `haystack`, or 0; Knuth-Morris-Pratt, so linear in both lengths.
std::size_t firstOccurrence(std::string_view haystack, std::u32string_view needle) {
  std::vector<std::size_t> border(needle.size(), 0);
  for (std::size_t i = 1, k = 0; i < needle.size(); ++i) {
    while (k > 0 && needle[i] != needle[k]) k = border[k - 1];
    if (needle[i] == needle[k]) ++k;
    border[i] = k;
  }
  for (std::size_t i = 0, k = 0, position = 1; i < haystack.size(); ++position) {
    const char32_t symbol = nextSymbol(haystack, i);
    while (k > 0 && symbol != needle[k]) k = border[k - 1];
    if (symbol == needle[k]) ++k;
    if (k == needle.size()) return position + 1 - needle.size();
  }
  return 0;
}

}  // namespace

RunInput sampleInput() {
  RunInput input;
  input.nonterminals = "SA";
  input.terminals = "ab";
  input.chainLength = "5";
  input.startSymbol = "S";
  input.emptySymbol = "#";
  input.depth = "10";
  input.rules = {{"S", "aA"}, {"S", "bS"}, {"A", "aA"}, {"A", "a"}};
  return input;
}

std::optional<std::string> readGrammar(const RunInput& input, GrammarState& state) {
  state.RightmostMode = input.rightmost;
  state.Nonterminals = input.nonterminals;
  state.Terminals = input.terminals;
  state.MaxChainLength = fieldIntOr(input.chainLength, 0);
  state.StartSymbol = input.startSymbol;
  state.EmptySymbol = input.emptySymbol;
  state.MaxDepth = fieldIntOr(input.depth, 0);

  // Nothing here makes a decoded copy of a text: the alphabets and the rules
  // may be as long as a file.
  if (state.MaxChainLength < 1) return std::string(messages::kChainLength);
  if (state.Nonterminals.empty()) return std::string(messages::kNoNonterminals);
  if (state.Terminals.empty()) return std::string(messages::kNoTerminals);
  const AlphabetIndex nonterminalPositions(state.Nonterminals);
  const std::optional<char32_t> start = onlySymbol(state.StartSymbol);
  if (!start || nonterminalPositions.positionOf(*start) == 0) {
    return std::string(messages::kStartSymbol);
  }
  if (state.MaxDepth < 1) return std::string(messages::kDepth);

  const AlphabetIndex terminalPositions(state.Terminals);
  const std::optional<char32_t> empty = onlySymbol(state.EmptySymbol);

  state.RuleTable.clear();
  state.RuleTable.setUnlimited(input.allRules);
  const std::size_t rows =
      input.allRules ? input.rules.size() : std::min<std::size_t>(input.rules.size(), kRuleRows);
  for (std::size_t r = 0; r < rows; ++r) {
    const RuleRow& row = input.rules[r];
    if (row.left.empty() || row.right.empty()) continue;
    const std::optional<char32_t> leftSymbol = onlySymbol(row.left);
    const std::size_t index = leftSymbol
                                  ? nonterminalPositions.positionOf(*leftSymbol)
                                  : firstOccurrence(state.Nonterminals, decodeUtf8(row.left));
    if (index == 0) return messages::unknownNonterminal(row.left);
    const bool oneSymbol = onlySymbol(row.right).has_value();
    for (std::size_t i = 0; i < row.right.size();) {
      const std::size_t symbolStart = i;
      const char32_t c = nextSymbol(row.right, i);
      if (c == empty) {
        if (!oneSymbol) return std::string(messages::kEmptyNotAlone);
      } else if (nonterminalPositions.positionOf(c) == 0 && terminalPositions.positionOf(c) == 0) {
        return messages::unknownSymbol(row.right.substr(symbolStart, i - symbolStart));
      }
    }
    state.RuleTable.append(static_cast<int>(index), row.right);
  }
  return std::nullopt;
}

}  // namespace chaingen
