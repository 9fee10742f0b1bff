// Piece representations: how the engine holds the terminal chains that the
// nonterminals derive while it searches. Internal to the core.
//
// Exports the `PieceRepresentation` concept, the one interface the engine
// uses, and its two models: `BytePieces` (strings of symbol codes in the
// chain store's arena: any length, any alphabet) and `PackedPieces` (one
// 64-bit word of ranks per piece: short chains of small alphabets, compared
// and sorted as numbers). Both build a candidate piece in a scratch area from
// terminal codes and stored pieces, then store it under the next item id.
#pragma once

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "grammar/generation/chain_store.h"
#include "grammar/generation/symbol_codes.h"

namespace chaingen::detail {

template <class P>
concept PieceRepresentation = requires(P pieces, const P& view, typename P::Candidate candidate,
                                       std::uint32_t id, const std::vector<char32_t>& points) {
  { P::kPacked } -> std::convertible_to<bool>;
  // Terminal codes for the grammar's terminals (code points, ascending).
  pieces.setUp(points);
  // The piece being built: cleared, then extended by a terminal's code
  // index (only before any stored piece) or by a stored piece.
  pieces.clearScratch();
  pieces.appendCode(id);
  pieces.appendItem(id);
  view.copyScratch(candidate);
  // Storage: hash and equality of candidates (`hash` comes first), a new
  // item under the next id (returns the bytes it takes), what each item
  // holds.
  { view.hash(candidate) } -> std::same_as<std::uint32_t>;
  { view.equals(id, candidate) } -> std::same_as<bool>;
  { pieces.add(candidate, id) } -> std::same_as<std::uint64_t>;
  { view.size() } -> std::same_as<std::size_t>;
  { view.cost(id) } -> std::same_as<std::uint32_t>;
  pieces.setCost(id, id);
  { view.symbols(id) } -> std::same_as<std::uint64_t>;
};

// A fast hash of a byte string.
std::uint64_t hashBytes(std::string_view bytes);

// Gives `store` the byte codes of the terminals `points` (code points,
// ascending; symbol_codes.h) and returns each terminal's code.
std::vector<std::string> setUpByteCodes(ChainStore& store, const std::vector<char32_t>& points);

// Pieces up to `kInline` bytes are copied whole into the arena. A longer one
// made of stored pieces is kept as the list of those pieces (a rope), so a
// long right side grows its pieces a symbol at a time without copying them
// each time; its hash is then a polynomial one that concatenation can
// update. Only `settle` turns a rope into bytes, for the listed pieces.
class BytePieces {
 public:
  static constexpr bool kPacked = false;
  static constexpr std::size_t kInline = 128;
  static constexpr std::size_t kMaxParts = 5;

  struct Candidate {
    std::string bytes;                             // the content, unless it is a rope
    std::array<std::uint32_t, kMaxParts> parts{};  // the rope's pieces
    std::uint32_t partCount = 0;                   // 0: not a rope
    std::uint64_t length = 0;                      // in bytes
    std::uint64_t polynomial = 0;                  // a long piece's hash, once `hash` ran
  };

  explicit BytePieces(ChainStore& store) : store_(store) {}

  // Terminal codes as symbol_codes.h describes them.
  void setUp(const std::vector<char32_t>& points);

  void clearScratch() {
    scratch_.bytes.clear();
    scratch_.partCount = 0;
    scratch_.length = 0;
    seenCount_ = 0;
    onlyItems_ = true;
  }
  void appendCode(std::uint32_t code) {
    scratch_.bytes += codes_[code];
    scratch_.length += store_.width;
    onlyItems_ = false;
  }
  void appendItem(std::uint32_t id);
  void copyScratch(Candidate& out) const {
    out.bytes.assign(scratch_.bytes);
    out.parts = scratch_.parts;
    out.partCount = scratch_.partCount;
    out.length = scratch_.length;
  }

