/*
 * Reads a grammar, either from a filled state or straight from the run's input, and lists its
 * chains by brute-force rewriting. Both readers produce the same plain structure of decoded
 * symbols and rows of alternatives, which a search object then walks recursively, one rule
 * application per level. Finished forms pile up as pairs of text and depth, and only after the
 * recursion ends are they sorted and folded into one entry per distinct chain. Counters and the
 * completeness flag live in the search object, so a run cut short still returns what it listed.
 */
#include "reference/reference_generator.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <string_view>
#include <utility>

#include "grammar/core/messages.h"
#include "grammar/core/text.h"

namespace chaingen::reference {

namespace {

constexpr int kSlots = 20;
// Limits the input rows read, while the number of rows in the grammar follows its nonterminals.
constexpr int kRuleRows = 20;
// Deeper searches than this would risk the test's stack; they end as partial.
constexpr std::int64_t kMaxNesting = 4096;

// 1-based position of the first occurrence of `symbol`, 0 when absent.
int indexIn(const std::u32string& alphabet, char32_t symbol) {
  const std::size_t at = alphabet.find(symbol);
  return at == std::u32string::npos ? 0 : static_cast<int>(at) + 1;
}

// An integer field as the window reads it, 0 for any other text: spaces,
// then a decimal number of 32 bits with an optional sign, or one of the
// prefixes "0x", "0X", "$", "x", "X" and hexadecimal digits of which at most
// eight are significant, taken as a 32-bit pattern.
std::int32_t readField(std::string_view text) {
  const std::size_t start = text.find_first_not_of(' ');
  if (start == std::string_view::npos) return 0;
  text.remove_prefix(start);
  const auto significant = [](std::string_view digits) {
    // For all zeros the search gives npos, which the minimum turns into the full length: "000"
    // becomes an empty view and the parsed value keeps its initial 0.
    return digits.substr(std::min(digits.find_first_not_of('0'), digits.size()));
  };
  for (const std::string_view prefix : {"0x", "0X", "$", "x", "X"}) {
    if (!text.starts_with(prefix)) continue;
    const std::string_view digits = text.substr(prefix.size());
    const std::string_view value = significant(digits);
    std::uint32_t bits = 0;
    if (digits.empty() || value.size() > 8 ||
        digits.find_first_not_of("0123456789abcdefABCDEF") != std::string_view::npos) {
      return 0;
    }
    std::from_chars(value.data(), value.data() + value.size(), bits, 16);
    // Eight digits can set the top bit, so "xFFFFFFFF" reads as -1.
    return static_cast<std::int32_t>(bits);
  }
  const bool negative = text.starts_with('-');
  if (text.starts_with('-') || text.starts_with('+')) text.remove_prefix(1);
  const std::string_view value = significant(text);
  // Ten significant digits always fit in 64 bits, so the parse cannot overflow and the range check
  // below decides: "-2147483648" is kept, "2147483648" gives 0.
  if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos ||
      value.size() > 10) {
    return 0;
  }
  std::int64_t magnitude = 0;
  std::from_chars(value.data(), value.data() + value.size(), magnitude);
  const std::int64_t number = negative ? -magnitude : magnitude;
  if (number < INT32_MIN || number > INT32_MAX) return 0;
  return static_cast<std::int32_t>(number);
}

// One run: call gener once from the start symbol, then finish once, since finish moves the result
// out. The grammar is held by reference and must outlive the object.
class Search {
 public:
  Search(const Grammar& grammar, std::uint64_t budget) : grammar_(grammar), budget_(budget) {
    for (const auto& row : grammar.rows) {
      auto& decoded = rows_.emplace_back();
      for (const std::string& alternative : row) {
        if (decoded.size() == static_cast<std::size_t>(kSlots)) break;
        decoded.push_back({decodeUtf8(alternative), alternative == grammar.emptySymbol});
      }
    }
  }

  // Depth counts the rules applied so far. Each call is counted before any check: with a budget of
  // 5 the sixth call clears the flag, and the loops still open go on calling, but those calls
  // return at once.
  void gener(const std::u32string& form, std::int64_t depth) {
    ++result_.calls;
    if (!result_.complete) return;
    if (result_.calls > budget_ || depth > kMaxNesting) {
      result_.complete = false;
      return;
    }
    // A form at exactly the maximum depth can still be listed; its rewritings end here.
    if (depth > grammar_.maxDepth) return;

    const std::size_t n = form.size();
    std::size_t p = 0;
    int k = 0;
    // Stops at the first nonterminal from the chosen end. For "aBc" read from the right, p goes 2,
    // then 1. An empty form skips the loop and counts as finished.
    for (std::size_t step = 0; step < n && k == 0; ++step) {
      p = grammar_.rightmost ? n - 1 - step : step;
      k = indexIn(grammar_.nonterminals, form[p]);
    }

    if (k == 0) {
      // Length is tested only on finished forms, because a longer form may still shrink through
      // erasing alternatives. The clamp keeps a negative limit from turning into a huge unsigned
      // one.
      if (n > static_cast<std::size_t>(std::max<std::int32_t>(grammar_.maxChainLength, 0))) return;
      ++result_.listed;
      listings_.push_back({form.empty() ? grammar_.emptySymbol : encodeUtf8(form),
                           static_cast<std::int32_t>(depth)});
      return;
    }

    // The new form: the prefix before p, the alternative (none when it erases),
    // the suffix after p.
    if (static_cast<std::size_t>(k) > rows_.size()) return;  // no row: a dead end
    std::u32string next;
    for (const Alternative& alternative : rows_[static_cast<std::size_t>(k) - 1]) {
      // Rebuilt from the untouched form each time: "aSb" with p = 1 and alternative "SS" gives
      // "aSSb", and erasing gives "ab".
      next.assign(form, 0, p);
      if (!alternative.erasing) next += alternative.text;
      next.append(form, p + 1);
      gener(next, depth + 1);
    }
  }

