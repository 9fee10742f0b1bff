// The findings of the analysis as lines of Russian text, with their plural
// rules; see `describe` in diagnostics.h.
#include <map>

#include "grammar/analysis/diagnostics.h"
#include "grammar/core/messages.h"

namespace chaingen {
namespace {

// Turns one finding of the analysis into a line of Russian text. `describe` chooses the form by
// the finding's kind: a heading with quoted symbols, a heading with rules and their grid rows, or
// a sentence on the size of the language. Only the finite-language sentence reads the analysis
// itself; the other forms need just the finding and the fixed texts in `messages`. The helpers
// return new strings and share no state.
std::string joinQuoted(const std::vector<std::string>& symbols) {
  std::string text;
  for (const std::string& symbol : symbols) {
    if (!text.empty()) text += ", ";
    text += "«";
    text += symbol;
    text += "»";
  }
  return text;
}

// Russian plural: the form for one (1, 21, ...), few (2-4, 22-24, ...) or
// many (the rest).
const char* plural(std::uint64_t n, const char* const (&forms)[3]) {
  const std::uint64_t lastTwo = n % 100;
  const std::uint64_t last = n % 10;
  // Tested before the last digit, because 11 to 14 end in 1 to 4 and yet take the form for many.
  // So 21 takes the first form, 22 the second, and 11 and 112 the third.
  if (lastTwo >= 11 && lastTwo <= 14) return forms[2];
  if (last == 1) return forms[0];
  if (last >= 2 && last <= 4) return forms[1];
  return forms[2];
}

std::string ruleText(const FindingRule& rule) { return rule.left + " → " + rule.right; }

// " (строка 3)", " (строки 1, 3)", or nothing when no row is known.
std::string gridRowsText(const std::vector<int>& rows) {
  std::vector<int> known;
  for (int row : rows) {
    // A row of zero or less counts as unknown. The choice between singular and plural uses what is
    // left, so rows 0 and 3 give the singular with 3.
    if (row > 0) known.push_back(row);
  }
  if (known.empty()) return {};
  std::string text = " (";
  text += known.size() == 1 ? messages::kGridRow : messages::kGridRows;
  for (std::size_t i = 0; i < known.size(); ++i) {
    if (i > 0) text += ", ";
    text += std::to_string(known[i]);
  }
  return text + ")";
}

// Rules as "S → aA (строка 1), A → a (строка 4)"; copies of one rule
// together, as "S → a (строки 1, 3)".
std::string rulesText(const std::vector<FindingRule>& rules) {
  // Maps a rule to its index in `groups`. The text is built from `groups`, so rules appear in the
  // order they were first met and not in the map's order.
  std::map<std::pair<int, std::string>, std::size_t> groupOf;
  std::vector<std::pair<std::string, std::vector<int>>> groups;  // text, grid rows
  for (const FindingRule& rule : rules) {
    // `groups.size()` is the index a new group is about to get, so the push has to follow at once
    // when the key is new. For a copy the stored index stays, and only its grid row is added.
    const auto [found, added] = groupOf.try_emplace({rule.tableRow, rule.right}, groups.size());
    if (added) groups.push_back({ruleText(rule), {}});
    groups[found->second].second.push_back(rule.gridRow);
  }
  std::string text;
  for (std::size_t i = 0; i < groups.size(); ++i) {
    if (i > 0) text += ", ";
    text += groups[i].first + gridRowsText(groups[i].second);
  }
  return text;
}

// Gives the number of all dropped rules but spells out just the first, so the list must not be
// empty.
std::string droppedRulesText(const std::vector<FindingRule>& rules) {
  std::string text(messages::kDroppedRulesBefore);
  text += std::to_string(rules.size());
  text += messages::kDroppedRulesFirst;
  return text + ruleText(rules.front()) + gridRowsText({rules.front().gridRow});
}

// "Язык конечен: 8 цепочек, самая длинная — aaa (длина 3)".
std::string finiteLanguageText(const LanguageSize& size) {
  namespace m = messages;
  std::string text(m::kLanguageFinite);
  // The order of the tests matters: `count` is printed as a number only if it is exact or a bound,
  // and after an overflow words replace it.
  if (size.countExact) {
    text += std::to_string(size.count) + " " + plural(size.count, m::kChainForms);
  } else if (size.countOverflow) {
    text += m::kCountOverflow;
  } else {
    // Here the count is a bound, a lower one if `countMoreThan` is set and an upper one otherwise.
    // It takes its own set of plural forms.
    text += size.countMoreThan ? m::kMoreThan : m::kAtMost;
    text += std::to_string(size.count) + " " + plural(size.count, m::kChainFormsAtMost);
  }
  // Each return leaves out what is not known: first the length, then the chain. The chain is read
  // only after the test that it exists.
  if (size.longestOverflow) return text + std::string(m::kLongestOverflow);
  const std::string length = std::to_string(size.longestLength);
  if (!size.longestChain) return text + std::string(m::kLongestLength) + length;
  return text + std::string(m::kLongestChain) + *size.longestChain + " (" +
         std::string(m::kLength) + length + ")";
}

}  // namespace

std::string describe(const Diagnostic& diagnostic, const GrammarAnalysis& analysis) {
  namespace m = messages;
  const auto symbols = [&](std::string_view head) {
    return std::string(head) + joinQuoted(diagnostic.symbols);
  };
  const auto rules = [&](std::string_view head) {
    return std::string(head) + rulesText(diagnostic.rules);
  };
  // Each kind returns from its own case; a value outside the list falls through to the empty
  // string at the end.
  switch (diagnostic.kind) {
    case DiagnosticKind::kUnreachable:
      return symbols(m::kUnreachable);
    case DiagnosticKind::kUnproductive:
      return symbols(m::kUnproductive);
    case DiagnosticKind::kNeverFinishing:
      return rules(m::kNeverFinishing);
    case DiagnosticKind::kNullable:
      return symbols(m::kNullable);
    case DiagnosticKind::kCycle:
      return symbols(m::kCycle);
    case DiagnosticKind::kUnusedTerminals:
      return symbols(m::kUnusedTerminals);
    case DiagnosticKind::kDuplicateRules:
      return rules(m::kDuplicateRules);
    case DiagnosticKind::kNoRules:
      return symbols(m::kNoRules);
    case DiagnosticKind::kBothAlphabets:
      return symbols(m::kBothAlphabets);
    case DiagnosticKind::kIgnoredRules:
      return rules(m::kIgnoredRules);
    case DiagnosticKind::kDroppedRules:
      return droppedRulesText(diagnostic.rules);
    case DiagnosticKind::kLanguageEmpty:
      // The symbols stand between two fixed parts of the sentence, so the heading alone is not
      // enough.
      return symbols(m::kLanguageEmptyBefore) + std::string(m::kLanguageEmptyAfter);
    case DiagnosticKind::kLanguageInfinite:
      return std::string(m::kLanguageInfinite);
    case DiagnosticKind::kLanguageFinite:
      return finiteLanguageText(analysis.language);
  }
  return {};
}

}  // namespace chaingen
