// The breadth-first construction of a collection of item sets, with
// lookaheads on the items (canonical LR(1)) or without (LR(0)): closure,
// successors by symbol, and one state per distinct kernel, found by hashing.
// Internal to the parsing room; lr_automaton.h is its interface.
#pragma once

#include "grammar/parsing/lr_automaton.h"

namespace chaingen::item_sets {

// `liveOnly`: without lookaheads, only the items LR(1) has with some.
LrAutomaton build(const ParsingGrammar& pg, const FirstFollow& ff, bool lookaheads, bool liveOnly,
                  const RunControl& control);

std::vector<ClosureItem> closure(const ParsingGrammar& pg, const FirstFollow& ff,
                                 const LrAutomaton& automaton, std::uint32_t state);

}  // namespace chaingen::item_sets
