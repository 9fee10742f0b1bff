// Removing the empty rules. The nullable nonterminals (deriving the empty
// chain) are found first; then every rule gets the alternatives with each
// subset of its nullable occurrences left out, except the one leaving
// nothing, and the empty rules go. If the start symbol was nullable, the
// empty chain stays in the language: by S→ε when S occurs on no right side
// (so a grammar already in that form keeps it), otherwise by a new start
// symbol S′→S | ε, which occurs on no right side. A rule with k nullable occurrences makes up to
// 2^k rules, so the count is taken before any is made and past `kMaxTransformRules` the
// transformation is refused.
#include <set>

#include "grammar/transform/transform_support.h"
#include "grammar/transform/transformations.h"

namespace chaingen {

using namespace transform;

std::optional<std::string> removeEmptyRules(TransformGrammar& grammar,
                                            std::vector<TransformStep>& steps) {
  constexpr std::string_view kName = "epsilon";
  const std::size_t n = grammar.nonterminals.size();
  const std::vector<bool> nullable = nullableSet(grammar);
  std::vector<std::uint32_t> nullableIds;
  for (std::uint32_t id = 0; id < n; ++id) {
    if (nullable[id]) nullableIds.push_back(id);
  }
  if (nullableIds.empty()) {
    addStep(steps, kName,
            "Пустых правил нет: ни из одного нетерминала не выводится пустая цепочка");
    return std::nullopt;
  }

  // The size first: each rule with k nullable occurrences makes 2^k rules.
  std::size_t total = 0;
  for (const std::vector<Alternative>& alternatives : grammar.rules) {
    for (const Alternative& right : alternatives) {
      std::size_t k = 0;
      for (const GrammarSymbol& symbol : right) k += symbol.nonterminal && nullable[symbol.id];
      if (k >= 17) return std::string(kTooManyRules);
      total += std::size_t{1} << k;
      if (std::optional<std::string> fault = sizeFault(total)) return fault;
    }
  }

  addStep(steps, kName,
          "Обнуляемые нетерминалы (из них выводится пустая цепочка): " +
              nameList(grammar, nullableIds));
  std::vector<TextRule> emptyRules;
  const bool startKeepsEmpty = nullable[grammar.start] && !startOnRightSide(grammar);
  bool startHadEmpty = false;
  for (std::uint32_t left = 0; left < n; ++left) {
    std::vector<Alternative> result;
    std::set<Alternative> seen(grammar.rules[left].begin(), grammar.rules[left].end());
    for (const Alternative& right : grammar.rules[left]) {
      if (right.empty() && startKeepsEmpty && left == grammar.start) {
        result.push_back(right);
        startHadEmpty = true;
        continue;
      }
      if (right.empty()) {
        emptyRules.push_back(textRule(grammar, left, right));
        continue;
      }
      result.push_back(right);
      std::vector<std::size_t> positions;
      for (std::size_t i = 0; i < right.size(); ++i) {
        if (right[i].nonterminal && nullable[right[i].id]) positions.push_back(i);
      }
      if (positions.empty()) continue;
      std::vector<TextRule> added;
      const std::size_t variants = std::size_t{1} << positions.size();
      for (std::size_t mask = 1; mask < variants; ++mask) {
        Alternative variant;
        for (std::size_t i = 0, p = 0; i < right.size(); ++i) {
          if (p < positions.size() && positions[p] == i) {
            if ((mask >> p++ & 1) != 0) continue;
          }
          variant.push_back(right[i]);
        }
        // Nothing left, or A→A: neither is a rule worth keeping.
        if (variant.empty() || (variant.size() == 1 && variant[0] == GrammarSymbol{true, left})) {
          continue;
        }
        if (!seen.insert(variant).second) continue;
        added.push_back(textRule(grammar, left, variant));
        result.push_back(std::move(variant));
      }
      std::vector<std::uint32_t> occurrences;
      for (std::size_t i : positions) occurrences.push_back(right[i].id);
      std::string text = "В правиле " + grammar.ruleText(left, right) + " обнуляем" +
                         (occurrences.size() == 1 ? "о " : "ы ") + nameList(grammar, occurrences);
      text +=
          added.empty() ? ": новых правил нет" : ": добавлены правила без них: " + ruleList(added);
      addStep(steps, kName, std::move(text)).added = std::move(added);
    }
    grammar.rules[left] = std::move(result);
  }
  if (!emptyRules.empty()) {
    addStep(steps, kName, "Удалены пустые правила: " + ruleList(emptyRules)).removed =
        std::move(emptyRules);
  }
  if (startKeepsEmpty) {
    const std::uint32_t start = grammar.start;
    std::string text = "Целевой символ " + grammar.name(start) +
                       " обнуляем и не встречается в правых частях: правило " +
                       grammar.ruleText(start, {});
    if (startHadEmpty) {
      addStep(steps, kName, text + " остаётся и сохраняет пустую цепочку в языке");
    } else {
      grammar.rules[start].push_back({});
      addStep(steps, kName, text + " добавлено и сохраняет пустую цепочку в языке")
          .added.push_back(textRule(grammar, start, {}));
    }
  } else if (nullable[grammar.start]) {
    FreshSymbols fresh(grammar);
    const std::optional<char32_t> symbol = fresh.next();
    if (!symbol) return std::string(kNoFreshSymbols);
    const std::uint32_t oldStart = grammar.start;
    const std::uint32_t start = grammar.addNonterminal(*symbol);
    grammar.rules[start] = {Alternative{GrammarSymbol{true, oldStart}}, Alternative{}};
    grammar.start = start;
    TransformStep& step =
        addStep(steps, kName,
                "Целевой символ " + grammar.name(oldStart) + " обнуляем: новый целевой символ " +
                    grammar.name(start) + " с правилами " +
                    grammar.ruleText(start, grammar.rules[start][0]) + " и " +
                    grammar.ruleText(start, grammar.rules[start][1]) +
                    " сохраняет пустую цепочку в языке; в правых частях он не встречается");
    for (const Alternative& right : grammar.rules[start]) {
      step.added.push_back(textRule(grammar, start, right));
    }
  }
  return std::nullopt;
}

}  // namespace chaingen
