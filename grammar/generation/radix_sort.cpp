// The radix sorts of the listed pieces; see radix_sort.h.
#include "grammar/generation/radix_sort.h"

#include <algorithm>
#include <new>

#include "grammar/core/run_control.h"
#include "grammar/generation/symbol_codes.h"

namespace chaingen::detail {

KeyPacker::KeyPacker(const ChainStore& store, const std::vector<std::uint32_t>& ids)
    : store_(store) {
  std::size_t terminals = store.identity ? 0 : store.points.size();
  if (store.identity) {
    // Ranks of the ASCII bytes that occur in the pieces are their order.
    bool seen[256] = {};
    for (std::uint32_t id : ids) {
      for (char c : store.piece(id)) seen[static_cast<unsigned char>(c)] = true;
    }
    for (int b = 0; b < 256; ++b) {
      if (seen[b]) rank_[b] = static_cast<std::uint32_t>(++terminals);
    }
  }
  bits_ = bitsPerSymbol(terminals);
  perKey_ = 64 / bits_;
}

std::uint64_t KeyPacker::key(std::string_view piece, std::size_t depth) const {
  std::uint64_t key = 0;
  const std::size_t width = store_.width;
  std::size_t at = depth * width;
  for (std::size_t j = 0; j < perKey_ && at + width <= piece.size(); ++j, at += width) {
    const std::uint64_t rank = store_.identity ? rank_[static_cast<unsigned char>(piece[at])]
                                               : readCode(piece.data() + at, store_.width) + 1u;
    key |= rank << (64 - bits_ * (j + 1));
  }
  return key;
}

namespace {

// The bits of the first pass of a long list of words.
constexpr int kTopBits = 12;

#pragma pack(push, 4)
struct KeyedId {
  std::uint64_t key;  // the piece's next symbols, packed; see KeyPacker
  std::uint32_t id;
};
#pragma pack(pop)

// LSD radix sort of 64-bit words, over the bits in which they differ,
// `kBits` of them a pass. The passes go back and forth between the two
// arrays; the answer is whether the sorted words ended up in `buffer` (an
// odd number of passes), so that no pass is spent copying them back.
// `counts` is working memory, kept between calls.
template <int kBits>
bool radixSortWords(std::uint64_t* data, std::uint64_t* buffer, std::size_t n,
                    const std::atomic<bool>* stop, std::vector<std::size_t>& counts) {
  std::uint64_t differing = 0;
  for (std::size_t i = 0; i < n; ++i) differing |= data[i] ^ data[0];
  if (differing == 0) return false;
  const int low = __builtin_ctzll(differing);
  const int high = 64 - __builtin_clzll(differing);
  constexpr std::size_t kBuckets = std::size_t{1} << kBits;
  const int passes = (high - low + kBits - 1) / kBits;
  counts.assign(static_cast<std::size_t>(passes) * kBuckets, 0);
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint64_t word = data[i] >> low;
    for (int pass = 0; pass < passes; ++pass) {
      ++counts[static_cast<std::size_t>(pass) * kBuckets +
               ((word >> (kBits * pass)) & (kBuckets - 1))];
    }
  }
  std::uint64_t* from = data;
  std::uint64_t* to = buffer;
  for (int pass = 0; pass < passes; ++pass) {
    checkStop(stop);
    std::size_t* offsets = counts.data() + static_cast<std::size_t>(pass) * kBuckets;
    std::size_t sum = 0;
    for (std::size_t b = 0; b < kBuckets; ++b) {
      const std::size_t count = offsets[b];
      offsets[b] = sum;
      sum += count;
    }
    const int shift = low + kBits * pass;
    for (std::size_t i = 0; i < n; ++i)
      to[offsets[(from[i] >> shift) & (kBuckets - 1)]++] = from[i];
    std::swap(from, to);
  }
  return from != data;
}

}  // namespace

std::size_t sortBytesPerPiece() { return sizeof(KeyedId); }

