// Listing: the chains one a line, their number, or their number per length.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/task_support.h"
#include "cli/tasks.h"
#include "grammar/generation/generation_run.h"

namespace chaingen::cli {
namespace {

// What a listing task asks of the run.
enum class Want { kList, kCount, kCountByLength };

// The generation run, as the window's derivation buttons start it, or the
// count alone, whole or by length (no list to make and sort where it can be
// counted without one); prints its fault and gives nothing when it ends
// early.
std::optional<RunResult> generate(const Options& options, GrammarState& state,
                                  Want want = Want::kList) {
  ProgressLine progress;
  RunResult result;
  if (want == Want::kList) {
    result = runGeneration(options.input, state, runControl(options, &progress));
  } else if (std::optional<std::string> fault = readGrammar(options.input, state)) {
    result.status = RunStatus::kInvalidGrammar;
    result.message = std::move(*fault);
  } else if (want == Want::kCount) {
    result = countChains(state, runControl(options, &progress));
  } else {
    result = countChainsByLength(state, runControl(options, &progress));
  }
  progress.clear();
  if (result.status != RunStatus::kOk) {
    printError(result.message);
    return std::nullopt;
  }
  return result;
}

}  // namespace

int runList(const Options& options) {
  GrammarState state;
  const std::optional<RunResult> result = generate(options, state);
  if (!result) return 1;
  constexpr std::size_t kChainsPerWrite = 1 << 16;
  std::string buffer;
  for (std::size_t i = 0; i < result->chains.size(); i += kChainsPerWrite) {
    buffer.clear();
    result->chains.appendLines(i, i + kChainsPerWrite, buffer);
    if (!writeAll(buffer, false)) return cannotWrite();
  }
  return writeOr("", 0);
}

int runCount(const Options& options) {
  GrammarState state;
  const std::optional<RunResult> result = generate(options, state, Want::kCount);
  if (!result) return 1;
  return writeOr(std::to_string(result->chainCount) + "\n", 0);
}

int runByLength(const Options& options) {
  GrammarState state;
  const std::optional<RunResult> result = generate(options, state, Want::kCountByLength);
  if (!result) return 1;
  // Counts are kept only up to the longest listed chain and the lines go
  // out a block at a time, so a length limit of two billion costs no memory.
  const std::vector<std::uint64_t>& counts = result->chainsByLength;
  constexpr std::size_t kLinesPerWrite = 1 << 16;
  const auto lines = static_cast<std::size_t>(std::max(state.MaxChainLength, 0)) + 1;
  std::string buffer;
  for (std::size_t length = 0; length < lines; ++length) {
    buffer += std::to_string(length) + " " +
              std::to_string(length < counts.size() ? counts[length] : 0) + "\n";
    if ((length + 1) % kLinesPerWrite == 0) {
      if (!writeAll(buffer, false)) return cannotWrite();
      buffer.clear();
    }
  }
  return writeOr(buffer, 0);
}

}  // namespace chaingen::cli
