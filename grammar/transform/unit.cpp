// Removing the unit rules A→B. The unit closure of A is every B with
// A ⇒* B by unit rules alone (found by a search, so cycles A→B→A are
// walked once); A then gets every rule B→α of its closure that is not a unit
// rule, and its unit rules go.
#include <set>

#include "grammar/transform/transform_support.h"
#include "grammar/transform/transformations.h"

namespace chaingen {

using namespace transform;

namespace {

bool isUnit(const Alternative& right) { return right.size() == 1 && right[0].nonterminal; }

}  // namespace

std::optional<std::string> removeUnitRules(TransformGrammar& grammar,
                                           std::vector<TransformStep>& steps) {
  constexpr std::string_view kName = "unit";
  const std::size_t n = grammar.nonterminals.size();
  std::vector<std::vector<Alternative>> result(n);
  std::size_t total = 0;
  bool any = false;
  std::vector<std::uint32_t> mark(n, UINT32_MAX);
  for (std::uint32_t left = 0; left < n; ++left) {
    // The closure, in the order the search meets it.
    std::vector<std::uint32_t> closure = {left};
    mark[left] = left;
    for (std::size_t i = 0; i < closure.size(); ++i) {
      for (const Alternative& right : grammar.rules[closure[i]]) {
        if (isUnit(right) && mark[right[0].id] != left) {
          mark[right[0].id] = left;
          closure.push_back(right[0].id);
        }
      }
    }
    std::set<Alternative> seen;
    std::vector<TextRule> removed, added;
    for (std::uint32_t from : closure) {
      for (const Alternative& right : grammar.rules[from]) {
        if (isUnit(right)) {
          if (from == left) removed.push_back(textRule(grammar, left, right));
          continue;
        }
        if (!seen.insert(right).second) continue;
        result[left].push_back(right);
        if (from != left) added.push_back(textRule(grammar, left, right));
      }
    }
    total += result[left].size();
    if (std::optional<std::string> fault = sizeFault(total)) return fault;
    if (removed.empty()) continue;
    any = true;
    std::vector<std::uint32_t> others(closure.begin() + 1, closure.end());
    std::string text = "Цепные правила " + ruleList(removed) + " удалены";
    if (!others.empty()) {
      text += "; по ним " + grammar.name(left) + " ⇒* " + nameList(grammar, others);
      text += added.empty() ? ", новых правил нет"
                            : ", добавлены их нецепные правила: " + ruleList(added);
    }
    TransformStep& step = addStep(steps, kName, std::move(text));
    step.removed = std::move(removed);
    step.added = std::move(added);
  }
  if (!any) addStep(steps, kName, "Цепных правил нет");
  grammar.rules = std::move(result);
  return std::nullopt;
}

}  // namespace chaingen
