// What the transformations share: the grammar facts of the working form
// (productive, reachable, nullable, ...), dropping nonterminals, making steps, the size guard
// and the messages. Internal to grammar/transform/.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "grammar/core/grammar_facts.h"
#include "grammar/transform/transform_grammar.h"

namespace chaingen::transform {

inline constexpr std::string_view kTooManyRules =
    "Преобразование отменено: получилось бы больше 100000 правил";
inline constexpr std::string_view kNoFreshSymbols =
    "Преобразование отменено: не хватает символов для новых нетерминалов";

// The grammar facts (grammar/core/grammar_facts.h) of the working form, which
// changes from step to step: all of them, or one set. Nonterminals deriving a
// terminal chain.
GrammarFacts grammarFactsOf(const TransformGrammar& grammar);
std::vector<bool> productiveSet(const TransformGrammar& grammar);
// Nonterminals deriving the empty chain.
std::vector<bool> nullableSet(const TransformGrammar& grammar);
// Nonterminals occurring in a form derived from the start symbol.
std::vector<bool> reachableSet(const TransformGrammar& grammar);

// Keeps only the nonterminals marked in `keep` (the start symbol must be
// one), renumbering them in order; rules naming a dropped one must be gone.
void keepNonterminals(TransformGrammar& grammar, const std::vector<bool>& keep);

// Whether the start symbol occurs on some right side.
bool startOnRightSide(const TransformGrammar& grammar);

// "A, B, C".
std::string nameList(const TransformGrammar& grammar, const std::vector<std::uint32_t>& ids);

TextRule textRule(const TransformGrammar& grammar, std::uint32_t left, const Alternative& right);

// A step with its text, charged to the run; rules are added to it by the
// caller.
TransformStep& addStep(TransformRun& run, std::string_view transform, std::string text);
// "A→aB, A→b".
std::string ruleList(const std::vector<TextRule>& rules);

// The message when a result has more rules than the limit.
std::optional<std::string> sizeFault(std::size_t rules);

// A nonterminal standing for one terminal (X→a), made once per terminal,
// for the normal forms.
class TerminalNonterminals {
 public:
  TerminalNonterminals(TransformGrammar& grammar, FreshSymbols& fresh)
      : grammar_(grammar), fresh_(fresh) {}
  // The nonterminal for `terminal`, made on first use; nothing when no
  // symbol is left.
  std::optional<std::uint32_t> of(std::uint32_t terminal, TransformRun& run,
                                  std::string_view transform);

 private:
  TransformGrammar& grammar_;
  FreshSymbols& fresh_;
  std::unordered_map<std::uint32_t, std::uint32_t> made_;  // terminal -> nonterminal
};

}  // namespace chaingen::transform
