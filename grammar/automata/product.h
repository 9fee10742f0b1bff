// The product construction: union, intersection and difference of two
// automata over the union of their alphabets, as the reachable pairs of
// their completed DFAs' states; and the complement of one.
#pragma once

#include "grammar/automata/automaton.h"

namespace chaingen {

enum class ProductOperation { kUnion, kIntersection, kDifference };

AutomatonResult productAutomaton(const FiniteAutomaton& first, const FiniteAutomaton& second,
                                 ProductOperation operation,
                                 const ConstructionOptions& options = {});
// The complete DFA with the final and the other states swapped.
AutomatonResult complementAutomaton(const FiniteAutomaton& automaton,
                                    const ConstructionOptions& options = {});

}  // namespace chaingen
