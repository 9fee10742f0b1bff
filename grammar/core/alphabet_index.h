// Where each symbol of an alphabet first occurs, for lookups that cost the
// same however long the alphabet: the validation, the lowering and the
// grammar-file writer find each rule's row through it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "grammar/core/text.h"

namespace chaingen {

// Where each symbol of an alphabet first occurs, built once per run so that
// checking a rule costs one lookup per symbol, however long the alphabet.
// Positions are kept in pages of 256 code points, made as symbols need them:
// a few kilobytes for a usual grammar, and never more than about 4.5 MB
// however long or scattered the alphabet.
class AlphabetIndex {
 public:
  explicit AlphabetIndex(std::string_view alphabet) : pages_(kPageCount) {
    std::uint32_t position = 1;
    for (std::size_t i = 0; i < alphabet.size(); ++position) {
      const char32_t symbol = nextSymbol(alphabet, i);
      auto& page = pages_[symbol >> kPageBits];
      if (!page) page = std::make_unique<std::uint32_t[]>(kPageSize);  // zeroed
      std::uint32_t& first = page[symbol & (kPageSize - 1)];
      if (first == 0) first = position;
    }
  }
  // 1-based position of the symbol's first occurrence; 0 when absent.
  std::size_t positionOf(char32_t symbol) const {
    const auto& page = pages_[symbol >> kPageBits];
    return page ? page[symbol & (kPageSize - 1)] : 0;
  }
  // 1-based position of the first occurrence of `needle` (a left cell, one
  // symbol or more) in `alphabet`, which the index was built from: as
  // `positionOf` in text.h, by one lookup for a single symbol.
  std::size_t positionOf(std::u32string_view alphabet, std::u32string_view needle) const {
    return needle.size() == 1 ? positionOf(needle[0]) : chaingen::positionOf(alphabet, needle);
  }

 private:
  static constexpr unsigned kPageBits = 8;
  static constexpr std::size_t kPageSize = std::size_t{1} << kPageBits;
  // Every symbol is a code point up to U+10FFFF (escaped bytes included).
  static constexpr std::size_t kPageCount = (0x10FFFF >> kPageBits) + 1;
  std::vector<std::unique_ptr<std::uint32_t[]>> pages_;
};

}  // namespace chaingen
