// The default memory budget.
#include "grammar/core/run_control.h"

#include <unistd.h>

namespace chaingen {

std::uint64_t defaultMemoryLimit() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGESIZE);
  if (pages <= 0 || pageSize <= 0) return std::uint64_t{2} << 30;
  // Half of physical memory leaves room for the rest of the system.
  return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize) / 2;
}

}  // namespace chaingen
