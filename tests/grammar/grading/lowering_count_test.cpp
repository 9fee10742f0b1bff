// The grammar is lowered once per request, not once per chain: checking a
// file's chains builds one chain parser, and a graded grammar's sampled
// chains are all checked by the same parser. Counted by `loweringCount`,
// which a release build does not keep.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "grammar/analysis/ambiguity.h"
#include "grammar/analysis/comparison.h"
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

// A listing or a count given the lowering reads it and lowers nothing; the
// signature without it lowers once.
TEST(LoweringCountTest, GenerationGivenTheLoweringLowersNothing) {
  if (loweringCount() < 0) GTEST_SKIP() << "a release build does not count lowerings";
  using Given = std::function<RunResult(const GrammarState&, const WorkbenchGrammar&)>;
  using Own = std::function<RunResult(const GrammarState&)>;
  const struct {
    const char* name;
    Given given;
    Own own;
  } requests[] = {
      {"list",
       [](const GrammarState& s, const WorkbenchGrammar& g) { return generateChains(s, g); },
       [](const GrammarState& s) { return generateChains(s); }},
      {"count", [](const GrammarState& s, const WorkbenchGrammar& g) { return countChains(s, g); },
       [](const GrammarState& s) { return countChains(s); }},
      {"count by length",
       [](const GrammarState& s, const WorkbenchGrammar& g) { return countChainsByLength(s, g); },
       [](const GrammarState& s) { return countChainsByLength(s); }},
  };
  const std::vector<TestGrammar> grammars = {
      kWords,                                      // walked
      {"S", {{"S", "SS"}, {"S", "a"}}, "a", "8"},  // searched
      {"SA", {{"S", "aSb"}, {"S", "A"}, {"A", "#"}, {"A", "ab"}}, "ab", "10"},
  };
  for (const TestGrammar& grammar : grammars) {
    const GrammarState state = stateOf(inputOf(grammar));
    const WorkbenchGrammar lowered = lowerGrammar(state);
    for (const auto& request : requests) {
      RunResult given, own;
      EXPECT_EQ(loweringsOf([&] { given = request.given(state, lowered); }), 0)
          << request.name << " of " << grammar.nonterminals;
      EXPECT_EQ(loweringsOf([&] { own = request.own(state); }), 1)
          << request.name << " of " << grammar.nonterminals;
      EXPECT_EQ(given.chainCount, own.chainCount) << request.name << " of " << grammar.nonterminals;
      EXPECT_EQ(given.chainsByLength, own.chainsByLength) << request.name;
    }
  }
}

// Whole requests as the command line makes them: each grammar is lowered
// once, however many engines and parsers read it.
TEST(LoweringCountTest, EachRequestLowersEachGrammarOnce) {
  if (loweringCount() < 0) GTEST_SKIP() << "a release build does not count lowerings";
  const GrammarState ambiguous = stateOf(inputOf({"S", {{"S", "SS"}, {"S", "a"}}, "a", "8"}));
  // Short chains: the comparisons list every chain.
  TestGrammar shortWords = kWords, shortRewrite = kRewrite;
  shortWords.length = shortRewrite.length = "8";
  const GrammarState words = stateOf(inputOf(shortWords));
  const GrammarState rewrite = stateOf(inputOf(shortRewrite));
  const GrammarState other = stateOf(inputOf({"S", {{"S", "aS"}, {"S", "#"}}, "ab", "8"}));
  CompareOptions unbounded;
  unbounded.unboundedDepth = true;
  const struct {
    const char* name;
    std::function<void()> request;
    std::int64_t lowerings;
  } requests[] = {
      // --ambiguous: the 2-best run, the trees counted, then each chain's
      // trees by the chain parser.
      {"--ambiguous",
       [&] {
         const WorkbenchGrammar lowered = lowerGrammar(ambiguous);
         const Ambiguity found = findAmbiguousChains(ambiguous, lowered, 10, {}, true);
         EXPECT_FALSE(found.chains.empty());
         ExplainOptions counting;
         counting.buildTrees = false;
         const ChainGrammar parser(ambiguous, lowered, counting);
         for (const AmbiguousChain& chain : found.chains) {
           EXPECT_EQ(explainChain(parser, chain.chain).status, RunStatus::kOk);
         }
       },
       1},
      {"ambiguous chains with their trees counted",
       [&] { EXPECT_GT(findAmbiguousChains(ambiguous, 10, {}, true).total, 0u); }, 1},
      // --compare: the depth that covers the length, and both listings.
      {"--compare of equal languages",
       [&] { EXPECT_TRUE(compareGrammars(words, rewrite, unbounded).agree()); }, 2},
      {"--compare of different languages",
       [&] { EXPECT_FALSE(compareGrammars(words, other).agree()); }, 2},
      // --compare --sample: samplers, listings and chain parsers of both.
      {"--compare --sample", [&] { EXPECT_FALSE(compareBySampling(words, other).agree()); }, 2},
      // --grade: the reference once, then each file once.
      {"--grade of three files",
       [&] {
         const WorkbenchGrammar reference = lowerGrammar(words);
         for (const GrammarState* graded : {&rewrite, &other, &words}) {
           const SampledComparison result =
               compareBySampling(words, reference, *graded, lowerGrammar(*graded));
           EXPECT_EQ(result.agree(), graded != &other);
         }
       },
       4},
  };
  for (const auto& request : requests) {
    EXPECT_EQ(loweringsOf(request.request), request.lowerings) << request.name;
  }
}

}  // namespace
}  // namespace chaingen
