// Classifying a grammar by the shapes of its rules, and left recursion as a
// cycle of the "starts with" graph: A→B when a rule A→X1…XkBβ has X1…Xk all
// nullable. A nonterminal is left-recursive when it lies on a cycle, found
// as a strongly connected component (Tarjan's, without recursion) of more
// than one nonterminal or with an edge to itself.
#include "grammar/transform/classification.h"

#include <algorithm>

#include "grammar/transform/transform_support.h"

namespace chaingen {

using namespace transform;

namespace {

bool allTerminals(Alternative::const_iterator first, Alternative::const_iterator last) {
  return std::none_of(first, last, [](const GrammarSymbol& s) { return s.nonterminal; });
}

std::vector<bool> onCycle(const std::vector<std::vector<std::uint32_t>>& edges) {
  const std::size_t n = edges.size();
  constexpr std::uint32_t kUnseen = UINT32_MAX;
  std::vector<std::uint32_t> index(n, kUnseen), low(n, 0);
  std::vector<bool> onStack(n, false), cyclic(n, false);
  std::vector<std::uint32_t> stack;
  std::uint32_t counter = 0;
  for (std::uint32_t root = 0; root < n; ++root) {
    if (index[root] != kUnseen) continue;
    std::vector<std::pair<std::uint32_t, std::size_t>> path = {{root, 0}};
    index[root] = low[root] = counter++;
    stack.push_back(root);
    onStack[root] = true;
    while (!path.empty()) {
      auto& [node, next] = path.back();
      if (next < edges[node].size()) {
        const std::uint32_t to = edges[node][next++];
        if (to == node) cyclic[node] = true;
        if (index[to] == kUnseen) {
          index[to] = low[to] = counter++;
          stack.push_back(to);
          onStack[to] = true;
          path.emplace_back(to, 0);
        } else if (onStack[to]) {
          low[node] = std::min(low[node], index[to]);
        }
        continue;
      }
      const std::uint32_t done = node;
      path.pop_back();
      if (!path.empty()) low[path.back().first] = std::min(low[path.back().first], low[done]);
      if (low[done] != index[done]) continue;
      std::vector<std::uint32_t> component;
      for (;;) {
        const std::uint32_t top = stack.back();
        stack.pop_back();
        onStack[top] = false;
        component.push_back(top);
        if (top == done) break;
      }
      if (component.size() > 1) {
        for (std::uint32_t id : component) cyclic[id] = true;
      }
    }
  }
  return cyclic;
}

}  // namespace

GrammarClassification classifyGrammar(const TransformGrammar& grammar) {
  GrammarClassification c;
  c.rightLinear = c.leftLinear = c.cnf = c.gnf = true;
  bool noEmpty = true, noUnit = true;
  const bool startOnRight = startOnRightSide(grammar);
  const std::size_t n = grammar.nonterminals.size();
  for (std::uint32_t left = 0; left < n; ++left) {
    for (const Alternative& right : grammar.rules[left]) {
      const bool allowedEmpty = right.empty() && left == grammar.start && !startOnRight;
      if (right.empty() && !allowedEmpty) noEmpty = false;
      if (right.size() == 1 && right[0].nonterminal) noUnit = false;
      if (!allTerminals(right.begin(), right.end())) {
        if (!(right.back().nonterminal && allTerminals(right.begin(), right.end() - 1))) {
          c.rightLinear = false;
        }
        if (!(right.front().nonterminal && allTerminals(right.begin() + 1, right.end()))) {
          c.leftLinear = false;
        }
      }
      const bool chomsky = allowedEmpty || (right.size() == 1 && !right[0].nonterminal) ||
                           (right.size() == 2 && right[0].nonterminal && right[1].nonterminal);
      if (!chomsky) c.cnf = false;
      const bool greibach =
          allowedEmpty || (!right.empty() && !right[0].nonterminal &&
                           std::all_of(right.begin() + 1, right.end(),
                                       [](const GrammarSymbol& s) { return s.nonterminal; }));
      if (!greibach) c.gnf = false;
    }
  }
  const std::vector<bool> productive = productiveSet(grammar);
  const std::vector<bool> reachable = reachableSet(grammar);
  const bool useful = std::all_of(productive.begin(), productive.end(), [](bool b) { return b; }) &&
                      std::all_of(reachable.begin(), reachable.end(), [](bool b) { return b; });
  const bool emptyLanguageForm = n == 1 && grammar.ruleCount() == 0;
  c.reduced = emptyLanguageForm || (useful && noEmpty && noUnit);

  const std::vector<bool> nullable = nullableSet(grammar);
  std::vector<std::vector<std::uint32_t>> edges(n);
  for (std::uint32_t left = 0; left < n; ++left) {
    for (const Alternative& right : grammar.rules[left]) {
      for (const GrammarSymbol& symbol : right) {
        if (!symbol.nonterminal) break;
        edges[left].push_back(symbol.id);
        if (!nullable[symbol.id]) break;
      }
    }
  }
  const std::vector<bool> cyclic = onCycle(edges);
  for (std::uint32_t id = 0; id < n; ++id) {
    if (cyclic[id]) c.leftRecursiveNonterminals.push_back(id);
  }
  c.leftRecursive = !c.leftRecursiveNonterminals.empty();
  return c;
}

std::vector<std::string> describeClassification(const TransformGrammar& grammar,
                                                const GrammarClassification& c) {
  const auto yes = [](bool value) { return std::string(value ? "да" : "нет"); };
  std::string kind = c.rightLinear && c.leftLinear ? "праволинейная и леволинейная (регулярная)"
                     : c.rightLinear ? "праволинейная (регулярная)"
                     : c.leftLinear  ? "леволинейная (регулярная)"
                                     : "только контекстно-свободная";
  std::vector<std::string> lines = {
      "Праволинейная: " + yes(c.rightLinear),     "Леволинейная: " + yes(c.leftLinear),
      "Нормальная форма Хомского: " + yes(c.cnf), "Нормальная форма Грейбах: " + yes(c.gnf),
      "Приведённая: " + yes(c.reduced),           "Леворекурсивная: " + yes(c.leftRecursive),
  };
  if (c.leftRecursive) lines.back() += " (" + nameList(grammar, c.leftRecursiveNonterminals) + ")";
  lines.insert(lines.begin(), "Вид: " + kind);
  return lines;
}

}  // namespace chaingen
