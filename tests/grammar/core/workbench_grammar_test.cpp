// The one lowering: rule order, grid rows, duplicates, ignored rows, facts.
#include "grammar/core/workbench_grammar.h"

#include <gtest/gtest.h>

namespace chaingen {
namespace {

WorkbenchGrammar lower(RunInput input) {
  GrammarState state;
  EXPECT_EQ(readGrammar(input, state), std::nullopt);
  return lowerGrammar(state, &input);
}

RunInput grammarOf(std::string nonterminals, std::string terminals, std::vector<RuleRow> rules) {
  RunInput input = sampleInput();
  input.nonterminals = std::move(nonterminals);
  input.terminals = std::move(terminals);
  input.rules = std::move(rules);
  return input;
}

TEST(WorkbenchGrammar, RulesInTableOrderWithGridRowsAndDuplicates) {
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
  EXPECT_TRUE(g.rules[3].right.empty());
  EXPECT_EQ(g.rules[3].slot, 2);
  EXPECT_EQ(g.emptyCost, (std::vector<std::int64_t>{kNoCost, 1}));
}

TEST(WorkbenchGrammar, SymbolOfBothAlphabetsIsANonterminal) {
  const WorkbenchGrammar g = lower(grammarOf("SA", "abA", {{"S", "aA"}, {"A", "b"}}));
  EXPECT_EQ(g.terminals, (std::vector<char32_t>{U'a', U'b'}));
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
  EXPECT_EQ(g.emptyCost, (std::vector<std::int64_t>{4, 1, 2, kNoCost, kNoCost}));
  EXPECT_EQ(g.productive, (std::vector<bool>{true, true, true, false, true}));
  EXPECT_EQ(g.reachable, (std::vector<bool>{true, true, true, true, false}));
  EXPECT_EQ(g.unitSuccessors[0], (std::vector<std::uint32_t>{1, 2, 3}));
  EXPECT_EQ(g.unitSuccessors[1], (std::vector<std::uint32_t>{2}));
  EXPECT_EQ(g.unitSuccessors[2], (std::vector<std::uint32_t>{1}));
}

TEST(WorkbenchGrammar, AllRulesTakesRowsPastTheTwentieth) {
  std::vector<RuleRow> rules(25, RuleRow{"S", "a"});
  for (std::size_t i = 0; i < rules.size(); ++i) rules[i].right = std::string(i + 1, 'a');
  RunInput input = grammarOf("S", "a", rules);
  EXPECT_EQ(lower(input).rules.size(), 20u);
  input.allRules = true;
  const WorkbenchGrammar all = lower(input);
  ASSERT_EQ(all.rules.size(), 25u);
  EXPECT_EQ(all.rules[24].gridRow, 25);
}

TEST(WorkbenchGrammar, RowOfARepeatedSymbolIsIgnored) {
  // "SB" starts at the third symbol of "SASB", whose S is a repeat.
  const WorkbenchGrammar g = lower(grammarOf("SASB", "a", {{"S", "a"}, {"SB", "aa"}}));
  ASSERT_EQ(g.ignoredRows.size(), 1u);
  EXPECT_EQ(g.ignoredRows[0].tableRow, 3);
  EXPECT_EQ(g.ignoredRows[0].texts, (std::vector<std::string>{"aa"}));
  EXPECT_EQ(g.rules.size(), 1u);
}

}  // namespace
}  // namespace chaingen
