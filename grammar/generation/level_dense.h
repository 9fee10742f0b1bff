// Dense levels for the listing by lengths. Internal to the core.
//
// When a level is nearly full (most of the |T|^L chains of L symbols are
// pieces of the node, as with S -> SS | a | b), a merge step per offered
// pair costs more than an array of every chain's cost, indexed by its rank
// (the chain read as a number in base |T|, the terminals' code indices its
// digits). The product of a left level of k symbols and a right level of
// L - k is then, for each left piece a, one block update of the |T|^(L-k)
// entries from rank(a) * |T|^(L-k) on: each the least of itself and a's
// cost plus the right piece's, a few vector operations for 16 entries.
// Costs are a byte each, 255 meaning "no such piece": only for step limits
// below 255. Ranks order the chains of one length as their keys do, so the
// array is turned back into a sorted level in one pass.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "grammar/generation/large_array.h"
#include "grammar/generation/level_merge.h"

namespace chaingen::detail {

constexpr std::uint8_t kNoDenseCost = 255;

// Chains of one length over `terminals` terminals, as ranks and keys.
struct DenseShape {
  std::uint64_t terminals = 0;
  unsigned bits = 1;  // per symbol in a key
};

// The number of chains of `length` symbols, or 0 when more than `most`.
std::uint64_t denseSize(const DenseShape& shape, std::size_t length, std::uint64_t most);

// The rank of a key of `length` symbols.
template <class Key>
std::uint64_t rankOf(Key key, std::size_t length, const DenseShape& shape) {
  const Key mask = (Key{1} << shape.bits) - 1;
  std::uint64_t rank = 0;
  for (std::size_t s = 0; s < length; ++s) {
    const auto digit = static_cast<std::uint64_t>(
        (key >> (kKeyBits<Key> - shape.bits * static_cast<unsigned>(s + 1))) & mask);
    rank = rank * shape.terminals + digit - 1;
  }
  return rank;
}

// The costs of `level` (pieces of `length` symbols) by rank.
template <class Key>
LargeArray<std::uint8_t> denseOf(const Level<Key>& level, std::size_t length,
                                 const DenseShape& shape);

// costs[rank(a b)] = min(itself, cost(a) + cost(b) + add) for every a of
// `left` (ranks of `leftLength` symbols) and b of `right` (`rightSize`
// ranks), saturating at 255.
void addDenseProduct(LargeArray<std::uint8_t>& costs, const LargeArray<std::uint8_t>& left,
                     const LargeArray<std::uint8_t>& right, std::uint8_t add);

// The chains of a dense array whose costs are at most `limit`, in order,
// with their keys: an odometer over the ranks.
template <class Key>
class DenseCursor {
 public:
  DenseCursor(const LargeArray<std::uint8_t>& costs, std::size_t length, const DenseShape& shape,
              std::uint32_t limit)
      : costs_(costs.data()), size_(costs.size()), shape_(shape), limit_(limit), digits_(length) {
    for (std::size_t s = 0; s < length; ++s) key |= Key{1} << shiftOf(s);
    if (size_ > 0 && costs_[0] > limit_) next();
  }

  bool done() const { return rank_ >= size_; }
  std::uint8_t cost() const { return costs_[rank_]; }
  // Moves to the next chain within the limit (or past the end).
  void next() {
    do {
      ++rank_;
      for (std::size_t s = digits_.size(); s-- > 0;) {
        if (++digits_[s] < shape_.terminals) {
          key += Key{1} << shiftOf(s);
          break;
        }
        digits_[s] = 0;
        key -= Key{shape_.terminals - 1} << shiftOf(s);
      }
    } while (rank_ < size_ && costs_[rank_] > limit_);
  }

  Key key = 0;  // the chain's, while not done

 private:
  unsigned shiftOf(std::size_t s) const {
    return kKeyBits<Key> - shape_.bits * static_cast<unsigned>(s + 1);
  }

  const std::uint8_t* costs_;
  std::size_t size_;
  DenseShape shape_;
  std::uint32_t limit_;
  std::vector<std::uint64_t> digits_;
  std::size_t rank_ = 0;
};

// The sorted level of the ranks whose costs are at most `limit` (below 255),
// written to `level`; returns its size.
template <class Key>
std::size_t levelOfDense(const LargeArray<std::uint8_t>& costs, std::size_t length,
                         const DenseShape& shape, std::uint32_t limit, Level<Key>& level);

}  // namespace chaingen::detail
