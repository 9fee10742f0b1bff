// The transformations' grammar: from the workbench lowering, back to rule
// rows, and the supply of new nonterminals.
#include "grammar/transform/transform_grammar.h"

#include <array>
#include <set>

#include "grammar/core/text.h"

namespace chaingen {

// Turns a workbench grammar into rules stored by nonterminal id, and turns that form back into
// text rows for input. A nonterminal's id is its index in both nonterminals and rules, so the two
// vectors must stay the same length. The text helpers look up symbols by id, and the output rows
// are built through them. Fresh symbols are handed out against a set of taken ones captured at
// construction, while run charges check the stop flag before adding to the budget.
std::size_t TransformGrammar::ruleCount() const {
  std::size_t count = 0;
  for (const std::vector<Alternative>& alternatives : rules) count += alternatives.size();
  return count;
}

std::string TransformGrammar::name(std::uint32_t nonterminal) const {
  std::string out;
  appendUtf8(out, nonterminals[nonterminal]);
  return out;
}

std::string TransformGrammar::rightText(const Alternative& right) const {
  if (right.empty()) return emptySymbol.empty() ? std::string("ε") : emptySymbol;
  std::string out;
  for (const GrammarSymbol& symbol : right) {
    appendUtf8(out,
               symbol.nonterminal ? nonterminals[symbol.id] : static_cast<char32_t>(symbol.id));
  }
  return out;
}

std::string TransformGrammar::ruleText(std::uint32_t left, const Alternative& right) const {
  return name(left) + "→" + rightText(right);
}

// Growing rules can reallocate it, so a reference to some nonterminal's alternatives held across
// this call may dangle. Look it up again by id afterwards.
std::uint32_t TransformGrammar::addNonterminal(char32_t symbol) {
  nonterminals.push_back(symbol);
  rules.emplace_back();
  return static_cast<std::uint32_t>(nonterminals.size() - 1);
}

TransformGrammar fromWorkbench(const WorkbenchGrammar& workbench) {
  TransformGrammar grammar;
  grammar.nonterminals = workbench.nonterminals;
  grammar.terminals = workbench.terminals;
  grammar.sharedSymbols = workbench.inBothAlphabets;
  grammar.start = workbench.start;
  grammar.emptySymbol = workbench.emptySymbol;
  // Sized before filling, so a nonterminal without rules still has an empty list at its id.
  grammar.rules.resize(workbench.nonterminalCount());
  for (const GrammarRule& rule : workbench.rules) {
    if (!rule.duplicate) grammar.rules[rule.left].push_back(rule.right);
  }
  // Two texts may lower to the same rule ("a#" is refused, but "S" twice in
  // different rows is a duplicate already); keep each once.
  for (std::vector<Alternative>& alternatives : grammar.rules) removeDuplicates(alternatives);
  return grammar;
}

RunInput toRunInput(const TransformGrammar& grammar, const RunInput& limits) {
  RunInput input;
  input.nonterminals =
      encodeUtf8(std::u32string(grammar.nonterminals.begin(), grammar.nonterminals.end()));
  std::u32string terminals(grammar.terminals.begin(), grammar.terminals.end());
  terminals.append(grammar.sharedSymbols.begin(), grammar.sharedSymbols.end());
  input.terminals = encodeUtf8(terminals);
  input.startSymbol = grammar.name(grammar.start);
  input.emptySymbol = grammar.emptySymbol;
  input.chainLength = limits.chainLength;
  input.depth = limits.depth;
  input.rightmost = limits.rightmost;
  input.allRules = true;
  for (std::uint32_t left = 0; left < grammar.rules.size(); ++left) {
    for (const Alternative& right : grammar.rules[left]) {
      input.rules.push_back({grammar.name(left), grammar.rightText(right)});
    }
  }
  return input;
}

void TransformRun::charge(const Alternative& right) {
  checkStop(stop_);
  // The alternative in the grammar, in a step's list as text, and in the
  // sets that keep each rule once.
  budget_.charge(3 * (sizeof(Alternative) + right.size() * sizeof(GrammarSymbol)) +
                 2 * sizeof(TextRule) + 4 * right.size());
}

void TransformRun::chargeText(std::size_t bytes) {
  checkStop(stop_);
  budget_.charge(sizeof(TransformStep) + bytes);
}

namespace {

// Both ends are inclusive, so a single letter is a range whose first equals its last.
struct SymbolRange {
  char32_t first;
  char32_t last;
};

// The order new nonterminals are taken in (U+03A2 is not a letter).
constexpr std::array<SymbolRange, 8> kFreshRanges = {{
    {U'A', U'Z'},
    {U'А', U'Я'},
    {U'Ё', U'Ё'},
    {U'Α', U'Ρ'},
    {U'Σ', U'Ω'},
    {0x4E00, 0x9FFF},
    {0xAC00, 0xD7A3},
    {0x3400, 0x4DBF},
}};

}  // namespace

FreshSymbols::FreshSymbols(const TransformGrammar& grammar) : at_(kFreshRanges[0].first) {
  used_.insert(grammar.nonterminals.begin(), grammar.nonterminals.end());
  used_.insert(grammar.terminals.begin(), grammar.terminals.end());
  used_.insert(grammar.sharedSymbols.begin(), grammar.sharedSymbols.end());
  used_.insert(grammar.retired.begin(), grammar.retired.end());
  // The empty symbol is text, so each of its code points is reserved separately.
  for (char32_t symbol : decodeUtf8(grammar.emptySymbol)) used_.insert(symbol);
}

// With A and S in use the first calls give B, then C. Passing Z moves on to the next range. Once
// the ranges run out, later calls keep returning nothing.
std::optional<char32_t> FreshSymbols::next() {
  while (range_ < kFreshRanges.size()) {
    if (at_ > kFreshRanges[range_].last) {
      if (++range_ < kFreshRanges.size()) at_ = kFreshRanges[range_].first;
      continue;
    }
    const char32_t symbol = at_++;
    // Inserting also marks the symbol as taken.
    if (used_.insert(symbol).second) return symbol;
  }
  return std::nullopt;
}

// Compacts in place: for x, y, x, z the z moves into slot 2 and the list shrinks to 3.
void removeDuplicates(std::vector<Alternative>& alternatives) {
  std::set<Alternative> seen;
  std::size_t kept = 0;
  for (std::size_t i = 0; i < alternatives.size(); ++i) {
    if (!seen.insert(alternatives[i]).second) continue;
    // The guard avoids moving an element onto itself.
    if (kept != i) alternatives[kept] = std::move(alternatives[i]);
    ++kept;
  }
  alternatives.resize(kept);
}

}  // namespace chaingen
