// The generation run: validation, then the engine, then the result list.
#include "grammar/generation/generation_run.h"

#include "grammar/core/messages.h"
#include "grammar/generation/engine.h"

namespace chaingen {

namespace {

// Turns the engine's output into a run result: a count or a chain list on success, a message when
// memory ran out or the run was cancelled. Listing and counting share it and differ only in
// `countOnly`; a full run gets here only after `readGrammar` finds no fault.
RunResult runEngine(const GrammarState& state, const RunControl& control, bool countOnly) {
  detail::EngineOutput output =
      detail::runEngine(state, control, memoryLimitOf(control), countOnly);
  RunResult result;
  result.status = output.status;
  switch (output.status) {
    case RunStatus::kOk:
      if (output.counted) {
        result.chainCount = static_cast<std::int32_t>(*output.counted);
        break;
      }
      result.chains = detail::makeChainList(std::move(output.store), std::move(output.sortedIds),
                                            state.EmptySymbol);
      // Taken from the finished list, not from the ids: the empty chain appears as the empty
      // symbol's text, which may equal another chain.
      result.chainCount = static_cast<std::int32_t>(result.chains.size());
      // The engine may list even when asked to count; the list is dropped once its size is taken.
      if (countOnly) result.chains = ChainList();
      break;
    case RunStatus::kOutOfMemory:
      result.message = std::string(messages::kOutOfMemory);
      break;
    case RunStatus::kCancelled:
      result.message = std::string(messages::kCancelled);
      break;
    case RunStatus::kInvalidGrammar:
      break;
  }
  return result;
}

}  // namespace

RunResult generateChains(const GrammarState& state, const RunControl& control) {
  return runEngine(state, control, false);
}

RunResult countChains(const GrammarState& state, const RunControl& control) {
  return runEngine(state, control, true);
}

RunResult runGeneration(const RunInput& input, GrammarState& state, const RunControl& control) {
  if (std::optional<std::string> fault = readGrammar(input, state)) {
    RunResult result;
    result.status = RunStatus::kInvalidGrammar;
    result.message = std::move(*fault);
    return result;
  }
  return generateChains(state, control);
}

}  // namespace chaingen
