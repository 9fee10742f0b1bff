// The merge that makes one level of one node in the listing by lengths.
// Internal to the core.
//
// A level is a sorted array of packed keys (symbol_codes.h: ranks from the
// top of the word) of pieces that all have the same length, with the least
// cost of each. The product of two levels, every left piece followed by
// every right piece, comes out sorted when the left pieces are taken in
// order and, for each, the right ones in order: all left pieces have the
// same length, so the key of the pair is the left key with the right one
// shifted below it, and pairs compare as their left pieces first; the same
// holds with fixed terminals before, between and after the two. A copy of
// a level is the product with the empty piece on one side. `mergeStreams`
// merges such sorted streams with a loser tree and gives each key once at
// its least cost: no hash table and no sort, and memory read in order.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "grammar/generation/large_array.h"

namespace chaingen::detail {

// Keys of one word, or of two for chains past 64 bits.
__extension__ typedef unsigned __int128 WideKey;
template <class Key>
constexpr unsigned kKeyBits = sizeof(Key) * 8;

using LevelCost = std::uint16_t;
// Costs above this are not kept: a run with a deeper limit is not listed by lengths.
constexpr std::uint32_t kMostLevelCost = 0xFFFE;

template <class Key>
struct Level {
  LargeArray<Key> keys;
  // In a run of two-word keys, a level whose pieces fit one word keeps
  // only their first words here (and no `keys`): half the memory to write
  // and read.
  LargeArray<std::uint64_t> narrow;
  bool isNarrow = false;
  LargeArray<LevelCost> costs;
  std::size_t size = 0;
  std::uint32_t least = kMostLevelCost + 1;  // the least cost in it
  LargeArray<std::uint8_t> dense;            // its costs by rank, once asked for (level_dense.h)

  Key key(std::size_t i) const {
    if constexpr (sizeof(Key) > 8) {
      if (isNarrow) return Key{narrow[i]} << 64;
    }
    return keys[i];
  }
};

// A level as a product reads it: its keys (or their first words) and costs.
template <class Key>
struct LevelPart {
  const Key* keys = nullptr;
  const std::uint64_t* narrow = nullptr;  // instead of `keys`, for two-word keys
  const LevelCost* costs = nullptr;
  std::size_t size = 0;
  std::uint32_t least = 0;
};

template <class Key>
LevelPart<Key> partOf(const Level<Key>& level) {
  return {level.keys.data(), level.isNarrow ? level.narrow.data() : nullptr, level.costs.data(),
          level.size, level.least};
}

// The pairs of a left and a right level within a cost limit, in key order.
template <class Key>
class ProductStream {
 public:
  // Pairs whose parts' costs add up to at most `limit`, given `add` more;
  // a pair's key is `constant` (the terminals around the parts) with the
  // left key shifted down by `leftShift` bits and the right by `rightShift`.
  ProductStream(const Level<Key>& left, const Level<Key>& right, Key constant, unsigned leftShift,
                unsigned rightShift, std::uint32_t add, std::uint32_t limit)
      : ProductStream(partOf(left), partOf(right), constant, leftShift, rightShift, add, limit) {}
  ProductStream(const LevelPart<Key>& left, const LevelPart<Key>& right, Key constant,
                unsigned leftShift, unsigned rightShift, std::uint32_t add, std::uint32_t limit)
      : constant_(constant),
        leftKeys_(left.keys),
        leftNarrow_(left.narrow),
        leftCosts_(left.costs),
        rightWords_(right.narrow != nullptr ? reinterpret_cast<const unsigned char*>(right.narrow)
                                            : reinterpret_cast<const unsigned char*>(right.keys)),
        rightStride_(right.narrow != nullptr ? 1 : sizeof(Key) / 8),
        rightCosts_(right.costs),
        leftSize_(left.size),
        rightSize_(right.size),
        leftShift_(leftShift),
        rightShift_(rightShift),
        add_(add),
        limit_(limit),
        rightLeast_(right.least),
        left_(skipDearLefts(0)) {
    if (left_ < leftSize_)
      leftPart_ = constant_ | (keyAt(leftKeys_, leftNarrow_, left_) >> leftShift_);
  }

  // Moves to the next pair within the limit; false at the end. (Inlined
  // into the merge's loop, the hottest of the listing.)
  [[gnu::always_inline]] bool next() {
    for (;;) {
      if (left_ >= leftSize_) return false;
      if (++right_ == rightSize_) {
        right_ = 0;
        left_ = skipDearLefts(left_ + 1);
        if (left_ >= leftSize_) return false;
        leftPart_ = constant_ | (keyAt(leftKeys_, leftNarrow_, left_) >> leftShift_);
      }
      const std::uint32_t pair = std::uint32_t{leftCosts_[left_]} + rightCosts_[right_];
      if (pair > limit_) continue;
      key = leftPart_ | (rightKey(right_) >> rightShift_);
      cost = pair + add_;
      return true;
    }
  }

