// The walk down sorted rules against the search: which grammars it takes
// (after the rules that cannot be part of a listed chain are pruned, and
// left-linear ones through their mirror), and, on seeded random right- and
// left-linear grammars, the same list, count and count by length from both
// paths and from the literal search. Counts past 32 bits.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "grammar/core/validation.h"
#include "grammar/generation/chain_lengths.h"
#include "grammar/generation/engine_grammar.h"
#include "grammar/generation/generation_run.h"
#include "grammar/generation/ordered_walk.h"
#include "reference/reference_generator.h"
#include "tests/grammar/generation/linear_grammars.h"

namespace chaingen {
namespace {

using Listing = RunControl::Listing;

// Builds the engine's grammar from the input and asks whether the walk takes it, without listing a
// chain. stateOf records a test failure if the input cannot be read.
bool walks(const RunInput& input) {
  const GrammarState state = stateOf(input);
  return detail::walkApplies(detail::buildGrammar(state), state);
}

TEST(WalkTest, TakesItsClassWhateverUselessRulesSurroundIt) {
  const std::vector<RuleRow> binary = {{"S", "aS"}, {"S", "bS"}, {"S", "a"}, {"S", "b"}};
  // Works on a copy, so `binary` stays the same four rules for each case that adds to it.
  const auto with = [&](std::vector<RuleRow> more) {
    std::vector<RuleRow> rules = binary;
    rules.insert(rules.end(), more.begin(), more.end());
    return rules;
  };
  struct Case {
    const char* name;
    const char* nonterminals;
    std::vector<RuleRow> rules;
    bool walked;
  };
  // Taking S -> aS beside S -> a is fine, since one letter then leads to one nonterminal. S -> Aa
  // | Sa is refused: mirrored it reads aA | aS, and the letter a leads to both A and S. In S -> aS
  // | abS the terminals "a" begin "ab", which is refused too.
  const std::vector<Case> cases = {
      {"right-linear and deterministic", "S", binary, true},
      {"an unreachable B -> BBa", "SB", with({{"B", "BBa"}, {"B", "b"}}), true},
      {"a dead S -> AA", "SA", with({{"S", "AA"}, {"A", "aA"}}), true},
      {"a rule past the length limit", "SA", with({{"S", "aaaaaaaaaaAA"}, {"A", "a"}}), true},
      {"left-linear: the mirror", "S", {{"S", "Sa"}, {"S", "Sb"}, {"S", "a"}, {"S", "b"}}, true},
      {"left-linear over two nonterminals",
       "SA",
       {{"S", "Aa"}, {"S", "b"}, {"A", "Ab"}, {"A", "a"}},
       true},
      {"left-linear with a dead rule", "SA", {{"S", "Sa"}, {"S", "a"}, {"S", "aAS"}}, true},
      {"left-linear, not deterministic from the left",
       "SA",
       {{"S", "Aa"}, {"S", "Sa"}, {"S", "a"}, {"A", "a"}},
       false},
      {"two nonterminals in a useful rule", "S", {{"S", "SS"}, {"S", "a"}}, false},
      {"right-linear, terminals that begin another's",
       "S",
       {{"S", "aS"}, {"S", "abS"}, {"S", "b"}},
       false},
      {"both sides in one grammar", "SA", {{"S", "aA"}, {"A", "Sb"}, {"A", "b"}}, false},
  };
  for (const Case& known : cases) {
    // The limit of 8 matters to the case of the overlong rule: its run of terminals alone exceeds
    // 8, so it can be pruned. A higher limit could make S -> ...AA useful and change the expected
    // answer.
    const RunInput input = inputOf(known.nonterminals, "ab", 8, 8, known.rules);
    EXPECT_EQ(walks(input), known.walked) << known.name << ": " << describe(input);
  }
}

TEST(WalkTest, ForcingTheWalkOnAGrammarItDoesNotTakeEndsWithoutAMessage) {
  const GrammarState state = stateOf(inputOf("S", "a", 5, 5, {{"S", "SS"}, {"S", "a"}}));
  RunControl control;
  // S -> SS has two nonterminals, so walkApplies refuses this grammar. Forcing the walk must then
  // report a status rather than fall back to the search.
  control.listing = Listing::kWalk;
  const RunResult result = generateChains(state, control);
  EXPECT_EQ(result.status, RunStatus::kInvalidGrammar);
  EXPECT_EQ(result.message, "");
}

// Six letters at length and depth 12: more chains than a 32-bit count holds.
TEST(WalkTest, CountsPastThirtyTwoBits) {
  // A chain of n letters takes n steps, n - 1 rules such as S -> aS and a last S -> a, so depth 12
  // cuts nothing that length 12 allows. The total is 6 + 6^2 + ... + 6^12 = 2612138802, of which
  // 6^12 = 2176782336 have length 12.
  std::vector<RuleRow> rules;
  for (const char letter : std::string("abcdef")) {
    rules.push_back({"S", std::string(1, letter) + "S"});
    rules.push_back({"S", std::string(1, letter)});
  }
  const GrammarState state = stateOf(inputOf("S", "abcdef", 12, 12, rules));
  const RunResult counted = countChains(state);
  ASSERT_EQ(counted.status, RunStatus::kOk);
  EXPECT_EQ(counted.chainCount, std::uint64_t{2'612'138'802});
  const RunResult byLength = countChainsByLength(state);
  ASSERT_EQ(byLength.status, RunStatus::kOk);
  // Stops the test before index 12 is read from a shorter vector; index 0 stands for the empty
  // chain.
  ASSERT_GE(byLength.chainsByLength.size(), 13u);
  EXPECT_EQ(byLength.chainsByLength[12], std::uint64_t{2'176'782'336});
  EXPECT_EQ(byLength.chainCount, counted.chainCount);
}

// What a run gives, as one text to compare.
std::string answer(const GrammarState& state, Listing listing) {
  RunControl control;
  control.listing = listing;
  const RunResult listed = generateChains(state, control);
  const RunResult counted = countChains(state, control);
  const RunResult byLength = countChainsByLength(state, control);
  std::string out = "status " + std::to_string(static_cast<int>(listed.status)) + "\n";
  for (const std::string& chain : listed.chains.toVector()) out += chain + "\n";
  out += "count " + std::to_string(listed.chainCount) + " / " + std::to_string(counted.chainCount) +
         "\nby length";
  std::vector<std::uint64_t> lengths = byLength.chainsByLength;
  // Brings the counts to one entry for each length from 0 to MaxChainLength, so that trailing
  // zeros cannot make two equal answers differ.
  lengths.resize(static_cast<std::size_t>(state.MaxChainLength) + 1, 0);
  for (const std::uint64_t chains : lengths) out += " " + std::to_string(chains);
  const std::vector<std::uint64_t> fromList = chainsPerLength(listed.chains, state.MaxChainLength);
  // Checks the separate count against the listed chains. A mismatch on one path alone makes its
  // text differ from the other's.
  if (fromList != lengths) out += " (the list's lengths differ)";
  return out;
}

TEST(WalkTest, WalkAndSearchAgreeOnRandomLinearGrammars) {
  LinearGrammarMaker maker(20261231);
  int walked = 0;
#ifdef NDEBUG
  const int cases = 1500;
#else
  const int cases = 200;  // the sanitizers' unoptimised build is some 25 times slower
#endif
  for (int n = 0; n < cases; ++n) {
    const RunInput input = maker.next();
    GrammarState state;
    // A returned value is a fault, so a grammar that cannot be read is skipped.
    if (readGrammar(input, state)) continue;
    const std::string searched = answer(state, Listing::kSearch);
    // Every fifth case is also held against the literal search, and only when that search ran to
    // completion.
    if (n % 5 == 0) {
      const reference::Result literal = reference::generate(state);
      if (literal.complete) {
        std::string expected = "status 0\n";
        for (const std::string& chain : literal.chains) expected += chain + "\n";
        // Compares the status line and the chains in order; the counts that follow them in the
        // text are left out.
        EXPECT_EQ(searched.substr(0, expected.size()), expected) << describe(input);
      }
    }
    EXPECT_EQ(answer(state, Listing::kChosen), searched) << describe(input);
    // The forced walk is compared only where it applies, because elsewhere it ends with
    // kInvalidGrammar. The chosen listing above is compared on every grammar read.
    if (!detail::walkApplies(detail::buildGrammar(state), state)) continue;
    ++walked;
    EXPECT_EQ(answer(state, Listing::kWalk), searched) << describe(input);
  }
  // The maker must keep producing grammars the walk takes, and others.
  EXPECT_GT(walked, cases / 4);
  // With 1500 cases, `walked` must lie between 376 and 1499.
  EXPECT_LT(walked, cases);
}

}  // namespace
}  // namespace chaingen