void sortKeys(LargeArray<std::uint64_t>& keys, const std::atomic<bool>* stop) {
  const std::size_t n = keys.size();
  if (n < 2) return;
  if (n < 256) {
    std::sort(keys.begin(), keys.end());
    return;
  }
  LargeArray<std::uint64_t> buffer(n);
  std::uint64_t differing = 0;
  for (const std::uint64_t key : keys) differing |= key ^ keys[0];
  const int high = differing == 0 ? 0 : 64 - __builtin_clzll(differing);
  std::vector<std::size_t> counts;
  if (n < (std::size_t{1} << 16) || high <= kTopBits) {
    if (radixSortWords<11>(keys.data(), buffer.data(), n, stop, counts)) keys = std::move(buffer);
    return;
  }
  // Long lists: one pass over the whole list by the top 12 of the bits in
  // which the keys differ, then each part (a few thousand keys on average)
  // sorted on its own while it is in the cache.
  const int shift = high - kTopBits;
  std::vector<std::size_t> offsets((std::size_t{1} << kTopBits) + 1);
  const auto digit = [shift](std::uint64_t key) {
    return static_cast<std::size_t>(key >> shift) & ((std::size_t{1} << kTopBits) - 1);
  };
  for (const std::uint64_t key : keys) ++offsets[digit(key) + 1];
  std::size_t largest = 0;
  for (std::size_t d = 1; d < offsets.size(); ++d) {
    largest = std::max(largest, offsets[d]);
    offsets[d] += offsets[d - 1];
  }
  checkStop(stop);
  {
    std::vector<std::size_t> next(offsets.begin(), offsets.end() - 1);
    for (const std::uint64_t key : keys) buffer[next[digit(key)]++] = key;
  }
  keys = LargeArray<std::uint64_t>();
  std::vector<std::uint64_t> scratch(largest);
  for (std::size_t d = 0; d + 1 < offsets.size(); ++d) {
    std::uint64_t* part = buffer.data() + offsets[d];
    const std::size_t size = offsets[d + 1] - offsets[d];
    if (size < 64) {
      std::sort(part, part + size);
    } else if (radixSortWords<11>(part, scratch.data(), size, stop, counts)) {
      std::copy(scratch.begin(), scratch.begin() + static_cast<std::ptrdiff_t>(size), part);
    }
  }
  keys = std::move(buffer);
}

namespace {

// Puts `ids` in id order, which is the order the pieces lie in memory, so
// that their keys are read in that order.
void putInIdOrder(const ChainStore& store, std::vector<std::uint32_t>& ids) {
  std::vector<bool> present(store.items.size());
  for (std::uint32_t id : ids) present[id] = true;
  std::size_t next = 0;
  for (std::uint32_t id = 0; id < present.size(); ++id) {
    if (present[id]) ids[next++] = id;
  }
}

// A range still to sort: its pieces agree on their first `depth` symbols and
// on the key bytes above `digit`.
struct Range {
  std::size_t begin, end, depth;
  int digit;  // next key byte, 7 (most significant) down to 0; -1: key used up
};

// The sort of keyed pieces by ranges, most significant byte first.
class PieceSorter {
 public:
  PieceSorter(const ChainStore& store, const KeyPacker& packer, KeyedId* keyed)
      : store_(store), packer_(packer), perKey_(packer.symbolsPerKey()), keyed_(keyed) {}

  void sort(std::size_t n, const std::atomic<bool>* stop) {
    stack_.push_back({0, n, 0, 7});
    std::size_t sorted = 0;  // elements handled since the last look at `stop`
    while (!stack_.empty()) {
      const Range range = stack_.back();
      if ((sorted += range.end - range.begin) >= (std::size_t{1} << 20)) {
        checkStop(stop);
        sorted = 0;
      }
      stack_.pop_back();
      if (range.digit < 0) {
        goPastKey(range);
      } else if (range.end - range.begin <= 32) {
        sortFew(range);
      } else {
        distribute(range);
      }
    }
  }

 private:
  std::size_t symbolsOf(std::uint32_t id) const { return store_.items[id].bytes / store_.width; }