  // The pairs there are before the limit (the most the stream gives).
  std::size_t bound() const { return leftSize_ * rightSize_; }

  Key key = 0;
  std::uint32_t cost = 0;

 private:
  std::size_t skipDearLefts(std::size_t from) const {
    while (from < leftSize_ && leftCosts_[from] + rightLeast_ > limit_) ++from;
    return from;
  }

  // The right key, whole or its first word, with no branch: a two-word
  // key is its low word, then its high one.
  Key rightKey(std::size_t i) const {
    if constexpr (sizeof(Key) > 8) {
      static_assert(std::endian::native == std::endian::little);
      const unsigned char* at = rightWords_ + i * rightStride_ * 8;
      std::uint64_t low = 0, high = 0;
      std::memcpy(&low, at, 8);
      std::memcpy(&high, at + (rightStride_ - 1) * 8, 8);
      return Key{high} << 64 | (rightStride_ > 1 ? low : 0);
    } else {
      std::uint64_t word = 0;
      std::memcpy(&word, rightWords_ + i * 8, 8);
      return word;
    }
  }

  static Key keyAt(const Key* keys, const std::uint64_t* narrow, std::size_t i) {
    if constexpr (sizeof(Key) > 8) {
      if (narrow != nullptr) return Key{narrow[i]} << 64;
    }
    return keys[i];
  }

  Key constant_;
  const Key* leftKeys_;
  const std::uint64_t* leftNarrow_;
  const LevelCost* leftCosts_;
  const unsigned char* rightWords_;  // keys, or first words of narrow ones
  std::size_t rightStride_;          // words a right key
  const LevelCost* rightCosts_;
  std::size_t leftSize_, rightSize_;
  unsigned leftShift_, rightShift_;
  std::uint32_t add_, limit_, rightLeast_;
  std::size_t right_ = ~std::size_t{0};  // before the first pair
  std::size_t left_;
  Key leftPart_ = 0;  // the constant and the left key, shifted
};

// Calls emit(key, cost) for each key of the streams once, in key order,
// with the least cost the streams give it.
template <class Key, class Emit>
void mergeStreams(std::vector<ProductStream<Key>>& streams, Emit&& emit) {
  constexpr Key kEnd = ~Key{0};
  const std::size_t count = streams.size();
  if (count == 0) return;
  const std::size_t leaves = std::bit_ceil(count);
  // Streams that ran out hold kEnd; a live stream may hold kEnd as its
  // last key too (a key whose every bit is set), settled after the loop.
  std::vector<Key> heads(leaves, kEnd);
  std::vector<unsigned char> live(leaves, 0);
  for (std::size_t i = 0; i < count; ++i) {
    live[i] = streams[i].next() ? 1 : 0;
    if (live[i]) heads[i] = streams[i].key;
  }
  // The loser tree: losers[n] lost at inner node n; losers[0] is the winner.
  std::vector<std::uint32_t> losers(leaves, 0);
  std::vector<std::uint32_t> winners(2 * leaves, 0);
  for (std::size_t i = 0; i < leaves; ++i) winners[leaves + i] = static_cast<std::uint32_t>(i);
  for (std::size_t n = leaves; n-- > 1;) {
    const std::uint32_t a = winners[2 * n], b = winners[2 * n + 1];
    const bool right = heads[b] < heads[a];
    winners[n] = right ? b : a;
    losers[n] = right ? a : b;
  }
  std::uint32_t winner = leaves > 1 ? winners[1] : 0;
  Key last = 0;
  std::uint32_t lastCost = 0;
  bool any = false;
  while (heads[winner] != kEnd) {
    ProductStream<Key>& stream = streams[winner];
    if (any && stream.key == last) {
      if (stream.cost < lastCost) lastCost = stream.cost;
    } else {
      if (any) emit(last, lastCost);
      last = stream.key, lastCost = stream.cost, any = true;
    }
    if (stream.next()) {
      heads[winner] = stream.key;
    } else {
      heads[winner] = kEnd, live[winner] = 0;
    }
    for (std::size_t n = (winner + leaves) / 2; n >= 1; n /= 2) {
      if (heads[losers[n]] < heads[winner]) std::swap(losers[n], winner);
    }
  }
  // What is left is at most one key, every bit set, in each live stream.
  for (std::size_t i = 0; i < count; ++i) {
    if (!live[i]) continue;
    if (any && streams[i].key == last) {
      if (streams[i].cost < lastCost) lastCost = streams[i].cost;
    } else {
      if (any) emit(last, lastCost);
      last = streams[i].key, lastCost = streams[i].cost, any = true;
    }
  }
  if (any) emit(last, lastCost);
}

}  // namespace chaingen::detail
