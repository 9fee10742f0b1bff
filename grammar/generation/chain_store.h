// Compact storage of the pieces the engine derives, shared by the engine and
// the chain lists it returns. Internal to the core.
//
// A piece is a terminal chain kept as a string of fixed-width symbol codes
// in an arena, or, for short chains, as one word of packed ranks; see
// symbol_codes.h for both. ChainStore's code is in chain_store.cpp.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "grammar/generation/large_array.h"

namespace chaingen::detail {

class RankedWalk;

// The least shift of at least 18 whose chunk of (1 << shift) elements of
// `size` bytes is whole huge pages (2 MiB), so none is half used.
constexpr std::size_t chunkShift(std::size_t size) {
  std::size_t shift = 18;
  while (((std::size_t{1} << shift) * size) % (std::size_t{2} << 20) != 0) ++shift;
  return shift;
}

// A growing array that never moves what it holds: chunks of at least 2^18
// elements, whole huge pages, mapped lazily.
template <typename T>
class ChunkedVector {
 public:
  static constexpr std::size_t kShift = chunkShift(sizeof(T));
  static constexpr std::size_t kChunk = std::size_t{1} << kShift;

  std::size_t size() const { return size_; }
  T& operator[](std::size_t i) { return chunks_[i >> kShift][i & (kChunk - 1)]; }
  const T& operator[](std::size_t i) const { return chunks_[i >> kShift][i & (kChunk - 1)]; }
  ChunkedVector() = default;
  ChunkedVector(ChunkedVector&&) noexcept = default;
  ChunkedVector& operator=(ChunkedVector&&) noexcept = default;

  // A new chunk's pages are mapped as they are first written.
  void push_back(const T& value) {
    if ((size_ & (kChunk - 1)) == 0) chunks_.emplace_back(kChunk);
    (*this)[size_++] = value;
  }

 private:
  std::vector<LargeArray<T>> chunks_;
  std::size_t size_ = 0;
};

// One derived piece of one nonterminal.
struct Item {
  std::uint64_t offset;  // chunk index << 32 | position in the chunk
  std::uint32_t bytes;   // length of the piece in bytes
  std::uint32_t cost;    // fewest rule applications known (final once processed)
};

struct ChainStore {
  static constexpr std::size_t kArenaChunk = std::size_t{4} << 20;

  // Symbol codes.
  bool identity = true;          // codes are the ASCII bytes themselves
  std::uint32_t width = 1;       // bytes per symbol code
  std::vector<char32_t> points;  // code index -> code point (when not identity, or packed)

  // Short chains: each one word, `bits` per symbol holding code index + 1,
  // first symbol on top; the list is `keys`, sorted. No arena then.
  bool packed = false;
  unsigned bits = 1;
  LargeArray<std::uint64_t> keys;
  // Chains past one word: the second word of each key, empty otherwise.
  // Each word holds whole symbols, the first 64 / bits of them (a word's
  // bits past its last symbol are 0), so keys compare as pairs of words.
  LargeArray<std::uint64_t> lowKeys;
  // Or, for a walked grammar, no keys: they are made on demand from their
  // ranks (ranked_walk.h).
  std::shared_ptr<const RankedWalk> ranked;
  // The UTF-8 text of each rank, for fast decoding.
  struct Utf8 {
    char bytes[4];
    std::uint32_t length;
  };
  std::vector<Utf8> rankText;
  // When every terminal is one byte of text and a key byte holds whole
  // symbols (1, 2 or 4 bits each), the text of each key byte, whole.
  struct ByteText {
    char bytes[8];
    std::uint8_t length;
    bool ends;  // the piece ends inside this byte
  };
  std::vector<ByteText> byteText;
  // With `byteText`, and 2 or 4 bits a symbol: the text of each 16 bits of
  // a key, 8 bytes an entry (16 / bits of them used); empty otherwise.
  std::vector<std::uint64_t> chunkText() const;
  void setPackedPoints(std::vector<char32_t> codePoints);
  // Writes a packed piece's text at `out` (room for 4 bytes a symbol); returns its end.
  char* writePackedText(std::uint64_t key, char* out) const;
  void appendPackedText(std::uint64_t key, std::string& out) const;

  std::vector<LargeArray<char>> arena;
  std::size_t arenaUsed = 0;  // bytes used in the last chunk
  ChunkedVector<Item> items;

  std::string_view piece(const Item& item) const {
    return {arena[item.offset >> 32].data() + (item.offset & 0xFFFFFFFFu), item.bytes};
  }
  std::string_view piece(std::uint32_t id) const { return piece(items[id]); }

  // Copies `bytes` into the arena; returns its offset.
  std::uint64_t store(std::string_view bytes);

  // Appends the UTF-8 text of a piece to `out`.
  void appendText(std::string_view piece, std::string& out) const;
};

}  // namespace chaingen::detail
