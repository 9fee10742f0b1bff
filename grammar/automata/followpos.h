// A regular expression straight to a DFA: the expression followed by an end
// marker, its symbol occurrences numbered as positions, nullable, firstpos
// and lastpos of every subexpression, the followpos table, and the DFA whose
// states are sets of positions.
#pragma once

#include <vector>

#include "grammar/automata/automaton.h"
#include "grammar/automata/regex.h"

namespace chaingen {

// `alphabet` as for `thompsonNfa`. The DFA is complete when `complete`.
AutomatonResult followposDfa(const Regex& regex, const std::vector<char32_t>& alphabet = {},
                             bool complete = false, const ConstructionOptions& options = {});

}  // namespace chaingen
