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
// capitals Α..Ω, then the CJK ideographs from U+4E00, the Hangul syllables
// from U+AC00 and the CJK ideographs from U+3400; a symbol that an earlier
// step removed is not taken again. A grammar needing more than these gets a
// message.
//
// A transformation writes its steps to a `TransformRun`, which also holds the
// memory budget and the stop flag: every rule it makes is charged, and
// running out throws `OutOfBudget` (see run_control.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "grammar/core/run_control.h"
#include "grammar/core/validation.h"
#include "grammar/core/workbench_grammar.h"

namespace chaingen {

using Alternative = std::vector<GrammarSymbol>;  // empty: the empty chain

struct TransformGrammar {
  std::vector<char32_t> nonterminals;  // id -> symbol
  std::vector<char32_t> terminals;     // the terminal alphabet without nonterminals
  // Symbols of the terminal alphabet read as nonterminals: written back into
  // it, so that the result's alphabets are the ones it was read with.
  std::vector<char32_t> sharedSymbols;
  std::vector<char32_t> retired;  // nonterminals removed by a step, never taken again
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

// The most rules a transformation's result may have; a larger one is refused
// with a message. The grammars in between are held by the memory budget.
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

// Where a transformation writes its steps, with the budget it charges the
// rules and texts it makes to and the stop flag it takes.
class TransformRun {
 public:
  explicit TransformRun(const RunControl& control = {})
      : budget_(memoryLimitOf(control)), stop_(control.stop) {}
  std::vector<TransformStep> steps;
  // Charges a rule made (as held in the grammar and as listed in a step);
  // throws `OutOfBudget` or `Cancelled`.
  void charge(const Alternative& right);
  void chargeText(std::size_t bytes);

 private:
  MemoryBudget budget_;
  const std::atomic<bool>* stop_;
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
