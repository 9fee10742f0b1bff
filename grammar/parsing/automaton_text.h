// An LR automaton as people read it: each state's items with the lookaheads
// its kind has (every item for LR(1), the reduce items for SLR(1) and
// LALR(1)), and the whole automaton as a Graphviz DOT graph, conflict states
// outlined in red. The command line and the window show the same text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "grammar/parsing/lr_table.h"

namespace chaingen {

// "S → a·Sb" or "S → aSb·, {a, ⊣}", kernel first, then the closure.
std::vector<std::string> stateItemLines(const ParsingGrammar& pg, const FirstFollow& ff,
                                        const LrParser& parser, std::uint32_t state);
// The same, reading the closures with `closures` (made for `parser.automaton`).
std::vector<std::string> stateItemLines(const ParsingGrammar& pg, const LrParser& parser,
                                        ClosureReader& closures, std::uint32_t state);

// "s3", "r2" or "acc".
std::string actionText(const LrAction& action);

// The automaton as a DOT digraph: one box per state with its number and
// items, one edge per transition labelled with its symbol.
std::string automatonDot(const ParsingGrammar& pg, const FirstFollow& ff, const LrParser& parser);

}  // namespace chaingen
