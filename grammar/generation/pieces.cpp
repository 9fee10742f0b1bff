// The two piece representations; see pieces.h.
#include "grammar/generation/pieces.h"

#include <algorithm>
#include <cstring>

#include "grammar/core/run_control.h"
#include "grammar/generation/symbol_codes.h"

namespace chaingen::detail {

// Seeding with the length keeps a zero-padded tail apart from real zero bytes: "a" and "a" plus a
// zero byte load the same last word but start from different seeds. Twelve bytes are mixed as one
// full word and one word holding the last four.
std::uint64_t hashBytes(std::string_view bytes) {
  std::uint64_t h = 0x9E3779B97F4A7C15ull ^ bytes.size();
  std::size_t i = 0;
  const auto mix = [&](std::uint64_t word) {
    h = (h ^ word) * 0xFF51AFD7ED558CCDull;
    h ^= h >> 32;
  };
  for (; i + 8 <= bytes.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes.data() + i, 8);
    mix(word);
  }
  if (i < bytes.size()) {
    std::uint64_t word = 0;
    std::memcpy(&word, bytes.data() + i, bytes.size() - i);
    mix(word);
  }
  h ^= h >> 29;
  h *= 0xC4CEB9FE1A85EC53ull;
  h ^= h >> 32;
  return h;
}

// When `asciiCodes` accepts the alphabet, each code is the character itself in one byte and
// `store.points` is left alone. Otherwise a code is the terminal's index in `width` bytes, and
// `store.points` keeps what maps it back.
std::vector<std::string> setUpByteCodes(ChainStore& store, const std::vector<char32_t>& points) {
  store.identity = asciiCodes(points);
  store.width = store.identity ? 1 : codeWidth(points.size());
  if (!store.identity) store.points = points;
  std::vector<std::string> codes(points.size());
  for (std::size_t index = 0; index < points.size(); ++index) {
    std::string& code = codes[index];
    if (store.identity) {
      code.assign(1, static_cast<char>(points[index]));
    } else {
      code.assign(store.width, '\0');
      writeCode(index, store.width, code.data());
    }
  }
  return codes;
}

void BytePieces::setUp(const std::vector<char32_t>& points) {
  codes_ = setUpByteCodes(store_, points);
}

namespace {

// Polynomial hashing modulo the Mersenne prime 2^61 - 1:
// hash(xy) = hash(x) * kBase^|y| + hash(y).
constexpr std::uint64_t kPrime = (std::uint64_t{1} << 61) - 1;
// Reduced here because `mulMod` expects both factors below kPrime.
constexpr std::uint64_t kBase = 0x1F3D5B79A2C4E68Bull % kPrime;

__extension__ typedef unsigned __int128 Wide;

// Since 2^61 is 1 modulo kPrime, the bits above the low 61 can simply be added to them. With both
// factors below kPrime the sum stays under 2 * kPrime, so one subtraction is enough.
std::uint64_t mulMod(std::uint64_t a, std::uint64_t b) {
  const Wide product = static_cast<Wide>(a) * b;
  const std::uint64_t folded =
      static_cast<std::uint64_t>(product & kPrime) + static_cast<std::uint64_t>(product >> 61);
  return folded >= kPrime ? folded - kPrime : folded;
}

std::uint64_t addMod(std::uint64_t a, std::uint64_t b) {
  const std::uint64_t sum = a + b;
  return sum >= kPrime ? sum - kPrime : sum;
}

// Square and multiply: exponent 5, binary 101, multiplies in kBase^1 and kBase^4.
std::uint64_t powerOfBase(std::uint64_t exponent) {
  std::uint64_t result = 1;
  for (std::uint64_t square = kBase; exponent != 0; exponent >>= 1) {
    if (exponent & 1) result = mulMod(result, square);
    square = mulMod(square, square);
  }
  return result;
}

// One is added to each byte so that leading zero bytes count: a single zero byte hashes to 1, the
// empty string to 0.
std::uint64_t polynomial(std::string_view bytes) {
  std::uint64_t hash = 0;
  for (char c : bytes) hash = addMod(mulMod(hash, kBase), static_cast<unsigned char>(c) + 1u);
  return hash;
}

std::uint32_t mix(std::uint64_t hash) {
  hash ^= hash >> 33;
  hash *= 0xFF51AFD7ED558CCDull;
  hash ^= hash >> 33;
  return static_cast<std::uint32_t>(hash);
}

}  // namespace

// Pieces of 100 and then 60 bytes: the first is copied and noted in `seen_`, the second brings the
// length to 160, over kInline, so both ids become a rope. After a terminal code, or a sixth piece
// while still copying, `onlyItems_` is false and the candidate stays plain bytes at any length, as
// ids alone could no longer describe it.
void BytePieces::appendItem(std::uint32_t id) {
  const Item& item = store_.items[id];
  const std::uint64_t length = scratch_.length + item.bytes;
  if (scratch_.partCount > 0) {
    scratch_.parts[scratch_.partCount++] = id;
  } else if (length <= kInline || !onlyItems_ || seenCount_ == kMaxParts) {
    appendContent(id, scratch_.bytes);
    if (seenCount_ < kMaxParts) {
      seen_[seenCount_++] = id;
    } else {
      onlyItems_ = false;
    }
  } else {
    // Too long to copy: the pieces so far and this one make a rope.
    std::copy(seen_.begin(), seen_.begin() + seenCount_, scratch_.parts.begin());
    scratch_.parts[seenCount_] = id;
    scratch_.partCount = seenCount_ + 1;
    scratch_.bytes.clear();
  }
  scratch_.length = length;
}

