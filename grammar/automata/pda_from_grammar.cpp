// The top-down and the bottom-up pushdown automaton of a grammar
// (pda_from_grammar.h says what each does).
#include "grammar/automata/pda_from_grammar.h"

#include "grammar/core/text.h"

namespace chaingen {
namespace {

// Builds two automata from one grammar. Both begin with withAlphabets, which fills the alphabets
// before it looks for a free empty symbol. The top-down automaton gets one move per rule and one
// per terminal; the bottom-up one adds a bottom marker and chains of states that take a right side
// off the stack symbol by symbol. Both skip rules marked duplicate and refer to states by index,
// so the order of a.states matters.
std::u32string symbolsOf(const WorkbenchGrammar& g, const std::vector<GrammarSymbol>& right) {
  std::u32string out;
  for (const GrammarSymbol& s : right) out += s.nonterminal ? g.nonterminals[s.id] : s.id;
  return out;
}

std::string ruleText(const WorkbenchGrammar& g, const GrammarRule& rule) {
  return g.name(rule.left) + "→" + rule.text;
}

// The grammar's alphabets and empty symbol on a new automaton.
PushdownAutomaton withAlphabets(const WorkbenchGrammar& g) {
  PushdownAutomaton a;
  a.alphabet.assign(g.terminals.begin(), g.terminals.end());
  a.stackAlphabet.assign(g.nonterminals.begin(), g.nonterminals.end());
  a.stackAlphabet += a.alphabet;
  const std::u32string empty = decodeUtf8(g.emptySymbol);
  if (empty.size() == 1) {
    a.empty = empty[0];
  } else {
    a.empty = 0;
    a.empty = freshStackSymbol(a, U"#ε@~");
  }
  return a;
}

}  // namespace

PushdownAutomaton topDownAutomaton(const WorkbenchGrammar& g) {
  PushdownAutomaton a = withAlphabets(g);
  a.states = {"q"};
  a.stackStart = g.nonterminals[g.start];
  a.acceptance = PdaAcceptance::kEmptyStack;
  for (const GrammarRule& rule : g.rules) {
    if (rule.duplicate) continue;
    // For S→aSb the move pops S, reads nothing and leaves a on top, where the terminal moves below
    // can match it first.
    a.transitions.push_back({0, std::nullopt, g.nonterminals[rule.left], symbolsOf(g, rule.right),
                             0, ruleText(g, rule)});
  }
  for (char32_t t : a.alphabet) {
    std::string name;
    appendUtf8(name, t);
    a.transitions.push_back({0, t, t, {}, 0, name});
  }
  return a;
}

PushdownAutomaton bottomUpAutomaton(const WorkbenchGrammar& g) {
  PushdownAutomaton a = withAlphabets(g);
  const char32_t bottom = freshStackSymbol(a, U"⊥Z");
  // The marker joins the stack alphabet before the loops below, so shifts and erasing rules also
  // get moves for a stack that holds nothing else.
  a.stackAlphabet += bottom;
  a.stackStart = bottom;
  a.states = {"q", "ok", "f"};
  a.finals = {2};
  a.acceptance = PdaAcceptance::kFinalState;
  for (char32_t t : a.alphabet) {
    std::string name;
    appendUtf8(name, t);
    // A move has to pop a symbol, so the old top is popped and put back under t.
    for (char32_t top : a.stackAlphabet) a.transitions.push_back({0, t, top, {t, top}, 0, name});
  }
  for (const GrammarRule& rule : g.rules) {
    if (rule.duplicate) continue;
    const std::u32string right = symbolsOf(g, rule.right);
    const char32_t left = g.nonterminals[rule.left];
    const std::string origin = ruleText(g, rule);
    if (right.empty()) {
      for (char32_t top : a.stackAlphabet)
        a.transitions.push_back({0, std::nullopt, top, {left, top}, 0, origin});
      continue;
    }
    // Pop the right side from its end; the state after popping says what is left.
    std::uint32_t at = 0;
    // For S→aSb, b is popped into state S→aS·b, then S into S→a·Sb; the move after the loop pops a
    // and pushes S. A one-symbol right side skips the loop.
    for (std::size_t i = right.size(); i-- > 1;) {
      const std::string name = g.name(rule.left) + "→" + encodeUtf8(right.substr(0, i)) + "·" +
                               encodeUtf8(right.substr(i));
      const auto next = static_cast<std::uint32_t>(a.states.size());
      a.states.push_back(freshStateName(a, name));
      a.transitions.push_back({at, std::nullopt, right[i], {}, next, origin});
      at = next;
    }
    a.transitions.push_back({at, std::nullopt, right[0], {left}, 0, origin});
  }
  // State ok has a move on the marker alone, so popping the start symbol with anything else
  // beneath it leads nowhere.
  a.transitions.push_back({0, std::nullopt, g.nonterminals[g.start], {}, 1, "допуск"});
  a.transitions.push_back({1, std::nullopt, bottom, {bottom}, 2, "допуск"});
  return a;
}

}  // namespace chaingen
