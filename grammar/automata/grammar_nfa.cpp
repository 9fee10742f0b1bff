// A regular grammar to an NFA. The rules are read in table order; the first
// that is neither right- nor left-linear, or that is linear the other way
// from those before it, is named in the message.
#include "grammar/automata/grammar_nfa.h"

#include <algorithm>

#include "grammar/automata/automaton_support.h"
#include "grammar/automata/closure_operations.h"
#include "grammar/automata/messages.h"
#include "grammar/core/text.h"

namespace chaingen {

using namespace automata;

namespace {

// Turns a regular grammar into an NFA in two passes. The first classifies each rule with shapeOf
// and stops at the first one that breaks regularity, before anything is built. The second builds
// the automaton in rightLinearNfa, which handles right-linear rules; a left-linear grammar goes in
// with its right sides reversed, and the NFA that comes out is reversed again, so the two
// reversals cancel and the language is the original one. State numbers of the nonterminals equal
// their ids in the grammar, and the building code relies on that throughout.
enum class Shape { kTerminals, kRight, kLeft, kNeither };

// Classifies by the count and place of nonterminals alone. A→ab and A→ε give kTerminals, A→abB
// kRight, A→Bab kLeft, and A→aBc or A→BC kNeither.
Shape shapeOf(const Alternative& right) {
  auto isNt = [](const GrammarSymbol& s) { return s.nonterminal; };
  const auto count = std::count_if(right.begin(), right.end(), isNt);
  // This test must stay ahead of back() and front(), because an empty right side ends here and
  // those calls are undefined on it.
  if (count == 0) return Shape::kTerminals;
  if (count > 1) return Shape::kNeither;
  // A lone nonterminal, as in A→B, is both last and first, so it comes out as kRight; grammarToNfa
  // makes an exception for it.
  if (right.back().nonterminal) return Shape::kRight;
  if (right.front().nonterminal) return Shape::kLeft;
  return Shape::kNeither;
}

// The empty symbol of the automaton: the grammar's, or "#", or "ε".
std::string emptySymbolFor(const TransformGrammar& grammar) {
  if (!grammar.emptySymbol.empty()) return grammar.emptySymbol;
  // "#" would be ambiguous in the printed transitions if it were also a terminal, so "ε" takes its
  // place then.
  return std::find(grammar.terminals.begin(), grammar.terminals.end(), U'#') ==
                 grammar.terminals.end()
             ? "#"
             : "ε";
}

// The NFA of a right-linear grammar: a state per nonterminal, and F.
AutomatonResult rightLinearNfa(const TransformGrammar& grammar, bool steps) {
  AutomatonResult result;
  FiniteAutomaton& nfa = result.automaton;
  nfa.alphabet = grammar.terminals;
  nfa.emptySymbol = emptySymbolFor(grammar);
  // Nonterminals go in first and in id order, so that a nonterminal's id can be used directly as a
  // state number in the start, the finals and the transitions below.
  for (std::uint32_t id = 0; id < grammar.nonterminals.size(); ++id) nfa.addState(grammar.name(id));
  nfa.start = grammar.start;
  UniqueNames names(nfa);
  // The extra final state is added after the nonterminals, so its number does not disturb theirs;
  // its name goes through `names` since a nonterminal may itself be called F.
  const std::uint32_t final = nfa.addState(names.take("F"), true);
  StepTable table;
  table.header = {"правило", "переходы"};
  for (std::uint32_t left = 0; left < grammar.nonterminals.size(); ++left) {
    for (const Alternative& right : grammar.rules[left]) {
      const bool toNonterminal = !right.empty() && right.back().nonterminal;
      // For A→abB this gives 2 terminals and target B; for A→ab, 2 terminals and the target is the
      // final state.
      const std::size_t terminals = right.size() - (toNonterminal ? 1 : 0);
      const std::uint32_t target = toNonterminal ? right.back().id : final;
      std::string made;
      // A→ε adds no transition: the state of A itself becomes final.
      if (terminals == 0 && !toNonterminal) {
        nfa.finals[left] = true;
        made = nfa.states[left] + " заключительное";
      }
      // Walks the terminals as a chain. A→abB first makes a state with the base name A1 and the
      // transition A a A1, then A1 b B; just the last terminal leads to the target, so a rule with
      // one terminal needs no new state.
      std::uint32_t at = left;
      for (std::size_t i = 0; i < terminals; ++i) {
        const std::uint32_t to =
            i + 1 == terminals ? target
                               : nfa.addState(names.take(nfa.states[left] + std::to_string(i + 1)));
        nfa.transitions.push_back({at, right[i].id, to});
        if (!made.empty()) made += ", ";
        made += nfa.states[at] + " " + nfa.symbolText(right[i].id) + " " + nfa.states[to];
        at = to;
      }
      // A unit rule A→B has no terminal for the loop to consume, so an ε-transition links the two
      // states.
      if (terminals == 0 && toNonterminal) {
        nfa.transitions.push_back({left, kEpsilon, target});
        made = nfa.states[left] + " " + nfa.emptySymbol + " " + nfa.states[target];
      }
      // The limit shortens the displayed table alone; the transitions of the remaining rules are
      // already in the automaton.
      if (steps && table.rows.size() < kMaxTableRows) {
        table.rows.push_back({grammar.ruleText(left, right), made});
      }
    }
  }
  if (steps) {
    ConstructionStep& step = addStep(
        result.steps, "grammar",
        "Праволинейная грамматика: состояние на каждый нетерминал и заключительное " +
            nfa.states[final] + ". Правило A→aB даёт переход A a B, A→a — переход в " +
            nfa.states[final] +
            ", A→ε делает A заключительным, A→B — ε-переход; цепочка из нескольких терминалов "
            "проходит через новые состояния.");
    step.table = std::move(table);
  }
  return result;
}

// The grammar with every right side reversed: left-linear becomes right-linear.
TransformGrammar reversedGrammar(const TransformGrammar& grammar) {
  // Nonterminals, start and terminals are copied unchanged, so ids mean the same in both grammars.
  // A→Bab becomes A→baB, and a unit rule stays as it is.
  TransformGrammar reversed = grammar;
  for (auto& alternatives : reversed.rules) {
    for (Alternative& right : alternatives) std::reverse(right.begin(), right.end());
  }
  return reversed;
}

std::string rulesText(const TransformGrammar& grammar) {
  std::string text;
  for (std::uint32_t left = 0; left < grammar.nonterminals.size(); ++left) {
    for (const Alternative& right : grammar.rules[left]) {
      if (!text.empty()) text += ", ";
      text += grammar.ruleText(left, right);
    }
  }
  return text;
}

}  // namespace

// Returns kInvalidGrammar with the offending rule in the message, or the finished NFA.
AutomatonResult grammarToNfa(const TransformGrammar& grammar, const ConstructionOptions& options) {
  Shape mode = Shape::kTerminals;
  for (std::uint32_t left = 0; left < grammar.nonterminals.size(); ++left) {
    for (const Alternative& right : grammar.rules[left]) {
      const Shape shape = shapeOf(right);
      // A→B fits either linearity, so it neither sets the mode nor conflicts with it, although
      // shapeOf calls it kRight.
      const bool unit = right.size() == 1 && shape != Shape::kTerminals;
      std::string fault;
      if (shape == Shape::kNeither) {
        fault = automata_messages::notRegularRule(grammar.ruleText(left, right));
      } else if (shape != Shape::kTerminals && !unit) {
        // The first rule with both terminals and a nonterminal fixes the direction. After S→aA the
        // mode is kRight, and a later A→Sb is reported as mixed.
        if (mode == Shape::kTerminals) mode = shape;
        if (shape != mode) fault = automata_messages::mixedLinearity(grammar.ruleText(left, right));
      }
      if (!fault.empty()) return {RunStatus::kInvalidGrammar, fault, {}, {}};
    }
  }
  // A grammar with just terminal and unit rules leaves the mode at kTerminals and is built as
  // right-linear.
  if (mode != Shape::kLeft) return rightLinearNfa(grammar, options.steps);
  const TransformGrammar reversed = reversedGrammar(grammar);
  AutomatonResult built = rightLinearNfa(reversed, options.steps);
  AutomatonResult result = reverseAutomaton(built.automaton, options);
  if (options.steps) {
    // The steps are joined in the order of the work: the reversed grammar, its NFA, then the
    // reversal of that NFA. result.steps holds the last part alone until it is replaced here.
    std::vector<ConstructionStep> steps;
    addStep(steps, "grammar",
            "Грамматика леволинейная: правые части обращены, получена праволинейная грамматика "
            "обращённого языка: " +
                rulesText(reversed) + ".");
    for (ConstructionStep& step : built.steps) steps.push_back(std::move(step));
    for (ConstructionStep& step : result.steps) steps.push_back(std::move(step));
    result.steps = std::move(steps);
  }
  return result;
}

}  // namespace chaingen
