// Saturating arithmetic for costs and counts: a result past the cap stays at
// the cap, which then reads "at least this much". The operands are never
// negative and never above the cap.
//
//   addSaturating(a, b)           // a + b, at most the type's largest value
//   mulSaturating(a, b, kCap)     // a * b, at most kCap
#pragma once

#include <concepts>
#include <cstdint>
#include <limits>
#include <type_traits>

namespace chaingen {

// The largest count: a count that reaches it has overflowed.
inline constexpr std::uint64_t kSaturated = std::numeric_limits<std::uint64_t>::max();

template <std::integral T>
constexpr T addSaturating(T a, std::type_identity_t<T> b,
                          std::type_identity_t<T> cap = std::numeric_limits<T>::max()) {
  return a > cap - b ? cap : static_cast<T>(a + b);
}

template <std::integral T>
constexpr T mulSaturating(T a, std::type_identity_t<T> b,
                          std::type_identity_t<T> cap = std::numeric_limits<T>::max()) {
  if (a == 0 || b == 0) return 0;
  return a > cap / b ? cap : static_cast<T>(a * b);
}

}  // namespace chaingen
