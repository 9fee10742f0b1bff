// The grammar is lowered once per request, not once per chain: checking a
// file's chains builds one chain parser, and a graded grammar's sampled
// chains are all checked by the same parser. Counted by `loweringCount`,
// which a release build does not keep.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "grammar/analysis/ambiguity.h"
#include "grammar/core/workbench_grammar.h"
#include "grammar/generation/generation_run.h"
#include "grammar/grading/chain_checks.h"
#include "grammar/grading/sampled_comparison.h"
#include "tests/grammar/grading/grading_test_support.h"

namespace chaingen {
namespace {

using testing::inputOf;
using testing::stateOf;
using testing::TestGrammar;

const TestGrammar kWords{"S", {{"S", "aS"}, {"S", "bS"}, {"S", "#"}}, "ab", "32"};
const TestGrammar kRewrite{
    "SAB", {{"S", "A"}, {"A", "aS"}, {"A", "B"}, {"B", "bS"}, {"B", "#"}}, "ab", "32"};

// The lowerings that `work` makes.
template <class Work>
std::int64_t loweringsOf(Work work) {
  const std::int64_t before = loweringCount();
  work();
  return loweringCount() - before;
}

TEST(LoweringCountTest, CheckingAFileLowersOnce) {
  if (loweringCount() < 0) GTEST_SKIP() << "a release build does not count lowerings";
  const GrammarState state = stateOf(inputOf(kWords));
  std::vector<std::string> chains;
  for (int i = 0; i < 200; ++i)
    chains.push_back(std::string(static_cast<std::size_t>(i % 20), 'a'));
  const std::vector<std::string_view> views(chains.begin(), chains.end());
  EXPECT_EQ(loweringsOf([&] {
              const ChainChecker checker(state);
              for (const std::string& chain : chains) checker.check(chain);
              checker.checkAll(views, {}, 4);
            }),
            1);
}

// Sampling checks hundreds of chains in each grammar; the lowerings do not
// grow with them.
TEST(LoweringCountTest, GradingLowersAsOftenForOneChainAsForManyChains) {
  if (loweringCount() < 0) GTEST_SKIP() << "a release build does not count lowerings";
  const GrammarState first = stateOf(inputOf(kWords)), second = stateOf(inputOf(kRewrite));
  const auto lowerings = [&](std::uint64_t samples) {
    SampledCompareOptions options;
    options.samplesPerLength = samples;
    return loweringsOf([&] {
      const SampledComparison result = compareBySampling(first, second, options);
      EXPECT_TRUE(result.agree());
      EXPECT_GT(result.sampled, 0u);
    });
  };
  const std::int64_t few = lowerings(1);
  EXPECT_EQ(lowerings(100), few);
}

// Counting the chains reads one lowering, whichever way the engine answers:
// a walk without search, the tree count, or the search itself.
TEST(LoweringCountTest, CountingLowersOnce) {
  if (loweringCount() < 0) GTEST_SKIP() << "a release build does not count lowerings";
  const std::vector<TestGrammar> grammars = {
      kWords,
      kRewrite,
      {"S", {{"S", "SS"}, {"S", "a"}}, "a", "8"},
      {"SA", {{"S", "aSb"}, {"S", "A"}, {"A", "#"}, {"A", "ab"}}, "ab", "10"},
      {"SA", {{"S", "Sa"}, {"S", "Ab"}, {"A", "a"}}, "ab", "10"},
  };
  for (const TestGrammar& grammar : grammars) {
    const GrammarState state = stateOf(inputOf(grammar));
    EXPECT_EQ(loweringsOf([&] { countChains(state); }), 1) << grammar.nonterminals;
    EXPECT_EQ(loweringsOf([&] { countChainsByLength(state); }), 1) << grammar.nonterminals;
  }
}

// The ambiguous chains come from one lowering, however many there are.
TEST(LoweringCountTest, FindingAmbiguousChainsLowersOnce) {
  if (loweringCount() < 0) GTEST_SKIP() << "a release build does not count lowerings";
  const GrammarState state = stateOf(inputOf({"S", {{"S", "SS"}, {"S", "a"}}, "a", "10"}));
  std::size_t found = 0;
  EXPECT_EQ(loweringsOf([&] { found = findAmbiguousChains(state).chains.size(); }), 1);
  EXPECT_GT(found, 1u);
}

}  // namespace
}  // namespace chaingen
