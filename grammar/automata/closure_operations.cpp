// Concatenation, star and reversal by ε-transitions. The states of a second
// automaton keep their names unless the first has them; then they get a
// prime.
#include "grammar/automata/closure_operations.h"

#include <algorithm>

#include "grammar/automata/automaton_support.h"

namespace chaingen {

using namespace automata;

namespace {

// Copies `from`'s states and transitions into `into`; gives the offset of
// the copied ids.
std::uint32_t copyInto(FiniteAutomaton& into, const FiniteAutomaton& from, bool keepFinals) {
  // Seeded with the names already in `into`: if it has A and B, a copied A becomes A' and a copied
  // C stays C.
  UniqueNames names(into);
  // Must be taken before the first state is added. With 2 states in `into`, state 0 of `from`
  // becomes 2, and the transitions below are shifted by the same amount.
  const auto offset = static_cast<std::uint32_t>(into.stateCount());
  for (std::uint32_t q = 0; q < from.stateCount(); ++q) {
    into.addState(names.take(from.states[q]), keepFinals && from.finals[q]);
  }
  for (const Transition& t : from.transitions) {
    into.transitions.push_back({t.from + offset, t.symbol, t.to + offset});
  }
  into.alphabet = alphabetUnion(into.alphabet, from.alphabet);
  return offset;
}

void finishSteps(AutomatonResult& result, std::string_view construction, std::string text,
                 const ConstructionOptions& options) {
  // The table is taken from result.automaton as it stands, so call this only once the automaton is
  // complete.
  if (!options.steps) return;
  addTableStep(result.steps, construction, std::move(text), result.automaton);
}

}  // namespace

AutomatonResult concatenateAutomata(const FiniteAutomaton& first, const FiniteAutomaton& second,
                                    const ConstructionOptions& options) {
  AutomatonResult result;
  FiniteAutomaton& out = result.automaton;
  out.emptySymbol = first.emptySymbol;
  // The first automaton's states lose their final marks, or its chains would be accepted with
  // nothing read by the second. `out` is still empty here, so the ids do not shift and first.start
  // and first.finals can be used unchanged below.
  copyInto(out, first, false);
  out.start = first.start;
  const std::uint32_t offset = copyInto(out, second, true);
  for (std::uint32_t q = 0; q < first.stateCount(); ++q) {
    // If the second automaton accepts the empty chain, its start is final and the first's chains
    // are still accepted through this transition. If the first has no final state, no link is made
    // and the second's part stays unreachable.
    if (first.finals[q]) out.transitions.push_back({q, kEpsilon, second.start + offset});
  }
  finishSteps(result, "concatenation",
              "Конкатенация: из заключительных состояний первого автомата ε-переходы в начальное "
              "второго; заключительные — только состояния второго.",
              options);
  return result;
}

AutomatonResult starAutomaton(const FiniteAutomaton& automaton,
                              const ConstructionOptions& options) {
  AutomatonResult result;
  FiniteAutomaton& out = result.automaton;
  out.emptySymbol = automaton.emptySymbol;
  copyInto(out, automaton, true);
  // The old start cannot simply be made final, because transitions may return to it. With a loop
  // on a at the start and b leading to the final state, the language is a*b, and a final start
  // would wrongly accept "a" in its iteration.
  const std::uint32_t start = out.addState(UniqueNames(out).take("s"), true);
  out.start = start;
  out.transitions.push_back({start, kEpsilon, automaton.start});
  for (std::uint32_t q = 0; q < automaton.stateCount(); ++q) {
    // From `start` the ε-transition leads on to the old start, so another round can follow, or the
    // chain can end there.
    if (automaton.finals[q]) out.transitions.push_back({q, kEpsilon, start});
  }
  finishSteps(result, "star",
              "Итерация: новое начальное состояние " + out.states[start] +
                  ", заключительное (пустая цепочка), с ε-переходом в старое начальное; из "
                  "заключительных — ε-переходы назад в него.",
              options);
  return result;
}

AutomatonResult reverseAutomaton(const FiniteAutomaton& automaton,
                                 const ConstructionOptions& options) {
  AutomatonResult result;
  FiniteAutomaton& out = result.automaton;
  out.emptySymbol = automaton.emptySymbol;
  out.alphabet = automaton.alphabet;
  out.states = automaton.states;
  out.finals.assign(automaton.stateCount(), false);
  out.finals[automaton.start] = true;
  for (const Transition& t : automaton.transitions)
    out.transitions.push_back({t.to, t.symbol, t.from});
  std::vector<std::uint32_t> finals;
  for (std::uint32_t q = 0; q < automaton.stateCount(); ++q) {
    if (automaton.finals[q]) finals.push_back(q);
  }
  std::string text =
      "Обращение: все переходы повёрнуты, старое начальное состояние стало "
      "заключительным, ";
  // A single old final state can serve as the start itself. If it was also the old start, it is
  // now both start and final.
  if (finals.size() == 1) {
    out.start = finals[0];
    text += "старое заключительное " + automaton.states[finals[0]] + " — начальным.";
  } else {
    // An automaton has one start state, so several old final states need a common one before them.
    // With no final states the loop adds nothing, and no transition leaves the new start.
    out.start = out.addState(UniqueNames(automaton).take("s"));
    for (std::uint32_t q : finals) out.transitions.push_back({out.start, kEpsilon, q});
    text += "новое начальное " + out.states[out.start] +
            " ведёт ε-переходами в старые заключительные " + setName(automaton, finals) + ".";
  }
  finishSteps(result, "reversal", std::move(text), options);
  return result;
}

}  // namespace chaingen
