// Comparing past the listings: an equal rewrite, a chain missing at length
// 2 that the listing finds, and chains missing only at length 30, far past
// any listing, that sampling finds.
#include "grammar/grading/sampled_comparison.h"

#include <gtest/gtest.h>

#include "grammar/grading/chain_checks.h"
#include "tests/grammar/grading/grading_test_support.h"

namespace chaingen {
namespace {

using testing::inputOf;
using testing::stateOf;
using testing::TestGrammar;

// Pairs of small grammars are compared in two stages: complete lists up to listedLength, then
// random chains at the longer lengths. The helper reads both grammars, runs the comparison and
// expects it to finish normally, while the tests look at the difference, if there is one: its
// chain, which grammar derives it (1 or 2, in argument order) and the other grammar's verdict.
SampledComparison compare(const TestGrammar& first, const TestGrammar& second,
                          SampledCompareOptions options = {}) {
  const RunInput a = inputOf(first), b = inputOf(second);
  SampledComparison result = compareBySampling(stateOf(a), stateOf(b), options);
  EXPECT_EQ(result.status, RunStatus::kOk) << result.message;
  return result;
}

// Derives all words over a and b, the empty one included, so a chain missing from the other
// grammar always counts as derived here. Length 32 leaves room for sampling beyond length 30.
const TestGrammar kWords{"S", {{"S", "aS"}, {"S", "bS"}, {"S", "#"}}, "ab", "32"};

TEST(SampledComparisonTest, AnEqualRewriteAgreesPastTheListing) {
  const TestGrammar rewrite{
      "SAB", {{"S", "A"}, {"A", "aS"}, {"A", "B"}, {"B", "bS"}, {"B", "#"}}, "ab", "32"};
  const SampledComparison result = compare(kWords, rewrite);
  EXPECT_TRUE(result.agree());
  EXPECT_GE(result.listedLength, 10);
  EXPECT_LT(result.listedLength, 32);
  // Both grammars give 100 draws at each length after the lists. If these ended at 14, the
  // remaining 18 lengths would make 2 * 100 * 18 = 3600.
  EXPECT_EQ(result.sampled, 2 * 100u * static_cast<std::uint64_t>(32 - result.listedLength));
  const std::vector<std::string> lines =
      describe(result, stateOf(inputOf(kWords)), stateOf(inputOf(rewrite)));
  EXPECT_EQ(lines.back(), "Списки сравнены до длины " + std::to_string(result.listedLength) +
                              "; на длинах от " + std::to_string(result.listedLength + 1) +
                              " до 32 проверено случайных цепочек: " +
                              std::to_string(result.sampled) + ", различий не найдено");
}

TEST(SampledComparisonTest, TheListingFindsAChainMissingAtLengthTwo) {
  const TestGrammar reference{"S", {{"S", "aa"}, {"S", "ab"}, {"S", "b"}}, "ab", "5"};
  // This grammar also has bbb, which the reference lacks, but ab is shorter and must be the one
  // reported.
  const TestGrammar missing{"S", {{"S", "aa"}, {"S", "b"}, {"S", "bbb"}}, "ab", "5"};
  const SampledComparison result = compare(reference, missing);
  ASSERT_TRUE(result.difference);
  EXPECT_EQ(result.difference->chain, "ab");
  EXPECT_EQ(result.difference->grammar, 1);
  EXPECT_EQ(checkText(result.difference->otherCheck), "Цепочка не выводится в этой грамматике");
  // A difference in the lists ends the comparison before anything is drawn.
  EXPECT_EQ(result.sampled, 0u);
  // The other way round the grammar that has it is the second.
  EXPECT_EQ(compare(missing, reference).difference->grammar, 2);
}

TEST(SampledComparisonTest, SamplingFindsChainsMissingOnlyAtLengthThirty) {
  const SampledComparison result = compare(kWords, testing::allButLength30());
  // If the lists reached 30, they would find the difference themselves and the sampling would go
  // untested.
  EXPECT_LT(result.listedLength, 30);
  ASSERT_TRUE(result.difference);
  EXPECT_EQ(result.difference->chain.size(), 30u);
  EXPECT_EQ(result.difference->grammar, 1);
  EXPECT_EQ(result.difference->otherCheck.verdict, Verdict::kNotDerivable);
  // The same seed finds the same chain.
  EXPECT_EQ(compare(kWords, testing::allButLength30()).difference->chain, result.difference->chain);
}

TEST(SampledComparisonTest, NoDrawsPastTheLengthAskedFor) {
  SampledCompareOptions shorter;
  // Both grammars derive the same words up to 29, and this limit overrides their own length of 32,
  // so the gap at 30 must stay unseen.
  shorter.maxChainLength = 29;
  EXPECT_TRUE(compare(kWords, testing::allButLength30(), shorter).agree());
}

TEST(SampledComparisonTest, TheEmptyChainIsShownWithItsGrammarsSymbol) {
  const TestGrammar withEmpty{"S", {{"S", "a"}, {"S", "#"}}, "ab", "3"};
  const TestGrammar without{"S", {{"S", "a"}}, "ab", "3"};
  const SampledComparison result = compare(without, withEmpty);
  ASSERT_TRUE(result.difference);
  // The difference holds an empty string, which is not the same as having no difference; the
  // symbol # appears only when the chain is shown.
  EXPECT_EQ(result.difference->chain, "");
  EXPECT_EQ(shownChain(*result.difference, stateOf(inputOf(without)), stateOf(inputOf(withEmpty))),
            "#");
}

}  // namespace
}  // namespace chaingen
