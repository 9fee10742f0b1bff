// An automaton as Graphviz DOT, drawn as textbooks draw it: states as
// circles, final states as double circles, an arrow into the start state,
// the symbols of parallel transitions on one edge.
#pragma once

#include <string>
#include <string_view>

#include "grammar/automata/automaton.h"

namespace chaingen {

std::string automatonDot(const FiniteAutomaton& automaton);

// A name or a label as a DOT string: in quotes, its quotes and backslashes
// escaped, a line break as \n.
std::string dotQuoted(std::string_view text);

}  // namespace chaingen