  Result finish() {
    // By text, then by depth: the first of each run of equal texts is the
    // shallowest listing.
    std::sort(listings_.begin(), listings_.end());
    for (auto& [text, depth] : listings_) {
      if (!result_.chains.empty() && result_.chains.back() == text) {
        // True only at the second listing: depths 2, 3, 5 for one text give fewest 2, second 3 and
        // three derivations.
        if (result_.derivations.back()++ == 1) result_.secondFewestSteps.back() = depth;
        continue;
      }
      result_.chains.push_back(std::move(text));
      result_.fewestSteps.push_back(depth);
      result_.derivations.push_back(1);
      result_.secondFewestSteps.push_back(-1);
    }
    return std::move(result_);
  }

 private:
  struct Alternative {
    std::u32string text;
    bool erasing;  // the whole slot equals the empty symbol
  };

  const Grammar& grammar_;
  const std::uint64_t budget_;
  std::vector<std::vector<Alternative>> rows_;
  std::vector<std::pair<std::string, std::int32_t>> listings_;  // text, depth
  Result result_;
};

}  // namespace

Grammar fromState(const GrammarState& state) {
  Grammar grammar;
  grammar.nonterminals = decodeUtf8(state.Nonterminals);
  grammar.startSymbol = decodeUtf8(state.StartSymbol);
  grammar.emptySymbol = state.EmptySymbol;
  grammar.maxChainLength = state.MaxChainLength;
  grammar.maxDepth = state.MaxDepth;
  grammar.rightmost = state.RightmostMode;
  for (int row = 1; row <= state.RuleTable.rowCount(); ++row) {
    auto& alternatives = grammar.rows.emplace_back();
    for (int slot = 1; slot <= kSlots; ++slot) {
      const std::string& text = state.RuleTable.at(row, slot);
      if (text.empty()) break;
      alternatives.push_back(text);
    }
  }
  return grammar;
}

// A number field that cannot be read arrives as 0 and so fails the same check as a value below 1.
std::variant<std::string, Grammar> readInput(const RunInput& input) {
  Grammar grammar;
  grammar.nonterminals = decodeUtf8(input.nonterminals);
  const std::u32string terminals = decodeUtf8(input.terminals);
  grammar.maxChainLength = readField(input.chainLength);
  grammar.startSymbol = decodeUtf8(input.startSymbol);
  grammar.emptySymbol = input.emptySymbol;
  grammar.maxDepth = readField(input.depth);
  grammar.rightmost = input.rightmost;

  if (grammar.maxChainLength < 1) return std::string(messages::kChainLength);
  if (grammar.nonterminals.empty()) return std::string(messages::kNoNonterminals);
  if (terminals.empty()) return std::string(messages::kNoTerminals);
  if (grammar.startSymbol.size() != 1 || indexIn(grammar.nonterminals, grammar.startSymbol[0]) == 0)
    return std::string(messages::kStartSymbol);
  if (grammar.maxDepth < 1) return std::string(messages::kDepth);

  const std::u32string empty = decodeUtf8(input.emptySymbol);
  // One row per nonterminal, in the same order, so a nonterminal without rules keeps an empty row
  // and is a dead end for the search.
  grammar.rows.resize(grammar.nonterminals.size());
  const std::size_t rowsRead = std::min<std::size_t>(input.rules.size(), kRuleRows);
  for (std::size_t r = 0; r < rowsRead; ++r) {
    const RuleRow& rule = input.rules[r];
    // Half-filled rows are skipped without a fault.
    if (rule.left.empty() || rule.right.empty()) continue;
    const std::size_t at = grammar.nonterminals.find(decodeUtf8(rule.left));
    if (at == std::u32string::npos) return messages::unknownNonterminal(rule.left);
    const std::u32string right = decodeUtf8(rule.right);
    for (const char32_t c : right) {
      // Tested before the alphabets, so the empty symbol passes alone even when it is in neither
      // of them.
      if (empty.size() == 1 && c == empty[0]) {
        if (right.size() >= 2) return std::string(messages::kEmptyNotAlone);
      } else if (indexIn(grammar.nonterminals, c) == 0 && indexIn(terminals, c) == 0) {
        return messages::unknownSymbol(encodeUtf8(std::u32string(1, c)));
      }
    }
    auto& row = grammar.rows[at];
    // Repeated rules stay separate alternatives, so each adds its own listings to the derivation
    // count.
    if (row.size() < static_cast<std::size_t>(kSlots)) row.push_back(rule.right);
  }
  return grammar;
}

Result generate(const Grammar& grammar, std::uint64_t callBudget) {
  Search search(grammar, callBudget);
  search.gener(grammar.startSymbol, 0);
  return search.finish();
}

Result generate(const GrammarState& state, std::uint64_t callBudget) {
  // The temporary grammar lives until this whole expression ends, which covers the search's
  // reference to it.
  return generate(fromState(state), callBudget);
}

}  // namespace chaingen::reference
