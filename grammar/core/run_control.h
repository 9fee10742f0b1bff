// How a run may be stopped and watched, how it ended, and the checks that end
// it early. Every long search of the core takes a `RunControl`: the listing
// (generation_run.h), checking and explaining a chain and its derivation
// (chain_parser.h, derivation.h), the parse trees, and the analyses
// (diagnostics.h, ambiguity.h, comparison.h).
//
// Inside a search, `checkStop` and `MemoryBudget::charge` throw a
// `RunStopped` (as `Cancelled` or `OutOfBudget`); the search's entry point
// catches it and returns its status:
//
//   MemoryBudget budget(memoryLimitOf(control));
//   try { ... checkStop(control.stop); budget.charge(bytes); ... }
//   catch (const RunStopped& stopped) { return stopped.status; }
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>

namespace chaingen {

// How a run may be stopped and watched. All members are optional.
struct RunControl {
  // Checked at least every 50 ms; when it becomes true the run ends as
  // `RunStatus::kCancelled`.
  const std::atomic<bool>* stop = nullptr;
  // Called from the working thread, about every 100 ms, with how far the run
  // has got: the listing and the analyses report the distinct chains found so
  // far, checking or explaining a chain the symbols of it parsed so far.
  std::function<void(std::uint64_t done)> progress;
  // Largest number of bytes the search may hold; 0 means the default, a safe
  // share of physical memory.
  std::uint64_t memoryLimit = 0;
  // Keep short chains as packed words (faster, less memory). Turning it off
  // forces the general representation; the results are the same.
  bool compactPieces = true;
  // Which way the listing goes: the walk down sorted rules where it applies
  // (its list stored, or made on demand where that is cheaper), the listing
  // by lengths or the search elsewhere; or always the search, always the
  // walk (its list as chosen, stored or made on demand) or always by lengths
  // (a grammar that way does not take then ends as
  // `RunStatus::kInvalidGrammar` with no message). For tests that hold one
  // against the other; the results are the same.
  enum class Listing { kChosen, kSearch, kWalk, kStoredWalk, kOnDemand, kLevels };
  Listing listing = Listing::kChosen;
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

// A search that ends before its answer, with the status it ends in.
struct RunStopped {
  RunStatus status;
};
// The stop flag was raised.
struct Cancelled : RunStopped {
  Cancelled() : RunStopped{RunStatus::kCancelled} {}
};
// The memory budget ran out.
struct OutOfBudget : RunStopped {
  OutOfBudget() : RunStopped{RunStatus::kOutOfMemory} {}
};

inline bool stopRequested(const std::atomic<bool>* stop) {
  return stop != nullptr && stop->load(std::memory_order_relaxed);
}

// Throws `Cancelled` when the stop flag is raised.
inline void checkStop(const std::atomic<bool>* stop) {
  if (stopRequested(stop)) throw Cancelled{};
}

// Bytes a search holds, against a limit (like RE2's max_mem); going past it
// throws `OutOfBudget`.
class MemoryBudget {
 public:
  explicit MemoryBudget(std::uint64_t limit) : limit_(limit) {}

  void charge(std::uint64_t bytes) {
    used_ += bytes;
    if (used_ > limit_) throw OutOfBudget{};
  }
  void refund(std::uint64_t bytes) { used_ -= std::min(used_, bytes); }
  std::uint64_t used() const { return used_; }
  std::uint64_t limit() const { return limit_; }

 private:
  std::uint64_t limit_;
  std::uint64_t used_ = 0;
};

}  // namespace chaingen
