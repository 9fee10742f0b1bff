// Greibach normal form: every rule A→aα with α made of nonterminals only, and
// S′→ε only when the empty chain is in the language. The reduced grammar
// loses its left recursion by ordered substitution; then no nonterminal
// leads back to itself through first symbols, so taking the nonterminals
// with every rule starting with a terminal first (an order found by a
// depth-first search), each rule A→Bβ gets B's rules put in for B. Last, a
// terminal a after the first symbol is replaced by a new nonterminal X→a.
#include "grammar/transform/left_recursion.h"
#include "grammar/transform/transform_support.h"
#include "grammar/transform/transformations.h"

namespace chaingen {

using namespace transform;

namespace {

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

}  // namespace

std::optional<std::string> toGreibachForm(TransformGrammar& grammar,
                                          std::vector<TransformStep>& steps) {
  constexpr std::string_view kName = "gnf";
  if (std::optional<std::string> fault = reduceGrammar(grammar, steps)) return fault;
  if (std::optional<std::string> fault = substituteInOrder(grammar, steps, kName)) return fault;
  const std::optional<std::vector<std::uint32_t>> order = firstSymbolOrder(grammar);
  if (!order) return std::string("Левая рекурсия осталась после подстановки");
  std::size_t total = grammar.ruleCount();
  for (std::uint32_t left : *order) {
    std::vector<Alternative> result;
    std::vector<TextRule> removed, added;
    for (Alternative& right : grammar.rules[left]) {
      if (!leadsWithNonterminal(right)) {
        result.push_back(std::move(right));
        continue;
      }
      removed.push_back(textRule(grammar, left, right));
      // Checked before each substitution, so the guard holds within one.
      if (std::optional<std::string> fault =
              sizeFault(total - grammar.rules[left].size() + result.size() +
                        grammar.rules[right[0].id].size())) {
        return fault;
      }
      for (const Alternative& delta : grammar.rules[right[0].id]) {
        Alternative substituted = delta;
        substituted.insert(substituted.end(), right.begin() + 1, right.end());
        added.push_back(textRule(grammar, left, substituted));
        result.push_back(std::move(substituted));
      }
    }
    removeDuplicates(result);
    total = total - grammar.rules[left].size() + result.size();
    grammar.rules[left] = std::move(result);
    if (std::optional<std::string> fault = sizeFault(total)) return fault;
    if (removed.empty()) continue;
    TransformStep& step = addStep(
        steps, kName,
        "Правила " + ruleList(removed) +
            " начинаются с нетерминала: он заменён своими правилами, получены " + ruleList(added));
    step.removed = std::move(removed);
    step.added = std::move(added);
  }
  FreshSymbols fresh(grammar);
  TerminalNonterminals terminals(grammar, fresh);
  const std::size_t n = grammar.nonterminals.size();
  for (std::uint32_t left = 0; left < n; ++left) {
    for (std::size_t a = 0; a < grammar.rules[left].size(); ++a) {
      Alternative right = grammar.rules[left][a];
      bool replaced = false;
      for (std::size_t i = 1; i < right.size(); ++i) {
        if (right[i].nonterminal) continue;
        const std::optional<std::uint32_t> id = terminals.of(right[i].id, steps, kName);
        if (!id) return std::string(kNoFreshSymbols);
        right[i] = {true, *id};
        replaced = true;
      }
      if (!replaced) continue;
      TransformStep& step = addStep(steps, kName,
                                    "Терминалы после первого символа заменены: " +
                                        grammar.ruleText(left, grammar.rules[left][a]) + " стало " +
                                        grammar.ruleText(left, right));
      step.removed.push_back(textRule(grammar, left, grammar.rules[left][a]));
      step.added.push_back(textRule(grammar, left, right));
      grammar.rules[left][a] = std::move(right);
    }
  }
  return std::nullopt;
}

}  // namespace chaingen
