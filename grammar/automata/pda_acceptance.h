// The two acceptance modes into each other, as the textbook does it, each
// with the steps that say what was added.
//
// Final state → empty stack: a new start state pushes the old start symbol
// over a new bottom symbol; from every final state an ε-move goes to a new
// state that pops everything, the new bottom included.
// Empty stack → final state: a new start state pushes the old start symbol
// over a new bottom symbol; from every state, seeing the new bottom means
// the old stack is empty, and an ε-move goes to the new final state.
// An automaton already in the asked mode comes back unchanged.
#pragma once

#include <string>
#include <vector>

#include "grammar/automata/pda.h"

namespace chaingen {

struct PdaConversion {
  PushdownAutomaton automaton;
  std::vector<std::string> steps;
};

PdaConversion toEmptyStack(const PushdownAutomaton& automaton);
PdaConversion toFinalState(const PushdownAutomaton& automaton);

}  // namespace chaingen
