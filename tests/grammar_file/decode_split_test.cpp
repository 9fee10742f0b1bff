// Turning a file's bytes into UTF-8 text and the text into lines.
#include <gtest/gtest.h>
#include <iconv.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "grammar/core/text.h"
#include "grammar_file/grammar_file.h"
#include "test_support.h"
#include "tests/param_rows.h"

namespace chaingen {
namespace {

using param_rows::PrintTo;  // rows print as their names

using test::printable;

struct DecodeCase {
  std::string name;
  std::string bytes;
  std::string text;  // UTF-8
};

void PrintTo(const DecodeCase& c, std::ostream* os) { *os << printable(c.bytes); }

class DecodeTest : public testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeTest, GivesText) {
  EXPECT_EQ(printable(decodeGrammarBytes(GetParam().bytes)), printable(GetParam().text));
}

using namespace std::string_literals;

INSTANTIATE_TEST_SUITE_P(
    Bytes, DecodeTest,
    testing::Values(
        DecodeCase{"Empty", "", ""}, DecodeCase{"AsciiStays", "VN=SA\r\nS=aA", "VN=SA\r\nS=aA"},
        DecodeCase{"Utf8CyrillicStays", "VN=СА\nС=аА", "VN=СА\nС=аА"},
        DecodeCase{"Utf8FourByteSymbolStays", "S=\xF0\x9F\x98\x80", "S=\xF0\x9F\x98\x80"},
        DecodeCase{"LeadingByteOrderMarkDropped", "\xEF\xBB\xBFVN=SA", "VN=SA"},
        DecodeCase{"ByteOrderMarkInsideKept",
                   "a\xEF\xBB\xBF"
                   "b",
                   "a\xEF\xBB\xBF"
                   "b"},
        DecodeCase{"OnlyOneLeadingMarkDropped", "\xEF\xBB\xBF\xEF\xBB\xBFx", "\xEF\xBB\xBFx"},
        DecodeCase{"NulEndsText", "VN=SA\r\n\0VT=ab"s, "VN=SA\r\n"},
        DecodeCase{"NulFirst", "\0VN=SA"s, ""},
        DecodeCase{"NulRightAfterMark", "\xEF\xBB\xBF\0x"s, ""},
        // Only the bytes before the NUL decide the encoding.
        DecodeCase{"InvalidByteAfterNulIgnored", "VN=\xD0\x90\0\xC0"s, "VN=\xD0\x90"},
        DecodeCase{"Windows1251Cyrillic", "VN=\xD1\xC0\r\n\xD1=\xE0\xC0", "VN=СА\r\nС=аА"},
        DecodeCase{"Windows1251YoAndPunctuation", "\xA8\xB8\x88\xB9\xAB\xBB\xA0", "Ёё€№«»\xC2\xA0"},
        // One byte that is not UTF-8 makes the whole file Windows-1251,
        // including the bytes that would have been valid UTF-8.
        DecodeCase{"OneBadByteMakesAllWindows1251", "\xD0\x90 \xC0", "Рђ А"},
        DecodeCase{"OverlongIsNotUtf8", "\xC0\x80", "АЂ"},
        DecodeCase{"EncodedSurrogateIsNotUtf8", "\xED\xA0\x80", "н\xC2\xA0Ђ"},
        DecodeCase{"TruncatedSequenceIsNotUtf8", "ab\xD0", "abР"},
        DecodeCase{"UndefinedByteKeptAsU0098",
                   "a\x98"
                   "b",
                   "a\xC2\x98"
                   "b"},
        DecodeCase{"MarkDroppedBeforeWindows1251", "\xEF\xBB\xBF\xC0=\xE0", "А=а"}),
    [](const auto& row) { return row.param.name; });

// What the bytes are, beside what the loader reads from them: the line of a
// NUL byte that ends the text early, and whether they are text at all.
struct ShapeCase {
  std::string name;
  std::string bytes;
  TextShape shape;
  std::size_t nulLine = 0;
  std::size_t controlLine = 0;
};

void PrintTo(const ShapeCase& c, std::ostream* os) { *os << printable(c.bytes); }

class TextFactsTest : public testing::TestWithParam<ShapeCase> {};

TEST_P(TextFactsTest, NamesTheShape) {
  const TextFacts facts = textFacts(GetParam().bytes);
  EXPECT_EQ(facts.shape, GetParam().shape);
  EXPECT_EQ(facts.nulLine, GetParam().nulLine);
  EXPECT_EQ(facts.controlLine, GetParam().controlLine);
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, TextFactsTest,
    testing::Values(ShapeCase{"Grammar", "VN=S\r\nVT=ab\nS=a", TextShape::kText},
                    ShapeCase{"Windows1251", "VN=\xD1\nS=\xE0", TextShape::kText},
                    ShapeCase{"TabsAndFormFeeds", "VN=S\t\f\v\n", TextShape::kText},
                    ShapeCase{"NoBytes", "", TextShape::kEmpty},
                    ShapeCase{"MarkAndBlankLines", "\xEF\xBB\xBF\r\n \n\t", TextShape::kEmpty},
                    ShapeCase{"OnlyNuls", "\0\0"s, TextShape::kEmpty},
                    ShapeCase{"NulsAtTheEndEndNothing", "VN=S\n\0\0"s, TextShape::kText},
                    ShapeCase{"NulBeforeARule", "VN=S\r\nS=a\rS=b\n\0S=c"s, TextShape::kBinary, 4},
                    ShapeCase{"NulInTheFirstLine", "VN\0=S\n"s, TextShape::kBinary, 1},
                    ShapeCase{"Utf16LittleEndianMark", "\xFF\xFEV\0N\0"s, TextShape::kUtf16, 1},
                    ShapeCase{"Utf16BigEndianMark", "\xFE\xFF\0V"s, TextShape::kUtf16, 1},
                    ShapeCase{"Utf16WithoutMark", "\0V\0N\0="s, TextShape::kUtf16, 1},
                    ShapeCase{"ControlByte", "VN=S\nVT=a\x01"s, TextShape::kBinary, 0, 2},
                    ShapeCase{"EscapeByte", "\x1B[0m", TextShape::kBinary, 0, 1}),
    [](const auto& row) { return row.param.name; });

// Every byte of a Windows-1251 file is one symbol of the text: none is
// dropped, and no two different bytes give the same symbol.
TEST(DecodeWindows1251, EveryByteBecomesItsOwnSymbol) {
  std::string bytes;
  for (int b = 1; b < 256; ++b) bytes.push_back(static_cast<char>(b));
  const std::u32string symbols = decodeUtf8(decodeGrammarBytes(bytes));
  ASSERT_EQ(symbols.size(), bytes.size());
  EXPECT_EQ(std::set<char32_t>(symbols.begin(), symbols.end()).size(), bytes.size());
  for (std::size_t i = 0; i < 0x7F; ++i) {
    EXPECT_EQ(symbols[i], static_cast<char32_t>(i + 1)) << "ASCII byte " << i + 1;
  }
  for (char32_t symbol : symbols) {
    EXPECT_FALSE(isEscapedByte(symbol))
        << "byte left undecoded: U+" << std::hex << static_cast<std::uint32_t>(symbol);
  }
}

// The decoder carries its own table; where the system has a Windows-1251
// converter, every defined byte must decode as that converter says.
TEST(DecodeWindows1251, AgreesWithTheSystemConverter) {
  const iconv_t converter = iconv_open("UTF-8", "CP1251");
  if (converter == reinterpret_cast<iconv_t>(static_cast<std::intptr_t>(-1))) {
    GTEST_SKIP() << "no Windows-1251 converter on this system";
  }
  for (int b = 0x80; b < 0x100; ++b) {
    if (b == 0x98) continue;  // undefined in the code page
    char in = static_cast<char>(b);
    char out[8] = {};
    char* inPointer = &in;
    char* outPointer = out;
    std::size_t inLeft = 1;
    std::size_t outLeft = sizeof out;
    ASSERT_NE(iconv(converter, &inPointer, &inLeft, &outPointer, &outLeft),
              static_cast<std::size_t>(-1));
    // "\xC0" makes the byte alone invalid UTF-8, so it is read as Windows-1251.
    const std::string text = decodeGrammarBytes(std::string{in, '\xC0'});
    EXPECT_EQ(printable(text), printable(std::string(out, outPointer) + "А")) << "byte " << b;
  }
  iconv_close(converter);
}

struct SplitCase {
  std::string name;
  std::string text;
  std::vector<std::string> lines;
};

void PrintTo(const SplitCase& c, std::ostream* os) { *os << printable(c.text); }

class SplitLinesTest : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitLinesTest, GivesLines) {
  EXPECT_EQ(printable(splitLines(GetParam().text)), printable(GetParam().lines));
}

