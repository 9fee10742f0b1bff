// GoogleTest tables whose rows carry a `name`: GoogleTest prints such a row
// by its name, in the lines of failed cases and in the list of tests, where
// it would otherwise dump the row's bytes in hex. A table's file makes the
// printer its rows' own with `using chaingen::param_rows::PrintTo;` in the
// namespace of its row type, where GoogleTest looks for it.
#pragma once

#include <ostream>
#include <string_view>

namespace chaingen::param_rows {

template <typename Row>
concept NamedRow = requires(const Row& row) {
  std::string_view(row.name);
};

template <NamedRow Row>
void PrintTo(const Row& row, std::ostream* os) {
  *os << row.name;
}

}  // namespace chaingen::param_rows
