// The two ways the engine's work ends early, and the memory budget. Internal
// to the core.
//
// Running out of budget throws `OutOfBudget`, a raised stop flag throws
// `Stopped`; the engine's entry points turn them into a run status.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>

namespace chaingen::detail {

struct OutOfBudget {};
struct Stopped {};

inline void checkStop(const std::atomic<bool>* stop) {
  if (stop != nullptr && stop->load(std::memory_order_relaxed)) throw Stopped{};
}

// Bytes the engine holds, against a limit (like RE2's max_mem).
class MemoryBudget {
 public:
  explicit MemoryBudget(std::uint64_t limit) : limit_(limit) {}

  void charge(std::uint64_t bytes) {
    used_ += bytes;
    if (used_ > limit_) throw OutOfBudget{};
  }
  void refund(std::uint64_t bytes) { used_ -= std::min(used_, bytes); }
  std::uint64_t used() const { return used_; }

 private:
  std::uint64_t limit_;
  std::uint64_t used_ = 0;
};

}  // namespace chaingen::detail
