// The grammar the transformations work on, and what they report.
//
// A transformation reads the workbench grammar once (`fromWorkbench`) and
// then rewrites this plain form: nonterminals by id with their symbols, each
// nonterminal's alternatives in order, each alternative once. The result goes
// back to text as rule rows (`toRunInput`) that the grammar-file writer
// writes and `readGrammar` reads back.
//
// New nonterminals are symbols in neither alphabet nor the empty symbol,
// taken in a fixed order so that a result is always the same: the unused
// Latin capitals A..Z, then the Cyrillic capitals А..Я and Ё, then the Greek
// capitals Α..Ω, then the CJK ideographs from U+4E00 and the Hangul
// syllables from U+AC00. A grammar needing more than these gets a message.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "grammar/core/validation.h"
#include "grammar/core/workbench_grammar.h"

namespace chaingen {

using Alternative = std::vector<GrammarSymbol>;  // empty: the empty chain

struct TransformGrammar {
  std::vector<char32_t> nonterminals;  // id -> symbol
  std::vector<char32_t> terminals;     // the terminal alphabet, kept as given
  std::uint32_t start = 0;
  std::string emptySymbol;                      // UTF-8; may be empty
  std::vector<std::vector<Alternative>> rules;  // by nonterminal id, each alternative once

  std::size_t ruleCount() const;
  std::string name(std::uint32_t nonterminal) const;
  // The right side as text: the empty symbol for the empty chain ("ε" when
  // the grammar has none).
  std::string rightText(const Alternative& right) const;
  // "A→aB".
  std::string ruleText(std::uint32_t left, const Alternative& right) const;
  // Adds a nonterminal with no rules; returns its id.
  std::uint32_t addNonterminal(char32_t symbol);
};

// The most rules a transformation may make; past it the transformation is
// refused with a message instead of running out of memory.
inline constexpr std::size_t kMaxTransformRules = 100000;

// A rule as text: the left symbol and the right side (the empty symbol for
// the empty chain).
struct TextRule {
  std::string left;
  std::string right;
  friend bool operator==(const TextRule&, const TextRule&) = default;
};

// One step of a transformation: what it did and why, in Russian, with the
// rules it removed and added.
struct TransformStep {
  std::string transform;  // the transformation's name, e.g. "epsilon"
  std::string text;
  std::vector<TextRule> removed;
  std::vector<TextRule> added;
};

// The grammar of the workbench lowering, duplicates left out.
TransformGrammar fromWorkbench(const WorkbenchGrammar& workbench);

// The grammar as rule rows read with every rule (`allRules`); the limits
// (length, depth, direction) are copied from `limits`.
RunInput toRunInput(const TransformGrammar& grammar, const RunInput& limits);

// Hands out new nonterminals in the documented order.
class FreshSymbols {
 public:
  explicit FreshSymbols(const TransformGrammar& grammar);
  // The next unused symbol, or nothing when every one is taken.
  std::optional<char32_t> next();

 private:
  std::unordered_set<char32_t> used_;
  std::size_t range_ = 0;
  char32_t at_ = 0;
};

// Removes duplicate alternatives, keeping the first of each.
void removeDuplicates(std::vector<Alternative>& alternatives);

}  // namespace chaingen
