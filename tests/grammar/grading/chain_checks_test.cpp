// Many chains against one grammar lowered once: each chain's verdict is the
// one that checking it alone gives, whatever came before it and on however
// many threads.
#include "grammar/grading/chain_checks.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "grammar/explain/chain_parser.h"
#include "tests/grammar/grading/grading_test_support.h"

namespace chaingen {
namespace {

using testing::inputOf;
using testing::stateOf;
using testing::TestGrammar;

// S -> aSb | SS | #, with A in both alphabets and a rule of its own.
const TestGrammar kBalanced{"SA", {{"S", "aSb"}, {"S", "SS"}, {"S", "#"}, {"A", "a"}}, "abA", "6"};

// The chains, one of each verdict, a foreign symbol in several places and
// the empty chain in both spellings, each twice so that the one lowering
// serves a chain again after others.
std::vector<std::string> chains() {
  std::vector<std::string> once = {"ab",      "aabb",   "abab", "aaabbb", "aaaabbbb", "ba",
                                   "",        "#",      "aAb",  "xab",    "abx",      "a",
                                   "ababab#", "aabbab", "ab#",  "bb"};
  std::vector<std::string> twice = once;
  twice.insert(twice.end(), once.begin(), once.end());
  return twice;
}

void expectSame(const ChainCheck& got, const ChainCheck& alone, std::string_view chain) {
  SCOPED_TRACE("chain \"" + std::string(chain) + "\"");
  EXPECT_EQ(got.status, alone.status);
  EXPECT_EQ(got.verdict, alone.verdict);
  EXPECT_EQ(got.symbol, alone.symbol);
  EXPECT_EQ(got.length, alone.length);
  EXPECT_EQ(got.steps, alone.steps);
  EXPECT_EQ(got.trees.kind, alone.trees.kind);
  EXPECT_EQ(got.trees.value, alone.trees.value);
  EXPECT_EQ(got.secondSteps, alone.secondSteps);
}

TEST(ChainCheckerTest, EveryVerdictIsTheOneOfTheChainAlone) {
  const GrammarState state = stateOf(inputOf(kBalanced));
  for (const bool countTrees : {false, true}) {
    SCOPED_TRACE(countTrees ? "trees counted" : "verdicts only");
    const ChainChecker checker(state, countTrees);
    ExplainOptions options;
    options.buildTrees = false;
    options.countTrees = countTrees;
    const std::vector<std::string> list = chains();
    std::vector<std::string_view> views(list.begin(), list.end());
    const std::vector<ChainCheck> together = checker.checkAll(views, {}, 3);
    ASSERT_EQ(together.size(), list.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
      const ChainCheck alone = explainChain(state, list[i], {}, options).check;
      expectSame(checker.check(list[i]), alone, list[i]);
      expectSame(together[i], alone, list[i]);
    }
  }
}

// A grammar whose LALR(1) table has no conflict is checked by the table; the
// verdicts, steps and tree counts are the chain parser's, on random chains
// with every verdict (a foreign symbol, the empty symbol's text, too long,
// too deep, not derivable).
TEST(ChainCheckerTest, TheLalrTableGivesTheChainParsersVerdicts) {
  const struct {
    const char* name;
    TestGrammar grammar;
    bool deterministic;
    std::vector<std::string> chains;  // beside the random ones: derivable, too long, too deep
  } grammars[] = {
      {"expressions",
       {"STFV",
        {{"S", "S+T"},
         {"S", "S-T"},
         {"S", "T"},
         {"T", "T*F"},
         {"T", "F"},
         {"F", "(S)"},
         {"F", "-F"},
         {"F", "V"},
         {"V", "a"},
         {"V", "aV"}},
        "+-*()a",
        "9"},
       true,
       {"a+a", "(a)*a-aa", "-a", "a+a*(a-a)", "((((a))))", "a+a+a+a+a", "a*a*a*a*a*a", "--a"}},
      {"erasing inside",
       {"SA", {{"S", "aAb"}, {"S", "#"}, {"A", "#"}, {"A", "cA"}}, "abc", "7"},
       true,
       {"ab", "acb", "accccb"}},
      {"unit steps",
       {"SAB", {{"S", "A"}, {"A", "B"}, {"B", "b"}, {"B", "bB"}, {"A", "aA"}}, "ab", "6"},
       true,
       {"b", "aab", "bbbbbbbb"}},
      {"a rule written twice", {"S", {{"S", "aS"}, {"S", "aS"}, {"S", "b"}}, "ab", "6"}, true, {}},
      {"ambiguous", {"S", {{"S", "SS"}, {"S", "a"}, {"S", "#"}}, "a", "6"}, false, {}},
      {"balanced, ambiguous", kBalanced, false, {"aabb", "abab"}},
  };
  std::mt19937 random(7);
  for (const auto& [name, grammar, deterministic, given] : grammars) {
    SCOPED_TRACE(name);
    const GrammarState state = stateOf(inputOf(grammar));
    std::vector<std::string> list = given;
    list.insert(list.end(), {"", "#", "x"});
    const std::string symbols = grammar.terminals + "x";
    for (int i = 0; i < 300; ++i) {
      std::string chain;
      const auto length = random() % 13;
      for (unsigned k = 0; k < length; ++k) {
        // Mostly the terminals; a foreign x now and then.
        chain += symbols[random() % (k % 5 == 4 ? symbols.size() : grammar.terminals.size())];
      }
      list.push_back(chain);
    }
    for (const bool countTrees : {false, true}) {
      const ChainChecker checker(state, countTrees);
      EXPECT_EQ(checker.deterministic(), deterministic);
      ExplainOptions options;
      options.buildTrees = false;
      options.countTrees = countTrees;
      std::size_t derivable = 0;
      for (const std::string& chain : list) {
        const ChainCheck alone = explainChain(state, chain, {}, options).check;
        derivable += isDerivable(alone);
        expectSame(checker.check(chain), alone, chain);
      }
      EXPECT_GT(derivable, 5u);
    }
  }
}

// The verdicts themselves, so that agreeing with a wrong lone check fails.
TEST(ChainCheckerTest, VerdictsOfTheTable) {
  const ChainChecker checker(stateOf(inputOf(kBalanced)));
  EXPECT_EQ(checkText(checker.check("aabb")), "Цепочка выводится за 3 шага");
  EXPECT_EQ(checkText(checker.check("#")), "Цепочка выводится за 1 шаг");
  EXPECT_EQ(checkText(checker.check("ba")), "Цепочка не выводится в этой грамматике");
  EXPECT_EQ(checkText(checker.check("aAb")), "Символ «A» не входит в терминальный алфавит");
  EXPECT_EQ(checkText(checker.check("xab")), "Символ «x» не входит в терминальный алфавит");
}

}  // namespace
}  // namespace chaingen
