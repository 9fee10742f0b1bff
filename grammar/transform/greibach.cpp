// Greibach normal form: every rule A→aα with α made of nonterminals only, and
// S′→ε only when the empty chain is in the language. The reduced grammar
// loses its left recursion by ordered substitution; then no nonterminal
// leads back to itself through first symbols, so taking the nonterminals
// with every rule starting with a terminal first (an order found by a
// depth-first search), each rule A→Bβ gets B's rules put in for B; the
// nonterminals this leaves unreachable go, so the result is reduced. Last, a
// terminal a after the first symbol is replaced by a new nonterminal X→a.
#include <set>

#include "grammar/transform/left_recursion.h"
#include "grammar/transform/transform_support.h"
#include "grammar/transform/transformations.h"

namespace chaingen {

using namespace transform;

namespace {

constexpr std::string_view kName = "gnf";

bool leadsWithNonterminal(const Alternative& right) {
  return !right.empty() && right[0].nonterminal;
}

// The nonterminals so that each comes after every nonterminal its rules
// start with; nothing when some start leads back to itself.
std::optional<std::vector<std::uint32_t>> firstSymbolOrder(const TransformGrammar& grammar) {
  const std::size_t n = grammar.nonterminals.size();
  enum : char { kNew, kOnPath, kDone };
  std::vector<char> colour(n, kNew);
  std::vector<std::uint32_t> order;
  for (std::uint32_t root = 0; root < n; ++root) {
    if (colour[root] != kNew) continue;
    std::vector<std::pair<std::uint32_t, std::size_t>> path = {{root, 0}};
    colour[root] = kOnPath;
    while (!path.empty()) {
      auto& [node, next] = path.back();
      const std::vector<Alternative>& alternatives = grammar.rules[node];
      if (next == alternatives.size()) {
        colour[node] = kDone;
        order.push_back(node);
        path.pop_back();
        continue;
      }
      const Alternative& right = alternatives[next++];
      if (!leadsWithNonterminal(right)) continue;
      const std::uint32_t to = right[0].id;
      if (colour[to] == kOnPath) return std::nullopt;
      if (colour[to] == kNew) {
        colour[to] = kOnPath;
        path.emplace_back(to, 0);
      }
    }
  }
  return order;
}

// Puts in, for the first symbol B of each rule A→Bβ, B's rules (already
// starting with a terminal). Each rule is made once: one equal to a rule A
// has is not listed as added. A's rules all go into the result (every
// nonterminal of the reduced grammar reaches some rule of the result through
// first symbols, with as many distinct rules), so more than the limit of
// them refuses the transformation.
std::optional<std::string> substituteFirst(TransformGrammar& grammar, std::uint32_t left,
                                           TransformRun& run) {
  std::vector<Alternative> result;
  std::set<Alternative> have;
  for (const Alternative& right : grammar.rules[left]) {
    if (!leadsWithNonterminal(right)) have.insert(right);
  }
  std::vector<TextRule> removed, added;
  for (Alternative& right : grammar.rules[left]) {
    if (!leadsWithNonterminal(right)) {
      result.push_back(std::move(right));
      continue;
    }
    removed.push_back(textRule(grammar, left, right));
    for (const Alternative& delta : grammar.rules[right[0].id]) {
      Alternative substituted = delta;
      substituted.insert(substituted.end(), right.begin() + 1, right.end());
      if (!have.insert(substituted).second) continue;
      run.charge(substituted);
      added.push_back(textRule(grammar, left, substituted));
      result.push_back(std::move(substituted));
      if (std::optional<std::string> fault = sizeFault(have.size())) return fault;
    }
  }
  grammar.rules[left] = std::move(result);
  if (removed.empty()) return std::nullopt;
  TransformStep& step = addStep(
      run, kName,
      "Правила " + ruleList(removed) +
          " начинаются с нетерминала: он заменён своими правилами, получены " + ruleList(added));
  step.removed = std::move(removed);
  step.added = std::move(added);
  return std::nullopt;
}

// The nonterminals that only stood first in rules now replaced are no longer
// reached from the start symbol: they go with their rules.
void removeUnreachable(TransformGrammar& grammar, TransformRun& run) {
  const std::vector<bool> reachable = reachableSet(grammar);
  std::vector<std::uint32_t> gone;
  std::vector<TextRule> removed;
  for (std::uint32_t id = 0; id < reachable.size(); ++id) {
    if (reachable[id]) continue;
    gone.push_back(id);
    for (const Alternative& right : grammar.rules[id]) {
      removed.push_back(textRule(grammar, id, right));
    }
    grammar.rules[id].clear();
  }
  if (gone.empty()) return;
  addStep(run, kName,
          "После подстановки недостижимы из целевого символа " + grammar.name(grammar.start) +
              ": " + nameList(grammar, gone) + "; удалены их правила: " + ruleList(removed))
      .removed = std::move(removed);
  keepNonterminals(grammar, reachable);
}

}  // namespace

std::optional<std::string> toGreibachForm(TransformGrammar& grammar, TransformRun& run) {
  if (std::optional<std::string> fault = reduceGrammar(grammar, run)) return fault;
  if (std::optional<std::string> fault = substituteInOrder(grammar, run, kName)) return fault;
  const std::optional<std::vector<std::uint32_t>> order = firstSymbolOrder(grammar);
  if (!order) return std::string("Левая рекурсия осталась после подстановки");
  for (std::uint32_t left : *order) {
    if (std::optional<std::string> fault = substituteFirst(grammar, left, run)) return fault;
  }
  removeUnreachable(grammar, run);
  FreshSymbols fresh(grammar);
  TerminalNonterminals terminals(grammar, fresh);
  const std::size_t n = grammar.nonterminals.size();
  for (std::uint32_t left = 0; left < n; ++left) {
    for (std::size_t a = 0; a < grammar.rules[left].size(); ++a) {
      Alternative right = grammar.rules[left][a];
      bool replaced = false;
      for (std::size_t i = 1; i < right.size(); ++i) {
        if (right[i].nonterminal) continue;
        const std::optional<std::uint32_t> id = terminals.of(right[i].id, run, kName);
        if (!id) return std::string(kNoFreshSymbols);
        right[i] = {true, *id};
        replaced = true;
      }
      if (!replaced) continue;
      TransformStep& step = addStep(run, kName,
                                    "Терминалы после первого символа заменены: " +
                                        grammar.ruleText(left, grammar.rules[left][a]) + " стало " +
                                        grammar.ruleText(left, right));
      step.removed.push_back(textRule(grammar, left, grammar.rules[left][a]));
      step.added.push_back(textRule(grammar, left, right));
      grammar.rules[left][a] = std::move(right);
    }
  }
  return sizeFault(grammar.ruleCount());
}

}  // namespace chaingen
