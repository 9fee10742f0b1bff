// The listing by lengths against the search: which grammars it takes, its
// edges (the empty chain, length 1, step limits that cut a length, unit
// cycles, chains past one word of packed ranks), and, on seeded random
// grammars with long chains, the same list, count and count by length as
// the search gives. The small random grammars of the literal search's
// comparison (tests/reference) run through it too.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "grammar/core/validation.h"
#include "grammar/generation/chain_lengths.h"
#include "grammar/generation/engine_grammar.h"
#include "grammar/generation/generation_run.h"
#include "grammar/generation/level_engine.h"
#include "grammar/generation/symbol_codes.h"

namespace chaingen {
namespace {

using Listing = RunControl::Listing;

RunInput inputOf(std::string nonterminals, std::string terminals, int length, int depth,
                 std::vector<RuleRow> rules, std::string empty = "#") {
  RunInput input;
  input.nonterminals = std::move(nonterminals);
  input.terminals = std::move(terminals);
  input.chainLength = std::to_string(length);
  input.depth = std::to_string(depth);
  input.startSymbol = "S";
  input.emptySymbol = std::move(empty);
  input.rules = std::move(rules);
  return input;
}

std::string describe(const RunInput& input) {
  std::string out = "chaingen-cli --nonterminals '" + input.nonterminals + "' --terminals '" +
                    input.terminals + "' --empty '" + input.emptySymbol + "' --length " +
                    input.chainLength + " --depth " + input.depth;
  for (const RuleRow& rule : input.rules) out += " --rule '" + rule.left + "=" + rule.right + "'";
  return out;
}

// What a run gives, as one text to compare: the list, the count, and the
// count by length.
std::string answer(const GrammarState& state, Listing listing) {
  RunControl control;
  control.listing = listing;
  const RunResult listed = generateChains(state, control);
  const RunResult counted = countChains(state, control);
  const RunResult byLength = countChainsByLength(state, control);
  std::string out = "status " + std::to_string(static_cast<int>(listed.status)) + "\n";
  std::string lines;
  listed.chains.appendLines(0, listed.chains.size(), lines);
  out += lines;
  out += "count " + std::to_string(listed.chainCount) + " / " + std::to_string(counted.chainCount) +
         "\nby length";
  std::vector<std::uint64_t> lengths = byLength.chainsByLength;
  lengths.resize(static_cast<std::size_t>(state.MaxChainLength) + 1, 0);
  for (const std::uint64_t chains : lengths) out += " " + std::to_string(chains);
  if (chainsPerLength(listed.chains, state.MaxChainLength) != lengths) {
    out += " (the list's lengths differ)";
  }
  std::string one;
  for (std::size_t i = 0; i < listed.chains.size(); ++i) {
    one.clear();
    listed.chains.appendTo(i, one);
    if (one != listed.chains.at(i)) out += "\nappendTo and at differ at " + std::to_string(i);
  }
  return out;
}

bool takes(const GrammarState& state) {
  return detail::levelsApply(detail::buildGrammar(state), state, RunControl{});
}

TEST(LevelTest, ListsWhatTheSearchListsAtItsEdges) {
  const std::vector<RuleRow> expressions = {{"S", "S+S"}, {"S", "S*S"}, {"S", "(S)"}, {"S", "a"}};
  struct Case {
    const char* name;
    RunInput input;
    bool taken;
  };
  const std::vector<Case> cases = {
      {"the empty chain under its symbol, S -> SS erasing",
       inputOf("S", "ab", 4, 6, {{"S", "aSb"}, {"S", "SS"}, {"S", "#"}}), true},
      {"the empty chain, erasing kept apart",
       inputOf("SA", "ab", 5, 7, {{"S", "aSA"}, {"S", "#"}, {"A", "b"}, {"A", "#"}}), true},
      {"the empty symbol's text is a chain",
       inputOf("SA", "ab", 4, 6, {{"S", "aA"}, {"S", "ab"}, {"A", "b"}, {"A", "SS"}}, "ab"), true},
      {"length 1", inputOf("SA", "ab", 1, 6, {{"S", "AA"}, {"A", "a"}, {"A", "#"}}), true},
      {"a step limit that cuts a length", inputOf("S", "+*()a", 9, 5, expressions), true},
      {"no chains at all", inputOf("SA", "a", 5, 9, {{"S", "AS"}, {"A", "a"}}), true},
      {"a unit cycle",
       inputOf("SA", "ab", 5, 8, {{"S", "A"}, {"A", "S"}, {"S", "aSb"}, {"A", "ab"}}), false},
      {"a unit chain",
       inputOf("SAB", "ab", 6, 9, {{"S", "A"}, {"A", "B"}, {"B", "aSb"}, {"B", "SS"}, {"B", "ab"}}),
       true},
      {"a long right side",
       inputOf("SA", "ab", 12, 9,
               {{"S", "aAbAaAbAaA"}, {"S", "SS"}, {"A", "a"}, {"A", "#"}, {"A", "ab"}}),
       true},
      {"non-ASCII terminals",
       inputOf("SЖ", "аяε", 6, 8, {{"S", "аЖЖ"}, {"S", "SS"}, {"Ж", "я"}, {"Ж", "ε"}}), true},
      {"two-word keys: 3 bits, 30 symbols", inputOf("S", "+*()a", 30, 10, expressions), true},
      {"two-word keys, products across the word's end", inputOf("S", "+*()a", 23, 12, expressions),
       true},
      {"two-word keys, the empty symbol's text listed and no chain past one word",
       inputOf("SA", "ab", 40, 6, {{"S", "aA"}, {"S", "ab"}, {"A", "b"}, {"A", "SS"}}, "ab"), true},
      {"two-word keys, unit rules",
       inputOf("SAB", "+*()a", 27, 14,
               {{"S", "S+A"}, {"S", "A"}, {"A", "A*B"}, {"A", "B"}, {"B", "(S)"}, {"B", "a"}}),
       true},
      {"two-word keys of one-byte symbols",
       inputOf("S", "abc", 40, 6, {{"S", "SSS"}, {"S", "abcab"}, {"S", "c"}}), true},
      {"two-word keys, non-ASCII",
       inputOf("S", "жяё", 36, 6, {{"S", "SSS"}, {"S", "жяёжя"}, {"S", "ё"}}), true},
  };
  for (const Case& known : cases) {
    SCOPED_TRACE(std::string(known.name) + ": " + describe(known.input));
    GrammarState state;
    ASSERT_FALSE(readGrammar(known.input, state).has_value());
    EXPECT_EQ(takes(state), known.taken);
    const std::string searched = answer(state, Listing::kSearch);
    EXPECT_EQ(answer(state, Listing::kChosen), searched);
    if (known.taken) {
      EXPECT_EQ(answer(state, Listing::kLevels), searched);
    }
  }
}

TEST(LevelTest, ForcingItOnAGrammarItDoesNotTakeEndsWithoutAMessage) {
  GrammarState state;
  ASSERT_FALSE(readGrammar(inputOf("SA", "a", 5, 5, {{"S", "A"}, {"A", "S"}, {"S", "a"}}), state)
                   .has_value());
  RunControl control;
  control.listing = Listing::kLevels;
  const RunResult result = generateChains(state, control);
  EXPECT_EQ(result.status, RunStatus::kInvalidGrammar);
  EXPECT_EQ(result.message, "");
}

TEST(LevelTest, MemoryBudgetAndStopFlagEndTheRun) {
  GrammarState state;
  ASSERT_FALSE(readGrammar(inputOf("S", "ab", 18, 35, {{"S", "SS"}, {"S", "a"}, {"S", "b"}}), state)
                   .has_value());
  RunControl control;
  control.listing = Listing::kLevels;
  control.memoryLimit = 1 << 20;
  RunResult result = generateChains(state, control);
  EXPECT_EQ(result.status, RunStatus::kOutOfMemory);
  const std::atomic<bool> stop{true};
  control.memoryLimit = 0;
  control.stop = &stop;
  result = generateChains(state, control);
  EXPECT_EQ(result.status, RunStatus::kCancelled);
}

// Random grammars over 3 to 7 terminals with long right sides, at lengths
// past one word of packed ranks and small step limits.
class LongChainMaker {
 public:
  explicit LongChainMaker(std::uint64_t seed) : random_(seed) {}

