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

// The first symbol that two alternatives share, in the order they come.
std::optional<GrammarSymbol> sharedFirstSymbol(const std::vector<Alternative>& alternatives) {
  std::set<GrammarSymbol> firsts;
  for (const Alternative& right : alternatives) {
    if (right.empty()) continue;
    if (!firsts.insert(right[0]).second) return right[0];
  }
  return std::nullopt;
}

// The alternatives that start with one symbol, and how long a prefix they
// all share.
struct SharedGroup {
  GrammarSymbol first;
  std::vector<std::size_t> members;  // indices among the alternatives, in order
  std::size_t prefix = 0;
};

SharedGroup groupStartingWith(const std::vector<Alternative>& alternatives,
                              const GrammarSymbol& shared) {
  SharedGroup group{shared, {}, 0};
  for (std::size_t a = 0; a < alternatives.size(); ++a) {
    if (!alternatives[a].empty() && alternatives[a][0] == shared) group.members.push_back(a);
  }
  const Alternative& first = alternatives[group.members[0]];
  group.prefix = first.size();
  for (std::size_t a : group.members) {
    std::size_t common = 0;
    while (common < group.prefix && common < alternatives[a].size() &&
           alternatives[a][common] == first[common]) {
      ++common;
    }
    group.prefix = common;
  }
  return group;
}

// Replaces the group's alternatives of `left` by one, the common prefix and
// a new nonterminal whose rules are the rests; `total` counts the grammar's
// rules.
std::optional<std::string> factorGroup(TransformGrammar& grammar, std::uint32_t left,
                                       const SharedGroup& group, FreshSymbols& fresh,
                                       std::size_t& total, TransformRun& run,
                                       std::string_view transform) {
  const std::vector<Alternative>& alternatives = grammar.rules[left];
  const std::optional<char32_t> symbol = fresh.next();
  if (!symbol) return std::string(kNoFreshSymbols);
  const std::size_t prefix = group.prefix;
  const Alternative head(
      alternatives[group.members[0]].begin(),
      alternatives[group.members[0]].begin() + static_cast<std::ptrdiff_t>(prefix));
  std::vector<Alternative> tails;
  for (std::size_t a : group.members) {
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
  for (std::size_t a : group.members)
    removed.push_back(textRule(grammar, left, grammar.rules[left][a]));
  const std::uint32_t factor = grammar.addNonterminal(*symbol);
  Alternative factored = head;
  factored.push_back({true, factor});
  std::vector<Alternative> result;
  for (std::size_t a = 0; a < grammar.rules[left].size(); ++a) {
    if (a == group.members[0]) {
      result.push_back(factored);
    } else if (grammar.rules[left][a].empty() || grammar.rules[left][a][0] != group.first) {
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
  TransformStep& step =
      addStep(run, transform,
              "У правил " + ruleList(removed) + " общий префикс " + grammar.rightText(head) +
                  ": новый нетерминал " + grammar.name(factor) + ", правила " + ruleList(added));
  step.removed = std::move(removed);
  step.added = std::move(added);
  return std::nullopt;
}

}  // namespace

std::optional<std::string> factorLeft(TransformGrammar& grammar, TransformRun& run) {
  constexpr std::string_view kName = "left-factor";
  FreshSymbols fresh(grammar);
  std::size_t total = grammar.ruleCount();
  bool changed = false;
  // New nonterminals join the end of the worklist.
  for (std::uint32_t left = 0; left < grammar.nonterminals.size(); ++left) {
    while (const std::optional<GrammarSymbol> shared = sharedFirstSymbol(grammar.rules[left])) {
      const SharedGroup group = groupStartingWith(grammar.rules[left], *shared);
      if (std::optional<std::string> fault =
              factorGroup(grammar, left, group, fresh, total, run, kName)) {
        return fault;
      }
      changed = true;
    }
  }
  if (!changed) addStep(run, kName, "Общих начал у правил одного нетерминала нет");
  return std::nullopt;
}

}  // namespace chaingen
