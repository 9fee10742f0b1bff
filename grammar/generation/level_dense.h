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
LargeArray<std::uint8_t> denseOf(const Level<Key>& level, std::size_t length, const DenseShape& shape);

// costs[rank(a b)] = min(itself, cost(a) + cost(b) + add) for every a of
// `left` (ranks of `leftLength` symbols) and b of `right` (`rightSize`
// ranks), saturating at 255.
void addDenseProduct(LargeArray<std::uint8_t>& costs, const LargeArray<std::uint8_t>& left,
                     const LargeArray<std::uint8_t>& right, std::uint8_t add);

// The sorted level of the ranks whose costs are at most `limit` (below 255),
// written to `level`; returns its size.
template <class Key>
std::size_t levelOfDense(const LargeArray<std::uint8_t>& costs, std::size_t length,
                         const DenseShape& shape, std::uint32_t limit, Level<Key>& level);

}  // namespace chaingen::detail
