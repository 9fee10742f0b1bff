// A regular grammar to a nondeterministic automaton. A right-linear grammar
// (A→wB, A→w) gets a state per nonterminal and a final state; a word w of
// several terminals gets states between. A left-linear grammar (A→Bw, A→w)
// is reversed into a right-linear one, built, and the automaton reversed,
// each shown as a step. Any other grammar is refused, naming its first rule
// that is neither.
#pragma once

#include "grammar/automata/automaton.h"
#include "grammar/transform/transform_grammar.h"

namespace chaingen {

AutomatonResult grammarToNfa(const TransformGrammar& grammar,
                             const ConstructionOptions& options = {});

}  // namespace chaingen
