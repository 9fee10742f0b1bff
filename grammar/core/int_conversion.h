// The lenient integer reading of the length and depth fields.
//
// Accepted: leading spaces (the space character only), then either an
// optional sign and decimal digits whose value fits a signed 32-bit integer,
// or a hexadecimal prefix ("$", "x", "X", "0x", "0X") and up to 8 significant
// hexadecimal digits taken as a 32-bit pattern. Nothing may follow. Every
// other text, the empty one included, reads as the fallback.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace chaingen {

// The value, or nothing when the text is not of the accepted form.
std::optional<std::int32_t> parseFieldInt(std::string_view text);

// The value, or `fallback` when the text is not of the accepted form.
std::int32_t fieldIntOr(std::string_view text, std::int32_t fallback);

}  // namespace chaingen
