// The sorted, duplicate-free list of chains that a run produces.
//
// Chains are kept in the engine's compact storage and turned into UTF-8 text
// on demand, so two million chains cost little more than their bytes; a
// walked grammar's are not kept at all but made from their ranks when read
// (ranked_walk.h), so the list costs a small table at any size. The
// order is by code point (the same as by UTF-8 bytes), which keeps identical
// chains adjacent.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace chaingen {

class ChainList;

namespace detail {
struct ChainStore;
// Builds a list from engine storage: `sortedIds` are items in sorted order;
// an item with an empty piece, if any, is listed as `emptyText`.
ChainList makeChainList(std::shared_ptr<const ChainStore> store,
                        std::vector<std::uint32_t> sortedIds, std::string emptyText);
}  // namespace detail

class ChainList {
 public:
  ChainList();
  ~ChainList();
  ChainList(ChainList&&) noexcept;
  ChainList& operator=(ChainList&&) noexcept;
  ChainList(const ChainList&) = delete;
  ChainList& operator=(const ChainList&) = delete;

  std::size_t size() const;
  bool empty() const { return size() == 0; }

  // The chain at `index` (0-based) as UTF-8; the empty chain shows as the
  // run's empty symbol.
  std::string at(std::size_t index) const;

  // Appends the chain at `index` to `out` (no allocation when `out` has room).
  void appendTo(std::size_t index, std::string& out) const;

  // Appends the chains from `first` up to `last`, each followed by a line
  // feed, to `out`: the fast way to write many of them.
  void appendLines(std::size_t first, std::size_t last, std::string& out) const;

  // Where the empty chain is listed (under the empty symbol's text), if it
  // is; nothing when it is not derived or its text equals a listed chain's.
  std::optional<std::size_t> emptyChainIndex() const;

  // Whether both lists hold packed chains of one word over the same
  // terminals; their `keyAt`s then order the chains of both as the chains
  // are ordered.
  bool sharesKeysWith(const ChainList& other) const;
  // The number that orders the chain at `index` (packed lists; not at the
  // empty chain's index), and its symbols.
  std::uint64_t keyAt(std::size_t index) const;
  std::size_t symbolsAt(std::size_t index) const;
  // The keys of the chains from `first` up to `last` (packed lists; a range
  // without the empty chain's index) into `out`: the fast way to read many.
  void keysAt(std::size_t first, std::size_t last, std::uint64_t* out) const;
  std::size_t symbolsOf(std::uint64_t key) const;

  // All chains, for tests and small results.
  std::vector<std::string> toVector() const;

 private:
  friend ChainList detail::makeChainList(std::shared_ptr<const detail::ChainStore>,
                                         std::vector<std::uint32_t>, std::string);
  // Entries (pieces) in sorted order: `order_` for pieces in the arena, the
  // store's `keys` for packed ones. `skip_` leaves out the empty piece.
  std::size_t entries() const;
  // Packed lists: their entries, stored or made on demand, and the key of one.
  std::size_t packedEntries() const;
  std::uint64_t keyOf(std::size_t entry) const;
  void appendEntry(std::size_t entry, std::string& out) const;
  // Writes the text of one word of packed ranks at `end`; returns its end.
  char* writeWord(std::uint64_t key, char* end, unsigned bits, unsigned perChunk) const;

  std::shared_ptr<const detail::ChainStore> store_;
  // For long packed lists whose symbols are a byte of text each: the text of
  // every 16 bits of a key (detail::ChainStore::chunkText).
  std::vector<std::uint64_t> chunkText_;
  std::vector<std::uint32_t> order_;  // item ids in sorted order
  std::size_t skip_ = 0;
  // The empty chain's text sits at this index of the list, if listed at all.
  std::size_t emptyIndex_ = 0;
  bool hasEmpty_ = false;
  std::string emptyText_;
};

}  // namespace chaingen
