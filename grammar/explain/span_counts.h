// The two numbers the chain parser keeps for every item: its cost (the
// fewest rule applications of any derivation) and its count of distinct
// derivations, both saturating.
//
// Costs saturate at kCostCap ("at least this many steps"), far above any
// depth limit; kInf means "no derivation". Counts run from 0 (none) up to the
// cap plus one ("more than the cap"), with kInfiniteCount for a cycle; they
// are stored in 32 bits and computed in 64.
#pragma once

#include <cstdint>
#include <limits>

#include "grammar/core/saturating.h"

namespace chaingen::span {

using Cost = std::int64_t;
inline constexpr Cost kInf = std::numeric_limits<Cost>::max();
inline constexpr Cost kCostCap = Cost{1} << 61;

inline Cost addCost(Cost a, Cost b) {
  if (a == kInf || b == kInf) return kInf;
  return addSaturating(a, b, kCostCap);
}

using Count = std::uint64_t;
inline constexpr std::uint32_t kInfiniteCount = std::numeric_limits<std::uint32_t>::max();
// The largest cap a count can keep apart from kInfiniteCount.
inline constexpr std::uint64_t kLargestCap = (std::uint64_t{1} << 31) - 2;

struct Counting {
  Count saturated;  // the cap plus one
  Count add(Count a, Count b) const {
    if (a == kInfiniteCount || b == kInfiniteCount) return kInfiniteCount;
    return addSaturating(a, b, saturated);
  }
  Count mul(Count a, Count b) const {
    if (a == 0 || b == 0) return 0;
    if (a == kInfiniteCount || b == kInfiniteCount) return kInfiniteCount;
    return mulSaturating(a, b, saturated);
  }
};

}  // namespace chaingen::span
