// The generation run: validation, then the engine, then the result list.
#include "grammar/generation_run.h"

#include <unistd.h>

#include "grammar/engine.h"
#include "grammar/messages.h"
#include "grammar/text.h"

namespace chaingen {

// Takes a grammar from its input to a sorted chain list, and separately derives one given chain.
// runGeneration stops at the first fault readGrammar reports; otherwise generateChains runs the
// engine and turns its store and sorted ids into the list. deriveChain works on a state that has
// already been read. Both engine calls get a byte budget: the control's own, or half of physical
// memory when that is 0.
std::uint64_t defaultMemoryLimit() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGESIZE);
  // sysconf returns -1 for a value it cannot determine, so the budget falls back to 2 GiB (2 << 30
  // = 2147483648 bytes).
  if (pages <= 0 || pageSize <= 0) return std::uint64_t{2} << 30;
  // Half of physical memory leaves room for the rest of the system.
  return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize) / 2;
}

RunResult generateChains(const GrammarState& state, const RunControl& control) {
  const std::uint64_t limit = control.memoryLimit != 0 ? control.memoryLimit : defaultMemoryLimit();
  detail::EngineOutput output = detail::runEngine(state, control, limit);
  RunResult result;
  result.status = output.status;
  switch (output.status) {
    case RunStatus::kOk:
      // The store and the ids are moved into the list, so nothing after this may read them from
      // `output`.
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

Derivation deriveChain(const GrammarState& state, std::string_view chain,
                       const RunControl& control) {
  const std::uint64_t limit = control.memoryLimit != 0 ? control.memoryLimit : defaultMemoryLimit();
  // The empty symbol's text stands for the empty chain; try that reading
  // first, then the text itself.
  std::vector<std::u32string> readings;
  if (chain == state.EmptySymbol) readings.emplace_back();
  readings.push_back(decodeUtf8(chain));
  Derivation derivation;
  for (const std::u32string& reading : readings) {
    detail::DerivationOutput output = detail::deriveWithEngine(state, reading, control, limit);
    derivation.status = output.status;
    // Running out of memory or being cancelled on the first reading ends the search with `found`
    // still false; the second reading is not tried.
    if (output.status != RunStatus::kOk) return derivation;
    if (output.found) {
      derivation.found = true;
      derivation.forms = std::move(output.forms);
      for (std::string& form : derivation.forms) {
        if (form.empty()) form = state.EmptySymbol;
      }
      return derivation;
    }
  }
  return derivation;
}

RunResult runGeneration(const RunInput& input, GrammarState& state, const RunControl& control) {
  if (std::optional<std::string> fault = readGrammar(input, state)) {
    RunResult result;
    result.status = RunStatus::kInvalidGrammar;
    result.message = std::move(*fault);
    return result;
  }
  RunResult result = generateChains(state, control);
  // After any other status the count stays as readGrammar left it.
  if (result.status == RunStatus::kOk) state.ChainCount = result.chainCount;
  return result;
}

}  // namespace chaingen
