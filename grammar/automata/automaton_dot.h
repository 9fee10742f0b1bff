// An automaton as Graphviz DOT, drawn as textbooks draw it: states as
// circles, final states as double circles, an arrow into the start state,
// the symbols of parallel transitions on one edge.
#pragma once

#include <string>

#include "grammar/automata/automaton.h"

namespace chaingen {

std::string automatonDot(const FiniteAutomaton& automaton);

}  // namespace chaingen
