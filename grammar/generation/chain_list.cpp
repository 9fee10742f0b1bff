// The result list over the engine's storage.
#include "grammar/generation/chain_list.h"

#include <algorithm>
#include <cstring>

#include "grammar/core/text.h"
#include "grammar/generation/chain_store.h"
#include "grammar/generation/ranked_walk.h"
#include "grammar/generation/symbol_codes.h"

namespace chaingen {

namespace detail {

ChainList makeChainList(std::shared_ptr<const ChainStore> store,
                        std::vector<std::uint32_t> sortedIds, std::string emptyText) {
  ChainList list;
  list.store_ = std::move(store);
  list.order_ = std::move(sortedIds);
  // Worth its 512 KiB only for long lists.
  if (list.store_->packed && list.packedEntries() >= (std::size_t{1} << 16)) {
    list.chunkText_ = list.store_->chunkText();
  }
  // The empty piece sorts first; it is listed under the empty symbol's text,
  // at that text's sorted place, and only once.
  const bool emptyFirst =
      list.store_->packed
          ? list.packedEntries() != 0 && list.keyOf(0) == 0
          : !list.order_.empty() && list.store_->items[list.order_.front()].bytes == 0;
  if (emptyFirst) {
    list.skip_ = 1;
    const std::u32string emptySymbols = decodeUtf8(emptyText);
    std::size_t low = 0;
    std::size_t high = list.entries();
    std::string text;
    bool duplicate = false;
    while (low < high) {
      const std::size_t middle = low + (high - low) / 2;
      text.clear();
      list.appendEntry(middle, text);
      // The list is in code point order (bytes that are not UTF-8 included).
      const int order = decodeUtf8(text).compare(emptySymbols);
      if (order == 0) {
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

std::size_t ChainList::packedEntries() const {
  return store_->ranked ? static_cast<std::size_t>(store_->ranked->size()) : store_->keys.size();
}

std::uint64_t ChainList::keyOf(std::size_t entry) const {
  return store_->ranked ? store_->ranked->keyAt(entry) : store_->keys[entry];
}

std::size_t ChainList::entries() const {
  if (!store_) return 0;
  return (store_->packed ? packedEntries() : order_.size()) - skip_;
}

void ChainList::appendEntry(std::size_t entry, std::string& out) const {
  entry += skip_;
  if (store_->packed) {
    store_->appendPackedText(keyOf(entry), out);
    if (!store_->lowKeys.empty() && store_->lowKeys[entry] != 0) {
      store_->appendPackedText(store_->lowKeys[entry], out);
    }
  } else {
    store_->appendText(store_->piece(order_[entry]), out);
  }
}

std::optional<std::size_t> ChainList::emptyChainIndex() const {
  if (!hasEmpty_) return std::nullopt;
  return emptyIndex_;
}

std::size_t ChainList::size() const { return entries() + (hasEmpty_ ? 1 : 0); }

void ChainList::appendTo(std::size_t index, std::string& out) const {
  if (hasEmpty_) {
    if (index == emptyIndex_) {
      out.append(emptyText_);
      return;
    }
    if (index > emptyIndex_) --index;
  }
  appendEntry(index, out);
}

void ChainList::appendLines(std::size_t first, std::size_t last, std::string& out) const {
  last = std::min(last, size());
  if (first >= last) return;
  if (store_->packed) {
    // Lines are made in a small buffer (room for the longest packed line and
    // the slack of writePackedText) and then appended: no filling of `out`.
    char buffer[8192];
    constexpr std::size_t kLongest = 4 * 128 + 8 + 1;
    std::size_t used = 0;
    // Chunks of 16 bits hold 16 / bits symbols; bits is 2 or 4 then, known
    // here so that no division is left in the loop.
    const unsigned bits = store_->bits;
    const unsigned perChunk = 16 / bits;
    // Keys of the entries from `keysFrom` on: the stored ones in place, or a
    // block of those made on demand.
    std::uint64_t block[2048];
    const std::uint64_t* keys = nullptr;
    std::size_t keysFrom = 0;
    std::size_t keysHeld = 0;
    const std::size_t entriesEnd = (hasEmpty_ && last > emptyIndex_ ? last - 1 : last) + skip_;
    for (std::size_t i = first; i < last; ++i) {
      if (used + kLongest > sizeof buffer) {
        out.append(buffer, used);
        used = 0;
      }
      if (hasEmpty_ && i == emptyIndex_) {
        out.append(buffer, used);
        used = 0;
        out.append(emptyText_);
        out.push_back('\n');
        continue;
      }
      const std::size_t entry = (hasEmpty_ && i > emptyIndex_ ? i - 1 : i) + skip_;
      if (entry - keysFrom >= keysHeld) {
        keysFrom = entry;
        if (store_->ranked) {
          keysHeld = std::min(std::size(block), entriesEnd - entry);
          store_->ranked->keys(entry, keysHeld, block);
          keys = block;
        } else {
          keysHeld = store_->keys.size() - entry;
          keys = store_->keys.data() + entry;
        }
      }
      char* end = writeWord(keys[entry - keysFrom], buffer + used, bits, perChunk);
      if (!store_->lowKeys.empty() && store_->lowKeys[entry] != 0) {
        end = writeWord(store_->lowKeys[entry], end, bits, perChunk);
      }
      *end++ = '\n';
      used = static_cast<std::size_t>(end - buffer);
    }
    out.append(buffer, used);
    return;
  }
  // Pieces in the arena lie in the order they were found, not in list
  // order: fetch a few ahead so that the reads overlap.
  constexpr std::size_t kItemsAhead = 16;
  constexpr std::size_t kPiecesAhead = 8;
  const bool fetchAhead = store_ && !store_->packed;
  const auto entry = [&](std::size_t index) {
    return (hasEmpty_ && index > emptyIndex_ ? index - 1 : index) + skip_;
  };
  for (std::size_t i = first; i < last; ++i) {
    if (fetchAhead) {
      if (i + kItemsAhead < last && !(hasEmpty_ && i + kItemsAhead == emptyIndex_)) {
        __builtin_prefetch(&store_->items[order_[entry(i + kItemsAhead)]]);
      }
      if (i + kPiecesAhead < last && !(hasEmpty_ && i + kPiecesAhead == emptyIndex_)) {
        __builtin_prefetch(store_->piece(order_[entry(i + kPiecesAhead)]).data());
      }
    }
    appendTo(i, out);
    out.push_back('\n');
  }
}

char* ChainList::writeWord(std::uint64_t key, char* end, unsigned bits, unsigned perChunk) const {
  if (chunkText_.empty()) return store_->writePackedText(key, end);
  // 16 bits of the key at a time, 8 bytes of text each (the slack).
  const auto symbols = static_cast<unsigned>(bits == 2 ? detail::packedSymbols(key, 2)
                                                       : detail::packedSymbols(key, 4));
  for (unsigned chunk = 0; chunk * perChunk < symbols; ++chunk) {
    const std::uint64_t text = chunkText_[(key >> (48 - 16 * chunk)) & 0xFFFF];
    std::memcpy(end + chunk * perChunk, &text, sizeof text);
  }
  return end + symbols;
}

bool ChainList::sharesKeysWith(const ChainList& other) const {
  return store_ && other.store_ && store_->packed && other.store_->packed &&
         store_->lowKeys.empty() && other.store_->lowKeys.empty() &&
         store_->bits == other.store_->bits && store_->points == other.store_->points;
}

std::uint64_t ChainList::keyAt(std::size_t index) const {
  if (hasEmpty_ && index > emptyIndex_) --index;
  return keyOf(index + skip_);
}

void ChainList::keysAt(std::size_t first, std::size_t last, std::uint64_t* out) const {
  if (first >= last) return;
  const std::size_t entry = (hasEmpty_ && first > emptyIndex_ ? first - 1 : first) + skip_;
  if (store_->ranked) {
    store_->ranked->keys(entry, last - first, out);
  } else {
    std::copy_n(store_->keys.data() + entry, last - first, out);
  }
}

std::size_t ChainList::symbolsAt(std::size_t index) const { return symbolsOf(keyAt(index)); }

std::size_t ChainList::symbolsOf(std::uint64_t key) const {
  return detail::packedSymbols(key, store_->bits);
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
