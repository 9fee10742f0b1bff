// The engine's queue of items waiting to be finalized, by cost. Internal to
// the core.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "grammar/core/run_control.h"
#include "grammar/generation/large_array.h"

namespace chaingen::detail {

// Items waiting to be finalized, by cost: one bucket of (node, id) entries
// per cost, taken cheapest first. Buckets are made of blocks that
// are reused from bucket to bucket.
class CostQueue {
 public:
  struct Entry {
    std::uint32_t node;  // a nonterminal, or a rule's partial items
    std::uint32_t id;
  };

  explicit CostQueue(MemoryBudget& budget) : budget_(budget) {}

  bool empty() const { return buckets_.empty(); }

  void push(std::uint32_t node, std::uint32_t id, std::uint64_t cost) {
    if (cached_ == nullptr || cachedCost_ != cost) {
      cached_ = &buckets_[cost];
      cachedCost_ = cost;
    }
    Bucket& bucket = *cached_;
    if (bucket.blocks.empty() || bucket.lastSize == kBlock) {
      if (freeBlocks_.empty()) addBlocks();
      bucket.blocks.push_back(freeBlocks_.back());
      freeBlocks_.pop_back();
      bucket.lastSize = 0;
    }
    bucket.blocks.back()[bucket.lastSize++] = {node, id};
  }

  // Takes the cheapest bucket out and calls `visit(cost, entry)` for each of
  // its entries; what `visit` pushes at the same cost comes in a new bucket.
  template <class Visit>
  void popCheapest(Visit&& visit) {
    auto next = buckets_.begin();
    const std::uint64_t cost = next->first;
    Bucket batch = std::move(next->second);
    if (cached_ == &next->second) cached_ = nullptr;
    buckets_.erase(next);
    for (std::size_t b = 0; b < batch.blocks.size(); ++b) {
      const Entry* block = batch.blocks[b];
      const std::size_t size = b + 1 < batch.blocks.size() ? kBlock : batch.lastSize;
      for (std::size_t i = 0; i < size; ++i) visit(cost, block[i]);
    }
    for (Entry* block : batch.blocks) freeBlocks_.push_back(block);
  }

  void release() {
    buckets_.clear();
    cached_ = nullptr;
    freeBlocks_ = decltype(freeBlocks_)();
    slabs_ = decltype(slabs_)();
  }

 private:
  static constexpr std::size_t kBlock = 8192;
  // Blocks come in slabs of 1, 2, 4 ... and then 32 blocks (a huge page,
  // 2 MiB), so a small run takes little and a large one few page faults.
  static constexpr std::size_t kMostBlocksPerSlab = 32;
  struct Bucket {
    std::vector<Entry*> blocks;  // all full but the last
    std::size_t lastSize = 0;
  };

  void addBlocks() {
    const std::size_t blocks =
        std::min(kMostBlocksPerSlab, std::size_t{1} << std::min<std::size_t>(slabs_.size(), 5));
    budget_.charge(blocks * kBlock * sizeof(Entry));
    slabs_.emplace_back(blocks * kBlock);
    for (std::size_t b = blocks; b-- > 0;) {
      freeBlocks_.push_back(slabs_.back().data() + b * kBlock);
    }
  }

  MemoryBudget& budget_;
  std::map<std::uint64_t, Bucket> buckets_;
  Bucket* cached_ = nullptr;  // the bucket of the last cost pushed
  std::uint64_t cachedCost_ = 0;
  std::vector<Entry*> freeBlocks_;
  std::vector<LargeArray<Entry>> slabs_;
};

}  // namespace chaingen::detail
