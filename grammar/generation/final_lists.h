// The finalized items of one engine node, as the rules that combine them
// walk them. Internal to the core.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace chaingen::detail {

// Finalized items by length (from the shortest on), each list in the order
// they were finalized, which is cost order.
template <class Ref>
class FinalLists {
 public:
  // Adds `ref`, a piece of `length` symbols; returns the bytes that took.
  std::uint64_t add(std::uint64_t length, Ref ref) {
    const std::size_t lists = byLength_.size();
    if (lists == 0) shortest_ = length;
    if (length < shortest_) {
      byLength_.insert(byLength_.begin(), shortest_ - length, {});
      shortest_ = length;
    }
    if (length - shortest_ >= byLength_.size()) byLength_.resize(length - shortest_ + 1);
    std::uint64_t bytes = (byLength_.size() - lists) * sizeof(std::vector<Ref>);
    std::vector<Ref>& list = byLength_[length - shortest_];
    const std::size_t capacity = list.capacity();
    list.push_back(ref);
    bytes += (list.capacity() - capacity) * sizeof(Ref);
    return bytes;
  }

  // Calls visit(ref) for each item of at most `lengthRoom` symbols and
  // `costRoom` steps (`costOf(ref)`).
  template <class CostOf, class Visit>
  void forEach(std::int64_t lengthRoom, std::int64_t costRoom, CostOf&& costOf,
               Visit&& visit) const {
    if (costRoom < 0 || lengthRoom < static_cast<std::int64_t>(shortest_)) return;
    const std::size_t end = std::min<std::size_t>(
        byLength_.size(), static_cast<std::size_t>(lengthRoom) - shortest_ + 1);
    for (std::size_t i = 0; i < end; ++i) {
      for (Ref ref : byLength_[i]) {
        if (static_cast<std::int64_t>(costOf(ref)) > costRoom) break;
        visit(ref);
      }
    }
  }

 private:
  std::size_t shortest_ = 0;
  std::vector<std::vector<Ref>> byLength_;
};

}  // namespace chaingen::detail
