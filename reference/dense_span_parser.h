// The chain parser before it learned to predict: every span of the chain in
// dense tables (memory quadratic in the chain's length, time cubic). An
// oracle for the chain parser's verdicts, step counts, tree counts and trees,
// which must be the same; tests and benchmarks only.
//
//   ChainExplanation want = reference::explainChainDense(state, "aabb");
#pragma once

#include <string_view>

#include "grammar/explain/chain_parser.h"

namespace chaingen::reference {

// What `explainChain` answers, computed the old way.
ChainExplanation explainChainDense(const GrammarState& state, std::string_view chain,
                                   const RunControl& control = {},
                                   const ExplainOptions& options = {});

}  // namespace chaingen::reference
