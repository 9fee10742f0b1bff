// The two piece representations; see pieces.h.
#include "grammar/pieces.h"

#include <cstring>

#include "grammar/symbol_codes.h"

namespace chaingen::detail {

// Eight bytes are mixed at a time, then the tail as one zero-padded word: 11 bytes make one full
// word and a tail of 3. The length in the seed sets apart strings that differ only in trailing
// zero bytes.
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

void BytePieces::setUp(const std::vector<char32_t>& points) {
  store_.identity = asciiCodes(points);
  store_.width = store_.identity ? 1 : codeWidth(points.size());
  if (!store_.identity) store_.points = points;
  codes_.resize(points.size());
  for (std::size_t index = 0; index < points.size(); ++index) {
    std::string& code = codes_[index];
    if (store_.identity) {
      code.assign(1, static_cast<char>(points[index]));
    } else {
      // The string gets its full width first, because `writeCode` fills the buffer in place.
      code.assign(store_.width, '\0');
      writeCode(index, store_.width, code.data());
    }
  }
}

// A byte match can straddle two symbols, so only offsets divisible by the width count. With width
// 2, a match at 3 is passed over and the search resumes at 4.
bool BytePieces::within(const Candidate& target, const Candidate& piece) const {
  for (std::size_t at = target.find(piece); at != std::string::npos;
       at = target.find(piece, at + 1)) {
    if (at % store_.width == 0) return true;
  }
  return false;
}

// At 3 bits a symbol, 21 symbols take 63 bits and fit; 22 need 66 and do not.
bool PackedPieces::fits(std::size_t terminals, std::int64_t longest) {
  return longest >= 0 && static_cast<std::uint64_t>(longest) * bitsPerSymbol(terminals) <= 64;
}

void PackedPieces::setUp(const std::vector<char32_t>& points) {
  bits_ = bitsPerSymbol(points.size());
  store_.packed = true;
  store_.bits = bits_;
  store_.setPackedPoints(points);
}

bool PackedPieces::within(Candidate target, Candidate piece) const {
  const std::uint64_t n = lengthOf(target);
  const std::uint64_t m = lengthOf(piece);
  if (m > n) return false;
  if (m == 0) return true;
  // The mask keeps the top `m` symbols, since keys are filled from the high end: 3 bits and m = 2
  // keep the top 6 bits. A full word is handled apart because shifting by 64 is undefined.
  const std::uint64_t mask =
      bits_ * m >= 64 ? ~std::uint64_t{0} : ~(~std::uint64_t{0} >> (bits_ * m));
  for (std::uint64_t at = 0; at + m <= n; ++at) {
    if (((target << (bits_ * at)) & mask) == piece) return true;
  }
  return false;
}

}  // namespace chaingen::detail
