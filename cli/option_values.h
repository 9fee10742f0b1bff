// What the option table's rows do with a value: keep it in `Options`,
// switch something on, read a window field or a plain number.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "cli/messages.h"
#include "cli/option_table.h"

namespace chaingen::cli::option_values {

// Options that only keep their value, or switch something on, in `Options`.
template <auto field>
std::optional<int> set(Options& options, std::string_view, const std::string& value) {
  options.*field = value;
  return std::nullopt;
}
template <auto field>
std::optional<int> turnOn(Options& options, std::string_view, const std::string&) {
  options.*field = true;
  return std::nullopt;
}

// A decimal number past what `parseFieldInt` takes, which the lenient reading
// would turn into a false "must be greater than 0".
bool pastFieldInt(std::string_view text);

// --length and --depth: read as the window's field, but a number too large
// for it says so.
template <auto field>
std::optional<int> setField(Options& options, std::string_view name, const std::string& value) {
  if (pastFieldInt(value)) return usageError(messages::tooLarge(name, INT32_MAX));
  options.input.*field = value;
  return std::nullopt;
}

// Digits only, no sign or space: the value, or nothing (`tooLarge` set when
// it passes the largest `unsigned long long`).
std::optional<unsigned long long> plainNumber(const std::string& text, bool& tooLarge);

}  // namespace chaingen::cli::option_values
