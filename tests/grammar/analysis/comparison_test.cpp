// Comparing two grammars up to a length, and chains per length: fixed pairs
// that show each behaviour, and random pairs checked against set arithmetic
// on the two lists.
#include "grammar/analysis/comparison.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <random>
#include <set>

#include "grammar/core/text.h"
#include "grammar/generation/chain_lengths.h"

namespace chaingen {
namespace {

// Checks the comparison of two grammars and the count of chains per length. Each test describes
// its grammars in this short form, which is turned into a filled state and passed to the
// comparison or to the generator. The fixed cases have answers that can be worked out by hand,
// while the random ones are compared with set operations on separately generated lists. Tests fill
// the fields by position, so their order matters, and the numeric limits are text because the run
// input takes them that way.
struct Grammar {
  std::string nonterminals;
  std::vector<RuleRow> rules;
  std::string terminals = "ab";
  std::string empty = "#";
  std::string length = "10";
  std::string depth = "10";
};

// The start symbol is fixed, so each grammar here needs S among its nonterminals. A refused
// grammar is reported with EXPECT because gtest's ASSERT macros cannot be used in a function that
// returns a value.
GrammarState stateOf(const Grammar& grammar) {
  RunInput input;
  input.nonterminals = grammar.nonterminals;
  input.terminals = grammar.terminals;
  input.startSymbol = "S";
  input.emptySymbol = grammar.empty;
  input.chainLength = grammar.length;
  input.depth = grammar.depth;
  input.rules = grammar.rules;
  GrammarState state;
  EXPECT_EQ(readGrammar(input, state), std::nullopt);
  return state;
}

// Fails the calling test, with the comparison's own message, when the status is not kOk.
// `examples` limits how many differing chains are kept for each side.
GrammarComparison compare(const Grammar& first, const Grammar& second, bool unbounded,
                          std::size_t examples = 10) {
  CompareOptions options;
  options.unboundedDepth = unbounded;
  options.examples = examples;
  GrammarComparison comparison = compareGrammars(stateOf(first), stateOf(second), options);
  EXPECT_EQ(comparison.status, RunStatus::kOk) << comparison.message;
  return comparison;
}

using Chains = std::vector<std::string>;
const Grammar kBalanced{"S", {{"S", "aSb"}, {"S", "#"}}};
// The detour through T costs one more step per pair: n pairs take 2n + 1 steps here, against n + 1
// in kBalanced.
const Grammar kBalancedRewrite{"ST", {{"S", "aTb"}, {"S", "#"}, {"T", "S"}}};

TEST(ComparisonTest, GrammarAgreesWithItself) {
  const GrammarComparison same = compare(kBalanced, kBalanced, false);
  EXPECT_TRUE(same.agree());
  EXPECT_EQ(same.inBoth, 6u);  // #, ab, ..., aaaaabbbbb
  EXPECT_EQ(same.grammars[0].chainCount, 6u);
  EXPECT_EQ(describe(same).front(), "Языки совпадают на цепочках длины до 10");
}

TEST(ComparisonTest, EquivalentRewriteAgreesWithoutADepthLimit) {
  const GrammarComparison unbounded = compare(kBalanced, kBalancedRewrite, true);
  EXPECT_TRUE(unbounded.agree());
  EXPECT_EQ(unbounded.inBoth, 6u);
  EXPECT_TRUE(unbounded.grammars[0].depthCoversLength);
  EXPECT_TRUE(unbounded.grammars[1].depthCoversLength);
  // With their own depth of 10 the rewrite needs 11 steps for aaaaabbbbb.
  const GrammarComparison own = compare(kBalanced, kBalancedRewrite, false);
  EXPECT_FALSE(own.agree());
  // Four pairs take 9 steps and fit the depth of 10, so # to aaaabbbb are shared and only the
  // five-pair chain is missing from the rewrite.
  EXPECT_EQ(own.inBoth, 5u);
  EXPECT_EQ(own.grammars[0].onlyHere, 1u);
  EXPECT_EQ(own.grammars[0].shortestOnlyHere, Chains{"aaaaabbbbb"});
  EXPECT_EQ(own.grammars[1].onlyHere, 0u);
}

TEST(ComparisonTest, DifferenceAtOneLengthIsFoundOnEachSide) {
  const Grammar ones{"S", {{"S", "aS"}, {"S", "a"}}};
  const Grammar withBbb{"SA", {{"S", "A"}, {"S", "bbb"}, {"A", "aA"}, {"A", "a"}}};
  const GrammarComparison comparison = compare(ones, withBbb, true);
  EXPECT_FALSE(comparison.agree());
  EXPECT_EQ(comparison.inBoth, 10u);
  EXPECT_EQ(comparison.grammars[0].onlyHere, 0u);
  EXPECT_EQ(comparison.grammars[1].shortestOnlyHere, Chains{"bbb"});
  const GrammarComparison swapped = compare(withBbb, ones, true);
  EXPECT_EQ(swapped.grammars[0].shortestOnlyHere, Chains{"bbb"});
  // Pins the report word for word: verdict, depths, shared count, then each side's count with its
  // examples indented below. The parentheses around Chains{...} stop the macro from splitting its
  // arguments at the commas.
  EXPECT_EQ(
      describe(swapped),
      (Chains{"Языки различаются на цепочках длины до 10",
              "Глубина рекурсии: без ограничения (38 и 19)", "Цепочек в обеих грамматиках: 10",
              "Только в первой грамматике: 1", "  bbb", "Только во второй грамматике: 0"}));
}

TEST(ComparisonTest, ShortestDifferencesComeFirstAndTheEmptyChainIsASymbolSequence) {
  const Grammar all{"S", {{"S", "aS"}, {"S", "bS"}, {"S", "#"}}, "ab", "#", "4"};
  const Grammar onlyA{"S", {{"S", "aS"}, {"S", "ε"}}, "ab", "ε", "4"};
  const GrammarComparison comparison = compare(all, onlyA, true, 4);
  EXPECT_EQ(comparison.inBoth, 5u);  // the empty chain (# and ε) and a ... aaaa
  // Over a and b there are 1 + 2 + 4 + 8 + 16 = 31 chains up to length 4, and 5 of them have no b.
  EXPECT_EQ(comparison.grammars[0].onlyHere, 31u - 5u);
  EXPECT_EQ(comparison.grammars[0].shortestOnlyHere, (Chains{"b", "ab", "ba", "bb"}));
  // Without an erasing rule the empty chain becomes a difference. It comes first, having length 0,
  // and is written with the symbol of the grammar that has it.
  const Grammar none{"S", {{"S", "aS"}, {"S", "a"}}, "ab", "ε", "4"};
  EXPECT_EQ(compare(all, none, true).grammars[0].shortestOnlyHere.front(), "#");
  EXPECT_EQ(compare(none, all, true).grammars[1].shortestOnlyHere.front(), "#");
}

// Random pairs over a, b and Ж, with different empty symbols.
Grammar randomGrammar(std::mt19937& random, const std::string& empty) {
  static const char* const kSides[] = {"a",  "b",  "Ж",  "S",   "A",  "AS", "SA",
                                       "aS", "Sb", "ЖA", "aAb", "SS", "A"};
  Grammar grammar{"SA", {}, "abЖ", empty, "5", "7"};
  grammar.rules.push_back({"S", empty});
  const int count = std::uniform_int_distribution<int>(1, 5)(random);
  for (int r = 0; r < count; ++r) {
    grammar.rules.push_back({random() % 2 ? "S" : "A", kSides[random() % std::size(kSides)]});
  }
  // Dropping the erasing rule in about a third of the cases still leaves at least one rule, since
  // the loop adds one to five.
  if (random() % 3 == 0) grammar.rules.erase(grammar.rules.begin());
  return grammar;
}

// The chains as symbol sequences, the empty chain as the empty sequence.
std::set<std::u32string> language(const Grammar& grammar) {
  RunResult run = generateChains(stateOf(grammar));
  std::set<std::u32string> chains;
  for (std::size_t i = 0; i < run.chains.size(); ++i) {
    chains.insert(run.chains.emptyChainIndex() == i ? U"" : decodeUtf8(run.chains.at(i)));
  }
  return chains;
}

TEST(ComparisonTest, RandomPairsMatchSetArithmetic) {
  std::mt19937 random(5);
  for (int round = 0; round < 200; ++round) {
    const Grammar first = randomGrammar(random, "#");
    const Grammar second = randomGrammar(random, "ε");
    const std::set<std::u32string> a = language(first), b = language(second);
    std::vector<std::u32string> onlyA, onlyB, both;
    std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(onlyA));
    std::set_difference(b.begin(), b.end(), a.begin(), a.end(), std::back_inserter(onlyB));
    std::set_intersection(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(both));
    // Each grammar's own depth is used, as in `language`. Three terminals give at most 364 chains
    // up to length 5, so a limit of 1000 cuts nothing off.
    const GrammarComparison comparison = compare(first, second, false, 1000);
    EXPECT_EQ(comparison.inBoth, both.size()) << "round " << round;
    EXPECT_EQ(comparison.grammars[0].onlyHere, onlyA.size()) << "round " << round;
    EXPECT_EQ(comparison.grammars[1].onlyHere, onlyB.size()) << "round " << round;
    // All differences kept: each is a difference, shortest first.
    for (std::size_t k = 0; k < 2; ++k) {
      const std::vector<std::u32string>& expected = k == 0 ? onlyA : onlyB;
      const std::string& empty = k == 0 ? first.empty : second.empty;
      std::vector<std::u32string> kept;
      for (const std::string& chain : comparison.grammars[k].shortestOnlyHere) {
        kept.push_back(chain == empty ? U"" : decodeUtf8(chain));
      }
      EXPECT_TRUE(std::is_sorted(kept.begin(), kept.end(),
                                 [](const auto& x, const auto& y) { return x.size() < y.size(); }))
          << "round " << round;
      // Must follow the length check: this sort restores the set's order, where "ab" comes before
      // "b".
      std::sort(kept.begin(), kept.end());
      EXPECT_EQ(kept, expected) << "round " << round << ", grammar " << k + 1;
    }
  }
}

TEST(ComparisonTest, StopFlagCancelsAndProgressCountsBothRuns) {
  Grammar many{"S", {{"S", "aS"}, {"S", "bS"}, {"S", "a"}, {"S", "b"}}, "ab", "#", "16", "16"};
  std::atomic<bool> stop{true};
  RunControl control;
  control.stop = &stop;
  EXPECT_EQ(compareGrammars(stateOf(many), stateOf(many), {}, control).status,
            RunStatus::kCancelled);
  // `control` still points at this flag, so it must be cleared before the second comparison.
  stop = false;
  std::uint64_t reported = 0;
  control.progress = [&](std::uint64_t found) { reported = std::max(reported, found); };
  const GrammarComparison comparison = compareGrammars(stateOf(many), stateOf(many), {}, control);
  EXPECT_TRUE(comparison.agree());
  // Both runs find the same chains, 2 + 4 + ... + 65536 = 131070 each, so a total over the two may
  // reach twice the shared count but not pass it.
  EXPECT_LE(reported, 2 * comparison.inBoth);
}

TEST(ChainsPerLengthTest, CountsEachLengthWithTheEmptyChainAtZero) {
  Grammar grammar{"S", {{"S", "aS"}, {"S", "bS"}, {"S", "a"}, {"S", "b"}, {"S", "#"}}};
  grammar.length = "3";
  RunResult run = generateChains(stateOf(grammar));
  EXPECT_EQ(chainsPerLength(run.chains, 3), (std::vector<std::uint64_t>{1, 2, 4, 8}));
  // The result has one entry for each length from 0 to the given maximum, so lengths beyond the
  // longest chain show as zeros.
  EXPECT_EQ(chainsPerLength(run.chains, 5), (std::vector<std::uint64_t>{1, 2, 4, 8, 0, 0}));
  // Multi-byte symbols count once; the empty symbol "ε" is the empty chain.
  Grammar cyrillic{"S", {{"S", "ЖS"}, {"S", "ε"}}, "Ж", "ε", "2"};
  run = generateChains(stateOf(cyrillic));
  EXPECT_EQ(chainsPerLength(run.chains, 2), (std::vector<std::uint64_t>{1, 1, 1}));
}

}  // namespace
}  // namespace chaingen
