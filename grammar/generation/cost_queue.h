// The engine's queue of items waiting to be finalized, by cost. Internal to
// the core.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "grammar/core/run_control.h"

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
      if (freeBlocks_.empty()) {
        budget_.charge(kBlock * sizeof(Entry));
        freeBlocks_.push_back(std::make_unique_for_overwrite<Entry[]>(kBlock));
      }
      bucket.blocks.push_back(std::move(freeBlocks_.back()));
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
      const Entry* block = batch.blocks[b].get();
      const std::size_t size = b + 1 < batch.blocks.size() ? kBlock : batch.lastSize;
      for (std::size_t i = 0; i < size; ++i) visit(cost, block[i]);
    }
    for (auto& block : batch.blocks) freeBlocks_.push_back(std::move(block));
  }

  void release() {
    buckets_.clear();
    cached_ = nullptr;
    freeBlocks_ = decltype(freeBlocks_)();
  }

 private:
  static constexpr std::size_t kBlock = 8192;
  struct Bucket {
    std::vector<std::unique_ptr<Entry[]>> blocks;  // all full but the last
    std::size_t lastSize = 0;
  };

  MemoryBudget& budget_;
  std::map<std::uint64_t, Bucket> buckets_;
  Bucket* cached_ = nullptr;  // the bucket of the last cost pushed
  std::uint64_t cachedCost_ = 0;
  std::vector<std::unique_ptr<Entry[]>> freeBlocks_;
};

}  // namespace chaingen::detail
