// Reading a sequence of lines into the grammar state and the rule rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "grammar_file/grammar_file.h"
#include "test_support.h"
#include "tests/param_rows.h"

namespace chaingen {
namespace {

using param_rows::PrintTo;  // rows print as their names

using test::Expected;
using test::printable;

// One table row: the lines go to readGrammarLines in this order, and `expected` describes the
// state and rule rows afterwards.
struct LinesCase {
  // Becomes part of the GoogleTest test name, so it must be unique in the table and hold only
  // letters, digits and underscores.
  std::string name;
  std::vector<std::string> lines;
  // Starts from the old field values, so a row names only what its lines change.
  Expected expected;
};

// Being no template, this overload wins over the imported param_rows printer, so a row prints its
// escaped lines.
void PrintTo(const LinesCase& c, std::ostream* os) { *os << printable(c.lines); }

// Rule lines "S=r1", "S=r2", ... "S=r<count>" and their rows.
std::vector<std::string> ruleLines(int count) {
  std::vector<std::string> lines;
  for (int i = 1; i <= count; ++i) lines.push_back("S=r" + std::to_string(i));
  return lines;
}

// Must stay in step with ruleLines: ruleRows(20) expected for ruleLines(23) shows that the first
// twenty rules are kept, in order, and r21 to r23 are dropped.
std::vector<RuleRow> ruleRows(int count) {
  std::vector<RuleRow> rows;
  for (int i = 1; i <= count; ++i) rows.push_back({"S", "r" + std::to_string(i)});
  return rows;
}

// `first` is taken by value, so the appending changes a copy and the caller's list stays as it
// was.
std::vector<std::string> concat(std::vector<std::string> first,
                                const std::vector<std::string>& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

// A key anywhere in a line makes it a key line, tried in the order VN, VT, S0; in "VT=VN=a" VN
// wins and the value from the 4th symbol on is "VN=a". Any other line must have = as its second
// symbol.
std::vector<LinesCase> cases() {
  // Fits every order of the sample that visits its four rules in the same sequence; SampleSorted
  // does not, so it spells out its own rows.
  const Expected sample = test::sampleGrammar();
  return {
      {"SampleInFileOrder", test::kSampleLines, sample},
      {"SampleRulesBeforeKeys", {"S=aA", "S=bS", "A=aA", "A=a", "S0=S", "VT=ab", "VN=SA"}, sample},
      // The order the window visits the sample in after a run has sorted it.
      {"SampleSorted",
       {"A=a", "A=aA", "S0=S", "S=aA", "S=bS", "VN=SA", "VT=ab"},
       Expected().vn("SA").vt("ab").s0("S").rules(
           {{"A", "a"}, {"A", "aA"}, {"S", "aA"}, {"S", "bS"}})},
      {"NoLines", {}, Expected()},
      // The value starts at the 4th symbol whatever comes before the key.
      {"KeyNotAtLineStart",
       {"xVN=ab", "yyVT=cd", "zzzS0=S"},
       Expected().vn("=ab").vt("T=cd").s0("S0=S")},
      {"KeyAfterMultibyteSymbol", {"ЖVN=аб", "ЖЖVT=x"}, Expected().vn("=аб").vt("T=x")},
      {"KeyInsideRuleLine", {"S=aVT=b"}, Expected().vt("VT=b")},
      {"VnTestedBeforeVt", {"VT=VN=a"}, Expected().vn("VN=a")},
      {"VtTestedBeforeS0", {"S0=VT=a"}, Expected().vt("VT=a")},
      {"BlanksBelongToValues",
       {"VN= SA", "VT=ab ", "S0= "},
       Expected().vn(" SA").vt("ab ").s0(" ")},
      {"EmptyValues", {"VN=", "VT=", "S0="}, Expected().vn("").vt("").s0("")},
      {"MultibyteValues", {"VN=СА", "VT=аб", "S0=С"}, Expected().vn("СА").vt("аб").s0("С")},
      {"LastKeyLineWins",
       {"VN=AB", "S0=A", "S=a", "VN=CD", "S0=C"},
       Expected().vn("CD").s0("C").rules({{"S", "a"}})},
      {"EmptyRightHandSide", {"S=", "A=a"}, Expected().rules({{"S", ""}, {"A", "a"}})},
      {"RightHandSideKeptAsIs", {"S= a b ", "A=#"}, Expected().rules({{"S", " a b "}, {"A", "#"}})},
      {"EqualsSignsInRule", {"==a", "S=="}, Expected().rules({{"=", "a"}, {"S", "="}})},
      {"BlankNonterminal", {" =a"}, Expected().rules({{" ", "a"}})},
      {"MultibyteRule", {"С=аА", "Ж="}, Expected().rules({{"С", "аА"}, {"Ж", ""}})},
      // A byte that is not UTF-8 is one symbol and kept as it is.
      {"InvalidByteIsOneSymbol", {"\xC0=a\xC1"}, Expected().rules({{"\xC0", "a\xC1"}})},
      {"OnlyKeyLines", {"VN=XY", "VT=xy", "S0=X"}, Expected().vn("XY").vt("xy").s0("X")},
      {"MissingVnLineKeepsOldValue",
       {"VT=ab", "S0=S", "S=a"},
       Expected().vt("ab").s0("S").rules({{"S", "a"}})},
      {"MissingVtAndS0LinesKeepOldValues",
       {"VN=SA", "S=a"},
       Expected().vn("SA").rules({{"S", "a"}})},
      {"TwentyRulesFillEveryRow", ruleLines(20), Expected().rules(ruleRows(20))},
      {"RulesAfterTwentiethNotUsed", concat(ruleLines(23), {"VN=late"}),
       Expected().vn("late").rules(ruleRows(20))},

      // A bad rule line stops the reading there; what was read stays.
      {"BlankLineBetweenRules",
       {"VN=SA", "S=aA", "", "S=bS", "VT=ab"},
       Expected().vn("SA").rules({{"S", "aA"}}).stopsAtBadLine()},
      {"NoEqualsInSecondPlace",
       {"VN=SA", "S0=S", "S=aA", "SaA", "A=a", "VT=ab"},
       Expected().vn("SA").s0("S").rules({{"S", "aA"}}).stopsAtBadLine()},
      {"BadFirstLine", {"SaA", "VN=SA", "S=aA"}, Expected().stopsAtBadLine()},
      {"OneSymbolLine", {"S=a", "S"}, Expected().rules({{"S", "a"}}).stopsAtBadLine()},
      {"EqualsFirst", {"=S"}, Expected().stopsAtBadLine()},
      {"LetterOInsteadOfZero", {"SO=S"}, Expected().stopsAtBadLine()},
      {"LowerCaseKey", {"vn=SA"}, Expected().stopsAtBadLine()},
      {"FullWidthEquals", {"S＝a"}, Expected().stopsAtBadLine()},
      {"MultibyteSymbolBeforeEquals", {"СА=a"}, Expected().stopsAtBadLine()},
      {"InvalidByteInSecondPlace", {"S\xBD="}, Expected().stopsAtBadLine()},
      {"BadLineAfterTwentyRules", concat(ruleLines(21), {"bad", "VN=late"}),
       Expected().rules(ruleRows(20)).stopsAtBadLine()},
  };
}

class ReadLinesTest : public testing::TestWithParam<LinesCase> {};

TEST_P(ReadLinesTest, FillsStateAndRows) {
  // The old values make an unset field visible: without a VN line the state must still hold
  // "old-VN".
  GrammarState state = test::oldState();
  const LoadedRules loaded = readGrammarLines(GetParam().lines, state);
  test::expectLoaded(loaded, state, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Lines, ReadLinesTest, testing::ValuesIn(cases()),
                         [](const auto& row) { return row.param.name; });

// Whatever the order of the sample's seven lines, the fields are the same and
// the rules fill the rows in the order they were visited.
TEST(ReadLines, SampleInEveryOrder) {
  std::vector<std::string> lines = test::kSampleLines;
  // next_permutation stops after the lexicographically last order, so only a sorted start visits
  // them all.
  std::sort(lines.begin(), lines.end());
  int orders = 0;
  do {
    // A fresh state for each order, or values left by the previous one would hide a field that was
    // not set.
    GrammarState state = test::oldState();
    const LoadedRules loaded = readGrammarLines(lines, state);
    Expected expected = test::sampleGrammar();
    // The three fields do not depend on the order, but the rows do, so they are rebuilt from the
    // lines as visited.
    expected.rows.clear();
    for (const std::string& line : lines) {
      // Only rule lines have = at byte 1: "S=aA" gives S and aA, while "VN=SA" and "S0=S" have it
      // at byte 2. Byte offsets suffice because the sample is ASCII.
      if (line.find("=") == 1) expected.rows.push_back({line.substr(0, 1), line.substr(2)});
    }
    SCOPED_TRACE(printable(lines));
    test::expectLoaded(loaded, state, expected);
    // A failed ASSERT inside expectLoaded only leaves that helper, so the loop checks for itself
    // and stops at the first bad order instead of reporting thousands.
    if (testing::Test::HasFailure()) break;
    ++orders;
  } while (std::next_permutation(lines.begin(), lines.end()));
  // Seven distinct lines have 7! = 5040 orders; a repeated line in the sample would lower the
  // number.
  EXPECT_EQ(orders, 5040);
}

}  // namespace
}  // namespace chaingen
