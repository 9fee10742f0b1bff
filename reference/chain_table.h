// The chain explained from a table of every part of it: an oracle for the
// chain parser's verdicts, step counts, tree counts and both trees (tests
// only; never linked into the product).
//
// It shares nothing with the parser but the grammar state it reads and the
// types of the answer. It reads the rules straight from the state's rule
// table, fills a CYK-like table of the fewest steps of every nonterminal and
// every rule prefix over every part of the chain by a plain fixpoint, counts
// the trees over the same table (reference/part_table.h), and picks the
// trees by the rule the parser documents (reference/table_trees.h). Time
// cubic in the chain's length whatever the grammar, memory quadratic.
//
//   ChainExplanation want = reference::explainChainByTable(state, "aabb");
#pragma once

#include <string_view>

#include "grammar/core/grammar_state.h"
#include "grammar/explain/chain_parser.h"

namespace chaingen::reference {

// What `explainChain` answers for `chain` with `options`, without a run
// control (nothing stops it and no budget limits it).
ChainExplanation explainChainByTable(const GrammarState& state, std::string_view chain,
                                     const ExplainOptions& options = {});

}  // namespace chaingen::reference
