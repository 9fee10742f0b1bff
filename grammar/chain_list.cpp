// The result list over the engine's storage, and the text of its pieces.
#include "grammar/chain_list.h"

#include <algorithm>
#include <cstring>

#include "grammar/chain_store.h"
#include "grammar/text.h"

namespace chaingen {

namespace detail {

// Pieces are packed one after another into chunks, and a piece never spans two of them. The
// returned offset names the chunk in its high 32 bits and the position in its low 32 bits:
// position 40 of the second chunk is (1 << 32) | 40.
std::uint64_t ChainStore::store(std::string_view bytes, std::uint64_t& allocated) {
  // The first call opens a chunk even for an empty piece, since the offset needs a last chunk to
  // refer to. When a piece does not fit, the rest of the current chunk stays unused.
  if (arena.empty() || arenaUsed + bytes.size() > arena.back().size()) {
    // A piece longer than the usual chunk gets a chunk of exactly its own size.
    const std::size_t size = std::max(kArenaChunk, bytes.size());
    arena.emplace_back(size);
    arenaUsed = 0;
    allocated += size;
  }
  const std::uint64_t offset = (std::uint64_t{arena.size() - 1} << 32) | arenaUsed;
  // An empty view may hold a null pointer, which memcpy must not be given even for zero bytes.
  if (!bytes.empty()) std::memcpy(arena.back().data() + arenaUsed, bytes.data(), bytes.size());
  arenaUsed += bytes.size();
  return offset;
}

void ChainStore::appendText(std::string_view piece, std::string& out) const {
  if (identity) {
    out.append(piece);
    return;
  }
  // Each symbol takes `width` bytes, read as base-255 digits with the highest first and each
  // stored plus one, so no byte is zero. With width 2, the bytes 2 and 3 give 1 * 255 + 2 = 257,
  // an index into `points`.
  for (std::size_t i = 0; i + width <= piece.size(); i += width) {
    std::uint32_t index = 0;
    for (std::uint32_t k = 0; k < width; ++k) {
      index = index * 255 + (static_cast<unsigned char>(piece[i + k]) - 1u);
    }
    appendUtf8(out, points[index]);
  }
}

ChainList makeChainList(std::shared_ptr<const ChainStore> store,
                        std::vector<std::uint32_t> sortedIds, std::string emptyText) {
  ChainList list;
  list.store_ = std::move(store);
  list.order_ = std::move(sortedIds);
  // The empty piece sorts first; it is listed under the empty symbol's text,
  // at that text's sorted place, and only once.
  if (!list.order_.empty() && list.store_->items[list.order_.front()].bytes == 0) {
    list.order_.erase(list.order_.begin());
    std::size_t low = 0;
    std::size_t high = list.order_.size();
    std::string text;
    bool duplicate = false;
    // Finds the first chain whose text sorts after the empty text, which requires the ids to be in
    // the order of their decoded texts. For "a", "c" and the empty text "b" it ends at 1, so the
    // list reads a, b, c.
    while (low < high) {
      const std::size_t middle = low + (high - low) / 2;
      text.clear();
      list.store_->appendText(list.store_->piece(list.order_[middle]), text);
      const int order = text.compare(emptyText);
      if (order == 0) {
        // A real chain already reads like the empty text, so the empty piece stays removed and the
        // list shows that text once.
        duplicate = true;
        break;
      }
      if (order < 0) {
        low = middle + 1;
      } else {
        high = middle;
      }
    }
    if (!duplicate) {
      list.hasEmpty_ = true;
      list.emptyIndex_ = low;
      list.emptyText_ = std::move(emptyText);
    }
  }
  return list;
}

}  // namespace detail

ChainList::ChainList() = default;
ChainList::~ChainList() = default;
ChainList::ChainList(ChainList&&) noexcept = default;
ChainList& ChainList::operator=(ChainList&&) noexcept = default;

std::size_t ChainList::size() const { return order_.size() + (hasEmpty_ ? 1 : 0); }

void ChainList::appendTo(std::size_t index, std::string& out) const {
  if (hasEmpty_) {
    if (index == emptyIndex_) {
      out.append(emptyText_);
      return;
    }
    // The empty chain has no id in `order_`, so later entries sit one place lower there: with
    // `emptyIndex_` 1, list index 2 reads `order_[1]`.
    if (index > emptyIndex_) --index;
  }
  store_->appendText(store_->piece(order_[index]), out);
}

void ChainList::appendLines(std::size_t first, std::size_t last, std::string& out) const {
  last = std::min(last, size());
  // Chains lie in memory in the order they were found, not in list order:
  // fetch a few ahead so that the reads overlap.
  constexpr std::size_t kItemsAhead = 16;
  constexpr std::size_t kPiecesAhead = 8;
  // The same index shift as in appendTo; it has no answer for the empty entry itself, which is why
  // both prefetches skip it.
  const auto entry = [&](std::size_t index) {
    return hasEmpty_ && index > emptyIndex_ ? index - 1 : index;
  };
  for (std::size_t i = first; i < last; ++i) {
    // The item is fetched further ahead than the piece because finding the piece's address reads
    // the item, which should have arrived by then.
    if (i + kItemsAhead < last && !(hasEmpty_ && i + kItemsAhead == emptyIndex_)) {
      __builtin_prefetch(&store_->items[order_[entry(i + kItemsAhead)]]);
    }
    if (i + kPiecesAhead < last && !(hasEmpty_ && i + kPiecesAhead == emptyIndex_)) {
      __builtin_prefetch(store_->piece(order_[entry(i + kPiecesAhead)]).data());
    }
    appendTo(i, out);
    out.push_back('\n');
  }
}

std::string ChainList::at(std::size_t index) const {
  std::string text;
  appendTo(index, text);
  return text;
}

std::vector<std::string> ChainList::toVector() const {
  std::vector<std::string> all;
  all.reserve(size());
  for (std::size_t i = 0; i < size(); ++i) all.push_back(at(i));
  return all;
}

}  // namespace chaingen
