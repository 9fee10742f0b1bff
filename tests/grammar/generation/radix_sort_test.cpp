// The radix sorts against std::sort: pieces that share long prefixes across
// the boundaries of the sort keys, in one-byte and two-byte symbol codes.
#include "grammar/generation/radix_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "grammar/generation/symbol_codes.h"
#include "tests/param_rows.h"

namespace chaingen::detail {
namespace {

using param_rows::PrintTo;  // rows print as their names

struct SortCase {
  const char* name;
  std::size_t terminals;  // ASCII letters when `ascii`, else code points from U+0400
  bool ascii;
  std::size_t longest;  // in symbols
  std::size_t pieces;
};

void PrintTo(const SortCase& c, std::ostream* os) { *os << c.name; }

// Distinct random pieces (as code index strings) that share long prefixes:
// prefixes of a few long bases, each with a short random tail.
std::vector<std::vector<std::size_t>> randomPieces(const SortCase& c, std::mt19937& random) {
  std::uniform_int_distribution<std::size_t> symbol(0, c.terminals - 1);
  std::vector<std::vector<std::size_t>> bases(4);
  for (auto& base : bases) {
    for (std::size_t i = 0; i < c.longest; ++i) base.push_back(symbol(random));
  }
  std::set<std::vector<std::size_t>> pieces;
  for (std::size_t attempt = 0; pieces.size() < c.pieces && attempt < 20 * c.pieces; ++attempt) {
    const auto& base = bases[random() % bases.size()];
    const std::size_t tail = random() % 4;
    std::vector<std::size_t> piece(
        base.begin(),
        base.begin() + static_cast<std::ptrdiff_t>(random() % (c.longest - tail + 1)));
    for (std::size_t i = 0; i < tail; ++i) piece.push_back(symbol(random));
    pieces.insert(piece);
  }
  return {pieces.begin(), pieces.end()};
}

class SortPiecesTest : public testing::TestWithParam<SortCase> {};

TEST_P(SortPiecesTest, AgreesWithStdSort) {
  const SortCase& c = GetParam();
  std::mt19937 random(7);
  ChainStore store;
  std::vector<char32_t> points;
  for (std::size_t i = 0; i < c.terminals; ++i) {
    points.push_back(c.ascii ? static_cast<char32_t>('!' + i) : static_cast<char32_t>(0x400 + i));
  }
  store.identity = c.ascii;
  store.width = c.ascii ? 1 : codeWidth(points.size());
  if (!c.ascii) store.points = points;

  const auto pieces = randomPieces(c, random);
  std::vector<std::string> texts;
  std::vector<std::uint32_t> ids;
  for (const auto& piece : pieces) {
    std::string bytes;
    for (std::size_t index : piece) {
      if (c.ascii) {
        bytes.push_back(static_cast<char>(points[index]));
      } else {
        std::string code(store.width, '\0');
        writeCode(index, store.width, code.data());
        bytes += code;
      }
    }
    const std::uint64_t offset = store.store(bytes);
    store.items.push_back({offset, static_cast<std::uint32_t>(bytes.size()), 0});
    ids.push_back(static_cast<std::uint32_t>(texts.size()));
    texts.push_back(bytes);
  }
  std::shuffle(ids.begin(), ids.end(), random);

  sortPieces(store, ids);

  std::vector<std::string> expected = texts;
  std::sort(expected.begin(), expected.end());
  std::vector<std::string> actual;
  for (std::uint32_t id : ids) actual.emplace_back(store.piece(id));
  EXPECT_EQ(actual, expected);
}

INSTANTIATE_TEST_SUITE_P(Pieces, SortPiecesTest,
                         testing::Values(SortCase{"two_letters_over_three_keys", 2, true, 70, 3000},
                                         SortCase{"ninety_letters", 90, true, 30, 3000},
                                         SortCase{"one_letter", 1, true, 100, 100},
                                         SortCase{"two_byte_codes", 300, false, 25, 3000},
                                         SortCase{"few_pieces", 3, true, 40, 20}),
                         [](const testing::TestParamInfo<SortCase>& row) {
                           return std::string(row.param.name);
                         });

TEST(SortKeysTest, AgreesWithStdSort) {
  std::mt19937_64 random(11);
  // Lists long enough to be split by their top bits first, with keys that
  // differ in few bits, in many, and all in one part.
  for (const std::size_t n : {0, 1, 100, 5000, 200000}) {
    for (const std::uint64_t common :
         {std::uint64_t{0}, ~std::uint64_t{0} << 20, ~std::uint64_t{0} << 10,
          (~std::uint64_t{0} << 40) | 0xFFFFF}) {
      LargeArray<std::uint64_t> keys(n);
      for (auto& key : keys) key = (random() & ~common) | (0xA5A5A5A5A5A5A5A5ull & common);
      std::vector<std::uint64_t> expected(keys.begin(), keys.end());
      std::sort(expected.begin(), expected.end());
      sortKeys(keys);
      EXPECT_EQ(std::vector<std::uint64_t>(keys.begin(), keys.end()), expected)
          << n << " keys, common bits " << std::hex << common;
    }
  }
}

}  // namespace
}  // namespace chaingen::detail
