// Sorting the listed pieces. Internal to the core.
//
// `sortPieces` orders item ids by their pieces' symbols: an in-place radix
// sort (American flag sort) over keys of packed symbols, made by `KeyPacker`,
// with no recursion. `sortKeys` orders packed pieces, which compare as
// numbers, by an LSD radix sort over the bits in which they differ. Both look
// at `stop` between passes and throw `Cancelled` when it is raised.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "grammar/generation/chain_store.h"
#include "grammar/generation/large_array.h"

namespace chaingen::detail {

// Packs the next few symbols of a piece into 64 bits, most significant
// first, each as its rank among the symbols of `ids` (1..n; 0 past the
// end), so comparing keys compares the pieces' symbols. Small alphabets fit
// many symbols in one key: 32 of a two-letter alphabet.
class KeyPacker {
 public:
  KeyPacker(const ChainStore& store, const std::vector<std::uint32_t>& ids);

  std::size_t symbolsPerKey() const { return perKey_; }

  // The key of `piece`'s symbols from symbol `depth` on.
  std::uint64_t key(std::string_view piece, std::size_t depth) const;

 private:
  const ChainStore& store_;
  std::uint32_t rank_[256] = {};
  unsigned bits_ = 1;
  std::size_t perKey_ = 64;
};

// Sorts `ids` by their pieces. `space`, when large enough, is used as
// working memory (`sortBytesPerPiece` bytes for each id).
void sortPieces(const ChainStore& store, std::vector<std::uint32_t>& ids,
                LargeArray<std::uint64_t> space = {}, const std::atomic<bool>* stop = nullptr);
std::size_t sortBytesPerPiece();

// Sorts packed pieces.
void sortKeys(LargeArray<std::uint64_t>& keys, const std::atomic<bool>* stop = nullptr);

}  // namespace chaingen::detail
