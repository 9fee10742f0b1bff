// Acceptance by final state and by empty stack into each other
// (pda_acceptance.h).
#include "grammar/automata/pda_acceptance.h"

#include "grammar/core/text.h"

namespace chaingen {
namespace {

// Converts an automaton between acceptance by final state and by empty stack, working on a copy
// and adding states, one stack symbol and ε-moves while the old transitions stay as they are. Both
// conversions return early when the mode already fits. Otherwise they call newStart first and then
// add one more state that closes the run. State ids are positions in the states vector, so every
// id is taken from its size just before the name is pushed.
std::string symbolText(char32_t symbol) {
  std::string text;
  appendUtf8(text, symbol);
  return text;
}

// The new start state and bottom symbol both conversions begin with.
std::pair<std::uint32_t, char32_t> newStart(PushdownAutomaton& b, std::vector<std::string>& steps) {
  // The bottom must differ from every symbol in use: no old transition can then pop it, so an old
  // stack that runs empty still leaves it in view.
  const char32_t bottom = freshStackSymbol(b, U"⊥Z");
  const auto start = static_cast<std::uint32_t>(b.states.size());
  b.states.push_back(freshStateName(b, "p0"));
  // The text is built before the start symbol is replaced below, as it has to name the old one.
  const std::string text = "новое начальное состояние " + b.states[start] +
                           " и новое дно магазина " + symbolText(bottom) + ": " + b.states[start] +
                           " кладёт " + symbolText(b.stackStart) + " на " + symbolText(bottom);
  b.stackAlphabet += bottom;
  // Pops the bottom and puts it back under the old start symbol, since the first pushed symbol
  // ends on top. It reads the old start and stackStart, so it must precede the two assignments
  // that follow.
  b.transitions.push_back({start, std::nullopt, bottom, {b.stackStart, bottom}, b.start, "начало"});
  b.start = start;
  b.stackStart = bottom;
  steps.push_back(text);
  return {start, bottom};
}

}  // namespace

PdaConversion toEmptyStack(const PushdownAutomaton& a) {
  PdaConversion out{a, {}};
  if (a.acceptance == PdaAcceptance::kEmptyStack) {
    out.steps.push_back("Автомат уже допускает пустым магазином");
    return out;
  }
  PushdownAutomaton& b = out.automaton;
  // Has to run before the loops below: they go over the stack alphabet, which must already hold
  // the new bottom.
  newStart(b, out.steps);
  const auto drain = static_cast<std::uint32_t>(b.states.size());
  b.states.push_back(freshStateName(b, "pe"));
  for (std::uint32_t f : a.finals) {
    for (char32_t y : b.stackAlphabet) {
      // Leaving a final state already pops one symbol, whichever is on top, so a stack holding
      // just the bottom is emptied by this single move.
      b.transitions.push_back(
          {f, std::nullopt, y, {}, drain, "из заключительного в " + b.states[drain]});
    }
  }
  for (char32_t y : b.stackAlphabet) {
    b.transitions.push_back({drain, std::nullopt, y, {}, drain, "опустошение"});
  }
  out.steps.push_back("из каждого заключительного состояния ε-переход в новое состояние " +
                      b.states[drain] + ", которое снимает все символы магазина, и дно тоже");
  b.finals.clear();
  b.acceptance = PdaAcceptance::kEmptyStack;
  out.steps.push_back("автомат допускает пустым магазином; заключительных состояний нет");
  return out;
}

PdaConversion toFinalState(const PushdownAutomaton& a) {
  PdaConversion out{a, {}};
  if (a.acceptance == PdaAcceptance::kFinalState) {
    out.steps.push_back("Автомат уже допускает заключительным состоянием");
    return out;
  }
  PushdownAutomaton& b = out.automaton;
  const char32_t bottom = newStart(b, out.steps).second;
  const auto final = static_cast<std::uint32_t>(b.states.size());
  b.states.push_back(freshStateName(b, "pf"));
  // The bound leaves out the new start state, which sits right before the final one. With 3 old
  // states the start is 3 and the final state 4, so q runs over 0, 1 and 2.
  for (std::uint32_t q = 0; q + 1 < final; ++q) {
    b.transitions.push_back({q, std::nullopt, bottom, {}, final, "магазин пуст"});
  }
  out.steps.push_back("из каждого состояния, когда на вершине новое дно " + symbolText(bottom) +
                      " (старый магазин пуст), ε-переход в новое заключительное состояние " +
                      b.states[final]);
  b.finals = {final};
  b.acceptance = PdaAcceptance::kFinalState;
  return out;
}

}  // namespace chaingen
