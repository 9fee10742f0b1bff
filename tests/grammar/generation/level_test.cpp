// The listing by lengths against the search: which grammars it takes, its
// edges (the empty chain, length 1, step limits that cut a length, unit
// cycles, chains past one word of packed ranks), and, on seeded random
// grammars with long chains and on ones with unit cycles, the same list,
// count and count by length as the search gives. The small random grammars of the literal search's
// comparison (tests/reference) run through it too.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "grammar/core/text.h"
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
       inputOf("SA", "ab", 5, 8, {{"S", "A"}, {"A", "S"}, {"S", "aSb"}, {"A", "ab"}}), true},
      {"a unit cycle through three nodes, one step dearer one way",
       inputOf("SAB", "ab", 8, 9,
               {{"S", "A"},
                {"A", "B"},
                {"B", "S"},
                {"S", "BB"},
                {"A", "aSb"},
                {"B", "ab"},
                {"B", "A"},
                {"B", "#"}}),
       true},
      {"a unit cycle through an erasable sibling and a prefix",
       inputOf("SABC", "ab", 7, 8,
               {{"S", "aA"},
                {"A", "BCC"},
                {"B", "CA"},
                {"B", "b"},
                {"C", "#"},
                {"C", "a"},
                {"A", "SB"}}),
       true},
      {"a unit cycle whose step limit cuts a length",
       inputOf("SA", "ab", 10, 5, {{"S", "A"}, {"A", "S"}, {"S", "aSb"}, {"S", "SS"}, {"A", "ab"}}),
       true},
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
  // Step limits past 65535 are not listed by lengths.
  ASSERT_FALSE(
      readGrammar(inputOf("SA", "a", 5, 70000, {{"S", "A"}, {"A", "S"}, {"S", "a"}}), state)
          .has_value());
  ASSERT_FALSE(takes(state));
  RunControl control;
  control.listing = Listing::kLevels;
  const RunResult result = generateChains(state, control);
  EXPECT_EQ(result.status, RunStatus::kInvalidGrammar);
  EXPECT_EQ(result.message, "");
}

// A circle of unit rules through S and `others` more nonterminals, with
// S -> aS | a.
RunInput unitCircleOf(char32_t others) {
  std::string nonterminals = "S";
  std::vector<RuleRow> rules = {{"S", "aS"}, {"S", "a"}};
  std::string previous = "S";
  for (char32_t n = 0; n < others; ++n) {
    std::string next;
    appendUtf8(next, U'\u4E00' + n);
    nonterminals += next;
    rules.push_back({previous, next});
    previous = next;
  }
  rules.push_back({previous, "S"});
  // Deep enough for the whole circle to be part of a listed chain.
  RunInput input = inputOf(nonterminals, "a", 4, static_cast<int>(others) + 9, rules);
  input.allRules = true;  // past the table's rows
  return input;
}

