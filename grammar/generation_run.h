// One generation run: read the six field texts and the rule rows, validate
// them in a fixed order, fill the rule table, generate the chains, and return
// either the first fault's message or the sorted chain list with its count.
//
// The window, the command line and the tests all drive this one function.
// It can also be split in two: `readGrammar` (validation.h, fast, on the
// caller's thread) and `generateChains` (possibly long, on a worker thread).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "grammar/chain_list.h"
#include "grammar/grammar_state.h"
#include "grammar/validation.h"

namespace chaingen {

// How a run may be stopped and watched. All members are optional.
struct RunControl {
  // Checked at least every 50 ms; when it becomes true the run ends as
  // `RunStatus::kCancelled`.
  const std::atomic<bool>* stop = nullptr;
  // Called from the generating thread, about every 100 ms, with the number of
  // distinct chains found so far.
  std::function<void(std::uint64_t chainsFound)> progress;
  // Largest number of bytes the engine may hold; 0 means the default, a safe
  // share of physical memory.
  std::uint64_t memoryLimit = 0;
  // Keep short chains as packed words (faster, less memory). Turning it off
  // forces the general representation; the results are the same.
  bool compactPieces = true;
};

enum class RunStatus {
  kOk,              // chains and count are valid
  kInvalidGrammar,  // `message` names the first fault
  kOutOfMemory,     // the memory budget ran out; `message` is "Out of memory"
  kCancelled,       // the stop flag was raised
};

struct RunResult {
  RunStatus status = RunStatus::kOk;
  std::string message;          // the fault's text for every status but kOk
  ChainList chains;             // sorted, duplicates removed (kOk only)
  std::int32_t chainCount = 0;  // chains.size() (kOk only)
};

// Generates the chains of the grammar held in `state` (after `readGrammar`
// succeeded). Does not modify `state`; safe to call on another thread while
// nobody writes `state`.
RunResult generateChains(const GrammarState& state, const RunControl& control = {});

// `readGrammar` then `generateChains`; on success sets `state.ChainCount`.
RunResult runGeneration(const RunInput& input, GrammarState& state, const RunControl& control = {});

// A derivation of `chain` (a chain as listed, UTF-8) with the fewest steps,
// rewriting the leftmost nonterminal or, when `state.RightmostMode` is set,
// the rightmost: every sentential form from the start symbol to the chain.
// The empty chain, listed as the empty symbol, is shown that way too.
struct Derivation {
  RunStatus status = RunStatus::kOk;  // kOutOfMemory or kCancelled end it early
  bool found = false;                 // false when the limits allow no derivation
  std::vector<std::string> forms;
};
Derivation deriveChain(const GrammarState& state, std::string_view chain,
                       const RunControl& control = {});

// The default memory budget in bytes.
std::uint64_t defaultMemoryLimit();

}  // namespace chaingen
