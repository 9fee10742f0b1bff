// Removing the unit rules A→B. A nonterminal ends with every rule that is not
// a unit rule of the nonterminals it derives by unit rules alone. The
// nonterminals are taken by the components of the unit graph, those a unit
// rule leads to first, so each copies the finished rules of its unit rules'
// targets rather than walking its whole unit closure: a chain S→X1→…→Xn→a
// costs as much as its result. The members of a component (a cycle A→B→A)
// derive each other, so they share one set of rules.
#include <algorithm>
#include <set>

#include "grammar/core/graph.h"
#include "grammar/transform/transform_support.h"
#include "grammar/transform/transformations.h"

namespace chaingen {

using namespace transform;

namespace {

bool isUnit(const Alternative& right) { return right.size() == 1 && right[0].nonterminal; }

// The unit graph: A→B for each unit rule A→B, each target once.
Successors unitEdges(const TransformGrammar& grammar) {
  Successors edges(grammar.nonterminals.size());
  for (std::uint32_t left = 0; left < edges.size(); ++left) {
    for (const Alternative& right : grammar.rules[left]) {
      if (!isUnit(right)) continue;
      std::vector<std::uint32_t>& out = edges[left];
      if (std::find(out.begin(), out.end(), right[0].id) == out.end()) out.push_back(right[0].id);
    }
  }
  return edges;
}

// The rules a component's members all get: their own rules that are not
// unit rules, then the finished rules of the targets outside it, each once.
std::vector<Alternative> componentPool(const TransformGrammar& grammar,
                                       const std::vector<std::uint32_t>& members,
                                       const Successors& edges, const Components& parts,
                                       const std::vector<std::vector<Alternative>>& result) {
  std::set<Alternative> seen;
  std::vector<Alternative> pool;
  const auto take = [&](const Alternative& right) {
    if (seen.insert(right).second) pool.push_back(right);
  };
  for (std::uint32_t member : members) {
    for (const Alternative& right : grammar.rules[member]) {
      if (!isUnit(right)) take(right);
    }
  }
  const std::uint32_t self = parts.of[members.front()];
  for (std::uint32_t member : members) {
    for (std::uint32_t target : edges[member]) {
      if (parts.of[target] == self) continue;
      for (const Alternative& right : result[target]) take(right);
    }
  }
  return pool;
}

}  // namespace

std::optional<std::string> removeUnitRules(TransformGrammar& grammar, TransformRun& run) {
  constexpr std::string_view kName = "unit";
  const std::size_t n = grammar.nonterminals.size();
  const Successors edges = unitEdges(grammar);
  const Components parts = stronglyConnectedComponents(edges);
  std::vector<std::vector<Alternative>> result(n);
  bool any = false;
  for (std::size_t c = parts.members.size(); c-- > 0;) {
    std::vector<std::uint32_t> members = parts.members[c];
    std::sort(members.begin(), members.end());
    const std::vector<Alternative> pool = componentPool(grammar, members, edges, parts, result);
    if (members.size() > 1) {
      addStep(run, kName,
              "Нетерминалы " + nameList(grammar, members) +
                  " выводят друг друга цепными правилами, поэтому у них одни и те же нецепные "
                  "правила");
    }
    for (std::uint32_t left : members) {
      std::vector<TextRule> removed, added;
      std::set<Alternative> own;
      for (const Alternative& right : grammar.rules[left]) {
        if (isUnit(right)) {
          removed.push_back(textRule(grammar, left, right));
        } else if (own.insert(right).second) {
          run.charge(right);
          result[left].push_back(right);
        }
      }
      for (const Alternative& right : pool) {
        if (own.contains(right)) continue;
        run.charge(right);
        result[left].push_back(right);
        added.push_back(textRule(grammar, left, right));
      }
      if (removed.empty()) continue;
      any = true;
      std::vector<std::uint32_t> targets;
      for (std::uint32_t target : edges[left]) {
        if (target != left) targets.push_back(target);
      }
      std::string text = "Цепные правила " + ruleList(removed) + " удалены";
      text += added.empty() ? ", новых правил нет"
                            : "; вместо них добавлены нецепные правила, выводимые из " +
                                  nameList(grammar, targets) + ": " + ruleList(added);
      TransformStep& step = addStep(run, kName, std::move(text));
      step.removed = std::move(removed);
      step.added = std::move(added);
    }
  }
  if (!any) addStep(run, kName, "Цепных правил нет");
  grammar.rules = std::move(result);
  return std::nullopt;
}

}  // namespace chaingen
