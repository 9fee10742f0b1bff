// Symbols and the few string operations the grammar needs.
//
// Text crosses every boundary of the program as UTF-8. A symbol is one
// Unicode code point, so "ε" or a Cyrillic letter is a single symbol. Bytes
// that are not valid UTF-8 (a command-line argument, say) are kept: each one
// decodes to its own code point in U+DC80..U+DCFF and encodes back to the
// same byte, so no input is ever lost or merged with another.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace chaingen {

// Decodes UTF-8 into code points, escaping invalid bytes as described above.
std::u32string decodeUtf8(std::string_view text);

// The symbol that starts at byte `i` of `text` (i < text.size()), decoded
// as `decodeUtf8` would, and moves `i` past it. Walks a text symbol by
// symbol without a decoded copy.
char32_t nextSymbol(std::string_view text, std::size_t& i);

// Whether `symbol` is the escape of a byte that was not valid UTF-8
// (U+DC80..U+DCFF; valid UTF-8 never decodes to these, they are surrogates).
constexpr bool isEscapedByte(char32_t symbol) { return symbol >= 0xDC80 && symbol <= 0xDCFF; }

// Whether `text` is valid UTF-8 throughout (no byte would be escaped).
bool isValidUtf8(std::string_view text);

// Encodes code points as UTF-8; escaped bytes come back as themselves.
std::string encodeUtf8(std::u32string_view symbols);
void appendUtf8(std::string& out, char32_t symbol);

// 1-based position of the first occurrence of `needle` in `haystack`, in
// symbols; 0 when it does not occur or when either is empty.
std::size_t positionOf(std::u32string_view haystack, std::u32string_view needle);

// Number of symbols in a UTF-8 text.
std::size_t symbolCount(std::string_view text);

}  // namespace chaingen
