// Reading the window's fields into the grammar state, validating them in a
// fixed order, and filling the rule table. The first fault ends the reading.
#include "grammar/validation.h"

#include <algorithm>

#include "grammar/int_conversion.h"
#include "grammar/messages.h"
#include "grammar/text.h"

namespace chaingen {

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

  state.RuleTable.clear();
  const std::size_t rows = std::min<std::size_t>(input.rules.size(), kRuleRows);
  for (std::size_t r = 0; r < rows; ++r) {
    const RuleRow& row = input.rules[r];
    if (row.left.empty() || row.right.empty()) continue;
    const std::size_t index = positionOf(nonterminals, decodeUtf8(row.left));
    if (index == 0) return messages::unknownNonterminal(row.left);
    const std::u32string right = decodeUtf8(row.right);
    for (char32_t c : right) {
      const std::u32string_view symbol(&c, 1);
      if (symbol == empty) {
        if (right.size() >= 2) return std::string(messages::kEmptyNotAlone);
      } else if (positionOf(nonterminals, symbol) == 0 && positionOf(terminals, symbol) == 0) {
        return messages::unknownSymbol(encodeUtf8(symbol));
      }
    }
    state.RuleTable.append(static_cast<int>(index), row.right);
  }
  return std::nullopt;
}

}  // namespace chaingen
