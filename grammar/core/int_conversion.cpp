// Lenient reading of the integer fields; see int_conversion.h for the form.
#include "grammar/core/int_conversion.h"

namespace chaingen {
namespace {

// Turns field text into a 32-bit integer: leading spaces are skipped, a prefix selects the
// hexadecimal or the decimal path, and one bad character or an excessive value empties the result,
// which fieldIntOr replaces with the fallback.
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<std::int32_t> parseFieldInt(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  std::string_view rest = text.substr(i);

  std::string_view hexDigits;
  if (rest.starts_with('$') || rest.starts_with('x') || rest.starts_with('X')) {
    hexDigits = rest.substr(1);
  } else if (rest.starts_with("0x") || rest.starts_with("0X")) {
    hexDigits = rest.substr(2);
  }
  // A null pointer means no prefix matched; a bare "$" leaves an empty view with a non-null
  // pointer, so it is rejected here.
  if (hexDigits.data() != nullptr) {
    if (hexDigits.empty()) return std::nullopt;
    std::uint32_t value = 0;
    int significant = 0;
    for (char c : hexDigits) {
      const int digit = hexValue(c);
      if (digit < 0) return std::nullopt;
      // Leading zeros don't count towards the eight digits, so "$00FFFFFFFF" is accepted and gives
      // -1.
      if (significant > 0 || digit != 0) ++significant;
      if (significant > 8) return std::nullopt;
      value = (value << 4) | static_cast<std::uint32_t>(digit);
    }
    return static_cast<std::int32_t>(value);
  }

  bool negative = false;
  if (rest.starts_with('+') || rest.starts_with('-')) {
    negative = rest.front() == '-';
    rest.remove_prefix(1);
  }
  if (rest.empty()) return std::nullopt;
  std::int64_t magnitude = 0;
  for (char c : rest) {
    if (c < '0' || c > '9') return std::nullopt;
    magnitude = magnitude * 10 + (c - '0');
    // Checking per digit keeps the 64-bit value from overflowing. 2147483648 passes here because
    // it is valid after a minus; the check below rejects it as positive.
    if (magnitude > std::int64_t{1} << 31) return std::nullopt;
  }
  const std::int64_t value = negative ? -magnitude : magnitude;
  if (value > INT32_MAX) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

std::int32_t fieldIntOr(std::string_view text, std::int32_t fallback) {
  return parseFieldInt(text).value_or(fallback);
}

}  // namespace chaingen
