// Random chains: tree counts against the chain parser's counts on every
// listed chain, every drawn chain derivable with the length asked, the
// frequencies within a chi-square bound of uniform, and seeds that repeat.
#include "grammar/grading/chain_sampler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "grammar/analysis/sufficient_depth.h"
#include "grammar/core/text.h"
#include "grammar/core/workbench_grammar.h"
#include "grammar/explain/chain_parser.h"
#include "grammar/generation/generation_run.h"
#include "tests/grammar/grading/grading_test_support.h"

namespace chaingen {
namespace {

using testing::inputOf;
using testing::stateOf;
using testing::TestGrammar;

// Small hand-made grammars go through the lowering to ChainSampler::build, which counts derivation
// trees for lengths up to a limit. The tests then read those counts with trees() and draw random
// chains with draw(), passing in the random engine, so a fixed seed fixes the run. Counts are
// checked first against hand-worked numbers and the chain parser, because an even draw of chains
// rests on them. The helper here returns a sampler that outlives the input and state it was
// lowered from, so the sampler must not point into them; a failed build is reported but does not
// stop the test.
ChainSampler samplerOf(const TestGrammar& grammar, std::int32_t length) {
  const RunInput input = inputOf(grammar);
  const GrammarState state = stateOf(input);
  ChainSampler sampler = ChainSampler::build(lowerGrammar(state, &input), length);
  EXPECT_EQ(sampler.status(), RunStatus::kOk) << sampler.message();
  return sampler;
}

// trees[n] is the expected count for length n. In "unit cycle" length 1 has two trees, S → a and S
// → A → b; S → A → S → a is left out because S would repeat over the same symbol. In "erased
// siblings" length 3 splits over A S A as 1+1+1, 1+2+0 and 0+2+1, giving 1 + 2 + 2 = 5.
struct CountCase {
  const char* name;
  TestGrammar grammar;
  std::vector<double> trees;  // by length from 0
};

// Cycles of unit and erasing rules count only the trees without a repeated
// nonterminal over one span.
const CountCase kCountCases[] = {
    {"catalan", {"S", {{"S", "SS"}, {"S", "a"}}}, {0, 1, 1, 2, 5, 14, 42}},
    {"all words", {"S", {{"S", "aS"}, {"S", "bS"}, {"S", "#"}}}, {1, 2, 4, 8, 16, 32}},
    {"erasing cycle", {"S", {{"S", "SS"}, {"S", "a"}, {"S", "#"}}}, {1, 1, 1, 2, 5, 14}},
    {"unit cycle", {"SA", {{"S", "A"}, {"S", "a"}, {"A", "S"}, {"A", "b"}}}, {0, 2, 0, 0}},
    {"duplicate rule", {"S", {{"S", "aS"}, {"S", "aS"}, {"S", "#"}}}, {1, 1, 1, 1}},
    {"erased siblings",
     {"SA", {{"S", "ASA"}, {"S", "b"}, {"A", "a"}, {"A", "#"}}},
     {0, 1, 2, 5, 12}},
};

TEST(ChainSamplerTest, CountsTheRestrictedTrees) {
  for (const CountCase& c : kCountCases) {
    SCOPED_TRACE(c.name);
    // The build limit is the number of expected counts, one more than the last length compared:
    // seven counts build up to 7 and check 0 to 6.
    const ChainSampler sampler = samplerOf(c.grammar, static_cast<std::int32_t>(c.trees.size()));
    for (std::size_t n = 0; n < c.trees.size(); ++n) {
      EXPECT_EQ(static_cast<double>(sampler.trees(static_cast<std::int32_t>(n))), c.trees[n])
          << "length " << n;
    }
  }
}

// Without cycles every tree is counted, so the counts of a length are the
// sum of the chain parser's tree counts over the listed chains.
TEST(ChainSamplerTest, CountsMatchTheParserOnEveryListedChain) {
  // The first grammar is ambiguous, since A and B can share the leading a's in several ways, so
  // its tree counts exceed its chain counts. The last field, 7, is the chain length of the listing
  // and has to match the limit given to the sampler.
  const TestGrammar grammars[] = {
      {"SAB",
       {{"S", "AB"}, {"S", "BA"}, {"A", "aA"}, {"A", "#"}, {"B", "b"}, {"B", "aB"}},
       "ab",
       "7"},
      {"SE", {{"S", "E+E"}, {"S", "E"}, {"E", "(S)"}, {"E", "a"}, {"E", "#"}}, "a+()", "7"},
  };
  for (const TestGrammar& grammar : grammars) {
    const RunInput input = inputOf(grammar);
    const GrammarState state = stateOf(input);
    const ChainSampler sampler = ChainSampler::build(lowerGrammar(state, &input), 7);
    ASSERT_EQ(sampler.status(), RunStatus::kOk);
    GrammarState listing = state;
    // The support header sets the depth to 10, which might cut off chains with deeper derivations.
    // The copy gets a depth sufficient for length 7, so that the sums miss no chain.
    listing.MaxDepth = sufficientDepth(state, 7).value();
    const RunResult run = generateChains(listing);
    ASSERT_EQ(run.status, RunStatus::kOk);
    std::vector<double> sums(8, 0);
    for (std::size_t i = 0; i < run.chains.size(); ++i) {
      std::string chain;
      run.chains.appendTo(i, chain);
      const ChainExplanation e = explainChain(state, chain);
      // The value can be summed as a tree count only when the parser reports it as exact.
      ASSERT_EQ(e.check.trees.kind, TreeCount::Kind::kExact) << chain;
      // The listing writes the empty chain as the symbol #, which must go to sums[0] and not be
      // measured as a symbol.
      const std::size_t length = chain == "#" ? 0 : symbolCount(chain);
      sums[length] += static_cast<double>(e.check.trees.value);
    }
    for (std::int32_t n = 0; n <= 7; ++n) {
      EXPECT_EQ(static_cast<double>(sampler.trees(n)), sums[static_cast<std::size_t>(n)])
          << grammar.rules.front().right << " length " << n;
    }
  }
}

TEST(ChainSamplerTest, DrawsDerivableChainsOfTheLengthAsked) {
  for (const CountCase& c : kCountCases) {
    SCOPED_TRACE(c.name);
    const RunInput input = inputOf(c.grammar);
    const GrammarState state = stateOf(input);
    // Built here without the helper because explainChain needs the same state afterwards. The
    // limit 12 goes beyond the lengths with hand-worked counts.
    const ChainSampler sampler = ChainSampler::build(lowerGrammar(state, &input), 12);
    std::mt19937_64 random(7);
    for (std::int32_t n = 0; n <= 12; ++n) {
      for (int i = 0; i < 20; ++i) {
        const std::optional<std::string> chain = sampler.draw(n, random);
        // A draw must succeed exactly when the length has a tree. The unit cycle, for example,
        // yields chains at length 1 and nothing at the other lengths, and one empty answer is
        // enough to move on.
        ASSERT_EQ(chain.has_value(), sampler.trees(n) > 0) << "length " << n;
        if (!chain) break;
        EXPECT_EQ(symbolCount(*chain), static_cast<std::size_t>(n)) << *chain;
        EXPECT_TRUE(isDerivable(explainChain(state, *chain).check)) << *chain;
      }
    }
  }
}

// Pearson's statistic against equal frequencies; the bound is the 99.9%
// quantile of chi-square with (cells - 1) degrees of freedom, so a correct
// sampler fails one run in a thousand at most, and the seed is fixed.
double chiSquare(const std::map<std::string, int>& seen, std::size_t cells, int draws) {
  // With 1600 draws over 4 cells the expected count is 400; counts of 420, 380, 400 and 400 give
  // (400 + 400) / 400 = 2.
  const double expected = static_cast<double>(draws) / static_cast<double>(cells);
  double statistic = 0;
  for (const auto& [chain, count] : seen) {
    statistic += (count - expected) * (count - expected) / expected;
  }
  // A missing chain adds (0 - expected)² / expected, which is just expected. The subtraction is
  // unsigned, so seen must not hold more entries than cells.
  statistic += static_cast<double>(cells - seen.size()) * expected;  // chains never drawn
  return statistic;
}

// The length serves both as the build limit and as the length drawn. The bound belongs to the
// number of chains, so changing a grammar or length means working out both again.
struct UniformCase {
  const char* name;
  TestGrammar grammar;
  std::int32_t length;
  std::size_t chains;  // of that length
  double bound;        // chi-square, 99.9%, chains - 1 degrees of freedom
};

// One chain leaves zero degrees of freedom, so the bound 0 demands the same chain each time. The
// uneven case has cccccc, accccb, aaccbb and aaabbb: choosing between the rules of S with equal
// chance would draw cccccc half the time, far above 16.27.
const UniformCase kUniformCases[] = {
    {"one chain per length", {"S", {{"S", "aSb"}, {"S", "ab"}}}, 8, 1, 0.0},
    {"uneven branches",
     {"SA", {{"S", "aSb"}, {"S", "A"}, {"A", "cA"}, {"A", "#"}}, "abc"},
     6,
     4,
     16.27},
    {"balanced brackets", {"S", {{"S", "aSbS"}, {"S", "#"}}}, 8, 14, 34.53},
    {"words", {"S", {{"S", "aS"}, {"S", "bS"}, {"S", "#"}}}, 4, 16, 37.70},
};

TEST(ChainSamplerTest, UnambiguousGrammarsGiveEveryChainAlike) {
  for (const UniformCase& c : kUniformCases) {
    SCOPED_TRACE(c.name);
    const ChainSampler sampler = samplerOf(c.grammar, c.length);
    // As many trees as chains means one tree for each chain, so drawing trees evenly is the same
    // as drawing chains evenly. Without this the chi-square test would not apply.
    ASSERT_EQ(static_cast<double>(sampler.trees(c.length)), static_cast<double>(c.chains));
    std::mt19937_64 random(2026);
    std::map<std::string, int> seen;
    // 400 expected draws per chain keep the counts large enough for the chi-square approximation.
    const int draws = 400 * static_cast<int>(c.chains);
    for (int i = 0; i < draws; ++i) ++seen[sampler.draw(c.length, random).value()];
    EXPECT_EQ(seen.size(), c.chains);
    EXPECT_LE(chiSquare(seen, c.chains, draws), c.bound);
  }
}

TEST(ChainSamplerTest, TheSameSeedGivesTheSameChains) {
  const ChainSampler sampler = samplerOf({"S", {{"S", "SS"}, {"S", "a"}, {"S", "b"}}}, 40);
  // Each call starts a fresh engine but shares the sampler, so equal results also require that
  // earlier draws leave no trace in it. With 2^40 words of length 40, two seeds agreeing on ten
  // chains by luck is not a concern.
  const auto draw = [&](std::uint64_t seed) {
    std::mt19937_64 random(seed);
    std::vector<std::string> chains;
    for (int i = 0; i < 10; ++i) chains.push_back(sampler.draw(40, random).value());
    return chains;
  };
  EXPECT_EQ(draw(5), draw(5));
  EXPECT_NE(draw(5), draw(6));
}

TEST(ChainSamplerTest, LongChainsOfAnAmbiguousGrammar) {
  const TestGrammar grammar{"S", {{"S", "SS"}, {"S", "aSb"}, {"S", "ab"}, {"S", "#"}}};
  const ChainSampler sampler = samplerOf(grammar, 200);
  EXPECT_TRUE(std::isfinite(sampler.trees(200)));
  // The count is far beyond 64-bit integers, yet it must stay finite for the draws to be weighted
  // by it.
  EXPECT_GT(sampler.trees(200), 1e50L);
  EXPECT_EQ(sampler.trees(199), 0);  // every chain has as many a as b
  std::mt19937_64 random(1);
  const std::string chain = sampler.draw(200, random).value();
  EXPECT_EQ(chain.size(), 200u);
  EXPECT_EQ(std::count(chain.begin(), chain.end(), 'a'), 100);
  EXPECT_FALSE(sampler.draw(199, random).has_value());
  // 201 lies past the limit given to build, and the answer is an empty optional, as for a length
  // without chains.
  EXPECT_FALSE(sampler.draw(201, random).has_value());
}

TEST(ChainSamplerTest, TheMemoryBudgetAndTheStopFlagEndTheCounting) {
  const RunInput input = inputOf({"S", {{"S", "aS"}, {"S", "#"}}});
  const GrammarState state = stateOf(input);
  RunControl tiny;
  tiny.memoryLimit = 1024;
  const ChainSampler poor = ChainSampler::build(lowerGrammar(state, &input), 1000, tiny);
  EXPECT_EQ(poor.status(), RunStatus::kOutOfMemory);
  EXPECT_EQ(poor.message(), "Out of memory");
  // The flag is set before the build begins, so the result does not depend on timing. It must
  // outlive the control, which holds its address.
  std::atomic<bool> stop{true};
  RunControl stopped;
  stopped.stop = &stop;
  EXPECT_EQ(ChainSampler::build(lowerGrammar(state, &input), 10, stopped).status(),
            RunStatus::kCancelled);
}

// Twelve nonterminals, each a unit rule of every other: more simple paths
// than the counting walks, which says so instead of taking hours.
TEST(ChainSamplerTest, CyclesWithTooManyPathsAreRefused) {
  TestGrammar grammar{"SABCDEFGHIJK", {}};
  for (char left : grammar.nonterminals) {
    // The terminal rule makes each nonterminal productive, so the 132 unit rules all take part in
    // cycles. From one nonterminal there are about 108 million paths without a repeat.
    grammar.rules.push_back({std::string(1, left), "a"});
    for (char right : grammar.nonterminals) {
      if (right != left) grammar.rules.push_back({std::string(1, left), std::string(1, right)});
    }
  }
  RunInput input = inputOf(grammar);
  input.allRules = true;
  const GrammarState state = stateOf(input);
  // The length is as small as 3, so the refusal comes from the cycles and not from the size of the
  // tables.
  const ChainSampler sampler = ChainSampler::build(lowerGrammar(state, &input), 3);
  EXPECT_EQ(sampler.status(), RunStatus::kInvalidGrammar);
  EXPECT_EQ(sampler.message(),
            "Слишком много путей по циклам цепных и аннулирующих правил, чтобы сосчитать деревья "
            "вывода");
}

}  // namespace
}  // namespace chaingen
