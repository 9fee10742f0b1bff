// The generation run: validation, then the engine, then the result list.
#include "grammar/generation/generation_run.h"

#include "grammar/core/messages.h"
#include "grammar/generation/chain_lengths.h"
#include "grammar/generation/engine.h"

namespace chaingen {

namespace {

// Turns the engine's output into the caller's result, and gives each public entry point its kind
// of answer: list, count or count by length. The entry points differ only in that answer and in
// whether a lowered grammar is passed along; all of them go through `runEngine` and then
// `resultOf`. `runGeneration` puts `readGrammar` in front and reaches the engine only when that
// reports no fault.
RunResult resultOf(detail::EngineOutput output, const GrammarState& state, detail::Answer answer) {
  RunResult result;
  result.status = output.status;
  switch (output.status) {
    case RunStatus::kOk:
      // A count the engine already has is used as it is, without making a list. A count by length
      // also needs `byLength`: if `counted` is set but `byLength` is empty, the list below is made
      // and counted instead. This branch leaves `chains` empty, so a list request depends on
      // `counted` being unset.
      if (output.counted &&
          (answer != detail::Answer::kCountByLength || !output.byLength.empty())) {
        result.chainCount = *output.counted;
        if (answer == detail::Answer::kCountByLength) {
          result.chainsByLength = std::move(output.byLength);
        }
        break;
      }
      // Takes the store and the ids out of `output`, which is not read again.
      result.chains = detail::makeChainList(std::move(output.store), std::move(output.sortedIds),
                                            state.EmptySymbol);
      result.chainCount = result.chains.size();
      if (answer == detail::Answer::kCountByLength) {
        result.chainsByLength = chainsPerListedLength(result.chains);
      }
      // Dropped last, because the count and the lengths above are read from the list.
      if (answer != detail::Answer::kList) result.chains = ChainList();
      break;
    case RunStatus::kOutOfMemory:
      result.message = std::string(messages::kOutOfMemory);
      break;
    case RunStatus::kCancelled:
      result.message = std::string(messages::kCancelled);
      break;
    // No message is set for this status here; `runGeneration` fills in the fault's text itself.
    case RunStatus::kInvalidGrammar:
      break;
  }
  return result;
}

RunResult runEngine(const GrammarState& state, const RunControl& control, detail::Answer answer) {
  return resultOf(detail::runEngine(state, control, memoryLimitOf(control), answer), state, answer);
}

RunResult runEngine(const GrammarState& state, const WorkbenchGrammar& lowered,
                    const RunControl& control, detail::Answer answer) {
  return resultOf(detail::runEngine(state, lowered, control, memoryLimitOf(control), answer), state,
                  answer);
}

}  // namespace

RunResult generateChains(const GrammarState& state, const WorkbenchGrammar& lowered,
                         const RunControl& control) {
  return runEngine(state, lowered, control, detail::Answer::kList);
}

RunResult countChains(const GrammarState& state, const WorkbenchGrammar& lowered,
                      const RunControl& control) {
  return runEngine(state, lowered, control, detail::Answer::kCount);
}

RunResult countChainsByLength(const GrammarState& state, const WorkbenchGrammar& lowered,
                              const RunControl& control) {
  return runEngine(state, lowered, control, detail::Answer::kCountByLength);
}

RunResult generateChains(const GrammarState& state, const RunControl& control) {
  return runEngine(state, control, detail::Answer::kList);
}

RunResult countChains(const GrammarState& state, const RunControl& control) {
  return runEngine(state, control, detail::Answer::kCount);
}

RunResult countChainsByLength(const GrammarState& state, const RunControl& control) {
  return runEngine(state, control, detail::Answer::kCountByLength);
}

RunResult runGeneration(const RunInput& input, GrammarState& state, const RunControl& control) {
  // A fault ends the run before any search, with its text as the message and the chains and count
  // left at their defaults.
  if (std::optional<std::string> fault = readGrammar(input, state)) {
    RunResult result;
    result.status = RunStatus::kInvalidGrammar;
    result.message = std::move(*fault);
    return result;
  }
  return generateChains(state, control);
}

}  // namespace chaingen
