// How a run may be stopped and watched, and how it ended. Shared by the
// listing run (generation_run.h) and the derivation of one chain
// (derivation.h).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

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

// The default memory budget in bytes.
std::uint64_t defaultMemoryLimit();

// The budget a run with `control` gets.
inline std::uint64_t memoryLimitOf(const RunControl& control) {
  return control.memoryLimit != 0 ? control.memoryLimit : defaultMemoryLimit();
}

}  // namespace chaingen
