// Dense levels; see level_dense.h.
#include "grammar/generation/level_dense.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace chaingen::detail {

// Turns sorted levels into byte arrays indexed by chain rank, combines such arrays, and turns the
// result back into a sorted level. The caller fills the target array with 255 first, then lowers
// its entries product by product, so products may come in any order. The size check divides before
// it multiplies, so it cannot overflow: with 3 terminals and a most of 26, size 9 exceeds 26 / 3 =
// 8 and gives 0.
std::uint64_t denseSize(const DenseShape& shape, std::size_t length, std::uint64_t most) {
  std::uint64_t size = 1;
  for (std::size_t i = 0; i < length; ++i) {
    if (shape.terminals != 0 && size > most / shape.terminals) return 0;
    size *= shape.terminals;
  }
  return size <= most ? size : 0;
}

template <class Key>
LargeArray<std::uint8_t> denseOf(const Level<Key>& level, std::size_t length,
                                 const DenseShape& shape) {
  LargeArray<std::uint8_t> costs(denseSize(shape, length, ~std::uint64_t{0}));
  std::memset(costs.data(), kNoDenseCost, costs.size());
  for (std::size_t i = 0; i < level.size; ++i) {
    costs[rankOf(level.key(i), length, shape)] = static_cast<std::uint8_t>(level.costs[i]);
  }
  return costs;
}

void addDenseProduct(LargeArray<std::uint8_t>& costs, const LargeArray<std::uint8_t>& left,
                     const LargeArray<std::uint8_t>& right, std::uint8_t add) {
  const std::size_t block = right.size();
  const std::uint8_t* from = right.data();
  for (std::size_t a = 0; a < left.size(); ++a) {
    const unsigned sum = unsigned{left[a]} + add;
    // An absent left piece (255) always ends here, and base stays at most 254, as the wrap test
    // below needs.
    if (sum >= kNoDenseCost) continue;
    const auto base = static_cast<std::uint8_t>(sum);
    // With 2 terminals and right pieces of 2 symbols, a = 1 and b = 2 meet at 1 * 4 + 2 = 6.
    std::uint8_t* to = costs.data() + a * block;
    for (std::size_t b = 0; b < block; ++b) {
      // Saturating: an absent right piece (255) stays absent.
      const auto made = static_cast<std::uint8_t>(from[b] + base);
      // A sum past 255 wraps below base: 255 + 3 gives 2, which is less than 3.
      const std::uint8_t cost = made < base ? kNoDenseCost : made;
      to[b] = std::min(to[b], cost);
    }
  }
}

template <class Key>
std::size_t levelOfDense(const LargeArray<std::uint8_t>& costs, std::size_t length,
                         const DenseShape& shape, std::uint32_t limit, Level<Key>& level) {
  std::size_t size = 0;
  // Counts exactly the entries the cursor will visit, so the writes below fill the arrays without
  // a bounds check.
  for (const std::uint8_t cost : costs) size += cost <= limit ? 1 : 0;
  level.keys = LargeArray<Key>(size);
  level.costs = LargeArray<LevelCost>(size);
  level.size = size;
  std::size_t written = 0;
  // Stays above every allowed cost when the level is empty.
  std::uint32_t least = kMostLevelCost + 1;
  for (DenseCursor<Key> cursor(costs, length, shape, limit); !cursor.done(); cursor.next()) {
    level.keys[written] = cursor.key;
    level.costs[written++] = cursor.cost();
    least = std::min<std::uint32_t>(least, cursor.cost());
  }
  level.least = least;
  return size;
}

// The template bodies are only in this file, so another key type needs its own instantiations
// here.
template LargeArray<std::uint8_t> denseOf(const Level<std::uint64_t>&, std::size_t,
                                          const DenseShape&);
template LargeArray<std::uint8_t> denseOf(const Level<WideKey>&, std::size_t, const DenseShape&);
template std::size_t levelOfDense(const LargeArray<std::uint8_t>&, std::size_t, const DenseShape&,
                                  std::uint32_t, Level<std::uint64_t>&);
template std::size_t levelOfDense(const LargeArray<std::uint8_t>&, std::size_t, const DenseShape&,
                                  std::uint32_t, Level<WideKey>&);

}  // namespace chaingen::detail
