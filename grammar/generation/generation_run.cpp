// The generation run: validation, then the engine, then the result list.
#include "grammar/generation/generation_run.h"

#include "grammar/core/messages.h"
#include "grammar/generation/engine.h"

namespace chaingen {

RunResult generateChains(const GrammarState& state, const RunControl& control) {
  detail::EngineOutput output = detail::runEngine(state, control, memoryLimitOf(control));
  RunResult result;
  result.status = output.status;
  switch (output.status) {
    case RunStatus::kOk:
      result.chains = detail::makeChainList(std::move(output.store), std::move(output.sortedIds),
                                            state.EmptySymbol);
      result.chainCount = static_cast<std::int32_t>(result.chains.size());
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
