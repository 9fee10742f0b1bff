// Whether a pushdown automaton is deterministic: in every state, for every
// top of the stack, at most one move reads a given symbol, and an ε-move
// leaves no other move there. Each pair of transitions that breaks it is
// listed, by their indices, with the reason.
#pragma once

#include <string>
#include <vector>

#include "grammar/automata/pda.h"

namespace chaingen {

struct PdaConflict {
  std::size_t first = 0, second = 0;  // transition indices, first < second
  bool epsilon = false;               // one of them is an ε-move
};

std::vector<PdaConflict> determinismConflicts(const PushdownAutomaton& automaton);

// "Автомат детерминированный" or one line per conflicting pair.
std::vector<std::string> describeDeterminism(const PushdownAutomaton& automaton,
                                             const std::vector<PdaConflict>& conflicts);

}  // namespace chaingen
