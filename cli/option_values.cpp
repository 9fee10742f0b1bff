// The option values' readers.
#include "cli/option_values.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "grammar/core/int_conversion.h"

namespace chaingen::cli::option_values {

bool pastFieldInt(std::string_view text) {
  std::size_t i = text.find_first_not_of(' ');
  if (i == text.npos) return false;
  if (text[i] == '+') ++i;
  const std::string_view digits = text.substr(i);
  return !digits.empty() &&
         std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
         !parseFieldInt(text);
}

std::optional<unsigned long long> plainNumber(const std::string& text, bool& tooLarge) {
  tooLarge = false;
  if (text.empty() ||
      !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  errno = 0;
  const unsigned long long value = std::strtoull(text.c_str(), nullptr, 10);
  tooLarge = errno == ERANGE;
  return value;
}

// The positional argument has a row of its own, named without a dash.

}  // namespace chaingen::cli::option_values
