// FIRST, FOLLOW and LL(1) cells on small grammars worked by hand, with the
// empty-rule cases that are easy to get wrong, and the LL(1) conflicts with
// their reasons and prefixes.
#include <gtest/gtest.h>

#include "grammar/parsing/first_follow.h"
#include "grammar/parsing/ll1_table.h"
#include "tests/grammar/parsing/parsing_test_support.h"
#include "tests/param_rows.h"

namespace chaingen {
namespace {

using param_rows::PrintTo;  // rows print as their names

using testing::grammarOf;

// One grammar worked by hand with the output expected for it. The test compares whole vectors of
// strings, so the order of entries and the spelling inside each one matter as much as the sets
// themselves.
struct FirstFollowCase {
  // Becomes the suffix of the generated test's name, so it must be unique among the rows and hold
  // only characters GoogleTest accepts there, such as letters and digits.
  const char* name;
  const char* nonterminals;
  const char* terminals;
  // Each rule is "left=right" with a one-character left side; "#" as the right side is the empty
  // chain.
  std::vector<std::string> rules;
  std::vector<std::string> lines;  // one per nonterminal, alphabet order
  // LL(1) cells "A,a:rule|rule" in row order; empty when not checked.
  std::vector<std::string> cells;
};

// Spells a cell as the rows do, with right sides only: the cell of E on a holding E → E+a and E →
// a gives "E,a:E+a|a". Both parameterized tests compare through this text, so changing its format
// means changing the rows of both.
std::string cellsText(const ParsingGrammar& pg, const Ll1Cell& cell) {
  std::string out = pg.nonterminalNames[cell.nonterminal] + "," + pg.columnName(cell.column) + ":";
  for (std::size_t k = 0; k < cell.rules.size(); ++k) {
    // The parentheses matter: + binds tighter than ?:, so without them every rule after the first
    // would add only its "|" and lose its text.
    out += (k > 0 ? "|" : "") + pg.rules[cell.rules[k]].text;
  }
  return out;
}

class FirstFollowTable : public ::testing::TestWithParam<FirstFollowCase> {};

TEST_P(FirstFollowTable, MatchesTheHandComputation) {
  const FirstFollowCase& c = GetParam();
  const testing::TestGrammar g = grammarOf(c.nonterminals, c.terminals, c.rules);
  const FirstFollow ff = firstFollow(g.pg);
  std::vector<std::string> lines;
  // Indices below augmentedStart() are the nonterminals the row declares; stopping there keeps the
  // added start symbol out of the lines.
  for (std::uint32_t a = 0; a < g.pg.augmentedStart(); ++a)
    lines.push_back(firstFollowLine(g.pg, ff, a));
  EXPECT_EQ(lines, c.lines);
  // Rows that leave the cells out, such as S=AaAb with an erasing A, still have their FIRST and
  // FOLLOW lines checked above.
  if (c.cells.empty()) return;
  const Ll1Table table = ll1Table(g.pg, ff);
  std::vector<std::string> cells;
  // Only filled cells are expected here: with S=ABCd the row lists S on a, b, c and d but has no
  // entry for S on ⊣. Columns follow the order of the terminals string, with ⊣ last.
  for (const Ll1Cell& cell : table.cells) cells.push_back(cellsText(g.pg, cell));
  EXPECT_EQ(cells, c.cells);
}

// In FollowThroughNullableSymbolsAtTheEnd, A=BC gives FOLLOW(B) the c from FIRST(C) and, because C
// can erase, also the ⊣ from FOLLOW(A). In the last row A never derives a chain and B is
// unreachable, yet B=Aa still puts a into FOLLOW(A), next to the b from S=Ab; nothing follows B,
// so its FOLLOW is empty.
INSTANTIATE_TEST_SUITE_P(
    Grammars, FirstFollowTable,
    ::testing::Values(
        FirstFollowCase{"UnitToNullable",
                        "SA",
                        "a",
                        {"S=A", "A=a", "A=#"},
                        {"S: FIRST = {a, #}, FOLLOW = {⊣}", "A: FIRST = {a, #}, FOLLOW = {⊣}"},
                        {"S,a:A", "S,⊣:A", "A,a:a", "A,⊣:#"}},
        FirstFollowCase{
            "NullableChainBeforeATerminal",
            "SABC",
            "abcd",
            {"S=ABCd", "A=a", "A=#", "B=b", "B=#", "C=c", "C=#"},
            {"S: FIRST = {a, b, c, d}, FOLLOW = {⊣}", "A: FIRST = {a, #}, FOLLOW = {b, c, d}",
             "B: FIRST = {b, #}, FOLLOW = {c, d}", "C: FIRST = {c, #}, FOLLOW = {d}"},
            {"S,a:ABCd", "S,b:ABCd", "S,c:ABCd", "S,d:ABCd", "A,a:a", "A,b:#", "A,c:#", "A,d:#",
             "B,b:b", "B,c:#", "B,d:#", "C,c:c", "C,d:#"}},
        FirstFollowCase{
            "FollowThroughNullableSymbolsAtTheEnd",
            "SABC",
            "bcx",
            {"S=xA", "A=BC", "B=b", "B=#", "C=c", "C=#"},
            {"S: FIRST = {x}, FOLLOW = {⊣}", "A: FIRST = {b, c, #}, FOLLOW = {⊣}",
             "B: FIRST = {b, #}, FOLLOW = {c, ⊣}", "C: FIRST = {c, #}, FOLLOW = {⊣}"},
            {"S,x:xA", "A,b:BC", "A,c:BC", "A,⊣:BC", "B,b:b", "B,c:#", "B,⊣:#", "C,c:c", "C,⊣:#"}},
        FirstFollowCase{"NullableNonterminalInsideItsOwnRule",
                        "SA",
                        "ab",
                        {"S=AaAb", "A=aA", "A=#"},
                        {"S: FIRST = {a}, FOLLOW = {⊣}", "A: FIRST = {a, #}, FOLLOW = {a, b}"},
                        {}},
        FirstFollowCase{
            "ExpressionsWithoutLeftRecursion",
            "EXTYF",
            "+*()a",
            {"E=TX", "X=+TX", "X=#", "T=FY", "Y=*FY", "Y=#", "F=(E)", "F=a"},
            {"E: FIRST = {(, a}, FOLLOW = {), ⊣}", "X: FIRST = {+, #}, FOLLOW = {), ⊣}",
             "T: FIRST = {(, a}, FOLLOW = {+, ), ⊣}", "Y: FIRST = {*, #}, FOLLOW = {+, ), ⊣}",
             "F: FIRST = {(, a}, FOLLOW = {+, *, ), ⊣}"},
            {"E,(:TX", "E,a:TX", "X,+:+TX", "X,):#", "X,⊣:#", "T,(:FY", "T,a:FY", "Y,+:#",
             "Y,*:*FY", "Y,):#", "Y,⊣:#", "F,(:(E)", "F,a:a"}},
        FirstFollowCase{"UnproductiveAndUnreachableRulesCountAsWritten",
                        "SAB",
                        "ab",
                        {"S=a", "S=Ab", "A=aA", "B=Aa"},
                        {"S: FIRST = {a}, FOLLOW = {⊣}", "A: FIRST = {a}, FOLLOW = {a, b}",
                         "B: FIRST = {a}, FOLLOW = {}"},
                        {}}),
    [](const auto& row) { return std::string(row.param.name); });

// A grammar built to have exactly one conflicting cell; a row whose grammar gains a second
// conflict fails before its other fields are compared.
struct Ll1ConflictCase {
  const char* name;
  const char* nonterminals;
  const char* terminals;
  std::vector<std::string> rules;
  std::string cell;  // "A,a:rule|rule"
  Ll1Conflict::Kind kind;
  bool leftRecursive;
  // An empty string is not the same as nullptr: it means the conflict is met before any symbol has
  // been read.
  const char* prefix;  // nullptr: no chain reaches it
  // Compared in full, so rewording the message in the table code means updating these rows.
  const char* reason;
};

class Ll1Conflicts : public ::testing::TestWithParam<Ll1ConflictCase> {};

TEST_P(Ll1Conflicts, NamesTheCellItsReasonAndAPrefix) {
  const Ll1ConflictCase& c = GetParam();
  const testing::TestGrammar g = grammarOf(c.nonterminals, c.terminals, c.rules);
  const Ll1Table table = ll1Table(g.pg, firstFollow(g.pg));
  // Must be an ASSERT, since front() below is undefined on an empty vector.
  ASSERT_EQ(table.conflicts.size(), 1u);
  const Ll1Conflict& conflict = table.conflicts.front();
  EXPECT_EQ(cellsText(g.pg, conflict.cell), c.cell);
  EXPECT_EQ(conflict.kind, c.kind);
  EXPECT_EQ(conflict.leftRecursive, c.leftRecursive);
  EXPECT_EQ(conflict.reason, c.reason);
  if (c.prefix == nullptr) {
    EXPECT_FALSE(conflict.prefix.has_value());
  } else {
    // Stops the test before the optional is dereferenced without a value.
    ASSERT_TRUE(conflict.prefix.has_value());
    std::string prefix;
    // The prefix is stored as terminal indices, so it is spelled out by name before the
    // comparison.
    for (const std::uint32_t t : *conflict.prefix) prefix += g.pg.terminalNames[t];
    EXPECT_EQ(prefix, c.prefix);
  }
}

// DanglingElse: after i and a, E is to be expanded with e next; e starts eS and is also in
// FOLLOW(E), because S=iSE puts an E after the inner S, which may itself end in E.
// TwoErasingAlternatives counts as FIRST/FOLLOW although neither alternative starts with a: both
// erase, so both land on FOLLOW(A). In the last row U=aU never ends, so no chain gets past U to
// the A in S=UA.
INSTANTIATE_TEST_SUITE_P(
    Grammars, Ll1Conflicts,
    ::testing::Values(
        Ll1ConflictCase{"CommonPrefix",
                        "S",
                        "ab",
                        {"S=aS", "S=ab"},
                        "S,a:aS|ab",
                        Ll1Conflict::Kind::kFirstFirst,
                        false,
                        "",
                        "FIRST/FIRST: a входит в FIRST альтернатив S → aS и S → ab"},
        Ll1ConflictCase{"LeftRecursion",
                        "E",
                        "+a",
                        {"E=E+a", "E=a"},
                        "E,a:E+a|a",
                        Ll1Conflict::Kind::kFirstFirst,
                        true,
                        "",
                        "FIRST/FIRST: a входит в FIRST альтернатив E → E+a и E → a; причина — "
                        "левая рекурсия E"},
        Ll1ConflictCase{"ErasingRuleAgainstFollowAfterAPrefix",
                        "SA",
                        "bc",
                        {"S=cAb", "A=b", "A=#"},
                        "A,b:b|#",
                        Ll1Conflict::Kind::kFirstFollow,
                        false,
                        "c",
                        "FIRST/FOLLOW: b ∈ FOLLOW(A), а A → # выводит пустую цепочку; b входит "
                        "и в FIRST A → b"},
        Ll1ConflictCase{"DanglingElse",
                        "SE",
                        "iea",
                        {"S=iSE", "S=a", "E=eS", "E=#"},
                        "E,e:eS|#",
                        Ll1Conflict::Kind::kFirstFollow,
                        false,
                        "ia",
                        "FIRST/FOLLOW: e ∈ FOLLOW(E), а E → # выводит пустую цепочку; e входит "
                        "и в FIRST E → eS"},
        Ll1ConflictCase{"TwoErasingAlternatives",
                        "SAB",
                        "a",
                        {"S=Aa", "A=B", "A=#", "B=#"},
                        "A,a:B|#",
                        Ll1Conflict::Kind::kFirstFollow,
                        false,
                        "",
                        "FIRST/FOLLOW: a ∈ FOLLOW(A), а A → B и A → # выводят пустую цепочку"},
        Ll1ConflictCase{"OnlyThroughAnUnproductiveSymbol",
                        "SAU",
                        "ab",
                        {"S=b", "S=UA", "A=aA", "A=a", "U=aU"},
                        "A,a:aA|a",
                        Ll1Conflict::Kind::kFirstFirst,
                        false,
                        nullptr,
                        "FIRST/FIRST: a входит в FIRST альтернатив A → aA и A → a"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(LeftRecursion, ThroughNullableSymbolsAndOtherNonterminals) {
  // S is left-recursive only indirectly: A can erase, so B may come first in S=ABa, and B=Sb leads
  // back to S. C recurses directly through C=Cc.
  const testing::TestGrammar g =
      grammarOf("SABC", "abc", {"S=ABa", "A=#", "A=c", "B=Sb", "B=b", "C=Cc", "C=c"});
  // Flags stand in the order S, A, B, C and then the added start symbol, which leads to S but is
  // not itself reached again, hence the last false.
  EXPECT_EQ(leftRecursive(g.pg, firstFollow(g.pg)),
            (std::vector<bool>{true, false, true, true, false}));
}

}  // namespace
}  // namespace chaingen
