// The answers of a listing that need no search, and the choice between
// them and the search. Internal to the core.
//
// A count, whole or by length, of a grammar whose chains have one tree each
// is arithmetic over its trees (tree_count.h); a grammar whose chains come
// out sorted by construction is walked (ordered_walk.h); any other grammar
// the listing by lengths takes (level_engine.h) is listed so. The run's
// control may force the search, the walk or the listing by lengths
// (`RunControl::listing`), so that tests can hold one against another.
#pragma once

#include <cstdint>
#include <optional>

#include "grammar/core/grammar_state.h"
#include "grammar/core/run_control.h"
#include "grammar/generation/engine.h"
#include "grammar/generation/engine_grammar.h"

namespace chaingen::detail {

// The answer without a search, when there is one; nothing when the search
// has to make it. `grammar` is the lowering of `state`.
std::optional<EngineOutput> answerWithoutSearch(const Grammar& grammar, const GrammarState& state,
                                                const RunControl& control,
                                                std::uint64_t memoryLimit, Answer answer);

}  // namespace chaingen::detail
