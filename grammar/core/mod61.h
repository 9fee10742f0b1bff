// Arithmetic modulo the Mersenne prime 2^61 - 1, for polynomial hashes of
// chains whose concatenation's hash follows from its parts'.
#pragma once

#include <cstdint>

namespace chaingen {

inline constexpr std::uint64_t kMod61 = (std::uint64_t{1} << 61) - 1;

__extension__ typedef unsigned __int128 Wide128;  // GCC's and Clang's 128-bit integer

// a * b mod 2^61 - 1, for a and b below it.
inline std::uint64_t mulMod61(std::uint64_t a, std::uint64_t b) {
  const Wide128 product = static_cast<Wide128>(a) * b;
  const std::uint64_t folded =
      static_cast<std::uint64_t>(product & kMod61) + static_cast<std::uint64_t>(product >> 61);
  return folded >= kMod61 ? folded - kMod61 : folded;
}

// a + b mod 2^61 - 1, for a and b below it.
inline std::uint64_t addMod61(std::uint64_t a, std::uint64_t b) {
  const std::uint64_t sum = a + b;
  return sum >= kMod61 ? sum - kMod61 : sum;
}

}  // namespace chaingen
