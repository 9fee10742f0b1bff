// A regular expression to an ε-NFA by Thompson's construction: one start and
// one final state per subexpression, joined by ε-transitions.
#pragma once

#include <vector>

#include "grammar/automata/automaton.h"
#include "grammar/automata/regex.h"

namespace chaingen {

// `alphabet` is the automaton's input alphabet; empty: the expression's
// symbols. A symbol of the expression outside it gets a message.
AutomatonResult thompsonNfa(const Regex& regex, const std::vector<char32_t>& alphabet = {},
                            const ConstructionOptions& options = {});

}  // namespace chaingen
