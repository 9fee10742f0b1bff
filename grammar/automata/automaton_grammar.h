// An automaton to a regular grammar: right-linear (a state's nonterminal
// derives what leads from it to a final state: A→aB, A→a when B is final,
// S→ε when the start is final) or left-linear (what leads from the start to
// it: B→Aa, B→a from the start, a new start symbol for the final states).
// ε-transitions are removed first and useless states dropped, each a step.
// Nonterminals are the states' names when those are single symbols fit for
// it, else new ones in the transformations' order.
#pragma once

#include <string>
#include <vector>

#include "grammar/automata/automaton.h"
#include "grammar/transform/transform_grammar.h"

namespace chaingen {

struct GrammarResult {
  RunStatus status = RunStatus::kOk;
  std::string message;
  TransformGrammar grammar;
  std::vector<ConstructionStep> steps;
  bool ok() const { return status == RunStatus::kOk; }
};

GrammarResult automatonToGrammar(const FiniteAutomaton& automaton, bool leftLinear,
                                 const ConstructionOptions& options = {});

}  // namespace chaingen
