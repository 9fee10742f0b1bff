// The one lowering: rule order, grid rows, duplicates, ignored rows, facts.
#include "grammar/core/workbench_grammar.h"

#include <gtest/gtest.h>

#include <set>

#include "grammar/core/text.h"

namespace chaingen {
namespace {

// EXPECT is used because the fatal ASSERT macros need a function that returns void, so after a
// failed read the lowering still runs on whatever the state holds. The input is taken by value, so
// a test can change its own copy and lower it again.
WorkbenchGrammar lower(RunInput input) {
  GrammarState state;
  EXPECT_EQ(readGrammar(input, state), std::nullopt);
  return lowerGrammar(state, &input);
}

// Fields not passed here, such as the start symbol and the limits, keep the sample's values, so a
// grammar that does not start from the sample's start symbol has to set its own.
RunInput grammarOf(std::string nonterminals, std::string terminals, std::vector<RuleRow> rules) {
  RunInput input = sampleInput();
  input.nonterminals = std::move(nonterminals);
  input.terminals = std::move(terminals);
  input.rules = std::move(rules);
  return input;
}

TEST(WorkbenchGrammar, RulesInTableOrderWithGridRowsAndDuplicates) {
  // S comes first in the nonterminals, so its rules from rows 2 and 4 come before A's from rows 1
  // and 5. Row 3 has no left side: it gives no rule but still uses up a grid number.
  const WorkbenchGrammar g =
      lower(grammarOf("SA", "ab", {{"A", "a"}, {"S", "aA"}, {"", "x"}, {"S", "aA"}, {"A", "#"}}));
  ASSERT_EQ(g.rules.size(), 4u);
  EXPECT_EQ(g.rules[0].text, "aA");
  EXPECT_EQ(g.rules[0].gridRow, 2);
  EXPECT_EQ(g.rules[1].gridRow, 4);
  EXPECT_TRUE(g.rules[1].duplicate);
  EXPECT_EQ(g.rules[2].text, "a");
  EXPECT_EQ(g.rules[2].gridRow, 1);
  EXPECT_EQ(g.rules[3].text, "#");
  // The empty symbol stays in the rule's text, but its right side has no symbols. The slot counts
  // from 1 within one nonterminal, so "#" is A's second.
  EXPECT_TRUE(g.rules[3].right.empty());
  EXPECT_EQ(g.rules[3].slot, 2);
  EXPECT_EQ(g.emptyCost, (std::vector<std::int64_t>{kNoCost, 1}));
}

// Every rule but the first of its text in its row is a duplicate, however
// many rules a row has (a file read with every rule line); the same text in
// another row is not.
TEST(WorkbenchGrammar, DuplicatesInALongRow) {
  RunInput input = grammarOf("SA", "ab", {});
  input.allRules = true;
  std::vector<bool> expected;
  std::set<std::string> seen;
  for (int i = 0; i < 3000; ++i) {
    const int text = i % 1000 == 999 ? 0 : i % 1500;  // most texts twice, "a" four times
    std::string right = "a";
    for (int bit = text; bit > 0; bit /= 2) right += bit % 2 ? 'b' : 'a';
    input.rules.push_back({"S", right});
    expected.push_back(!seen.insert(right).second);
  }
  input.rules.push_back({"A", "a"});
  const WorkbenchGrammar g = lower(input);
  ASSERT_EQ(g.rules.size(), 3001u);
  std::vector<bool> duplicate;
  for (std::size_t r = 0; r < 3000; ++r) duplicate.push_back(g.rules[r].duplicate);
  EXPECT_EQ(duplicate, expected);
  EXPECT_FALSE(g.rules[3000].duplicate);  // "a" in row A, as row S's first rule is
}

TEST(WorkbenchGrammar, SymbolOfBothAlphabetsIsANonterminal) {
  const WorkbenchGrammar g = lower(grammarOf("SA", "abA", {{"S", "aA"}, {"A", "b"}}));
  EXPECT_EQ(g.terminals, (std::vector<char32_t>{U'a', U'b'}));
  EXPECT_EQ(g.inBothAlphabets, (std::vector<char32_t>{U'A'}));
  EXPECT_TRUE(g.rules[0].right[1].nonterminal);
}

TEST(WorkbenchGrammar, FactsOfAGrammarWithUselessSymbolsAndCycles) {
  // S -> AB | C, A -> # | B, B -> A | b, C -> cC, D -> d.
  const WorkbenchGrammar g = lower(grammarOf("SABCD", "bcd",
                                             {{"S", "AB"},
                                              {"S", "C"},
                                              {"A", "#"},
                                              {"A", "B"},
                                              {"B", "A"},
                                              {"B", "b"},
                                              {"C", "cC"},
                                              {"D", "d"}}));
  // A erases in 1 step, B through A in 2, and S -> AB in 1 + 1 + 2 = 4. C and D have a terminal in
  // every rule, so they have no cost.
  EXPECT_EQ(g.emptyCost, (std::vector<std::int64_t>{4, 1, 2, kNoCost, kNoCost}));
  EXPECT_EQ(g.productive, (std::vector<bool>{true, true, true, false, true}));
  EXPECT_EQ(g.reachable, (std::vector<bool>{true, true, true, true, false}));
  // S -> AB counts as a unit step to A when B is erased and to B when A is erased; S -> C adds the
  // third.
  EXPECT_EQ(g.unitSuccessors[0], (std::vector<std::uint32_t>{1, 2, 3}));
  EXPECT_EQ(g.unitSuccessors[1], (std::vector<std::uint32_t>{2}));
  EXPECT_EQ(g.unitSuccessors[2], (std::vector<std::uint32_t>{1}));
}

// A chain of erasing rules whose costs double: S0 -> S1 S1, ..., S19 -> #,
// listed so that a cheap rule settles only after dearer ones are offered.
TEST(WorkbenchGrammar, EmptyCostsOfALongChainOfDoublings) {
  std::string alphabet;
  for (char32_t c = U'А'; c < U'А' + 20; ++c) alphabet += encodeUtf8(std::u32string(1, c));
  const std::u32string symbols = decodeUtf8(alphabet);
  std::vector<RuleRow> rules;
  for (std::size_t i = 0; i + 1 < symbols.size(); ++i) {
    const std::string left = encodeUtf8(symbols.substr(i, 1));
    rules.push_back({left, encodeUtf8(symbols.substr(i + 1, 1) + symbols.substr(i + 1, 1))});
    rules.push_back({left, encodeUtf8(symbols.substr(symbols.size() - 1, 1) +
                                      symbols.substr(i + 1, 1) + symbols.substr(i + 1, 1))});
  }
  rules.push_back({encodeUtf8(symbols.substr(symbols.size() - 1, 1)), "#"});
  RunInput input = grammarOf(alphabet, "a", rules);
  input.startSymbol = encodeUtf8(symbols.substr(0, 1));
  // The chain has 2 * 19 + 1 = 39 rows, more than the twenty taken without this flag.
  input.allRules = true;
  const WorkbenchGrammar g = lower(input);
  // cost(i) = 1 + 2 cost(i + 1), cost(19) = 1: 2^(20 - i) - 1.
  for (std::uint32_t i = 0; i < 20; ++i) {
    // The longer rule of each pair costs one step more, so the shorter one decides: 3 for i = 18,
    // 7 for i = 17, up to 1048575 for i = 0.
    EXPECT_EQ(g.emptyCost[i], (std::int64_t{1} << (20 - i)) - 1) << i;
  }
}

TEST(WorkbenchGrammar, AllRulesTakesRowsPastTheTwentieth) {
  std::vector<RuleRow> rules(25, RuleRow{"S", "a"});
  // Each right side is as long as its grid row number, so a rule's text shows which row it came
  // from.
  for (std::size_t i = 0; i < rules.size(); ++i) rules[i].right = std::string(i + 1, 'a');
  rules[22] = {"", ""};  // an empty row is no rule, dropped or not
  RunInput input = grammarOf("S", "a", rules);
  const WorkbenchGrammar twenty = lower(input);
  EXPECT_EQ(twenty.rules.size(), 20u);
  // Rows 21, 22, 24 and 25 are dropped; the blank row 23 is not reported, which puts row 24 at
  // index 2.
  ASSERT_EQ(twenty.droppedRows.size(), 4u);
  EXPECT_EQ(twenty.droppedRows[0].gridRow, 21);
  EXPECT_EQ(twenty.droppedRows[0].right, std::string(21, 'a'));
  EXPECT_EQ(twenty.droppedRows[2].gridRow, 24);
  input.allRules = true;
  const WorkbenchGrammar all = lower(input);
  ASSERT_EQ(all.rules.size(), 24u);
  EXPECT_EQ(all.rules[23].gridRow, 25);
  EXPECT_TRUE(all.droppedRows.empty());
}

TEST(WorkbenchGrammar, RowOfARepeatedSymbolIsIgnored) {
  // "SB" starts at the third symbol of "SASB", whose S is a repeat.
  const WorkbenchGrammar g = lower(grammarOf("SASB", "a", {{"S", "a"}, {"SB", "aa"}}));
  ASSERT_EQ(g.ignoredRows.size(), 1u);
  EXPECT_EQ(g.ignoredRows[0].tableRow, 3);
  EXPECT_EQ(g.ignoredRows[0].texts, (std::vector<std::string>{"aa"}));
  EXPECT_EQ(g.ignoredRows[0].gridRows, (std::vector<int>{2}));
  EXPECT_EQ(g.rules.size(), 1u);
}

}  // namespace
}  // namespace chaingen