  RunInput next() {
    const std::string nonterminals = std::string("SABC").substr(0, pick(1, 4));
    const std::string terminals = std::string("abcdefg").substr(0, pick(3, 7));
    std::vector<RuleRow> rules;
    for (std::size_t r = pick(2, 7); r > 0; --r) {
      std::string rhs;
      for (std::size_t s = pick(0, 6); s > 0; --s) {
        rhs += pick(0, 2) == 0 ? nonterminals[pick(0, nonterminals.size() - 1)]
                               : terminals[pick(0, terminals.size() - 1)];
      }
      rules.push_back({std::string(1, nonterminals[pick(0, nonterminals.size() - 1)]),
                       rhs.empty() ? "#" : rhs});
    }
    return inputOf(nonterminals, terminals, static_cast<int>(pick(8, 42)),
                   static_cast<int>(pick(2, 7)), rules);
  }

 private:
  std::size_t pick(std::size_t low, std::size_t high) {
    return std::uniform_int_distribution<std::size_t>(low, high)(random_);
  }
  std::mt19937_64 random_;
};

TEST(LevelTest, LevelsAndSearchAgreeOnRandomGrammarsWithLongChains) {
  LongChainMaker maker(20261231);
#ifdef NDEBUG
  const int cases = 1500;
#else
  const int cases = 200;  // the sanitizers' unoptimised build is slower
#endif
  int taken = 0, wide = 0;
  for (int n = 0; n < cases; ++n) {
    const RunInput input = maker.next();
    GrammarState state;
    if (readGrammar(input, state)) continue;
    if (!takes(state)) continue;
    ++taken;
    const unsigned bits = detail::bitsPerSymbol(detail::buildGrammar(state).terminalPoints.size());
    if (static_cast<unsigned>(state.MaxChainLength) * bits > 64) ++wide;
    EXPECT_EQ(answer(state, Listing::kLevels), answer(state, Listing::kSearch)) << describe(input);
  }
  EXPECT_GT(taken, cases / 3);
  EXPECT_GT(wide, taken / 4);
}

}  // namespace
}  // namespace chaingen
