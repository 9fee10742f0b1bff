// An automaton to a right- or left-linear grammar, after removing its
// ε-transitions and the states that lie on no path from the start to a
// final state.
#include "grammar/automata/automaton_grammar.h"

#include <algorithm>

#include "grammar/automata/automaton_support.h"
#include "grammar/automata/epsilon_removal.h"
#include "grammar/core/text.h"

namespace chaingen {

using namespace automata;

namespace {

// Which states are reached from the start and reach a final state.
std::vector<bool> usefulStates(const FiniteAutomaton& automaton) {
  const std::size_t n = automaton.stateCount();
  std::vector<std::vector<std::uint32_t>> forward(n), backward(n);
  for (const Transition& t : automaton.transitions) {
    forward[t.from].push_back(t.to);
    backward[t.to].push_back(t.from);
  }
  // Marks what can be reached along the edges from the given states. The parameter from is a copy
  // that serves as the stack; a state is marked when pushed, so cycles end.
  auto walk = [&](const std::vector<std::vector<std::uint32_t>>& edges,
                  std::vector<std::uint32_t> from) {
    std::vector<bool> seen(n, false);
    for (std::uint32_t q : from) seen[q] = true;
    while (!from.empty()) {
      const std::uint32_t q = from.back();
      from.pop_back();
      for (std::uint32_t p : edges[q]) {
        if (!seen[p]) {
          seen[p] = true;
          from.push_back(p);
        }
      }
    }
    return seen;
  };
  std::vector<std::uint32_t> finals;
  for (std::uint32_t q = 0; q < n; ++q) {
    if (automaton.finals[q]) finals.push_back(q);
  }
  const std::vector<bool> reached = walk(forward, {automaton.start});
  const std::vector<bool> reaching = walk(backward, finals);
  std::vector<bool> useful(n);
  // Both are needed: with q0 a q1, q0 b q2 and q1 the one final state, q2 is reached but leads
  // nowhere. If no final state can be reached, even the start state is useless.
  for (std::uint32_t q = 0; q < n; ++q) useful[q] = reached[q] && reaching[q];
  return useful;
}

// A nonterminal symbol for each state: its name when that is one symbol free
// for it, else a new one.
std::vector<char32_t> nonterminalsFor(const FiniteAutomaton& automaton, TransformGrammar& grammar,
                                      std::optional<std::string>& fault) {
  // 0 marks a state still without a symbol. Names that can be kept are settled in a first pass, so
  // that a new symbol is not chosen before a later state claims its own name.
  std::vector<char32_t> symbols(automaton.stateCount(), 0);
  const std::u32string empty = decodeUtf8(automaton.emptySymbol);
  std::vector<char32_t> taken;
  for (std::uint32_t q = 0; q < automaton.stateCount(); ++q) {
    const std::u32string name = decodeUtf8(automaton.states[q]);
    if (name.size() != 1 || name == empty || name[0] == U'#') continue;
    // A name that is also an input symbol would be a terminal and a nonterminal at once.
    if (std::find(automaton.alphabet.begin(), automaton.alphabet.end(), name[0]) !=
            automaton.alphabet.end() ||
        std::find(taken.begin(), taken.end(), name[0]) != taken.end()) {
      continue;
    }
    symbols[q] = name[0];
    taken.push_back(name[0]);
  }
  // FreshSymbols is built from a copy holding the kept names; the caller's grammar gets its
  // nonterminals later.
  TransformGrammar used = grammar;
  used.nonterminals = taken;
  FreshSymbols fresh(used);
  for (char32_t& symbol : symbols) {
    if (symbol != 0) continue;
    const std::optional<char32_t> next = fresh.next();
    if (!next) {
      fault = "слишком много состояний для нетерминалов грамматики";
      return {};
    }
    symbol = *next;
  }
  return symbols;
}

GrammarSymbol nt(std::uint32_t id) { return {true, id}; }
GrammarSymbol terminal(char32_t symbol) { return {false, symbol}; }

// Rules are indexed by state id. With q0 a q1, q1 b q1 and q1 final this gives Q0→aQ1, Q0→a,
// Q1→bQ1 and Q1→b.
void rightLinearRules(const FiniteAutomaton& automaton, const std::vector<bool>& useful,
                      TransformGrammar& grammar) {
  std::vector<bool> hasExit(automaton.stateCount(), false);
  for (const Transition& t : automaton.transitions) {
    if (useful[t.from] && useful[t.to]) hasExit[t.from] = true;
  }
  for (const Transition& t : automaton.transitions) {
    if (!useful[t.from] || !useful[t.to]) continue;
    // A final target without a useful way out would be a nonterminal with no rules, so it gives
    // P→a alone.
    if (hasExit[t.to]) grammar.rules[t.from].push_back({terminal(t.symbol), nt(t.to)});
    if (automaton.finals[t.to]) grammar.rules[t.from].push_back({terminal(t.symbol)});
  }
  // An empty alternative is ε; no transition carries the empty chain, so it needs its own rule.
  if (automaton.finals[automaton.start]) grammar.rules[automaton.start].push_back({});
}

// Left-linear: state q's nonterminal derives the nonempty chains leading
// from the start to q.
void leftLinearRules(const FiniteAutomaton& automaton, const std::vector<bool>& useful,
                     TransformGrammar& grammar, std::uint32_t startSymbol) {
  // A state with a useful transition in has rules for its nonterminal; a start state that is not
  // entered has none and must stay off the right sides.
  std::vector<bool> entered(automaton.stateCount(), false);
  for (const Transition& t : automaton.transitions) {
    if (useful[t.from] && useful[t.to]) entered[t.to] = true;
  }
  for (const Transition& t : automaton.transitions) {
    if (!useful[t.from] || !useful[t.to]) continue;
    // A chain may begin here, so the symbol stands alone; a start state that is entered again
    // gives both rules. With q0 a q1 and q1 b q1 the rules are Q1→a and Q1→Q1b, and ab is derived
    // as Q1, Q1b, ab.
    if (t.from == automaton.start) grammar.rules[t.to].push_back({terminal(t.symbol)});
    if (entered[t.from]) grammar.rules[t.to].push_back({nt(t.from), terminal(t.symbol)});
  }
  if (startSymbol < automaton.stateCount()) return;  // a single final state's nonterminal
  for (std::uint32_t q = 0; q < automaton.stateCount(); ++q) {
    if (!automaton.finals[q] || !useful[q]) continue;
    // Copies the right sides instead of adding rules S→Q. The new symbol's list is separate from
    // the states' lists, so the one being read does not grow.
    for (const Alternative& right : grammar.rules[q]) grammar.rules[startSymbol].push_back(right);
  }
  // The new symbol stands on no right side, so this ε yields the empty chain and nothing else.
  if (automaton.finals[automaton.start]) grammar.rules[startSymbol].push_back({});
}

}  // namespace

GrammarResult automatonToGrammar(const FiniteAutomaton& automaton, bool leftLinear,
                                 const ConstructionOptions& options) {
  GrammarResult result;
  AutomatonResult plain = removeEpsilon(automaton, options);
  if (!plain.ok()) return {plain.status, plain.message, {}, {}};
  // Moves out the steps alone; the automaton in plain is still read below.
  if (automaton.hasEpsilon()) result.steps = std::move(plain.steps);
  const FiniteAutomaton& a = plain.automaton;
  const std::vector<bool> useful = usefulStates(a);
  TransformGrammar& g = result.grammar;
  // The terminals and the empty symbol are set before nonterminalsFor, which copies g for
  // FreshSymbols.
  g.terminals = a.alphabet;
  g.emptySymbol = a.emptySymbol;
  std::optional<std::string> fault;
  const std::vector<char32_t> symbols = nonterminalsFor(a, g, fault);
  if (fault) return {RunStatus::kInvalidGrammar, *fault, {}, {}};
  // Useless states get a nonterminal too, so that its id equals the state's id; the rule builders
  // and g.start depend on this.
  for (char32_t symbol : symbols) g.addNonterminal(symbol);
  g.start = a.start;
  std::vector<std::uint32_t> finals;
  for (std::uint32_t q = 0; q < a.stateCount(); ++q) {
    if (a.finals[q] && useful[q]) finals.push_back(q);
  }
  if (!leftLinear) {
    rightLinearRules(a, useful, g);
  } else {
    std::uint32_t startSymbol = static_cast<std::uint32_t>(a.stateCount());
    // A single final state's nonterminal derives just the nonempty chains leading there, so it can
    // be the start symbol. If that state is also the start, the empty chain is accepted and needs
    // a new symbol; so do several final states, or none.
    if (finals.size() == 1 && finals[0] != a.start) {
      startSymbol = finals[0];
    } else {
      FreshSymbols fresh(g);
      const std::optional<char32_t> symbol = fresh.next();
      if (!symbol) return {RunStatus::kInvalidGrammar, "слишком много состояний", {}, {}};
      // This id lies past the states' ids, which is how leftLinearRules tells a new symbol from a
      // state's.
      startSymbol = g.addNonterminal(*symbol);
    }
    leftLinearRules(a, useful, g, startSymbol);
    g.start = startSymbol;
  }
  // Different transitions can give the same rule: q0 a q1 and q0 a q2 with both targets final give
  // Q0→a twice.
  for (auto& alternatives : g.rules) removeDuplicates(alternatives);
  if (options.steps) {
    std::string text =
        leftLinear
            ? "Леволинейная грамматика: нетерминал состояния q выводит непустые цепочки, ведущие "
              "из начального состояния в q. Переход p a q даёт Q→Pa, а из начального — Q→a; "
              "целевой символ собирает правила заключительных состояний."
            : "Праволинейная грамматика: нетерминал состояния p выводит цепочки, ведущие из p в "
              "заключительное. Переход p a q даёт P→aQ, и P→a, если q заключительное; если "
              "начальное заключительное — S→ε.";
    std::vector<std::uint32_t> dropped;
    for (std::uint32_t q = 0; q < a.stateCount(); ++q) {
      if (!useful[q]) dropped.push_back(q);
    }
    if (!dropped.empty()) text += " Бесполезные состояния " + setName(a, dropped) + " опущены.";
    ConstructionStep& step = addStep(result.steps, "to-grammar", std::move(text));
    step.table.header = {"состояние", "нетерминал"};
    // Useless states are listed too; a new start symbol belongs to no state and has no row.
    for (std::uint32_t q = 0; q < a.stateCount() && q < kMaxTableRows; ++q) {
      step.table.rows.push_back({a.states[q], g.name(q)});
    }
  }
  return result;
}

}  // namespace chaingen
