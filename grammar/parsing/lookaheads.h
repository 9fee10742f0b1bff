// The lookaheads of each state's reduce rules, by kind of table, parallel to
// `LrState::reduceRules`: LR(0) reduces on every column, SLR(1) on FOLLOW of
// the rule's nonterminal, LALR(1) on the lookaheads computed on the LR(0)
// automaton (lalr_lookaheads.cpp), canonical LR(1) on the items' own. S′ → S·
// is always reduced (accepted) on end of input only.
#pragma once

#include <vector>

#include "grammar/parsing/lr_automaton.h"

namespace chaingen {

using ReduceLookaheads = std::vector<std::vector<TerminalSet>>;

ReduceLookaheads lr0Lookaheads(const ParsingGrammar& pg, const LrAutomaton& lr0);
ReduceLookaheads slrLookaheads(const ParsingGrammar& pg, const FirstFollow& ff,
                               const LrAutomaton& lr0);
// DeRemer and Pennello's relations on the LR(0) automaton: Read from the
// direct reads and `reads`, Follow from Read and `includes`, and each reduce
// rule's lookaheads from the transitions it looks back to. No LR(1) state is
// ever built.
ReduceLookaheads lalrLookaheads(const ParsingGrammar& pg, const FirstFollow& ff,
                                const LrAutomaton& lr0);
// The lookaheads a canonical LR(1) automaton carries.
ReduceLookaheads lr1Lookaheads(const LrAutomaton& lr1);

}  // namespace chaingen
