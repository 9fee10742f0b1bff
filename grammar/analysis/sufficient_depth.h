// The least depth limit that lists every chain up to a length: an upper
// bound of the steps of the smallest parse tree of any chain of at most that
// many symbols. A comparison "without a depth limit" runs with it.
#pragma once

#include <cstdint>
#include <optional>

#include "grammar/core/grammar_state.h"
#include "grammar/core/workbench_grammar.h"

namespace chaingen {

// The depth with which a run lists every chain of at most `maxChainLength`
// symbols that the grammar derives at all, or nothing when that bound does
// not fit a depth field (2^31 - 1).
std::optional<std::int32_t> sufficientDepth(const WorkbenchGrammar& grammar,
                                            std::int32_t maxChainLength);
// The same for a grammar state that `readGrammar` filled.
std::optional<std::int32_t> sufficientDepth(const GrammarState& state, std::int32_t maxChainLength);

}  // namespace chaingen