  // Equal keys: the piece that ends within them (at most one, pieces being
  // distinct) comes first, the rest go on with the next symbols.
  void goPastKey(const Range& range) {
    KeyedId* data = keyed_ + range.begin;
    const std::size_t count = range.end - range.begin;
    std::size_t first = 0;
    for (std::size_t i = 0; i < count; ++i) {
      if (symbolsOf(data[i].id) <= range.depth + perKey_) {
        std::swap(data[i], data[0]);
        first = 1;
        break;
      }
    }
    const std::size_t depth = range.depth + perKey_;
    for (std::size_t i = first; i < count; ++i) {
      data[i].key = packer_.key(store_.piece(data[i].id), depth);
    }
    if (count - first > 1) stack_.push_back({range.begin + first, range.end, depth, 7});
  }

  // A short range by comparisons; groups of equal keys go on past the key.
  void sortFew(const Range& range) {
    KeyedId* data = keyed_ + range.begin;
    const std::size_t count = range.end - range.begin;
    std::sort(data, data + count, [](const KeyedId& a, const KeyedId& b) { return a.key < b.key; });
    for (std::size_t group = 0; group < count;) {
      std::size_t groupEnd = group + 1;
      while (groupEnd < count && data[groupEnd].key == data[group].key) ++groupEnd;
      if (groupEnd - group > 1) {
        stack_.push_back({range.begin + group, range.begin + groupEnd, range.depth, -1});
      }
      group = groupEnd;
    }
  }

  // In-place distribution by one key byte (American flag sort).
  void distribute(const Range& range) {
    KeyedId* data = keyed_ + range.begin;
    const std::size_t count = range.end - range.begin;
    const int shift = 8 * range.digit;
    std::size_t counts[256] = {};
    for (std::size_t i = 0; i < count; ++i) ++counts[(data[i].key >> shift) & 0xFF];
    const std::size_t firstDigit = (data[0].key >> shift) & 0xFF;
    if (counts[firstDigit] == count) {
      stack_.push_back({range.begin, range.end, range.depth, range.digit - 1});
      return;
    }
    std::size_t heads[256];
    std::size_t tails[256];
    std::size_t sum = 0;
    for (int b = 0; b < 256; ++b) heads[b] = sum, sum += counts[b], tails[b] = sum;
    for (std::size_t b = 0; b < 256; ++b) {
      while (heads[b] < tails[b]) {
        KeyedId moving = data[heads[b]];
        std::size_t target = (moving.key >> shift) & 0xFF;
        while (target != b) {
          std::swap(moving, data[heads[target]++]);
          target = (moving.key >> shift) & 0xFF;
        }
        data[heads[b]++] = moving;
      }
    }
    std::size_t begin = range.begin;
    for (int b = 0; b < 256; ++b) {
      if (counts[b] > 1) stack_.push_back({begin, begin + counts[b], range.depth, range.digit - 1});
      begin += counts[b];
    }
  }

  const ChainStore& store_;
  const KeyPacker& packer_;
  const std::size_t perKey_;
  KeyedId* keyed_;
  std::vector<Range> stack_;
};

}  // namespace

void sortPieces(const ChainStore& store, std::vector<std::uint32_t>& ids,
                LargeArray<std::uint64_t> space, const std::atomic<bool>* stop) {
  const std::size_t n = ids.size();
  if (n < 2) return;
  const KeyPacker packer(store, ids);
  putInIdOrder(store, ids);
  if (space.size() * sizeof(std::uint64_t) < n * sizeof(KeyedId)) {
    space = LargeArray<std::uint64_t>((n * sizeof(KeyedId) + 7) / 8);
  }
  KeyedId* keyed = new (space.data()) KeyedId[n];
  for (std::size_t i = 0; i < n; ++i) keyed[i] = {packer.key(store.piece(ids[i]), 0), ids[i]};
  PieceSorter(store, packer, keyed).sort(n, stop);
  for (std::size_t i = 0; i < n; ++i) ids[i] = keyed[i].id;
}

}  // namespace chaingen::detail
