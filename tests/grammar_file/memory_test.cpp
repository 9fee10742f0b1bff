// What loading a file costs in memory: every heap allocation of this test
// program is counted, and a load may hold at most about three times the
// file's size at its peak, however many lines the file has.
#include <gtest/gtest.h>
#include <malloc.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>

#include "grammar_file/grammar_file.h"
#include "test_support.h"
#include "tests/param_rows.h"

namespace {

std::size_t heapInUse = 0;
std::size_t heapPeak = 0;

}  // namespace

// Out of line, so that the compiler does not pair the malloc and free inside
// them with the news and deletes of the code that calls them.
[[gnu::noinline]] void* operator new(std::size_t size) {
  void* block = std::malloc(size == 0 ? 1 : size);
  if (block == nullptr) throw std::bad_alloc();
  heapInUse += malloc_usable_size(block);
  if (heapInUse > heapPeak) heapPeak = heapInUse;
  return block;
}

[[gnu::noinline]] void operator delete(void* block) noexcept {
  if (block == nullptr) return;
  heapInUse -= malloc_usable_size(block);
  std::free(block);
}

[[gnu::noinline]] void operator delete(void* block, std::size_t) noexcept {
  operator delete(block);
}

namespace chaingen {
namespace {

using param_rows::PrintTo;  // rows print as their names

namespace fs = std::filesystem;

struct MemoryCase {
  std::string name;
  std::string bytes;
};

void PrintTo(const MemoryCase& c, std::ostream* os) { *os << c.name; }

class LoadMemoryTest : public testing::TestWithParam<MemoryCase> {};

TEST_P(LoadMemoryTest, PeakIsAtMostThreeTimesTheFile) {
  const fs::path path = fs::temp_directory_path() /
                        ("grammar_file_memory_test." + std::to_string(::getpid()) + ".txt");
  std::ofstream(path, std::ios::binary) << GetParam().bytes;
  const std::size_t fileSize = GetParam().bytes.size();
  GrammarState state;
  heapPeak = heapInUse;
  const std::size_t before = heapInUse;
  const LoadedRules loaded = loadGrammarFile(path.string(), state);
  const std::size_t peak = heapPeak - before;
  fs::remove(path);
  // A few kilobytes more for the rule rows and the like.
  EXPECT_LE(peak, 3 * fileSize + (64 << 10))
      << "peak " << peak << " bytes for a file of " << fileSize;
}

constexpr std::size_t kFileSize = std::size_t{1} << 20;

INSTANTIATE_TEST_SUITE_P(Files, LoadMemoryTest,
                         testing::Values(MemoryCase{"LineFeedsOnly", std::string(kFileSize, '\n')},
                                         MemoryCase{"ShortRuleLines",
                                                    [] {
                                                      std::string bytes;
                                                      while (bytes.size() < kFileSize)
                                                        bytes += "S=a\n";
                                                      return bytes;
                                                    }()},
                                         MemoryCase{"OneLongRuleLine",
                                                    "S=" + std::string(kFileSize, 'a')},
                                         // Two bytes of UTF-8 for each byte of the file.
                                         MemoryCase{"OneLongWindows1251RuleLine",
                                                    "S=" + std::string(kFileSize, '\xE0')}),
                         [](const auto& row) { return row.param.name; });

}  // namespace
}  // namespace chaingen
