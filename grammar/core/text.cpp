// UTF-8 decoding and encoding with lossless escapes for invalid bytes, and
// symbol-level substring search.
#include "grammar/core/text.h"

namespace chaingen {
namespace {

// Converts between UTF-8 bytes and code points so that any byte string survives the round trip.
// One strict decoder serves both the validity check and the symbol reader, which turns each byte
// the decoder rejects into an escape that the encoder writes back as that byte. Searching and
// counting then work on whole symbols.
constexpr char32_t kEscapeBase = 0xDC00;  // invalid byte b decodes to U+DC00 + b

// Length of the valid UTF-8 sequence starting at text[i], with its code
// point, or 0 when the bytes there are not a valid sequence.
std::size_t decodeOne(std::string_view text, std::size_t i, char32_t& out) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  if (lead < 0x80) {
    out = lead;
    return 1;
  }
  std::size_t length = 0;
  char32_t value = 0;
  char32_t minimum = 0;
  // Leads 0xC0 and 0xC1 are left out because they could only start overlong forms of ASCII.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, value = lead & 0x1Fu, minimum = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, value = lead & 0x0Fu, minimum = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, value = lead & 0x07u, minimum = 0x10000;
  } else {
    return 0;
  }
  if (i + length > text.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    const unsigned char next = byte(i + k);
    if ((next & 0xC0u) != 0x80u) return 0;
    value = (value << 6) | (next & 0x3Fu);
  }
  // The minimum rejects overlong forms: E0 80 80 gives 0, below 0x800. Refusing surrogates keeps
  // real text from colliding with the escapes.
  if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  out = value;
  return length;
}

}  // namespace

char32_t nextSymbol(std::string_view text, std::size_t& i) {
  char32_t symbol = 0;
  const std::size_t length = decodeOne(text, i, symbol);
  // Only one byte is consumed, so decoding resumes at the very next one: E2 82 41 becomes U+DCE2,
  // U+DC82 and "A".
  if (length == 0) return kEscapeBase + static_cast<unsigned char>(text[i++]);
  i += length;
  return symbol;
}

std::u32string decodeUtf8(std::string_view text) {
  std::u32string symbols;
  // Each symbol takes at least one byte, so the byte count is enough room.
  symbols.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) symbols.push_back(nextSymbol(text, i));
  return symbols;
}

bool isValidUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    char32_t symbol = 0;
    const std::size_t length = decodeOne(text, i, symbol);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

void appendUtf8(std::string& out, char32_t symbol) {
  // This test must come first, or the escape would fall into the three-byte branch and not return
  // as its single byte.
  if (isEscapedByte(symbol)) {
    out.push_back(static_cast<char>(symbol - kEscapeBase));
  } else if (symbol < 0x80) {
    out.push_back(static_cast<char>(symbol));
  } else if (symbol < 0x800) {
    // For example, U+0416 gives D0 here and 96 on the next line.
    out.push_back(static_cast<char>(0xC0 | (symbol >> 6)));
    out.push_back(static_cast<char>(0x80 | (symbol & 0x3F)));
  } else if (symbol < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (symbol >> 12)));
    out.push_back(static_cast<char>(0x80 | ((symbol >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (symbol & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | ((symbol >> 18) & 0x07)));
    out.push_back(static_cast<char>(0x80 | ((symbol >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((symbol >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (symbol & 0x3F)));
  }
}

std::string encodeUtf8(std::u32string_view symbols) {
  std::string out;
  out.reserve(symbols.size());
  for (char32_t symbol : symbols) appendUtf8(out, symbol);
  return out;
}

std::size_t positionOf(std::u32string_view haystack, std::u32string_view needle) {
  // An empty needle needs this check, since find would report it at offset 0, which would read as
  // position 1.
  if (haystack.empty() || needle.empty()) return 0;
  const std::size_t found = haystack.find(needle);
  return found == std::u32string_view::npos ? 0 : found + 1;
}

std::size_t symbolCount(std::string_view text) { return decodeUtf8(text).size(); }

}  // namespace chaingen
