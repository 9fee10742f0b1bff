// Preloaded into a test run to stand for a system without the iconv
// converters: every iconv_open fails, as it does without the gconv modules.
#include <iconv.h>

#include <cerrno>
#include <cstdint>

extern "C" iconv_t iconv_open(const char*, const char*) noexcept {
  errno = EINVAL;
  return reinterpret_cast<iconv_t>(static_cast<std::intptr_t>(-1));
}
