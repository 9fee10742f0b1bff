// Counting by trees, the walk, or the search; see no_search.h.
#include "grammar/generation/no_search.h"

#include <vector>

#include "grammar/generation/level_engine.h"
#include "grammar/generation/ordered_walk.h"
#include "grammar/generation/tree_count.h"

namespace chaingen::detail {

// Tries the ways to an answer in a fixed order: a count over trees, then the ordered walk, then
// the listing by lengths. Each gives way to the next by returning nothing, while a result with a
// failure status ends the attempt. A forced walk or listing by lengths is checked against the
// grammar first, so it is refused and not quietly replaced.
std::optional<EngineOutput> answerWithoutSearch(const Grammar& grammar, const GrammarState& state,
                                                const RunControl& control,
                                                std::uint64_t memoryLimit, Answer answer) {
  using Listing = RunControl::Listing;
  if (control.listing == Listing::kSearch) return std::nullopt;
  EngineOutput output;
  try {
    const bool walkForced = control.listing == Listing::kWalk ||
                            control.listing == Listing::kStoredWalk ||
                            control.listing == Listing::kOnDemand;
    if ((walkForced && !walkApplies(grammar, state)) ||
        (control.listing == Listing::kLevels && !levelsApply(grammar, state, control))) {
      output.status = RunStatus::kInvalidGrammar;
      return output;
    }
    if (control.listing == Listing::kLevels) {
      return listByLevels(grammar, state, control, memoryLimit, answer);
    }
    if (answer != Answer::kList) {
      MemoryBudget budget(memoryLimit);
      if (std::optional<std::vector<std::uint64_t>> byLength =
              countTreesByLength(grammar, state.MaxChainLength, state.MaxDepth, control, budget)) {
        // `counted` must hold a value before the sum: lengths with 0, 2 and 4 chains give 6.
        output.counted = 0;
        for (const std::uint64_t chains : *byLength) *output.counted += chains;
        output.byLength = std::move(*byLength);
        return output;
      }
    }
  } catch (const RunStopped& stopped) {
    output.status = stopped.status;
    return output;
  }
  // Empty only when the grammar cannot be walked; a stopped walk returns its status, so the
  // listing by lengths does not start over.
  if (std::optional<EngineOutput> walked =
          listInOrder(grammar, state, control, memoryLimit, answer)) {
    return walked;
  }
  return listByLevels(grammar, state, control, memoryLimit, answer);
}

}  // namespace chaingen::detail
