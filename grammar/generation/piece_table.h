// The engine's table of the distinct pieces of one node. Internal to the
// core.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "grammar/core/run_control.h"
#include "grammar/generation/large_array.h"

namespace chaingen::detail {

// The distinct pieces of one node: open addressing over slots of
// hash << 32 | (id + 1), 0 being free, at most 60% full.
class PieceTable {
 public:
  std::size_t used() const { return used_; }

  // Makes the first slots; the table is empty until then.
  void open(MemoryBudget& budget) {
    if (!slots_.empty()) return;
    slots_ = LargeArray<std::uint64_t>(16);
    budget.charge(16 * sizeof(std::uint64_t));
  }

  void prefetch(std::uint32_t hash) const {
    __builtin_prefetch(&slots_[hash & (slots_.size() - 1)]);
  }

  // The id under `hash` that `same(id)` accepts, or nothing; `slot` is then
  // where it would go.
  template <class Same>
  std::optional<std::uint32_t> find(std::uint32_t hash, Same&& same, std::size_t& slot) const {
    const std::size_t mask = slots_.size() - 1;
    for (slot = hash & mask;; slot = (slot + 1) & mask) {
      const std::uint64_t entry = slots_[slot];
      if (entry == 0) return std::nullopt;
      const auto id = static_cast<std::uint32_t>((entry & 0xFFFFFFFFu) - 1);
      if ((entry >> 32) == hash && same(id)) return id;
    }
  }

  // Stores `id` in the free `slot` that `find` returned.
  void insert(std::size_t slot, std::uint32_t hash, std::uint32_t id, MemoryBudget& budget) {
    slots_[slot] = (std::uint64_t{hash} << 32) | (std::uint64_t{id} + 1);
    if (++used_ * 10 > slots_.size() * 6) grow(budget);
  }

  template <class Visit>
  void forEachId(Visit&& visit) const {
    for (std::uint64_t entry : slots_) {
      if (entry != 0) visit(static_cast<std::uint32_t>((entry & 0xFFFFFFFFu) - 1));
    }
  }

  // The slots, for reuse as working memory; the table is closed.
  LargeArray<std::uint64_t> takeSlots() { return std::move(slots_); }

 private:
  void grow(MemoryBudget& budget) {
    LargeArray<std::uint64_t> bigger(slots_.size() * 2);
    budget.charge(bigger.size() * sizeof(std::uint64_t));
    const std::size_t mask = bigger.size() - 1;
    for (std::uint64_t entry : slots_) {
      if (entry == 0) continue;
      std::size_t slot = (entry >> 32) & mask;
      while (bigger[slot] != 0) slot = (slot + 1) & mask;
      bigger[slot] = entry;
    }
    budget.refund(slots_.size() * sizeof(std::uint64_t));
    slots_ = std::move(bigger);
  }

  LargeArray<std::uint64_t> slots_;
  std::size_t used_ = 0;
};

}  // namespace chaingen::detail
