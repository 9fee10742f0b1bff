// A pushdown automaton as a Graphviz graph, as textbooks draw it: states as
// circles, final states as double circles, an arrow into the start state,
// one edge a pair of states with a line "a, Z / XY" a move (the empty
// symbol for ε). A state may be marked (filled), for a run shown step by step.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "grammar/automata/pda.h"

namespace chaingen {

std::string pdaDot(const PushdownAutomaton& automaton,
                   std::optional<std::uint32_t> marked = std::nullopt);

// "a, Z / XY".
std::string pdaEdgeLabel(const PushdownAutomaton& automaton, const PdaTransition& transition);

}  // namespace chaingen
