// The engine's storage of pieces: the arena, and the text of a piece in
// either representation; see chain_store.h.
#include "grammar/generation/chain_store.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "grammar/core/text.h"
#include "grammar/generation/symbol_codes.h"

namespace chaingen::detail {

// Copies pieces into an arena and turns them back into UTF-8 text, from symbol codes or from
// packed words. Each stored piece lies whole in one chunk, so a single view can cover it. For
// packed words, setPackedPoints must run first, with `bits` already set: it builds the per-rank
// and per-byte texts that the decoders read.
std::uint64_t ChainStore::store(std::string_view bytes) {
  // A piece that doesn't fit starts a new chunk, and the old chunk's tail stays unused; a piece
  // longer than kArenaChunk gets a chunk of its own size.
  if (arena.empty() || arenaUsed + bytes.size() > arena.back().size()) {
    const std::size_t size = std::max(kArenaChunk, bytes.size());
    arena.emplace_back(size);
    arenaUsed = 0;
  }
  const std::uint64_t offset = (std::uint64_t{arena.size() - 1} << 32) | arenaUsed;
  if (!bytes.empty()) std::memcpy(arena.back().data() + arenaUsed, bytes.data(), bytes.size());
  arenaUsed += bytes.size();
  return offset;
}

void ChainStore::appendText(std::string_view piece, std::string& out) const {
  if (identity) {
    out.append(piece);
    return;
  }
  for (std::size_t i = 0; i + width <= piece.size(); i += width) {
    appendUtf8(out, points[readCode(piece.data() + i, width)]);
  }
}

void ChainStore::setPackedPoints(std::vector<char32_t> codePoints) {
  points = std::move(codePoints);
  rankText.clear();
  for (char32_t point : points) {
    std::string text;
    appendUtf8(text, point);
    Utf8 utf8{};
    std::memcpy(utf8.bytes, text.data(), text.size());
    utf8.length = static_cast<std::uint32_t>(text.size());
    rankText.push_back(utf8);
  }
  byteText.clear();
  const bool oneByteEach = std::all_of(rankText.begin(), rankText.end(),
                                       [](const Utf8& text) { return text.length == 1; });
  // An empty byteText sends writePackedText down its rank-by-rank path. With 3 bits, for instance,
  // a symbol would straddle two key bytes.
  if (!oneByteEach || 8 % bits != 0) return;
  const unsigned perByte = 8 / bits;
  const unsigned mask = (1u << bits) - 1;
  byteText.resize(256);
  for (unsigned value = 0; value < 256; ++value) {
    ByteText& entry = byteText[value];
    entry = {};
    for (unsigned k = 0; k < perByte; ++k) {
      // With 2 bits, value 0x60 reads as ranks 1, 2, 0: the texts of points 0 and 1, then the end.
      const unsigned rank = (value >> (8 - bits * (k + 1))) & mask;
      if (rank == 0 || rank > rankText.size()) {
        entry.ends = true;
        break;
      }
      entry.bytes[entry.length++] = rankText[rank - 1].bytes[0];
    }
  }
}

std::vector<std::uint64_t> ChainStore::chunkText() const {
  if (byteText.empty() || (bits != 2 && bits != 4)) return {};
  const unsigned perByte = 8 / bits;
  std::uint64_t ofByte[256];
  for (unsigned value = 0; value < 256; ++value) {
    ofByte[value] = 0;
    std::memcpy(&ofByte[value], byteText[value].bytes, perByte);
  }
  std::vector<std::uint64_t> table(std::size_t{1} << 16);
  for (unsigned value = 0; value < table.size(); ++value) {
    // The high byte holds the earlier symbols, so its text takes the low bytes of the entry.
    std::uint64_t text = ofByte[value >> 8] | (ofByte[value & 0xFF] << (8 * perByte));
    if constexpr (std::endian::native == std::endian::big) text = __builtin_bswap64(text);
    table[value] = text;
  }
  return table;
}

char* ChainStore::writePackedText(std::uint64_t key, char* out) const {
  if (!byteText.empty()) {
    for (int shift = 56; shift >= 0; shift -= 8) {
      const ByteText& entry = byteText[(key >> shift) & 0xFF];
      // The copy is a fixed eight bytes while `out` moves by the text's length, so bytes past the
      // returned end may be overwritten.
      std::memcpy(out, entry.bytes, sizeof entry.bytes);
      out += entry.length;
      if (entry.ends) break;
    }
    return out;
  }
  const std::uint64_t mask = (std::uint64_t{1} << bits) - 1;
  // Bits left over at the bottom, too few for a symbol, are never read.
  for (unsigned used = bits; used <= 64; used += bits) {
    const std::uint64_t rank = (key >> (64 - used)) & mask;
    if (rank == 0) break;
    const Utf8& text = rankText[rank - 1];
    std::memcpy(out, text.bytes, 4);
    out += text.length;
  }
  return out;
}

void ChainStore::appendPackedText(std::uint64_t key, std::string& out) const {
  // At 1 bit a symbol, a key holds up to 64 symbols of at most 4 bytes each.
  char text[4 * 64];
  out.append(text, static_cast<std::size_t>(writePackedText(key, text) - text));
}

}  // namespace chaingen::detail
