// The chain parser before it learned to predict: every span of the chain in
// dense tables (memory quadratic in the chain's length, time cubic). The
// benchmark sets the chain parser against it; it answers what the parser
// answers, and the benchmark says so when it does not.
//
//   ChainExplanation want = bench::explainChainDense(state, "aabb");
#pragma once

#include <string_view>

#include "grammar/explain/chain_parser.h"

namespace chaingen::bench {

// What `explainChain` answers, computed the old way.
ChainExplanation explainChainDense(const GrammarState& state, std::string_view chain,
                                   const RunControl& control = {},
                                   const ExplainOptions& options = {});

}  // namespace chaingen::bench
