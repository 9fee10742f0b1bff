// Removing the empty rules. The nullable nonterminals (deriving the empty
// chain) are found first; then every rule gets the alternatives with each
// subset of its nullable occurrences left out, except the one leaving
// nothing, and the empty rules go. If the start symbol was nullable, the
// empty chain stays in the language: by S→ε when S occurs on no right side
// (so a grammar already in that form keeps it), otherwise by a new start
// symbol S′→S | ε, which occurs on no right side. A rule with k nullable
// occurrences makes up to 2^k rules: the rules kept are counted as they are
// made, and since none of them goes again, the transformation is refused as
// soon as they pass `kMaxTransformRules`.
#include <set>

#include "grammar/transform/transform_support.h"
#include "grammar/transform/transformations.h"

namespace chaingen {

using namespace transform;

namespace {

// The right side with each subset of its nullable occurrences (`positions`)
// left out, each distinct one once, the side itself not among them, in the
// order of the subsets as binary numbers with the first occurrence as the
// lowest bit. Built from the end, one occurrence at a time, with the equal
// ones merged at each step: a step never holds more sides than the result,
// so "AAAA…A" costs its few distinct sides, not 2^k. Nothing when more than
// `most` would come.
std::optional<std::vector<Alternative>> withoutNullables(const Alternative& right,
                                                         const std::vector<std::size_t>& positions,
                                                         std::size_t most, TransformRun& run) {
  std::vector<Alternative> reversed = {{}};  // each side backwards, so a symbol is appended
  std::size_t p = positions.size();
  for (std::size_t i = right.size(); i-- > 0;) {
    if (p == 0 || positions[p - 1] != i) {
      for (Alternative& side : reversed) side.push_back(right[i]);
      continue;
    }
    --p;
    std::vector<Alternative> next;
    std::set<Alternative> seen;
    for (const Alternative& side : reversed) {
      const auto take = [&](Alternative candidate) {
        if (!seen.insert(candidate).second) return;
        run.charge(candidate);
        next.push_back(std::move(candidate));
      };
      Alternative kept = side;
      kept.push_back(right[i]);
      take(std::move(kept));
      take(side);
    }
    if (next.size() > most) return std::nullopt;
    reversed = std::move(next);
  }
  std::vector<Alternative> sides;
  for (std::size_t s = 1; s < reversed.size(); ++s) {
    sides.emplace_back(reversed[s].rbegin(), reversed[s].rend());
  }
  return sides;
}

constexpr std::string_view kName = "epsilon";

// Adds to `result` the sides of `right` (a rule of `left`) with nullable
// occurrences left out, those not in `seen` yet, and says so in a step;
// `kept` counts the rules kept. A fault when the result grows too large.
std::optional<std::string> addWithoutNullables(TransformGrammar& grammar, std::uint32_t left,
                                               const Alternative& right,
                                               const std::vector<bool>& nullable,
                                               std::set<Alternative>& seen,
                                               std::vector<Alternative>& result, std::size_t& kept,
                                               TransformRun& run) {
  std::vector<std::size_t> positions;
  for (std::size_t i = 0; i < right.size(); ++i) {
    if (right[i].nonterminal && nullable[right[i].id]) positions.push_back(i);
  }
  if (positions.empty()) return std::nullopt;
  std::vector<TextRule> added;
  std::optional<std::vector<Alternative>> variants =
      withoutNullables(right, positions, kMaxTransformRules - kept + 3, run);
  if (!variants) return std::string(kTooManyRules);
  for (Alternative& variant : *variants) {
    // Nothing left, or A→A: neither is a rule worth keeping.
    if (variant.empty() || (variant.size() == 1 && variant[0] == GrammarSymbol{true, left})) {
      continue;
    }
    if (!seen.insert(variant).second) continue;
    if (std::optional<std::string> fault = sizeFault(++kept)) return fault;
    added.push_back(textRule(grammar, left, variant));
    result.push_back(std::move(variant));
  }
  std::vector<std::uint32_t> occurrences;
  for (std::size_t i : positions) occurrences.push_back(right[i].id);
  std::string text = "В правиле " + grammar.ruleText(left, right) + " обнуляем" +
                     (occurrences.size() == 1 ? "о " : "ы ") + nameList(grammar, occurrences);
  text += added.empty() ? ": новых правил нет" : ": добавлены правила без них: " + ruleList(added);
  addStep(run, kName, std::move(text)).added = std::move(added);
  return std::nullopt;
}

// Keeps the empty chain in the language of a nullable start symbol: by S→ε
// when `startKeepsEmpty` (S on no right side), otherwise by a new start
// symbol S′→S | ε.
std::optional<std::string> keepEmptyChain(TransformGrammar& grammar, bool startKeepsEmpty,
                                          bool startHadEmpty, TransformRun& run) {
  if (startKeepsEmpty) {
    const std::uint32_t start = grammar.start;
    std::string text = "Целевой символ " + grammar.name(start) +
                       " обнуляем и не встречается в правых частях: правило " +
                       grammar.ruleText(start, {});
    if (startHadEmpty) {
      addStep(run, kName, text + " остаётся и сохраняет пустую цепочку в языке");
    } else {
      grammar.rules[start].push_back({});
      addStep(run, kName, text + " добавлено и сохраняет пустую цепочку в языке")
          .added.push_back(textRule(grammar, start, {}));
    }
    return std::nullopt;
  }
  FreshSymbols fresh(grammar);
  const std::optional<char32_t> symbol = fresh.next();
  if (!symbol) return std::string(kNoFreshSymbols);
  const std::uint32_t oldStart = grammar.start;
  const std::uint32_t start = grammar.addNonterminal(*symbol);
  grammar.rules[start] = {Alternative{GrammarSymbol{true, oldStart}}, Alternative{}};
  grammar.start = start;
  TransformStep& step = addStep(
      run, kName,
      "Целевой символ " + grammar.name(oldStart) + " обнуляем: новый целевой символ " +
          grammar.name(start) + " с правилами " + grammar.ruleText(start, grammar.rules[start][0]) +
          " и " + grammar.ruleText(start, grammar.rules[start][1]) +
          " сохраняет пустую цепочку в языке; в правых частях он не встречается");
  for (const Alternative& right : grammar.rules[start]) {
    step.added.push_back(textRule(grammar, start, right));
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> removeEmptyRules(TransformGrammar& grammar, TransformRun& run) {
  const std::size_t n = grammar.nonterminals.size();
  const std::vector<bool> nullable = nullableSet(grammar);
  std::vector<std::uint32_t> nullableIds;
  for (std::uint32_t id = 0; id < n; ++id) {
    if (nullable[id]) nullableIds.push_back(id);
  }
  if (nullableIds.empty()) {
    addStep(run, kName, "Пустых правил нет: ни из одного нетерминала не выводится пустая цепочка");
    return std::nullopt;
  }

  addStep(run, kName,
          "Обнуляемые нетерминалы (из них выводится пустая цепочка): " +
              nameList(grammar, nullableIds));
  std::vector<TextRule> emptyRules;
  std::size_t kept = 0;  // rules kept so far that are not empty: all of them stay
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
      if (std::optional<std::string> fault = sizeFault(++kept)) return fault;
      if (std::optional<std::string> fault =
              addWithoutNullables(grammar, left, right, nullable, seen, result, kept, run)) {
        return fault;
      }
    }
    grammar.rules[left] = std::move(result);
  }
  const std::size_t startRules = startKeepsEmpty ? 1 : nullable[grammar.start] ? 2 : 0;
  if (std::optional<std::string> fault = sizeFault(kept + startRules)) return fault;
  if (!emptyRules.empty()) {
    addStep(run, kName, "Удалены пустые правила: " + ruleList(emptyRules)).removed =
        std::move(emptyRules);
  }
  if (!nullable[grammar.start]) return std::nullopt;
  return keepEmptyChain(grammar, startKeepsEmpty, startHadEmpty, run);
}

}  // namespace chaingen
