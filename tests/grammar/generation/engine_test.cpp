// Whole runs: the chains and counts of small grammars, the limits, and the
// ways a run can end early.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>

#include "grammar/analysis/ambiguity.h"
#include "grammar/core/messages.h"
#include "grammar/explain/derivation.h"
#include "grammar/generation/generation_run.h"
#include "tests/param_rows.h"

namespace chaingen {
namespace {

using param_rows::PrintTo;  // rows print as their names

// Small grammars written as rows of text are turned into run inputs, run, and checked against
// chains worked out by hand or by a formula. Most tests go through runGeneration, which reads the
// input into a GrammarState and lists in one call; the counting and ambiguity tests call
// readGrammar first and then work on the state it filled. A derivation is asked of the same state
// after its run. RunControl carries the memory limit, stop flag, progress callback and choice of
// piece storage, and the limit tests check that a run cut short reports its status and no chains.
struct Grammar {
  // Rows are filled by position, so the order of these fields matters. The two limits stay text
  // because RunInput takes them as text, which lets a row hold 2147483647 just as a user would
  // enter it.
  std::string nonterminals, terminals, length, depth;
  std::vector<RuleRow> rules;
  // The defaulted fields come last so that rows can leave them out. A row that changes only the
  // start symbol must still spell out the empty symbol before it, as the E grammar further down
  // does.
  std::string empty = "#";
  std::string start = "S";
};

// The result owns copies of the row's strings and rules, so a test may change it, or run the same
// row in both modes, without touching the table.
RunInput inputFor(const Grammar& g, bool rightmost) {
  RunInput input;
  input.nonterminals = g.nonterminals;
  input.terminals = g.terminals;
  input.chainLength = g.length;
  input.depth = g.depth;
  input.startSymbol = g.start;
  input.emptySymbol = g.empty;
  input.rules = g.rules;
  input.rightmost = rightmost;
  return input;
}

struct Case {
  // The name becomes part of the test's name, so within a suite it must be unique and made of
  // letters, digits and underscores.
  const char* name;
  Grammar grammar;
  // The order counts: the list is compared as a vector, in code point order and not by length.
  // That is why aabb stands before ab, and why the empty chain, shown as #, comes before the
  // letters.
  std::vector<std::string> chains;
};

class ChainsTest : public testing::TestWithParam<Case> {};

// Replacing the leftmost or the rightmost nonterminal first changes the order of the steps but not
// their number for a given tree, so the same length and depth limits must let through the same
// chains.
TEST_P(ChainsTest, ListsTheSameChainsInBothModes) {
  for (bool rightmost : {false, true}) {
    GrammarState state;
    RunResult result = runGeneration(inputFor(GetParam().grammar, rightmost), state);
    // A failed ASSERT leaves the whole test function, so the list is not compared after a failed
    // run and the second mode is then not tried.
    ASSERT_EQ(result.status, RunStatus::kOk) << result.message;
    EXPECT_EQ(result.chains.toVector(), GetParam().chains) << "rightmost: " << rightmost;
    EXPECT_EQ(result.chainCount, GetParam().chains.size());
  }
}

// These rules make b^i a^j with j at least 2, in i + j steps. With length 5 there are 4 + 3 + 2 +
// 1 = 10 chains, the number other tests here expect of the sample input. As steps equal symbols,
// depth 2 and length 2 both leave only aa.
const std::vector<RuleRow> kSampleRules = {{"S", "aA"}, {"S", "bS"}, {"A", "aA"}, {"A", "a"}};

// Neighbouring rows often differ in one limit, to pin the exact edge. With S=SS and S=a, a chain
// of n symbols takes n - 1 splits and n endings, 2n - 1 steps: aaa needs 5, so it is missing at
// depth 4 and present at depth 5. In the balanced grammar a^n b^n takes n + 1 steps, so there it
// is length 5 that stops the list at aabb. Rows whose nonterminals have no rules check that such
// forms yield no chain.
INSTANTIATE_TEST_SUITE_P(
    Grammars, ChainsTest,
    testing::Values(
        Case{"sample",
             {"SA", "ab", "5", "10", kSampleRules},
             {"aa", "aaa", "aaaa", "aaaaa", "baa", "baaa", "baaaa", "bbaa", "bbaaa", "bbbaa"}},
        Case{"sample_depth_one", {"SA", "ab", "5", "1", kSampleRules}, {}},
        Case{"sample_depth_two", {"SA", "ab", "5", "2", kSampleRules}, {"aa"}},
        Case{"sample_length_two", {"SA", "ab", "2", "10", kSampleRules}, {"aa"}},
        Case{"only_erasing", {"S", "a", "5", "10", {{"S", "#"}}}, {"#"}},
        Case{"balanced_with_erasing",
             {"S", "ab", "5", "10", {{"S", "aSb"}, {"S", "#"}}},
             {"#", "aabb", "ab"}},
        Case{"start_without_rules", {"SA", "a", "5", "10", {{"A", "a"}}}, {}},
        Case{"two_derivations_one_chain",
             {"SAB", "a", "5", "10", {{"S", "A"}, {"S", "B"}, {"A", "a"}, {"B", "a"}}},
             {"a"}},
        Case{"ambiguous_depth_four", {"S", "a", "3", "4", {{"S", "SS"}, {"S", "a"}}}, {"a", "aa"}},
        Case{"ambiguous_depth_five",
             {"S", "a", "3", "5", {{"S", "SS"}, {"S", "a"}}},
             {"a", "aa", "aaa"}},
        Case{"concatenation",
             {"SAB", "ab", "5", "3", {{"S", "AB"}, {"A", "a"}, {"B", "b"}}},
             {"ab"}},
        Case{"symbol_in_both_alphabets_is_a_nonterminal",
             {"SA", "aA", "5", "10", {{"S", "A"}, {"A", "a"}}},
             {"a"}},
        Case{"dead_end_nonterminal", {"SB", "ab", "5", "10", {{"S", "aB"}, {"S", "b"}}}, {"b"}},
        Case{"unit_cycle", {"SA", "a", "5", "10", {{"S", "A"}, {"A", "S"}, {"A", "a"}}}, {"a"}},
        Case{"erasing_cycle",
             {"S", "a", "2", "10", {{"S", "SS"}, {"S", "#"}, {"S", "a"}}},
             {"#", "a", "aa"}},
        Case{"repeated_nonterminal_uses_first_row",
             {"SAS", "ab", "5", "10", {{"S", "a"}, {"AS", "b"}}},
             {"a"}},
        Case{"rows_past_the_tenth",
             {"ABCDEFGHIJKLS", "a", "5", "10", {{"S", "aL"}, {"L", "a"}}},
             {"aa"}},
        Case{"empty_symbol_equal_to_a_chain_shows_once",
             {"SB", "ab", "5", "10", {{"S", "ab"}, {"S", "aB"}, {"B", "b"}}, "ab"},
             {"ab"}},
        Case{"empty_symbol_cleared_lists_empty_text",
             {"SA", "a", "5", "10", {{"S", "A"}, {"S", "a"}}, ""},
             {"a"}},
        Case{"code_point_order",
             {"S", "aε", "3", "10", {{"S", "aS"}, {"S", "ε"}}},
             {"aaε", "aε", "ε"}},
        Case{"bytes_not_utf8_sort_by_code_point",
             {"S", "aа", "5", "10", {{"S", "a"}, {"S", "а"}, {"S", "\x83"}}, "\x83"},
             {"a", "а", "\x83"}},
        Case{"greek_terminals",
             {"S", "αβ", "3", "10", {{"S", "αS"}, {"S", "β"}}},
             {"ααβ", "αβ", "β"}},
        Case{"cyrillic_nonterminal", {"ЯS", "ab", "5", "10", {{"S", "Яb"}, {"Я", "a"}}}, {"ab"}}),
    [](const testing::TestParamInfo<Case>& row) { return std::string(row.param.name); });

// Each nonempty string over a and b has exactly one derivation here, with one step a symbol. If n
// is the smaller of the two limits, there are 2^(n+1) - 2 chains: 2046 for length 20 and depth 10.
// Large limits therefore give more chains than a run can hold, which the memory and stop tests
// rely on.
Grammar binaryStrings(const char* length, const char* depth) {
  return {"S", "ab", length, depth, {{"S", "aS"}, {"S", "bS"}, {"S", "a"}, {"S", "b"}}};
}

// 2147483647 is the largest 32-bit signed value, so adding even one step to it in that type would
// overflow. The five chains need at most five steps, and the length limit has to end the run.
TEST(LimitsTest, HugeDepthAndLengthNeitherOverflowNorHang) {
  GrammarState state;
  RunResult deep = runGeneration(
      inputFor({"S", "a", "5", "2147483647", {{"S", "aS"}, {"S", "a"}}}, false), state);
  ASSERT_EQ(deep.status, RunStatus::kOk);
  EXPECT_EQ(deep.chains.toVector(), (std::vector<std::string>{"a", "aa", "aaa", "aaaa", "aaaaa"}));

  // The state of the first run is used again, so reading the new grammar must replace the old one.
  // A chain of n symbols takes n steps, so both limits are reached by the same last chain.
  RunResult longest =
      runGeneration(inputFor({"S", "a", "999", "999", {{"S", "aS"}, {"S", "a"}}}, true), state);
  ASSERT_EQ(longest.status, RunStatus::kOk);
  ASSERT_EQ(longest.chainCount, 999);
  // Each chain is a prefix of the next, so sorted order is also order of length and the last
  // index, 998, holds all 999 symbols.
  EXPECT_EQ(longest.chains.at(998), std::string(999, 'a'));
}

// Counting gives the list's size without the list, by the trees when each
// chain has one and by the search otherwise.
TEST(CountTest, CountsWhatTheListHolds) {
  // The expected number is not written down, since the list itself supplies it. The rows reach
  // different edges: six a's by S=SS take 11 steps, exactly the depth, while in the last row a
  // followed by k b's takes 2k steps, so depth 9 stops at k = 4 although the length would allow 5.
  const std::vector<std::pair<const char*, Grammar>> cases = {
      {"one tree a chain", binaryStrings("20", "20")},
      {"fewer steps than symbols", binaryStrings("20", "10")},
      {"a long table of trees", {"S", "a", "999", "999", {{"S", "aS"}, {"S", "a"}}}},
      {"too many steps for the table", {"S", "a", "5", "2147483647", {{"S", "aS"}, {"S", "a"}}}},
      {"the empty chain", {"S", "ab", "8", "8", {{"S", "aSb"}, {"S", "#"}}}},
      {"two trees a chain", {"S", "a", "6", "11", {{"S", "SS"}, {"S", "a"}}}},
      {"a nonterminal with two trees below one with one",
       {"SA", "ab", "6", "9", {{"S", "aA"}, {"A", "AA"}, {"A", "b"}}}},
  };
  for (const auto& [name, grammar] : cases) {
    // The table runs inside one test, so the trace is what tells which grammar a failure belongs
    // to.
    SCOPED_TRACE(name);
    GrammarState state;
    // readGrammar returns a fault or nothing, and nothing means the state is filled. Both calls
    // below depend on that, so a fault must end the test here.
    ASSERT_FALSE(readGrammar(inputFor(grammar, false), state).has_value());
    const RunResult listed = generateChains(state);
    const RunResult counted = countChains(state);
    ASSERT_EQ(listed.status, RunStatus::kOk);
    ASSERT_EQ(counted.status, RunStatus::kOk);
    EXPECT_EQ(counted.chainCount, listed.chainCount);
    // Counting must give only the number; a filled list would mean the chains had been built after
    // all.
    EXPECT_TRUE(counted.chains.empty());
  }
}

TEST(LimitsTest, SortsLongPiecesBeyondOneKey) {
  // 40 symbols of a two-letter alphabet need two sort keys each.
  GrammarState state;
  // Each chain is a^i b a^j b, and its i + j + 2 steps equal its length, so the depth of 60 cuts
  // nothing that the length of 60 lets through. Many chains share a long run of a's and differ
  // only far along, which makes the later part of the sort key decide.
  Grammar g{"SA", "ab", "60", "60", {{"S", "aS"}, {"S", "bA"}, {"A", "aA"}, {"A", "b"}}};
  RunResult result = runGeneration(inputFor(g, false), state);
  ASSERT_EQ(result.status, RunStatus::kOk);
  std::vector<std::string> chains = result.chains.toVector();
  EXPECT_TRUE(std::is_sorted(chains.begin(), chains.end()));
  // This finds equal neighbours only, so it proves there are no duplicates just because the list
  // was found sorted above.
  EXPECT_EQ(std::adjacent_find(chains.begin(), chains.end()), chains.end());
  // a^i b a^j b with i + j + 2 <= 60, and the depth allows all of them.
  EXPECT_EQ(chains.size(), 59u * 60u / 2u);
}

TEST(LimitsTest, LongRightSideWithErasingKeepsPiecesLongerThanACopy) {
  // Pieces of up to 140 symbols, each reached by many ways of spreading it
  // over the 150 A's: they must merge into one item per piece.
  const std::string right = std::string(150, 'A') + "B";
  // Any number of the 150 A's may vanish, so a given count of a's arises from a great many choices
  // of which A's to keep. The length limit of 140 is below 150, so it cuts the list, while the
  // depth of 1000 does not.
  Grammar g{
      "SAB", "ab", "140", "1000", {{"S", right}, {"A", "a"}, {"A", "#"}, {"B", "b"}, {"B", "bb"}}};
  std::vector<std::string> expected;
  // With one b there is room for up to 139 a's, and with two for up to 138, giving 140 + 139 = 279
  // chains.
  for (std::size_t j = 0; j <= 139; ++j) expected.push_back(std::string(j, 'a') + "b");
  for (std::size_t j = 0; j <= 138; ++j) expected.push_back(std::string(j, 'a') + "bb");
  // The loops go by rising number of a's, but in sorted order more a's come first, because a is
  // less than b. The front is therefore 139 a's and one b, the chain derived below.
  std::sort(expected.begin(), expected.end());
  // Both ways of storing pieces and both derivation orders are tried, since none of the four
  // combinations may change the list.
  for (const bool compact : {true, false}) {
    for (const bool rightmost : {false, true}) {
      GrammarState state;
      RunControl control;
      control.compactPieces = compact;
      RunResult result = runGeneration(inputFor(g, rightmost), state, control);
      ASSERT_EQ(result.status, RunStatus::kOk) << result.message;
      EXPECT_EQ(result.chains.toVector(), expected) << "rightmost " << rightmost;
      // S, then every A and the B: 152 steps.
      const Derivation derivation = deriveChain(state, expected.front(), control);
      ASSERT_TRUE(derivation.found);
      // The forms include the start symbol before any step, so there is one more form than steps:
      // 1 for S, 150 for the A's (139 become a, 11 vanish) and 1 for B make 152.
      EXPECT_EQ(derivation.forms.size(), 153u);
      EXPECT_EQ(derivation.forms.back(), expected.front());
    }
  }
}

TEST(PiecesTest, AmbiguousGrammarsListTheSameAsWordsAndAsBytes) {
  // Thousands of pieces, each found again many times (S→SS: once a split) or
  // a few times: the table of packed words changes its slots on the way.
  const std::vector<std::pair<const char*, Grammar>> cases = {
      {"S→SS|a|b", {"S", "ab", "12", "23", {{"S", "SS"}, {"S", "a"}, {"S", "b"}}}},
      {"S→aSb|ab|SS", {"S", "ab", "18", "17", {{"S", "aSb"}, {"S", "ab"}, {"S", "SS"}}}},
      {"E→E+E|E*E|(E)|a",
       {"E",
        "+*()a",
        "11",
        "11",
        {{"E", "E+E"}, {"E", "E*E"}, {"E", "(E)"}, {"E", "a"}},
        "#",
        "E"}},
  };
  for (const auto& [name, g] : cases) {
    // Index 1 holds the list made with packed words and index 0 the one made with bytes. Both are
    // kept until the loop ends so that they can be compared.
    std::vector<std::string> lists[2];
    for (const bool compact : {true, false}) {
      GrammarState state;
      RunControl control;
      control.compactPieces = compact;
      RunResult result = runGeneration(inputFor(g, false), state, control);
      ASSERT_EQ(result.status, RunStatus::kOk) << name << ": " << result.message;
      lists[compact ? 1 : 0] = result.chains.toVector();
    }
    EXPECT_EQ(lists[1], lists[0]) << name;
    if (std::string(name) == "S→SS|a|b") {
      // Comparing the two lists would miss a mistake common to both, so one grammar is also held
      // to a known size: 2 + 4 + ... + 2^12 = 8190 strings of 1 to 12 symbols. The longest take 2
      // * 12 - 1 = 23 steps, exactly the depth given.
      EXPECT_EQ(lists[1].size(), (1u << 13) - 2) << name;
    }
  }
}

TEST(LimitsTest, LongRightSideWithoutErasingIsOneChain) {
  // The derivation takes 1 step for S and k for the A's, 20001 in all, well within the 2k + 1 =
  // 40001 allowed. As A has a single rule there is nothing to choose, so the length of the right
  // side is the only burden.
  const std::size_t k = 20000;
  GrammarState state;
  RunResult result = runGeneration(inputFor({"SA",
                                             "a",
                                             std::to_string(k),
                                             std::to_string(2 * k + 1),
                                             {{"S", std::string(k, 'A')}, {"A", "a"}}},
                                            false),
                                   state);
  ASSERT_EQ(result.status, RunStatus::kOk) << result.message;
  // This has to be an ASSERT, because the next line reads the first chain and an empty list has
  // none.
  ASSERT_EQ(result.chainCount, 1);
  EXPECT_EQ(result.chains.at(0), std::string(k, 'a'));
}

TEST(LimitsTest, SmallMemoryLimitIsChargedOnlyWhatTheRunUses) {
  // The sample needs a few kilobytes; a limit of one MiB is plenty.
  GrammarState state;
  RunControl control;
  // The limit is in bytes: 1 << 20 is 1048576. It holds for the derivation below as well, which
  // gets the same control.
  control.memoryLimit = 1u << 20;
  for (const bool compact : {true, false}) {
    control.compactPieces = compact;
    RunResult result = runGeneration(sampleInput(), state, control);
    ASSERT_EQ(result.status, RunStatus::kOk) << result.message;
    EXPECT_EQ(result.chainCount, 10);
    EXPECT_TRUE(deriveChain(state, "bbaa", control).found);
  }
}

TEST(LimitsTest, MemoryBudgetEndsTheRunWithOutOfMemory) {
  GrammarState state;
  RunControl control;
  // Eight MiB is far too little for either run: length 30 alone gives 2^31 - 2 chains, about two
  // thousand million.
  control.memoryLimit = 8u << 20;
  // Chains of 40 symbols are kept as bytes, of 30 as packed words (whose
  // list is made by copying blocks of it): both are charged.
  for (const char* length : {"40", "30"}) {
    SCOPED_TRACE(length);
    RunResult result =
        runGeneration(inputFor(binaryStrings(length, length), false), state, control);
    EXPECT_EQ(result.status, RunStatus::kOutOfMemory);
    EXPECT_EQ(result.message, messages::kOutOfMemory);
    // What was found before the memory ran out is not reported as a partial count, so a caller
    // cannot take it for the full answer.
    EXPECT_EQ(result.chainCount, 0);
  }
  // The ambiguity search keeps the same budget.
  ASSERT_EQ(readGrammar(inputFor(binaryStrings("40", "40"), false), state), std::nullopt);
  const Ambiguity ambiguity = findAmbiguousChains(state, kAmbiguousChainsShown, control);
  EXPECT_EQ(ambiguity.status, RunStatus::kOutOfMemory);
  // These grammars give each chain a single tree, so an empty list would also be right for a
  // finished search. Only the status tells that this one was cut short.
  EXPECT_TRUE(ambiguity.chains.empty());
}

TEST(LimitsTest, StopFlagCancelsAndProgressIsReported) {
  GrammarState state;
  // The control holds a pointer to this flag, so the flag has to outlive each run that uses the
  // control.
  std::atomic<bool> stop{false};
  std::uint64_t lastReport = 0;
  RunControl control;
  control.stop = &stop;
  // The flag is raised from inside the first report, so the run is cancelled without a second
  // thread or a timer and the test does not depend on speed. The flag then stays up, and the
  // packed run below starts with it already set.
  control.progress = [&](std::uint64_t found) {
    lastReport = found;
    stop = true;
  };
  // Up to 60 symbols there are 2^61 - 2 chains, so this run could not finish by itself.
  RunResult result = runGeneration(inputFor(binaryStrings("60", "60"), false), state, control);
  EXPECT_EQ(result.status, RunStatus::kCancelled);
  EXPECT_GT(lastReport, 0u);
  // Packed chains too, listed by copying blocks of the list.
  EXPECT_EQ(runGeneration(inputFor(binaryStrings("30", "30"), false), state, control).status,
            RunStatus::kCancelled);
  // The ambiguity search reports and stops the same way.
  stop = false;
  // Both values are put back before the search: with the flag still up it could end before
  // reporting, and an old report would let the last check pass without a new one.
  lastReport = 0;
  ASSERT_EQ(readGrammar(inputFor(binaryStrings("60", "60"), false), state), std::nullopt);
  const Ambiguity ambiguity = findAmbiguousChains(state, kAmbiguousChainsShown, control);
  EXPECT_EQ(ambiguity.status, RunStatus::kCancelled);
  EXPECT_TRUE(ambiguity.chains.empty());
  EXPECT_GT(lastReport, 0u);
}

TEST(RunTest, ValidationFaultIsReturnedAsMessage) {
  GrammarState state;
  RunInput input = sampleInput();
  // The rest of the input is left as it was, so the fault must be the one about depth.
  // runGeneration passes it on as a status and message, without a list.
  input.depth = "";
  RunResult result = runGeneration(input, state);
  EXPECT_EQ(result.status, RunStatus::kInvalidGrammar);
  EXPECT_EQ(result.message, messages::kDepth);
  EXPECT_TRUE(result.chains.empty());
}

// The second run gets the state the first one left, so anything carried over would show as extra,
// missing or repeated chains.
TEST(RunTest, RepeatedRunGivesTheSameList) {
  GrammarState state;
  RunResult first = runGeneration(sampleInput(), state);
  RunResult second = runGeneration(sampleInput(), state);
  EXPECT_EQ(first.chains.toVector(), second.chains.toVector());
  EXPECT_EQ(second.chainCount, 10);
}

struct AmbiguityCase {
  const char* name;
  Grammar grammar;
  // This caps the chains listed, not the total. With S=SS, S=a and S=b at length 3, the first 3
  // chains are listed while the total is 8, since each of the 2^3 strings has two trees.
  std::size_t most;
  std::vector<std::string> chains;  // shortest first
  // The three vectors run in parallel: entry i of each belongs to the same chain. This one holds
  // the steps of the second cheapest tree, which equals the cheapest when two trees cost the same.
  std::vector<std::int64_t> secondSteps;
  std::vector<std::uint64_t> trees;  // of at most MaxDepth steps
  std::uint64_t total;
};

class AmbiguityTest : public testing::TestWithParam<AmbiguityCase> {};

TEST_P(AmbiguityTest, ListsChainsWithTwoTreesWithinTheLimits) {
  const AmbiguityCase& c = GetParam();
  GrammarState state;
  ASSERT_EQ(readGrammar(inputFor(c.grammar, false), state), std::nullopt);
  const Ambiguity ambiguity = findAmbiguousChains(state, c.most, {}, true);
  ASSERT_EQ(ambiguity.status, RunStatus::kOk);
  std::vector<std::string> chains;
  std::vector<std::int64_t> secondSteps;
  std::vector<std::uint64_t> trees;
  for (const AmbiguousChain& chain : ambiguity.chains) {
    chains.push_back(chain.chain);
    secondSteps.push_back(chain.secondSteps);
    // A missing tree count becomes 0. No row expects 0, so it shows up as a mismatch instead of
    // being passed over.
    trees.push_back(chain.trees.value_or(0));
    // Equality is allowed: both trees of aaa under S=SS take 5 steps.
    EXPECT_LE(chain.steps, chain.secondSteps);
  }
  EXPECT_EQ(chains, c.chains);
  EXPECT_EQ(secondSteps, c.secondSteps);
  EXPECT_EQ(trees, c.trees);
  EXPECT_EQ(ambiguity.total, c.total);
}

// A chain belongs here only if its second tree also fits the depth. With S=aS, S=a and S=aa, the
// chain aa costs 1 or 2 steps and aaa costs 2 or 3, so depth 3 lists both and depth 2 only aa. A
// unit rule above an ambiguous part adds its own step: aaa through S=A costs 1 + 5 = 6, so it is
// listed at depth 6 and gone at depth 5. Writing the same rule twice does not make a second tree.
INSTANTIATE_TEST_SUITE_P(
    Grammars, AmbiguityTest,
    testing::Values(
        // aaa has two trees of five steps each.
        AmbiguityCase{"two_parses_within_depth_five",
                      {"S", "a", "3", "5", {{"S", "SS"}, {"S", "a"}}},
                      100,
                      {"aaa"},
                      {5},
                      {2},
                      1},
        AmbiguityCase{"second_tree_beyond_the_depth",
                      {"S", "a", "3", "4", {{"S", "SS"}, {"S", "a"}}},
                      100,
                      {},
                      {},
                      {},
                      0},
        AmbiguityCase{"two_nonterminals_one_chain",
                      {"SAB", "a", "5", "10", {{"S", "A"}, {"S", "B"}, {"A", "a"}, {"B", "a"}}},
                      100,
                      {"a"},
                      {2},
                      {2},
                      1},
        AmbiguityCase{"repeated_alternative_is_one_tree",
                      {"S", "a", "5", "10", {{"S", "a"}, {"S", "a"}}},
                      100,
                      {},
                      {},
                      {},
                      0},
        AmbiguityCase{"erasing_cycle_and_empty_chain",
                      {"S", "a", "1", "4", {{"S", "SS"}, {"S", "#"}, {"S", "a"}}},
                      100,
                      {"#", "a"},
                      {3, 3},  // S=SS, then # and # (or a and #)
                      {2, 3},  // a: S=a, and S=SS with a# or #a
                      2},
        AmbiguityCase{"first_k_shortest",
                      {"S", "ab", "3", "5", {{"S", "SS"}, {"S", "a"}, {"S", "b"}}},
                      3,
                      {"aaa", "aab", "aba"},
                      {5, 5, 5},
                      {2, 2, 2},
                      8},
        AmbiguityCase{"two_trees_of_one_cost_with_operators",
                      {"S", "+a", "5", "5", {{"S", "S+S"}, {"S", "a"}}},
                      100,
                      {"a+a+a"},
                      {5},
                      {2},
                      1},
        // aa: S=aa in one step, or S=aS and S=a in two; aaa: two or three.
        AmbiguityCase{"second_tree_dearer",
                      {"S", "a", "3", "3", {{"S", "aS"}, {"S", "a"}, {"S", "aa"}}},
                      100,
                      {"aa", "aaa"},
                      {2, 3},
                      {2, 2},
                      2},
        AmbiguityCase{"depth_cuts_the_dearer_second_tree",
                      {"S", "a", "3", "2", {{"S", "aS"}, {"S", "a"}, {"S", "aa"}}},
                      100,
                      {"aa"},
                      {2},
                      {2},
                      1},
        AmbiguityCase{"empty_rule_makes_the_dearer_tree",
                      {"SA", "a", "1", "2", {{"S", "aA"}, {"S", "a"}, {"A", "#"}}},
                      100,
                      {"a"},
                      {2},
                      {2},
                      1},
        // The two trees of aaa for A, both of five steps, carried up.
        AmbiguityCase{"two_trees_of_a_part_through_a_unit_rule",
                      {"SA", "a", "3", "6", {{"S", "A"}, {"A", "AA"}, {"A", "a"}}},
                      100,
                      {"aaa"},
                      {6},
                      {2},
                      1},
        AmbiguityCase{"depth_cuts_two_trees_of_a_part",
                      {"SA", "a", "3", "5", {{"S", "A"}, {"A", "AA"}, {"A", "a"}}},
                      100,
                      {},
                      {},
                      {},
                      0},
        AmbiguityCase{"two_trees_of_a_part_beside_a_terminal",
                      {"SA", "ab", "4", "6", {{"S", "Ab"}, {"A", "AA"}, {"A", "a"}}},
                      100,
                      {"aaab"},
                      {6},
                      {2},
                      1},
        AmbiguityCase{"two_trees_of_a_part_joined_with_one",
                      {"SAB", "ab", "4", "7", {{"S", "AB"}, {"A", "AA"}, {"A", "a"}, {"B", "b"}}},
                      100,
                      {"aaab"},
                      {7},
                      {2},
                      1},
        // A makes aa in one step (A=aa) or two (A=aC, C=a).
        AmbiguityCase{"second_tree_of_a_part_joined_with_one",
                      {"SABC",
                       "ab",
                       "3",
                       "4",
                       {{"S", "AB"}, {"A", "aa"}, {"A", "aC"}, {"C", "a"}, {"B", "b"}}},
                      100,
                      {"aab"},
                      {4},
                      {2},
                      1},
        AmbiguityCase{"second_trees_of_both_parts",
                      {"SAC", "a", "4", "4", {{"S", "AA"}, {"A", "aa"}, {"A", "aC"}, {"C", "a"}}},
                      100,
                      {"aaaa"},
                      {4},
                      {3},  // within four steps: first with first, first with second
                      1},
        // aa by S=DD in five steps is found first (D is final after two), and
        // then by S=G in four, with two trees for G.
        AmbiguityCase{"two_cheaper_trees_found_after_a_dearer_one",
                      {"SDPGUKVL",
                       "a",
                       "2",
                       "5",
                       {{"S", "DD"},
                        {"D", "P"},
                        {"P", "a"},
                        {"S", "G"},
                        {"G", "Ua"},
                        {"G", "aV"},
                        {"U", "K"},
                        {"K", "a"},
                        {"V", "L"},
                        {"L", "a"}}},
                      100,
                      {"aa"},
                      {4},
                      {3},
                      1}),
    [](const testing::TestParamInfo<AmbiguityCase>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace chaingen