TEST(LevelTest, LongCirclesOfUnitRulesGoToTheSearchPastABound) {
  // A circle's every node takes on the others' contributions: 199 × 201 of
  // them are taken, 299 × 301 past 2^16 are not.
  for (const auto& [others, taken] : {std::pair{char32_t{199}, true}, {char32_t{299}, false}}) {
    SCOPED_TRACE(std::to_string(others) + " nonterminals besides S");
    GrammarState state;
    ASSERT_FALSE(readGrammar(unitCircleOf(others), state).has_value());
    EXPECT_EQ(takes(state), taken);
    const std::string searched = answer(state, Listing::kSearch);
    EXPECT_EQ(answer(state, Listing::kChosen), searched);
    if (taken) {
      EXPECT_EQ(answer(state, Listing::kLevels), searched);
    }
  }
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

// A seeded picker of whole numbers, for the makers of random grammars.
class Picker {
 public:
  explicit Picker(std::uint64_t seed) : random_(seed) {}

 protected:
  std::size_t pick(std::size_t low, std::size_t high) {
    return std::uniform_int_distribution<std::size_t>(low, high)(random_);
  }

 private:
  std::mt19937_64 random_;
};

#ifdef NDEBUG
constexpr int kRandomCases = 1500;
#else
constexpr int kRandomCases = 250;  // the sanitizers' unoptimised build is slower
#endif

// The valid grammars of kRandomCases from `maker`, each given to `check`
// with its input; how many there were.
template <class Maker, class Check>
int forValidGrammars(Maker& maker, Check&& check) {
  int valid = 0;
  for (int n = 0; n < kRandomCases; ++n) {
    const RunInput input = maker.next();
    GrammarState state;
    if (readGrammar(input, state)) continue;
    ++valid;
    check(input, state);
  }
  return valid;
}

// Random grammars over 3 to 7 terminals with long right sides, at lengths
// past one word of packed ranks and small step limits.
class LongChainMaker : public Picker {
 public:
  using Picker::Picker;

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
};

TEST(LevelTest, LevelsAndSearchAgreeOnRandomGrammarsWithLongChains) {
  LongChainMaker maker(20261231);
  int taken = 0, wide = 0;
  forValidGrammars(maker, [&](const RunInput& input, const GrammarState& state) {
    if (!takes(state)) return;
    ++taken;
    const unsigned bits = detail::bitsPerSymbol(detail::buildGrammar(state).terminalPoints.size());
    if (static_cast<unsigned>(state.MaxChainLength) * bits > 64) ++wide;
    EXPECT_EQ(answer(state, Listing::kLevels), answer(state, Listing::kSearch)) << describe(input);
  });
  EXPECT_GT(taken, kRandomCases / 3);
  EXPECT_GT(wide, taken / 4);
}

// Random grammars with a circle of unit rules through two or three
// nonterminals, some of its steps beside an erasable nonterminal (A -> BC,
// C -> #), among random rules, at step limits that cut.
class UnitCycleMaker : public Picker {
 public:
  using Picker::Picker;

  RunInput next() {
    const std::string nonterminals = std::string("SABCD").substr(0, pick(3, 5));
    const std::string terminals = std::string("abc").substr(0, pick(2, 3));
    const auto nonterminal = [&] {
      return std::string(1, nonterminals[pick(0, nonterminals.size() - 1)]);
    };
    std::vector<RuleRow> rules;
    // The circle: S, or another nonterminal, then one or two more.
    std::string circle = nonterminals.substr(pick(0, 1), pick(2, 3));
    const std::string erasable(1, nonterminals.back());
    rules.push_back({erasable, "#"});
    for (std::size_t i = 0; i < circle.size(); ++i) {
      const std::string to(1, circle[(i + 1) % circle.size()]);
      const std::size_t shape = pick(0, 3);
      rules.push_back({std::string(1, circle[i]), shape == 0   ? to + erasable
                                                  : shape == 1 ? erasable + to
                                                               : to});
    }
    for (std::size_t r = pick(3, 7); r > 0; --r) {
      std::string rhs;
      for (std::size_t s = pick(1, 4); s > 0; --s) {
        rhs += pick(0, 1) == 0 ? nonterminal()
                               : std::string(1, terminals[pick(0, terminals.size() - 1)]);
      }
      rules.push_back({nonterminal(), rhs});
    }
    return inputOf(nonterminals, terminals, static_cast<int>(pick(4, 12)),
                   static_cast<int>(pick(3, 9)), rules);
  }
};

TEST(LevelTest, LevelsAndSearchAgreeOnRandomGrammarsWithUnitCycles) {
  UnitCycleMaker maker(20261231);
  const int valid = forValidGrammars(maker, [](const RunInput& input, const GrammarState& state) {
    EXPECT_TRUE(takes(state)) << describe(input);
    EXPECT_EQ(answer(state, Listing::kLevels), answer(state, Listing::kSearch)) << describe(input);
  });
  EXPECT_GT(valid, kRandomCases / 2);
}

}  // namespace
}  // namespace chaingen
