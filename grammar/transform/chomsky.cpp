// Chomsky normal form: every rule A→BC or A→a, and S′→ε only when the empty
// chain is in the language, with S′ on no right side. The reduced grammar
// has no empty rule but that one and no unit rule; then in every right side
// of two or more symbols each terminal a is replaced by a new nonterminal
// X→a (one per terminal), and a right side X1 X2 … Xn longer than two
// becomes A→X1 Y1, Y1→X2 Y2, …, Yn−2→Xn−1 Xn with new Y's.
#include "grammar/transform/transform_support.h"
#include "grammar/transform/transformations.h"

namespace chaingen {

using namespace transform;

std::optional<std::string> toChomskyForm(TransformGrammar& grammar,
                                         std::vector<TransformStep>& steps) {
  constexpr std::string_view kName = "cnf";
  if (std::optional<std::string> fault = reduceGrammar(grammar, steps)) return fault;
  FreshSymbols fresh(grammar);
  TerminalNonterminals terminals(grammar, fresh);
  const std::size_t n = grammar.nonterminals.size();
  std::size_t total = grammar.ruleCount();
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
        const std::optional<std::uint32_t> id = terminals.of(symbol.id, steps, kName);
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
      std::uint32_t from = left;
      for (std::size_t i = 0; i + 2 < symbols.size(); ++i) {
        const std::optional<char32_t> symbol = fresh.next();
        if (!symbol) return std::string(kNoFreshSymbols);
        const std::uint32_t rest = grammar.addNonterminal(*symbol);
        const Alternative pair = {symbols[i], GrammarSymbol{true, rest}};
        grammar.rules[from].push_back(pair);
        added.push_back(textRule(grammar, from, pair));
        from = rest;
      }
      const Alternative last = {symbols[symbols.size() - 2], symbols.back()};
      grammar.rules[from].push_back(last);
      added.push_back(textRule(grammar, from, last));
      total += added.size() - 1;
      if (std::optional<std::string> fault = sizeFault(total)) return fault;
      std::string text = "Правило " + before.left + "→" + before.right;
      text += symbols.size() > 2 ? " длиннее двух символов: заменено правилами "
                                 : " с терминалом заменено правилом ";
      TransformStep& step = addStep(steps, kName, text + ruleList(added));
      step.removed.push_back(before);
      step.added = std::move(added);
    }
  }
  if (!changed) addStep(steps, kName, "Приведённая грамматика уже в нормальной форме Хомского");
  return std::nullopt;
}

}  // namespace chaingen
