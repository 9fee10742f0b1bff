// The input alphabet of an automaton made from an expression: the given one,
// or the expression's own symbols; a symbol outside the given one is a fault.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "grammar/automata/regex.h"

namespace chaingen::automata {

// The alphabet, or the message for a symbol of the expression outside it.
std::optional<std::string> regexAlphabet(const Regex& regex, const std::vector<char32_t>& given,
                                         std::vector<char32_t>& alphabet);

}  // namespace chaingen::automata
