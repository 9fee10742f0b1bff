// The canonical LR(0) collection, item sets without lookaheads, and its live
// part, the cores of the canonical LR(1) states.
#include "grammar/parsing/item_sets.h"

namespace chaingen {

LrAutomaton lr0Automaton(const ParsingGrammar& pg, const FirstFollow& ff,
                         const RunControl& control) {
  return item_sets::build(pg, ff, false, false, control);
}

LrAutomaton liveLr0Automaton(const ParsingGrammar& pg, const FirstFollow& ff,
                             const RunControl& control) {
  return item_sets::build(pg, ff, false, true, control);
}

std::vector<ClosureItem> closureItems(const ParsingGrammar& pg, const FirstFollow& ff,
                                      const LrAutomaton& automaton, std::uint32_t state) {
  // No lookahead flag is needed here: the automaton is passed whole.
  return item_sets::closure(pg, ff, automaton, state);
}

}  // namespace chaingen