// A rope gets the same value as its bytes laid flat, so equal chains built in different ways meet
// under one hash. For parts of 100 and 60 bytes it is h1 * kBase^60 + h2.
std::uint32_t BytePieces::longHash(Candidate& piece) const {
  if (piece.partCount == 0) {
    piece.polynomial = polynomial(piece.bytes);
  } else {
    std::uint64_t hash = 0;
    for (std::uint32_t i = 0; i < piece.partCount; ++i) {
      const std::uint32_t part = piece.parts[i];
      hash = addMod(mulMod(hash, powerOfBase(store_.items[part].bytes)), polynomialOf(part));
    }
    piece.polynomial = hash;
  }
  return mix(piece.polynomial);
}

// A long item's value was stored by `add`; others are hashed again from their bytes.
std::uint64_t BytePieces::polynomialOf(std::uint32_t id) const {
  const Item& item = store_.items[id];
  if ((item.offset & kLong) != 0) return longs_[item.offset & ~kLong].polynomial;
  return polynomial(store_.piece(item));
}

// Equal hashes prove nothing, so the whole contents are compared. The buffers are shared members,
// so const calls on one object must not overlap.
bool BytePieces::longEquals(std::uint32_t id, const Candidate& piece) const {
  left_.clear();
  right_.clear();
  appendContent(id, left_);
  appendContent(piece, right_);
  return left_ == right_;
}

// Ropes may hold ropes; an explicit stack avoids deep recursion.
void BytePieces::appendContent(std::uint32_t id, std::string& out) const {
  stack_.assign(1, id);
  while (!stack_.empty()) {
    const Item& item = store_.items[stack_.back()];
    stack_.pop_back();
    if ((item.offset & kLong) == 0) {
      out += store_.piece(item);
      continue;
    }
    const Long& info = longs_[item.offset & ~kLong];
    if (info.partCount == 0) {
      out += store_.piece(Item{info.leaf, item.bytes, 0});
    } else {
      // Pushed last to first, so that the first part is popped and written first.
      for (std::uint32_t i = info.partCount; i-- > 0;) stack_.push_back(info.parts[i]);
    }
  }
}

void BytePieces::appendContent(const Candidate& piece, std::string& out) const {
  if (piece.partCount == 0) {
    out += piece.bytes;
    return;
  }
  for (std::uint32_t i = 0; i < piece.partCount; ++i) appendContent(piece.parts[i], out);
}

std::uint64_t BytePieces::add(const Candidate& piece, std::uint32_t cost) {
  // Checked before anything is stored, so a refused piece leaves no trace.
  if (piece.length > 0x7FFFFFFFu) throw OutOfBudget{};
  Item item{0, static_cast<std::uint32_t>(piece.length), cost};
  // Charged what it uses: the store's chunks are mapped as they fill.
  std::uint64_t charged = sizeof(Item);
  if (piece.length <= kInline) {
    item.offset = store_.store(piece.bytes);
    charged += piece.length;
  } else {
    Long info{};
    if (piece.partCount == 0) {
      info.polynomial = polynomial(piece.bytes);
      info.leaf = store_.store(piece.bytes);
      charged += piece.length;
    } else {
      // `longHash` writes into its argument, and `piece` is const.
      Candidate copy = piece;
      longHash(copy);
      info.polynomial = copy.polynomial;
      info.parts = piece.parts;
      info.partCount = piece.partCount;
    }
    // The index is taken before the push, so it names the entry about to be added; kLong marks it
    // as an index and not an arena offset.
    item.offset = kLong | longs_.size();
    longs_.push_back(info);
    charged += sizeof(Long);
  }
  store_.items.push_back(item);
  return charged;
}

// Clears the kLong mark, so a second call returns 0. Ropes that name this item stay valid, since
// they refer to it by id and then read its bytes directly.
std::uint64_t BytePieces::settle(std::uint32_t id) {
  Item& item = store_.items[id];
  if ((item.offset & kLong) == 0) return 0;
  const Long& info = longs_[item.offset & ~kLong];
  if (info.partCount == 0) {
    item.offset = info.leaf;
    return 0;
  }
  left_.clear();
  // Must run while `offset` still leads to the rope's parts.
  appendContent(id, left_);
  item.offset = store_.store(left_);
  return left_.size();
}

// At 2 bits a symbol, 32 symbols fit and 33 do not; a negative `longest` never fits.
bool PackedPieces::fits(std::size_t terminals, std::int64_t longest) {
  return longest >= 0 && static_cast<std::uint64_t>(longest) * bitsPerSymbol(terminals) <= 64;
}

// Must come before any `appendCode` or `appendItem`, whose shifts depend on `bits_`.
void PackedPieces::setUp(const std::vector<char32_t>& points) {
  bits_ = bitsPerSymbol(points.size());
  store_.packed = true;
  store_.bits = bits_;
  store_.setPackedPoints(points);
}

}  // namespace chaingen::detail
