// The walk's list made on demand against the stored walk's list, element by
// element: size, every row (small lists) or random rows (large ones), runs
// of lines from random rows, keys, the empty chain's place and the lengths;
// on random right- and left-linear grammars over ASCII and non-ASCII
// terminals, with limits that cut by steps and by length; and the
// comparison of two grammars by either list.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "grammar/analysis/comparison.h"
#include "grammar/generation/chain_lengths.h"
#include "grammar/generation/engine_grammar.h"
#include "grammar/generation/generation_run.h"
#include "grammar/generation/ordered_walk.h"
#include "tests/grammar/generation/linear_grammars.h"

namespace chaingen {
namespace {

using Listing = RunControl::Listing;

RunResult listWith(const GrammarState& state, Listing listing) {
  RunControl control;
  control.listing = listing;
  return generateChains(state, control);
}

// Where the two lists differ, or "" when they agree: `rows` random rows
// (every row when 0) and as many runs of lines from random rows.
std::string difference(const ChainList& stored, const ChainList& onDemand, std::size_t rows,
                       std::mt19937_64& random) {
  if (stored.size() != onDemand.size()) {
    return "size " + std::to_string(stored.size()) + " / " + std::to_string(onDemand.size());
  }
  if (stored.emptyChainIndex() != onDemand.emptyChainIndex()) return "the empty chain's place";
  if (!stored.sharesKeysWith(onDemand)) return "their keys";
  if (chainsPerLength(stored, 64) != chainsPerLength(onDemand, 64)) return "the lengths";
  const std::size_t size = stored.size();
  if (size == 0) return "";
  std::uniform_int_distribution<std::size_t> row(0, size - 1);
  const std::size_t checks = rows == 0 ? size : rows;
  for (std::size_t n = 0; n < checks; ++n) {
    const std::size_t i = rows == 0 ? n : row(random);
    if (stored.at(i) != onDemand.at(i)) return "row " + std::to_string(i);
    if (stored.emptyChainIndex() != i && stored.keyAt(i) != onDemand.keyAt(i)) {
      return "the key at row " + std::to_string(i);
    }
  }
  for (std::size_t n = 0; n < std::max<std::size_t>(checks / 8, 4); ++n) {
    const std::size_t first = row(random);
    const std::size_t last = first + row(random) % 5000;
    std::string a, b;
    stored.appendLines(first, last, a);
    onDemand.appendLines(first, last, b);
    if (a != b) return "lines " + std::to_string(first) + ".." + std::to_string(last);
  }
  return "";
}

TEST(OnDemandListTest, IsTheStoredListOnRandomLinearGrammars) {
  struct Alphabet {
    const char* name;
    std::vector<std::string> letters;
  };
  const std::vector<Alphabet> alphabets = {
      {"ASCII", {"a", "b"}},
      {"Cyrillic and Greek", {"ж", "λ"}},
      {"three, one past the BMP", {"a", "𝔞", "я"}},
  };
  std::mt19937_64 random(20261231);
  for (const Alphabet& alphabet : alphabets) {
    LinearGrammarMaker maker(7, alphabet.letters);
    int listed = 0;
    int withEmpty = 0;
    for (int n = 0; n < 300; ++n) {
      const RunInput input = maker.next();
      GrammarState state;
      if (readGrammar(input, state)) continue;
      if (!detail::walkApplies(detail::buildGrammar(state), state)) continue;
      const RunResult stored = listWith(state, Listing::kStoredWalk);
      const RunResult onDemand = listWith(state, Listing::kOnDemand);
      ASSERT_EQ(stored.status, RunStatus::kOk) << describe(input);
      ASSERT_EQ(onDemand.status, RunStatus::kOk) << alphabet.name << ": " << describe(input);
      EXPECT_EQ(onDemand.chainCount, stored.chainCount) << describe(input);
      EXPECT_EQ(difference(stored.chains, onDemand.chains, 0, random), "")
          << alphabet.name << ": " << describe(input);
      // The chosen way lists the same.
      EXPECT_EQ(listWith(state, Listing::kChosen).chains.toVector(), stored.chains.toVector())
          << describe(input);
      listed += stored.chains.size() > 0 ? 1 : 0;
      withEmpty += stored.chains.emptyChainIndex() ? 1 : 0;
    }
    // The maker must keep making lists, some with the empty chain.
    EXPECT_GT(listed, 50) << alphabet.name;
    EXPECT_GT(withEmpty, 5) << alphabet.name;
  }
}

TEST(OnDemandListTest, IsTheStoredListAtRandomRowsOfLargeLists) {
  struct Case {
    const char* name;
    const char* nonterminals;
    const char* terminals;
    int length, depth;
    std::vector<RuleRow> rules;
  };
  const std::vector<Case> cases = {
      {"three letters, cut by steps",
       "S",
       "abc",
       14,
       10,
       {{"S", "aS"}, {"S", "bS"}, {"S", "cS"}, {"S", "a"}, {"S", "b"}, {"S", "c"}}},
      {"two nonterminals, cut by length",
       "SA",
       "ab",
       17,
       40,
       {{"S", "aA"}, {"S", "bS"}, {"S", "b"}, {"A", "aS"}, {"A", "bA"}, {"A", "a"}}},
      {"left-linear over non-ASCII, the empty chain, cut by both",
       "S",
       "жλ",
       16,
       15,
       {{"S", "Sж"}, {"S", "Sλ"}, {"S", "#"}}},
      {"a unit rule after the empty chain, cut by steps",
       "SAB",
       "ab",
       16,
       29,
       {{"S", "#"}, {"S", "A"}, {"A", "aB"}, {"A", "bB"}, {"A", "a"}, {"A", "b"}, {"B", "A"}}},
  };
  std::mt19937_64 random(31);
  for (const Case& known : cases) {
    const RunInput input =
        inputOf(known.nonterminals, known.terminals, known.length, known.depth, known.rules);
    GrammarState state;
    ASSERT_FALSE(readGrammar(input, state).has_value()) << known.name;
    const RunResult stored = listWith(state, Listing::kStoredWalk);
    const RunResult onDemand = listWith(state, Listing::kOnDemand);
    ASSERT_EQ(stored.status, RunStatus::kOk) << known.name;
    ASSERT_EQ(onDemand.status, RunStatus::kOk) << known.name;
    EXPECT_GT(stored.chains.size(), 30000u) << known.name;
    EXPECT_EQ(difference(stored.chains, onDemand.chains, 2000, random), "") << known.name;
    // The last rows, where the walk ends.
    const std::size_t size = stored.chains.size();
    std::string a, b;
    stored.chains.appendLines(size - 3000, size + 5, a);
    onDemand.chains.appendLines(size - 3000, size + 5, b);
    EXPECT_EQ(a, b) << known.name;
  }
}

// The list is made on demand only where the stored one would have fitted
// the budget, so a limit gives the stored walk's answer, whichever way.
TEST(OnDemandListTest, EndsOutOfMemoryWhereTheStoredListWould) {
  const GrammarState state =
      stateOf(inputOf("S", "ab", 14, 14, {{"S", "aS"}, {"S", "bS"}, {"S", "a"}, {"S", "b"}}));
  const std::uint64_t bytes = 8 * listWith(state, Listing::kStoredWalk).chains.size();
  int fitted = 0;
  for (std::uint64_t limit = bytes - 64; limit <= bytes + 512; limit += 8) {
    RunControl stored, chosen;
    stored.listing = Listing::kStoredWalk;
    stored.memoryLimit = chosen.memoryLimit = limit;
    const RunResult byStored = generateChains(state, stored);
    const RunResult byChosen = generateChains(state, chosen);
    EXPECT_EQ(byChosen.status, byStored.status) << "limit " << limit;
    EXPECT_EQ(byChosen.message, byStored.message) << "limit " << limit;
    EXPECT_EQ(byChosen.chainCount, byStored.chainCount) << "limit " << limit;
    fitted += byStored.status == RunStatus::kOk ? 1 : 0;
  }
  // The limits go from too little to enough.
  EXPECT_GT(fitted, 0);
  EXPECT_LT(fitted, 72);
}

TEST(OnDemandListTest, ComparesAsStoredListsDo) {
  LinearGrammarMaker maker(11);
  int compared = 0;
  for (int n = 0; n < 400 && compared < 60; ++n) {
    const RunInput firstInput = maker.next();
    const RunInput secondInput = maker.next();
    GrammarState first, second;
    if (readGrammar(firstInput, first) || readGrammar(secondInput, second)) continue;
    second.MaxChainLength = first.MaxChainLength;
    const auto walked = [](const GrammarState& state) {
      return detail::walkApplies(detail::buildGrammar(state), state);
    };
    if (!walked(first) || !walked(second)) continue;
    RunControl stored, onDemand;
    stored.listing = Listing::kStoredWalk;
    onDemand.listing = Listing::kOnDemand;
    const GrammarComparison byStored = compareGrammars(first, second, {}, stored);
    const GrammarComparison byOnDemand = compareGrammars(first, second, {}, onDemand);
    ASSERT_EQ(byStored.status, RunStatus::kOk) << describe(firstInput) << "\n"
                                               << describe(secondInput);
    EXPECT_EQ(describe(byOnDemand), describe(byStored)) << describe(firstInput) << "\n"
                                                        << describe(secondInput);
    ++compared;
  }
  EXPECT_GE(compared, 30);
}

}  // namespace
}  // namespace chaingen