INSTANTIATE_TEST_SUITE_P(
    Text, SplitLinesTest,
    testing::Values(SplitCase{"Empty", "", {}}, SplitCase{"NoTerminator", "S=a", {"S=a"}},
                    SplitCase{"CrLf", "VN=S\r\nS=a\r\n", {"VN=S", "S=a"}},
                    SplitCase{"LoneLf", "VN=S\nS=a\n", {"VN=S", "S=a"}},
                    SplitCase{"LoneCr", "VN=S\rS=a\r", {"VN=S", "S=a"}},
                    SplitCase{"LfThenCrEndsTwoLines", "a\n\rb", {"a", "", "b"}},
                    SplitCase{"CrThenCrLf", "a\r\r\nb", {"a", "", "b"}},
                    SplitCase{"MixedEndings", "a\r\nb\rc\nd", {"a", "b", "c", "d"}},
                    SplitCase{"EmptyLinesKept", "a\n\n\nb", {"a", "", "", "b"}},
                    SplitCase{"OnlyTerminator", "\r\n", {""}},
                    SplitCase{"TwoTerminators", "\n\n", {"", ""}},
                    SplitCase{"FinalLoneCrAddsNoLine", "a\r", {"a"}},
                    SplitCase{"BlanksKept", " a \r\n\t", {" a ", "\t"}},
                    SplitCase{"MultibyteSymbols", "С=а\rА=б", {"С=а", "А=б"}}),
    [](const auto& row) { return row.param.name; });

}  // namespace
}  // namespace chaingen
