// Reading the window's fields into the grammar state, validating them in a
// fixed order, and filling the rule table. The first fault ends the reading.
#include "grammar/validation.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "grammar/int_conversion.h"
#include "grammar/messages.h"
#include "grammar/text.h"

namespace chaingen {
namespace {

// Where each symbol of an alphabet first occurs, built once per run so that
// checking a rule costs one lookup per symbol, however long the alphabet.
class AlphabetIndex {
 public:
  explicit AlphabetIndex(std::u32string_view alphabet) {
    first_.reserve(alphabet.size());
    for (std::size_t i = 0; i < alphabet.size(); ++i) first_.emplace(alphabet[i], i + 1);
  }
  // 1-based position of the symbol's first occurrence; 0 when absent.
  std::size_t positionOf(char32_t symbol) const {
    const auto found = first_.find(symbol);
    return found == first_.end() ? 0 : found->second;
  }

 private:
  std::unordered_map<char32_t, std::size_t> first_;
};

// 1-based start of the first occurrence of `needle` (not empty) in
// `haystack`, or 0; Knuth-Morris-Pratt, so linear in both lengths.
std::size_t firstOccurrence(std::u32string_view haystack, std::u32string_view needle) {
  std::vector<std::size_t> border(needle.size(), 0);
  for (std::size_t i = 1, k = 0; i < needle.size(); ++i) {
    while (k > 0 && needle[i] != needle[k]) k = border[k - 1];
    if (needle[i] == needle[k]) ++k;
    border[i] = k;
  }
  for (std::size_t i = 0, k = 0; i < haystack.size(); ++i) {
    while (k > 0 && haystack[i] != needle[k]) k = border[k - 1];
    if (haystack[i] == needle[k]) ++k;
    if (k == needle.size()) return i + 2 - needle.size();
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
  state.ChainCount = 0;
  state.Nonterminals = input.nonterminals;
  state.Terminals = input.terminals;
  state.MaxChainLength = fieldIntOr(input.chainLength, 0);
  state.StartSymbol = input.startSymbol;
  state.EmptySymbol = input.emptySymbol;
  state.MaxDepth = fieldIntOr(input.depth, 0);

  const std::u32string nonterminals = decodeUtf8(state.Nonterminals);
  const std::u32string terminals = decodeUtf8(state.Terminals);
  const std::u32string start = decodeUtf8(state.StartSymbol);
  const std::u32string empty = decodeUtf8(state.EmptySymbol);

  if (state.MaxChainLength < 1) return std::string(messages::kChainLength);
  if (nonterminals.empty()) return std::string(messages::kNoNonterminals);
  if (terminals.empty()) return std::string(messages::kNoTerminals);
  if (start.size() != 1 || positionOf(nonterminals, start) == 0) {
    return std::string(messages::kStartSymbol);
  }
  if (state.MaxDepth < 1) return std::string(messages::kDepth);

  const AlphabetIndex nonterminalPositions(nonterminals);
  const AlphabetIndex terminalPositions(terminals);

  state.RuleTable.clear();
  const std::size_t rows = std::min<std::size_t>(input.rules.size(), kRuleRows);
  for (std::size_t r = 0; r < rows; ++r) {
    const RuleRow& row = input.rules[r];
    if (row.left.empty() || row.right.empty()) continue;
    const std::u32string left = decodeUtf8(row.left);
    const std::size_t index = left.size() == 1 ? nonterminalPositions.positionOf(left[0])
                                               : firstOccurrence(nonterminals, left);
    if (index == 0) return messages::unknownNonterminal(row.left);
    const std::u32string right = decodeUtf8(row.right);
    for (char32_t c : right) {
      if (empty.size() == 1 && c == empty[0]) {
        if (right.size() >= 2) return std::string(messages::kEmptyNotAlone);
      } else if (nonterminalPositions.positionOf(c) == 0 && terminalPositions.positionOf(c) == 0) {
        return messages::unknownSymbol(encodeUtf8(std::u32string_view(&c, 1)));
      }
    }
    state.RuleTable.append(static_cast<int>(index), row.right);
  }
  return std::nullopt;
}

}  // namespace chaingen
