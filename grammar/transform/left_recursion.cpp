// Removing left recursion, direct and indirect, by ordered substitution
// (see left_recursion.h). It needs a grammar without empty rules and without
// cycles A ⇒+ A; a grammar with either is reduced first, since an empty
// prefix hides left recursion (A→BAa with B nullable) and a unit cycle makes
// the substitution run in circles. A grammar without them is transformed as
// it is, so a textbook grammar gets its textbook answer.
#include "grammar/transform/left_recursion.h"

#include <algorithm>
#include <set>

#include "grammar/core/graph.h"
#include "grammar/transform/transform_support.h"
#include "grammar/transform/transformations.h"

namespace chaingen {
namespace transform {

bool needsReduceForLeftRecursion(const TransformGrammar& grammar) {
  const bool startAlone = !startOnRightSide(grammar);
  const std::size_t n = grammar.nonterminals.size();
  for (std::uint32_t left = 0; left < n; ++left) {
    for (const Alternative& right : grammar.rules[left]) {
      if (right.empty() && !(left == grammar.start && startAlone)) return true;
    }
  }
  // A cycle A ⇒+ A: with no empty rules but the start symbol's, which no
  // right side names, only unit rules make one.
  const std::vector<bool> cyclic = grammarFactsOf(grammar).cyclic;
  return std::find(cyclic.begin(), cyclic.end(), true) != cyclic.end();
}

namespace {

// Puts Aj's rules in for Aj at the start of Ai's rules (j < i); `total`
// counts the grammar's rules.
std::optional<std::string> substituteEarlier(TransformGrammar& grammar, std::uint32_t i,
                                             std::uint32_t j, std::size_t& total, TransformRun& run,
                                             std::string_view transform) {
  std::vector<Alternative> result;
  std::vector<TextRule> removed, added;
  std::set<Alternative> have;
  for (const Alternative& right : grammar.rules[i]) {
    if (right.empty() || right[0] != GrammarSymbol{true, j}) have.insert(right);
  }
  for (Alternative& right : grammar.rules[i]) {
    if (right.empty() || right[0] != GrammarSymbol{true, j}) {
      result.push_back(std::move(right));
      continue;
    }
    removed.push_back(textRule(grammar, i, right));
    for (const Alternative& delta : grammar.rules[j]) {
      Alternative substituted = delta;
      substituted.insert(substituted.end(), right.begin() + 1, right.end());
      // Ai→Ai adds nothing to the language.
      if (substituted.size() == 1 && substituted[0] == GrammarSymbol{true, i}) continue;
      if (!have.insert(substituted).second) continue;
      run.charge(substituted);
      added.push_back(textRule(grammar, i, substituted));
      result.push_back(std::move(substituted));
      // Later steps remove only rules that derive nothing: this many
      // rules, but for those, are in the result.
      if (std::optional<std::string> fault = sizeFault(total - removed.size() + added.size())) {
        return fault;
      }
    }
  }
  total = total - removed.size() + added.size();
  grammar.rules[i] = std::move(result);
  if (removed.empty()) return std::nullopt;
  TransformStep& step =
      addStep(run, transform,
              "Нетерминал " + grammar.name(j) + " стоит раньше " + grammar.name(i) +
                  ": в правилах " + ruleList(removed) + " он заменён своими правилами: " +
                  (added.empty() ? std::string("их нет") : ruleList(added)));
  step.removed = std::move(removed);
  step.added = std::move(added);
  return std::nullopt;
}

// Ai→Aiα | β becomes Ai→β | βAi′, Ai′→α | αAi′; `total` counts the
// grammar's rules.
std::optional<std::string> removeDirectRecursion(TransformGrammar& grammar, std::uint32_t i,
                                                 std::size_t& total, FreshSymbols& fresh,
                                                 TransformRun& run, std::string_view transform) {
  std::vector<Alternative> recursive, others;
  std::vector<TextRule> removed;
  for (Alternative& right : grammar.rules[i]) {
    if (!right.empty() && right[0] == GrammarSymbol{true, i}) {
      removed.push_back(textRule(grammar, i, right));
      if (right.size() > 1) recursive.emplace_back(right.begin() + 1, right.end());
    } else {
      others.push_back(std::move(right));
    }
  }
  if (removed.empty()) {
    grammar.rules[i] = std::move(others);
    return std::nullopt;
  }
  if (recursive.empty() || others.empty()) {
    // A→A only, or no way out of the recursion: the rules derive nothing.
    grammar.rules[i] = std::move(others);
    total -= removed.size();
    addStep(run, transform,
            "Правила " + ruleList(removed) + " удалены: они не выводят ни одной цепочки")
        .removed = std::move(removed);
    return std::nullopt;
  }
  const std::optional<char32_t> symbol = fresh.next();
  if (!symbol) return std::string(kNoFreshSymbols);
  const std::uint32_t tail = grammar.addNonterminal(*symbol);
  std::vector<Alternative> rules;
  std::vector<TextRule> added;
  for (const Alternative& beta : others) {
    rules.push_back(beta);
    Alternative withTail = beta;
    withTail.push_back({true, tail});
    run.charge(withTail);
    rules.push_back(std::move(withTail));
  }
  for (const Alternative& alpha : recursive) {
    grammar.rules[tail].push_back(alpha);
    Alternative withTail = alpha;
    withTail.push_back({true, tail});
    run.charge(withTail);
    grammar.rules[tail].push_back(std::move(withTail));
  }
  removeDuplicates(rules);
  removeDuplicates(grammar.rules[tail]);
  grammar.rules[i] = std::move(rules);
  for (const Alternative& right : grammar.rules[i]) {
    if (!right.empty() && right.back() == GrammarSymbol{true, tail}) {
      added.push_back(textRule(grammar, i, right));
    }
  }
  for (const Alternative& right : grammar.rules[tail]) {
    added.push_back(textRule(grammar, tail, right));
  }
  total = total + added.size() - removed.size();
  if (std::optional<std::string> fault = sizeFault(total)) return fault;
  TransformStep& step =
      addStep(run, transform,
              "Прямая левая рекурсия в правилах " + ruleList(removed) + ": новый нетерминал " +
                  grammar.name(tail) + ", добавлены правила " + ruleList(added));
  step.removed = std::move(removed);
  step.added = std::move(added);
  return std::nullopt;
}

}  // namespace

std::optional<std::string> substituteInOrder(TransformGrammar& grammar, TransformRun& run,
                                             std::string_view transform) {
  const std::size_t n = grammar.nonterminals.size();
  std::size_t total = grammar.ruleCount();
  FreshSymbols fresh(grammar);
  // Left recursion lies within a component of the left-corner graph, and
  // substitution never joins two components, so Aj is put in only when it
  // shares Ai's component: the other substitutions would only grow the
  // grammar.
  const std::vector<std::uint32_t> component =
      stronglyConnectedComponents(grammarFactsOf(grammar).leftCorners).of;
  for (std::uint32_t i = 0; i < n; ++i) {
    for (std::uint32_t j = 0; j < i; ++j) {
      if (component[j] != component[i]) continue;
      if (std::optional<std::string> fault =
              substituteEarlier(grammar, i, j, total, run, transform)) {
        return fault;
      }
    }
    if (std::optional<std::string> fault =
            removeDirectRecursion(grammar, i, total, fresh, run, transform)) {
      return fault;
    }
  }
  return std::nullopt;
}

}  // namespace transform

using namespace transform;

std::optional<std::string> removeLeftRecursion(TransformGrammar& grammar, TransformRun& run) {
  constexpr std::string_view kName = "left-recursion";
  if (needsReduceForLeftRecursion(grammar)) {
    addStep(run, kName,
            "В грамматике есть пустые правила или циклы A ⇒+ A: сначала она приводится (reduce), "
            "иначе пустой префикс скрыл бы левую рекурсию");
    if (std::optional<std::string> fault = reduceGrammar(grammar, run)) return fault;
  }
  const std::size_t before = run.steps.size();
  if (std::optional<std::string> fault = substituteInOrder(grammar, run, kName)) return fault;
  if (run.steps.size() == before) addStep(run, kName, "Левой рекурсии нет");
  return std::nullopt;
}

}  // namespace chaingen
