// The canonical LR(1) collection: item sets whose items carry lookahead
// sets; two states are one only when their kernels and lookaheads agree.
#include "grammar/parsing/item_sets.h"

namespace chaingen {

LrAutomaton lr1Automaton(const ParsingGrammar& pg, const FirstFollow& ff,
                         const RunControl& control) {
  return item_sets::build(pg, ff, true, true, control);
}

}  // namespace chaingen
