// Left factoring: alternatives of one nonterminal that start with the same
// symbol, A→αβ1 | … | αβk with α their longest common prefix, become A→αA′
// and A′→β1 | … | βk with a new A′ (an empty βi becomes the empty rule). The
// new nonterminals are factored in turn, until no two alternatives of a
// nonterminal share a first symbol. A grammar with no empty symbol gets one
// when a βi is empty: "#", or "ε" or "λ" when "#" is taken, or a new symbol
// (the command line says which to load the result back with).
#include <set>

#include "grammar/core/text.h"
#include "grammar/transform/transform_support.h"
#include "grammar/transform/transformations.h"

namespace chaingen {

using namespace transform;

namespace {

// An empty symbol for a grammar that has none.
std::optional<std::string> chooseEmptySymbol(const TransformGrammar& grammar, FreshSymbols& fresh) {
  std::set<char32_t> used(grammar.nonterminals.begin(), grammar.nonterminals.end());
  used.insert(grammar.terminals.begin(), grammar.terminals.end());
  for (char32_t candidate : {U'#', U'ε', U'λ'}) {
    if (!used.contains(candidate)) return encodeUtf8(std::u32string(1, candidate));
  }
  const std::optional<char32_t> symbol = fresh.next();
  if (!symbol) return std::nullopt;
  return encodeUtf8(std::u32string(1, *symbol));
}

}  // namespace

std::optional<std::string> factorLeft(TransformGrammar& grammar, TransformRun& run) {
  constexpr std::string_view kName = "left-factor";
  FreshSymbols fresh(grammar);
  std::size_t total = grammar.ruleCount();
  bool changed = false;
  // New nonterminals join the end of the worklist.
  for (std::uint32_t left = 0; left < grammar.nonterminals.size(); ++left) {
    for (;;) {
      const std::vector<Alternative>& alternatives = grammar.rules[left];
      // The first symbol shared by two alternatives, in the order they come.
      std::optional<GrammarSymbol> shared;
      std::set<GrammarSymbol> firsts;
      for (const Alternative& right : alternatives) {
        if (right.empty()) continue;
        if (!firsts.insert(right[0]).second) {
          shared = right[0];
          break;
        }
      }
      if (!shared) break;
      std::vector<std::size_t> group;
      for (std::size_t a = 0; a < alternatives.size(); ++a) {
        if (!alternatives[a].empty() && alternatives[a][0] == *shared) group.push_back(a);
      }
      std::size_t prefix = alternatives[group[0]].size();
      for (std::size_t a : group) {
        std::size_t common = 0;
        const Alternative& first = alternatives[group[0]];
        while (common < prefix && common < alternatives[a].size() &&
               alternatives[a][common] == first[common]) {
          ++common;
        }
        prefix = common;
      }
      const std::optional<char32_t> symbol = fresh.next();
      if (!symbol) return std::string(kNoFreshSymbols);
      const Alternative head(alternatives[group[0]].begin(),
                             alternatives[group[0]].begin() + static_cast<std::ptrdiff_t>(prefix));
      std::vector<Alternative> tails;
      for (std::size_t a : group) {
        tails.emplace_back(alternatives[a].begin() + static_cast<std::ptrdiff_t>(prefix),
                           alternatives[a].end());
      }
      bool emptyTail = false;
      for (const Alternative& tail : tails) {
        emptyTail = emptyTail || tail.empty();
        run.charge(tail);
      }
      if (emptyTail && grammar.emptySymbol.empty()) {
        const std::optional<std::string> empty = chooseEmptySymbol(grammar, fresh);
        if (!empty) return std::string(kNoFreshSymbols);
        grammar.emptySymbol = *empty;
      }
      std::vector<TextRule> removed, added;
      for (std::size_t a : group)
        removed.push_back(textRule(grammar, left, grammar.rules[left][a]));
      const std::uint32_t factor = grammar.addNonterminal(*symbol);
      Alternative factored = head;
      factored.push_back({true, factor});
      std::vector<Alternative> result;
      for (std::size_t a = 0; a < grammar.rules[left].size(); ++a) {
        if (a == group[0]) {
          result.push_back(factored);
        } else if (grammar.rules[left][a].empty() || grammar.rules[left][a][0] != *shared) {
          result.push_back(std::move(grammar.rules[left][a]));
        }
      }
      grammar.rules[left] = std::move(result);
      removeDuplicates(tails);
      grammar.rules[factor] = std::move(tails);
      added.push_back(textRule(grammar, left, factored));
      for (const Alternative& tail : grammar.rules[factor]) {
        added.push_back(textRule(grammar, factor, tail));
      }
      // Factoring never removes a rule it made: this many rules are in the result.
      total = total + added.size() - removed.size();
      if (std::optional<std::string> fault = sizeFault(total)) return fault;
      changed = true;
      TransformStep& step = addStep(run, kName,
                                    "У правил " + ruleList(removed) + " общий префикс " +
                                        grammar.rightText(head) + ": новый нетерминал " +
                                        grammar.name(factor) + ", правила " + ruleList(added));
      step.removed = std::move(removed);
      step.added = std::move(added);
    }
  }
  if (!changed) addStep(run, kName, "Общих начал у правил одного нетерминала нет");
  return std::nullopt;
}

}  // namespace chaingen
