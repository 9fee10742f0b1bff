// The engine's table of the distinct packed pieces of one node. Internal to
// the core.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "grammar/core/run_control.h"
#include "grammar/generation/large_array.h"

namespace chaingen::detail {

// The distinct packed pieces of one node, each slot holding the piece's
// word, id and least known cost, so that a lookup, hit or miss, reads one
// cache line and never the item. Open addressing, at most 60% full; an id
// of 0 marks a free slot (ids are stored plus one).
class KeyedPieceTable {
 public:
  struct Slot {
    std::uint64_t key;
    std::uint32_t id;  // plus one; 0: free
    std::uint32_t cost;
  };

  std::size_t used() const { return used_; }

  void open(MemoryBudget& budget) {
    if (!slots_.empty()) return;
    slots_ = LargeArray<Slot>(16);
    budget.charge(16 * sizeof(Slot));
  }

  void prefetch(std::uint32_t hash) const {
    __builtin_prefetch(&slots_[hash & (slots_.size() - 1)]);
  }

  // The slot holding `key`, or the free slot where it would go.
  Slot& find(std::uint32_t hash, std::uint64_t key) {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
      Slot& entry = slots_[slot];
      if (entry.id == 0 || entry.key == key) return entry;
    }
  }

  // Fills the free `slot` that `find` returned.
  // `hashOf(key)` gives a stored key's hash again when the table grows.
  template <class HashOf>
  void insert(Slot& slot, std::uint64_t key, std::uint32_t id, std::uint32_t cost, HashOf&& hashOf,
              MemoryBudget& budget) {
    slot = {key, id + 1, cost};
    if (++used_ * 10 > slots_.size() * 6) grow(hashOf, budget);
  }

 private:
  template <class HashOf>
  void grow(HashOf&& hashOf, MemoryBudget& budget) {
    LargeArray<Slot> bigger(slots_.size() * 2);
    budget.charge(bigger.size() * sizeof(Slot));
    const std::size_t mask = bigger.size() - 1;
    // Each entry's new home is fetched kAhead entries before it is written.
    constexpr std::size_t kAhead = 16;
    std::size_t from[kAhead], home[kAhead];
    std::size_t waiting = 0;
    const auto place = [&](std::size_t k) {
      std::size_t slot = home[k];
      while (bigger[slot].id != 0) slot = (slot + 1) & mask;
      bigger[slot] = slots_[from[k]];
    };
    for (std::size_t i = 0; i < slots_.size(); ++i) {
      if (slots_[i].id == 0) continue;
      const std::size_t k = waiting++ % kAhead;
      if (waiting > kAhead) place(k);
      from[k] = i;
      home[k] = hashOf(slots_[i].key) & mask;
      __builtin_prefetch(&bigger[home[k]], 1);
    }
    for (std::size_t k = waiting - std::min(waiting, kAhead); k < waiting; ++k) place(k % kAhead);
    budget.refund(slots_.size() * sizeof(Slot));
    slots_ = std::move(bigger);
  }

  LargeArray<Slot> slots_;
  std::size_t used_ = 0;
};

}  // namespace chaingen::detail
