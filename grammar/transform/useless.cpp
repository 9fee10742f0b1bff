// Removing the useless nonterminals. First the unproductive ones (deriving
// no terminal chain) with every rule naming them, then the unreachable ones
// (not occurring in any form derived from the start symbol). The order
// matters: removing an unproductive symbol's rules can leave another symbol
// unreachable (S→AB with B unproductive leaves A unreachable), while removing
// unreachable symbols never makes one unproductive. When the start symbol is
// unproductive the language is empty: the start symbol stays, with no rules.
#include "grammar/transform/transform_support.h"
#include "grammar/transform/transformations.h"

namespace chaingen {

using namespace transform;

namespace {

constexpr std::string_view kName = "useless";

// The language is empty: every rule goes, the start symbol stays alone.
void keepStartAlone(TransformGrammar& grammar, TransformRun& run) {
  const std::size_t n = grammar.nonterminals.size();
  TransformStep& step =
      addStep(run, kName,
              "Язык пуст: из целевого символа " + grammar.name(grammar.start) +
                  " не выводится ни одна терминальная цепочка; остаётся целевой символ без "
                  "правил");
  for (std::uint32_t left = 0; left < n; ++left) {
    for (const Alternative& right : grammar.rules[left]) {
      step.removed.push_back(textRule(grammar, left, right));
    }
    grammar.rules[left].clear();
  }
  std::vector<bool> keep(n, false);
  keep[grammar.start] = true;
  keepNonterminals(grammar, keep);
}

// Every rule naming an unproductive nonterminal goes with the first one it
// names, in alphabet order, and each unproductive one gets its step; true
// when there was one.
bool dropUnproductive(TransformGrammar& grammar, const std::vector<bool>& productive,
                      TransformRun& run) {
  const std::size_t n = grammar.nonterminals.size();
  std::vector<std::vector<TextRule>> removedFor(n);
  for (std::uint32_t left = 0; left < n; ++left) {
    std::vector<Alternative>& alternatives = grammar.rules[left];
    std::size_t kept = 0;
    for (std::size_t a = 0; a < alternatives.size(); ++a) {
      std::int64_t culprit = productive[left] ? std::int64_t{-1} : std::int64_t{left};
      for (const GrammarSymbol& symbol : alternatives[a]) {
        if (symbol.nonterminal && !productive[symbol.id] && (culprit < 0 || symbol.id < culprit)) {
          culprit = symbol.id;
        }
      }
      if (culprit >= 0) {
        removedFor[static_cast<std::size_t>(culprit)].push_back(
            textRule(grammar, left, alternatives[a]));
        continue;
      }
      if (kept != a) alternatives[kept] = std::move(alternatives[a]);
      ++kept;
    }
    alternatives.resize(kept);
  }
  bool changed = false;
  for (std::uint32_t id = 0; id < n; ++id) {
    if (productive[id]) continue;
    changed = true;
    std::string text = "Нетерминал " + grammar.name(id) +
                       " непродуктивен: из него не выводится ни одна терминальная цепочка";
    text += removedFor[id].empty() ? "; правил с ним нет"
                                   : "; удалены правила с ним: " + ruleList(removedFor[id]);
    addStep(run, kName, std::move(text)).removed = std::move(removedFor[id]);
  }
  return changed;
}

}  // namespace

std::optional<std::string> removeUseless(TransformGrammar& grammar, TransformRun& run) {
  const std::size_t n = grammar.nonterminals.size();
  const std::vector<bool> reachableBefore = reachableSet(grammar);
  const std::vector<bool> productive = productiveSet(grammar);
  if (!productive[grammar.start]) {
    keepStartAlone(grammar, run);
    return std::nullopt;
  }
  bool changed = dropUnproductive(grammar, productive, run);

  const std::vector<bool> reachable = reachableSet(grammar);
  for (std::uint32_t id = 0; id < n; ++id) {
    if (reachable[id] || !productive[id]) continue;
    changed = true;
    std::string text = "Нетерминал " + grammar.name(id) + " недостижим из целевого символа " +
                       grammar.name(grammar.start);
    if (reachableBefore[id]) {
      text += " после удаления непродуктивных нетерминалов (поэтому их удаляют первыми)";
    }
    std::vector<TextRule> removed;
    for (const Alternative& right : grammar.rules[id])
      removed.push_back(textRule(grammar, id, right));
    grammar.rules[id].clear();
    text += removed.empty() ? "; правил у него нет" : "; удалены его правила: " + ruleList(removed);
    addStep(run, kName, std::move(text)).removed = std::move(removed);
  }
  if (!changed) {
    addStep(run, kName,
            "Бесполезных нетерминалов нет: все продуктивны и достижимы из целевого символа " +
                grammar.name(grammar.start));
    return std::nullopt;
  }
  std::vector<bool> keep(n);
  for (std::uint32_t id = 0; id < n; ++id) keep[id] = productive[id] && reachable[id];
  keepNonterminals(grammar, keep);
  return std::nullopt;
}

}  // namespace chaingen
