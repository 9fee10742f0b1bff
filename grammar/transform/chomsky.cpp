// Chomsky normal form: every rule A→BC or A→a, and S′→ε only when the empty
// chain is in the language, with S′ on no right side. The reduced grammar
// has no empty rule but that one and no unit rule; then in every right side
// of two or more symbols each terminal a is replaced by a new nonterminal
// X→a (one per terminal), and a right side X1 X2 … Xn longer than two
// becomes A→X1 Y1, Y1→X2 Y2, …, Yn−2→Xn−1 Xn with new Y's. A new Y stands for
// its tail Xi…Xn wherever that tail comes again, so no two new nonterminals
// have the same rule.
#include <map>

#include "grammar/transform/transform_support.h"
#include "grammar/transform/transformations.h"

namespace chaingen {

using namespace transform;

namespace {

// A→X1 Y1, Y1→X2 Y2, …, Yn−2→Xn−1 Xn for the right side X1…Xn (two or more
// nonterminals), each Yi standing for Xi+1…Xn. A Yi whose rule some Y has
// already (found from the end, pair by pair) is that Y, and the Y's before it
// are new; the rules made go to `added`. False when no symbol is left.
bool chainOfPairs(TransformGrammar& grammar, std::uint32_t left, const Alternative& symbols,
                  std::map<Alternative, std::uint32_t>& tails, FreshSymbols& fresh,
                  TransformRun& run, std::vector<TextRule>& added) {
  const std::size_t m = symbols.size();
  std::vector<std::uint32_t> y(m, 0);  // y[i], 1 ≤ i ≤ m−2: the Y for Xi+1…Xn
  const auto pairAt = [&](std::size_t i) {
    return Alternative{symbols[i], i + 2 < m ? GrammarSymbol{true, y[i + 1]} : symbols[m - 1]};
  };
  std::size_t firstKnown = m - 1;  // the Y's from here on exist already
  while (firstKnown > 1) {
    const auto known = tails.find(pairAt(firstKnown - 1));
    if (known == tails.end()) break;
    y[--firstKnown] = known->second;
  }
  for (std::size_t i = 1; i < firstKnown; ++i) {
    const std::optional<char32_t> symbol = fresh.next();
    if (!symbol) return false;
    y[i] = grammar.addNonterminal(*symbol);
  }
  const auto make = [&](std::uint32_t from, Alternative pair) {
    run.charge(pair);
    added.push_back(textRule(grammar, from, pair));
    grammar.rules[from].push_back(std::move(pair));
  };
  make(left, pairAt(0));
  for (std::size_t i = 1; i < firstKnown; ++i) {
    tails.emplace(pairAt(i), y[i]);
    make(y[i], pairAt(i));
  }
  return true;
}

}  // namespace

std::optional<std::string> toChomskyForm(TransformGrammar& grammar, TransformRun& run) {
  constexpr std::string_view kName = "cnf";
  if (std::optional<std::string> fault = reduceGrammar(grammar, run)) return fault;
  FreshSymbols fresh(grammar);
  TerminalNonterminals terminals(grammar, fresh);
  const std::size_t n = grammar.nonterminals.size();
  std::map<Alternative, std::uint32_t> tails;  // a new Y's one rule -> Y
  bool changed = false;
  for (std::uint32_t left = 0; left < n; ++left) {
    std::vector<Alternative> alternatives = std::move(grammar.rules[left]);
    grammar.rules[left].clear();
    for (Alternative& right : alternatives) {
      if (right.size() < 2) {
        grammar.rules[left].push_back(std::move(right));
        continue;
      }
      const TextRule before = textRule(grammar, left, right);
      Alternative symbols = right;
      bool replaced = false;
      for (GrammarSymbol& symbol : symbols) {
        if (symbol.nonterminal) continue;
        const std::optional<std::uint32_t> id = terminals.of(symbol.id, run, kName);
        if (!id) return std::string(kNoFreshSymbols);
        symbol = {true, *id};
        replaced = true;
      }
      if (!replaced && symbols.size() == 2) {
        grammar.rules[left].push_back(std::move(right));
        continue;
      }
      changed = true;
      std::vector<TextRule> added;
      if (!chainOfPairs(grammar, left, symbols, tails, fresh, run, added)) {
        return std::string(kNoFreshSymbols);
      }
      std::string text = "Правило " + before.left + "→" + before.right;
      text += symbols.size() > 2 ? " длиннее двух символов: заменено правилами "
                                 : " с терминалом заменено правилом ";
      TransformStep& step = addStep(run, kName, text + ruleList(added));
      step.removed.push_back(before);
      step.added = std::move(added);
    }
  }
  if (!changed) addStep(run, kName, "Приведённая грамматика уже в нормальной форме Хомского");
  return sizeFault(grammar.ruleCount());
}

}  // namespace chaingen