  std::uint32_t hash(Candidate& piece) const {
    if (piece.length <= kInline) return static_cast<std::uint32_t>(hashBytes(piece.bytes));
    return longHash(piece);
  }
  bool equals(std::uint32_t id, const Candidate& piece) const {
    const Item& item = store_.items[id];
    if (item.bytes != piece.length) return false;
    if (piece.length <= kInline) return store_.piece(item) == piece.bytes;
    return longEquals(id, piece);
  }
  std::uint64_t add(const Candidate& piece, std::uint32_t cost);
  std::size_t size() const { return store_.items.size(); }
  std::uint32_t cost(std::uint32_t id) const { return store_.items[id].cost; }
  void setCost(std::uint32_t id, std::uint32_t cost) { store_.items[id].cost = cost; }
  std::uint64_t symbols(std::uint32_t id) const { return store_.items[id].bytes / store_.width; }

  // Makes the item's bytes lie in the arena, as the chain list reads them;
  // returns the bytes that took.
  std::uint64_t settle(std::uint32_t id);

 private:
  static constexpr std::uint64_t kLong = std::uint64_t{1} << 63;  // in Item::offset
  struct Long {
    std::uint64_t polynomial;
    std::uint64_t leaf;  // the bytes' offset when not a rope
    std::array<std::uint32_t, kMaxParts> parts;
    std::uint32_t partCount;
  };

  std::uint32_t longHash(Candidate& piece) const;
  bool longEquals(std::uint32_t id, const Candidate& piece) const;
  std::uint64_t polynomialOf(std::uint32_t id) const;
  // Appends the item's bytes to `out`.
  void appendContent(std::uint32_t id, std::string& out) const;
  void appendContent(const Candidate& piece, std::string& out) const;

  ChainStore& store_;
  std::vector<std::string> codes_;
  Candidate scratch_;
  std::array<std::uint32_t, kMaxParts> seen_{};  // the pieces appended so far
  std::uint32_t seenCount_ = 0;
  bool onlyItems_ = true;  // nothing but stored pieces appended so far
  ChunkedVector<Long> longs_;
  mutable std::string left_, right_;  // contents being compared
  mutable std::vector<std::uint32_t> stack_;
};

class PackedPieces {
 public:
  static constexpr bool kPacked = true;
  using Candidate = std::uint64_t;

  explicit PackedPieces(ChainStore& store) : store_(store) {}

  // Whether every piece of up to `longest` symbols fits a word.
  static bool fits(std::size_t terminals, std::int64_t longest);

  void setUp(const std::vector<char32_t>& points);

  void clearScratch() { key_ = 0, length_ = 0; }
  void appendCode(std::uint32_t code) {
    key_ |= std::uint64_t{code + 1u} << (64 - bits_ * (length_ + 1));
    ++length_;
  }
  void appendItem(std::uint32_t id) {
    const std::size_t used = bits_ * length_;
    if (used < 64) key_ |= items_[id].key >> used;
    length_ += symbols(id);
  }
  void copyScratch(Candidate& out) const { out = key_; }

  std::uint32_t hash(Candidate key) const {
    key ^= key >> 33;
    key *= 0xFF51AFD7ED558CCDull;
    key ^= key >> 33;
    key *= 0xC4CEB9FE1A85EC53ull;
    key ^= key >> 33;
    return static_cast<std::uint32_t>(key);
  }
  bool equals(std::uint32_t id, Candidate key) const { return items_[id].key == key; }
  std::uint64_t add(Candidate key, std::uint32_t cost) {
    items_.push_back({key, cost});
    return sizeof(PackedItem);
  }
  std::size_t size() const { return items_.size(); }
  std::uint32_t cost(std::uint32_t id) const { return items_[id].cost; }
  void setCost(std::uint32_t id, std::uint32_t cost) { items_[id].cost = cost; }
  std::uint64_t symbols(std::uint32_t id) const { return lengthOf(items_[id].key); }
  Candidate key(std::uint32_t id) const { return items_[id].key; }
  std::uint64_t symbolsOf(Candidate key) const { return lengthOf(key); }
  void release() { items_ = {}; }

 private:
  std::uint64_t lengthOf(std::uint64_t key) const { return packedSymbols(key, bits_); }

#pragma pack(push, 4)
  struct PackedItem {
    std::uint64_t key;
    std::uint32_t cost;
  };
#pragma pack(pop)

  ChainStore& store_;
  ChunkedVector<PackedItem> items_;
  unsigned bits_ = 1;
  std::uint64_t key_ = 0;
  std::size_t length_ = 0;
};

static_assert(PieceRepresentation<BytePieces>);
static_assert(PieceRepresentation<PackedPieces>);

}  // namespace chaingen::detail
