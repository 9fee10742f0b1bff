// How the engine writes a terminal symbol, in one place. Internal to the core.
//
// A terminal's code index is its place among the grammar's terminals in code
// point order. Pieces hold symbols in one of two forms:
// - bytes: when every terminal is printable ASCII, a symbol is its own byte
//   (so a piece is already its text); otherwise it is its code index written
//   in base 255 with digits 1..255, `codeWidth` digits each, so no code holds
//   a zero byte and byte order is code point order;
// - ranks: code index + 1 in `bitsPerSymbol` bits, 0 meaning "past the end",
//   so that words of packed ranks compare as the pieces do.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace chaingen::detail {

// Whether every terminal is printable ASCII, so that it is its own code.
inline bool asciiCodes(const std::vector<char32_t>& points) {
  return std::all_of(points.begin(), points.end(), [](char32_t c) { return c >= 1 && c < 0x80; });
}

// Base-255 digits a code index needs when there are `terminals` of them.
inline std::uint32_t codeWidth(std::size_t terminals) {
  std::uint32_t width = 1;
  for (std::uint64_t capacity = 255; capacity < terminals; capacity *= 255) ++width;
  return width;
}

// Writes code index `index` as `width` base-255 digits 1..255 at `out`.
inline void writeCode(std::size_t index, std::uint32_t width, char* out) {
  for (std::uint32_t k = width; k-- > 0;) {
    out[k] = static_cast<char>(index % 255 + 1);
    index /= 255;
  }
}

// The code index written at `code` by `writeCode`.
inline std::uint32_t readCode(const char* code, std::uint32_t width) {
  std::uint32_t index = 0;
  for (std::uint32_t k = 0; k < width; ++k) {
    index = index * 255 + (static_cast<unsigned char>(code[k]) - 1u);
  }
  return index;
}

// Bits that hold a rank of `terminals` terminals (ranks 1..terminals; 0 is
// past the end).
inline unsigned bitsPerSymbol(std::size_t terminals) {
  unsigned bits = 1;
  while ((std::uint64_t{1} << bits) <= terminals) ++bits;
  return bits;
}

// Symbols in a word of packed ranks of `bits` each (0 past the end).
inline std::uint64_t packedSymbols(std::uint64_t key, unsigned bits) {
  return key == 0 ? 0 : (64 - static_cast<std::uint64_t>(__builtin_ctzll(key)) + bits - 1) / bits;
}

}  // namespace chaingen::detail
