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

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "grammar/chain_store.h"

namespace chaingen::detail {

template <class P>
concept PieceRepresentation = requires(P pieces, const P& view, typename P::Candidate candidate,
                                       std::uint32_t id, std::size_t mark,
                                       const std::vector<char32_t>& points) {
  { P::kPacked } -> std::convertible_to<bool>;
  // Terminal codes for the grammar's terminals (code points, ascending).
  pieces.setUp(points);
  // The piece being built: cleared, marked and cut back to a mark,
  // extended by a terminal's code index or by a stored piece.
  pieces.clearScratch();
  { view.scratchMark() } -> std::same_as<std::size_t>;
  pieces.truncateScratch(mark);
  pieces.appendCode(id);
  pieces.appendItem(id);
  view.copyScratch(candidate);
  // Storage: hash and equality of candidates, a new item (returns the
  // bytes newly allocated), and what each item holds.
  { P::hash(candidate) } -> std::same_as<std::uint32_t>;
  { view.equals(id, candidate) } -> std::same_as<bool>;
  { pieces.add(candidate, id) } -> std::same_as<std::uint64_t>;
  { view.size() } -> std::same_as<std::size_t>;
  { view.cost(id) } -> std::same_as<std::uint32_t>;
  pieces.setCost(id, id);
  { view.symbols(id) } -> std::same_as<std::uint64_t>;
  // Whether the second candidate occurs in the first at a symbol boundary.
  { view.within(candidate, candidate) } -> std::same_as<bool>;
};

// A fast hash of a byte string.
std::uint64_t hashBytes(std::string_view bytes);

class BytePieces {
 public:
  static constexpr bool kPacked = false;
  using Candidate = std::string;

  explicit BytePieces(ChainStore& store) : store_(store) {}

  // Terminal codes as symbol_codes.h describes them.
  void setUp(const std::vector<char32_t>& points);

  void clearScratch() { scratch_.clear(); }
  std::size_t scratchMark() const { return scratch_.size(); }
  void truncateScratch(std::size_t mark) { scratch_.resize(mark); }
  void appendCode(std::uint32_t code) { scratch_ += codes_[code]; }
  void appendItem(std::uint32_t id) { scratch_ += store_.piece(id); }
  void copyScratch(Candidate& out) const { out.assign(scratch_); }

  static std::uint32_t hash(const Candidate& piece) {
    return static_cast<std::uint32_t>(hashBytes(piece));
  }
  bool equals(std::uint32_t id, const Candidate& piece) const { return store_.piece(id) == piece; }
  std::uint64_t add(const Candidate& piece, std::uint32_t cost) {
    std::uint64_t allocated = 0;
    const std::uint64_t offset = store_.store(piece, allocated);
    allocated += store_.items.push_back({offset, static_cast<std::uint32_t>(piece.size()), cost});
    return allocated;
  }
  std::size_t size() const { return store_.items.size(); }
  std::uint32_t cost(std::uint32_t id) const { return store_.items[id].cost; }
  void setCost(std::uint32_t id, std::uint32_t cost) { store_.items[id].cost = cost; }
  std::uint64_t symbols(std::uint32_t id) const { return store_.items[id].bytes / store_.width; }

  bool within(const Candidate& target, const Candidate& piece) const;

 private:
  ChainStore& store_;
  std::vector<std::string> codes_;
  std::string scratch_;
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
  std::size_t scratchMark() const { return length_; }
  void truncateScratch(std::size_t mark) {
    const std::size_t used = bits_ * mark;
    if (used < 64) key_ &= ~(~std::uint64_t{0} >> used);
    length_ = mark;
  }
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

  static std::uint32_t hash(Candidate key) {
    key ^= key >> 33;
    key *= 0xFF51AFD7ED558CCDull;
    key ^= key >> 33;
    key *= 0xC4CEB9FE1A85EC53ull;
    key ^= key >> 33;
    return static_cast<std::uint32_t>(key);
  }
  bool equals(std::uint32_t id, Candidate key) const { return items_[id].key == key; }
  std::uint64_t add(Candidate key, std::uint32_t cost) { return items_.push_back({key, cost}); }
  std::size_t size() const { return items_.size(); }
  std::uint32_t cost(std::uint32_t id) const { return items_[id].cost; }
  void setCost(std::uint32_t id, std::uint32_t cost) { items_[id].cost = cost; }
  std::uint64_t symbols(std::uint32_t id) const { return lengthOf(items_[id].key); }
  Candidate key(std::uint32_t id) const { return items_[id].key; }
  void release() { items_ = {}; }

  bool within(Candidate target, Candidate piece) const;

 private:
  std::uint64_t lengthOf(std::uint64_t key) const {
    return key == 0 ? 0
                    : (64 - static_cast<std::uint64_t>(__builtin_ctzll(key)) + bits_ - 1) / bits_;
  }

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
