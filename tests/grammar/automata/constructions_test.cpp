// The constructions on textbook examples worked by hand (the subsets of
// (a|b)*abb, a minimization in three rounds, a state elimination), and on
// random automata and expressions checked against each other and against
// runs of every short chain.
#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "automata_test_support.h"
#include "grammar/automata/automaton_chains.h"
#include "grammar/automata/closure_operations.h"
#include "grammar/automata/epsilon_removal.h"
#include "grammar/automata/equivalence.h"
#include "grammar/automata/followpos.h"
#include "grammar/automata/minimization.h"
#include "grammar/automata/product.h"
#include "grammar/automata/state_elimination.h"
#include "grammar/automata/subset_construction.h"
#include "grammar/automata/thompson.h"

namespace chaingen {
namespace {

using namespace chaingen::testing;

// The Thompson automaton of (a|b)*abb as the dragon book draws it.
constexpr std::string_view kDragonNfa =
    "states: 0 1 2 3 4 5 6 7 8 9 10\nalphabet: ab\nstart: 0\nfinals: 10\n"
    "0 # 1\n0 # 7\n1 # 2\n1 # 4\n2 a 3\n4 b 5\n3 # 6\n5 # 6\n6 # 1\n6 # 7\n"
    "7 a 8\n8 b 9\n9 b 10\n";

// Its subset automaton with the book's names.
constexpr std::string_view kDragonDfa =
    "states: A B C D E\nalphabet: ab\nstart: A\nfinals: E\n"
    "A a B\nA b C\nB a B\nB b D\nC a B\nC b C\nD a B\nD b E\nE a B\nE b C\n";

// A text that does not parse is recorded as a failure with the parser's message, and the caller
// goes on with a default Regex instead of dereferencing an empty optional.
Regex regexOf(const std::string& text) {
  RegexParseResult parsed = parseRegex(text);
  EXPECT_TRUE(parsed.regex.has_value()) << text << ": " << parsed.message;
  return parsed.regex ? *parsed.regex : Regex{};
}

TEST(Subsets, TheDragonBookTable) {
  const AutomatonResult dfa = subsetConstruction(automatonOf(kDragonNfa), false);
  ASSERT_TRUE(dfa.ok());
  // Each name lists the NFA states of a subset in ascending order. A is what 0 reaches by ε-moves:
  // 0 to 1 and 7, 1 to 2 and 4. On a, 2 moves to 3 and 7 to 8, and the ε-moves from 3 through 6
  // add 1, 2, 4, 6 and 7, which gives B.
  const std::string A = "{0,1,2,4,7}", B = "{1,2,3,4,6,7,8}", C = "{1,2,4,5,6,7}",
                    D = "{1,2,4,5,6,7,9}", E = "{1,2,4,5,6,7,10}";
  // The order is that of discovery: the row of A finds B and C, the row of B finds D, the row of D
  // finds E.
  EXPECT_EQ(dfa.automaton.states, (std::vector<std::string>{A, B, C, D, E}));
  EXPECT_EQ(dfa.automaton.finals, (std::vector<bool>{false, false, false, false, true}));
  ASSERT_EQ(dfa.steps.size(), 1u);
  const std::vector<std::vector<std::string>> rows = {
      {"→" + A, B, C}, {B, B, D}, {C, B, C}, {D, B, E}, {"*" + E, B, C}};
  EXPECT_EQ(dfa.steps[0].table.rows, rows);
  EXPECT_EQ(dfa.steps[0].table.header, (std::vector<std::string>{"", "a", "b"}));
}

TEST(Subsets, CompletedWithTheDeadState) {
  const AutomatonResult dfa = subsetConstruction(
      automatonOf("states: p q\nalphabet: ab\nstart: p\nfinals: q\np a q\n"), true);
  ASSERT_TRUE(dfa.ok());
  EXPECT_EQ(dfa.automaton.states, (std::vector<std::string>{"{p}", "{q}", "∅"}));
  EXPECT_TRUE(dfa.automaton.complete());
  EXPECT_NE(dfa.steps[0].text.find("мёртвое состояние"), std::string::npos);
}

TEST(Subsets, StopsAtTheBudgetSayingHowManyStates) {
  // (a|b)*a(a|b)^12 needs 2^13 subset states.
  const AutomatonResult nfa =
      thompsonNfa(regexOf("(a|b)*a(a|b)(a|b)(a|b)(a|b)(a|b)(a|b)(a|b)(a|b)(a|b)(a|b)(a|b)(a|b)"));
  ConstructionOptions options;
  // The subsets record which of the last 13 symbols were a, hence 8192 of them. The limit leaves
  // about 24 units for each, so the budget ends the construction before the work is done.
  options.control.memoryLimit = 200000;
  const AutomatonResult dfa = subsetConstruction(nfa.automaton, true, options);
  EXPECT_EQ(dfa.status, RunStatus::kOutOfMemory);
  EXPECT_TRUE(
      dfa.message.starts_with("Построение подмножеств: не хватило памяти, построено "
                              "состояний: "))
      << dfa.message;
}

TEST(Minimization, ThreeRoundsOnTheDragonDfa) {
  const AutomatonResult min = minimizeByRounds(automatonOf(kDragonDfa));
  ASSERT_TRUE(min.ok()) << min.message;
  EXPECT_EQ(min.automaton.states, (std::vector<std::string>{"{A,C}", "B", "D", "E"}));
  std::vector<std::string> rounds;
  for (const ConstructionStep& step : min.steps) {
    if (step.text.find("-эквивалентность") != std::string::npos)
      rounds.push_back(step.text.substr(0, step.text.find('.')));
  }
  // Round 0 splits final from not final. In round 1 D leaves, since on b it alone reaches the
  // class of E; in round 2 B leaves, since on b it goes to D. A and C both go to B on a and to C
  // on b, so nothing separates them, and no step is expected for a round that changes nothing.
  const std::vector<std::string> expected = {
      "0-эквивалентность: классы 1: {A,B,C,D}, 2: {E}",
      "1-эквивалентность: классы 1: {A,B,C}, 2: {D}, 3: {E}",
      "2-эквивалентность: классы 1: {A,C}, 2: {B}, 3: {D}, 4: {E}"};
  EXPECT_EQ(rounds, expected);
  // The 1-equivalence table: each state's class and its targets' classes.
  const StepTable& round1 = min.steps[2].table;
  EXPECT_EQ(round1.header, (std::vector<std::string>{"состояние", "класс", "a", "b"}));
  // D is in class 2; on a it goes to B in class 1, on b to E, which this round has renumbered from
  // 2 to 3.
  EXPECT_EQ(round1.rows[3], (std::vector<std::string>{"D", "2", "1", "3"}));
  EXPECT_EQ(shapeOf(minimizeHopcroft(automatonOf(kDragonDfa)).automaton), shapeOf(min.automaton));
}

TEST(Minimization, RefusesANondeterministicAutomaton) {
  const AutomatonResult min = minimizeHopcroft(automatonOf(kDragonNfa));
  EXPECT_EQ(min.message, "автомат недетерминированный: сначала постройте ДКА");
}

TEST(StateElimination, TwoStatesByHand) {
  const RegexResult r = eliminateStates(
      automatonOf("states: p q\nalphabet: ab\nstart: p\nfinals: q\np a p\np b q\nq b q\n"));
  ASSERT_TRUE(r.ok());
  // With p gone the added start reaches q by a*b, and the loop on q adds b*; a*bb* is written
  // shorter as a*b+.
  EXPECT_EQ(r.text, "a*b+");
  ASSERT_EQ(r.steps.size(), 4u);
  // p has one way in, from the added start, and one way out, to q, so its elimination makes a
  // single label: the loop a* and then b.
  EXPECT_EQ(r.steps[1].table.rows, (std::vector<std::vector<std::string>>{{"начало", "q", "a*b"}}));
}

TEST(Followpos, TheDragonBookPositions) {
  const AutomatonResult dfa = followposDfa(regexOf("(a|b)*abb"));
  ASSERT_TRUE(dfa.ok());
  // The start state holds the positions a chain can begin with: 1, 2 and 3. On a it takes the
  // followers of 1 and 3, {1,2,3} and {4}, which gives {1,2,3,4}; on b it takes those of 2, which
  // gives itself. Position 6 is the end marker, so the set holding it is the final one.
  EXPECT_EQ(dfa.automaton.states,
            (std::vector<std::string>{"{1,2,3}", "{1,2,3,4}", "{1,2,3,5}", "{1,2,3,6}"}));
  const StepTable& follow = dfa.steps[1].table;
  const std::vector<std::vector<std::string>> rows = {{"1", "a", "{1,2,3}"}, {"2", "b", "{1,2,3}"},
                                                      {"3", "a", "{4}"},     {"4", "b", "{5}"},
                                                      {"5", "b", "{6}"},     {"6", "#", "∅"}};
  EXPECT_EQ(follow.rows, rows);
  // The direct automaton has four states and the book's subset automaton five, under other names,
  // so the two are minimized and compared by shape.
  EXPECT_EQ(shapeOf(minimizeHopcroft(dfa.automaton).automaton),
            shapeOf(minimizeHopcroft(automatonOf(kDragonDfa)).automaton));
}

// In a chain of nullable iterations every position is followed by all the
// later ones: the sets grow as the square of the expression, so they are
// charged to the budget, and the flag is polled while they are made.
TEST(Followpos, ALongExpressionsSetsAreChargedAndStopped) {
  std::string text;
  // Each a** can be skipped and repeated, so position k is followed by itself and all later ones:
  // about 2000·2001/2, or two million, pairs against a limit of 1048576.
  for (int k = 0; k < 2000; ++k) text += "a**";
  const Regex regex = regexOf(text);
  ConstructionOptions options;
  options.control.memoryLimit = 1 << 20;
  const AutomatonResult dfa = followposDfa(regex, {}, false, options);
  EXPECT_EQ(dfa.status, RunStatus::kOutOfMemory);
  // The count is 0 because the budget runs out on the follow sets, before the first state is made.
  EXPECT_EQ(dfa.message, "Построение ДКА: не хватило памяти, построено состояний: 0");

  // The flag is raised before the calls, so a poll ends each run and the test needs no second
  // thread.
  std::atomic<bool> stop{true};
  ConstructionOptions stopped;
  stopped.control.stop = &stop;
  const AutomatonResult cancelled = followposDfa(regex, {}, false, stopped);
  EXPECT_EQ(cancelled.status, RunStatus::kCancelled);
  EXPECT_EQ(cancelled.message, "Отменено");
  const RegexResult eliminated = eliminateStates(thompsonNfa(regex).automaton, stopped);
  EXPECT_EQ(eliminated.status, RunStatus::kCancelled);
}

TEST(Constructions, ExpressionsGiveOneMinimalDfaByEveryRoad) {
  std::mt19937 random(3);
  for (int round = 0; round < 150; ++round) {
    const std::string text = randomRegex(random, round % 10);
    const Regex regex = regexOf(text);
    // The alphabet is given by hand because a random expression may use one letter or none, and
    // both roads must work over the same two symbols.
    const std::vector<char32_t> ab = {U'a', U'b'};
    const AutomatonResult nfa = thompsonNfa(regex, ab);
    const AutomatonResult subsets = subsetConstruction(nfa.automaton, false);
    const AutomatonResult direct = followposDfa(regex, ab);
    const Shape byRounds = shapeOf(minimizeByRounds(subsets.automaton).automaton);
    EXPECT_EQ(shapeOf(minimizeHopcroft(subsets.automaton).automaton), byRounds) << text;
    EXPECT_EQ(shapeOf(minimizeByRounds(direct.automaton).automaton), byRounds) << text;
    EXPECT_EQ(shapeOf(minimizeHopcroft(direct.automaton).automaton), byRounds) << text;
    EXPECT_EQ(acceptedByRuns(direct.automaton, 6), acceptedByRuns(nfa.automaton, 6)) << text;
  }
}

TEST(Constructions, RandomNfasKeepTheirLanguage) {
  std::mt19937 random(5);
  for (int round = 0; round < 100; ++round) {
    const FiniteAutomaton nfa = randomAutomaton(random, 1 + round % 6, 0.2, true);
    const std::set<std::string> language = acceptedByRuns(nfa, 6);
    const AutomatonResult plain = removeEpsilon(nfa);
    EXPECT_FALSE(plain.automaton.hasEpsilon());
    EXPECT_EQ(acceptedByRuns(plain.automaton, 6), language);
    const AutomatonResult dfa = subsetConstruction(nfa, round % 2 == 0);
    EXPECT_TRUE(dfa.automaton.deterministic());
    EXPECT_EQ(acceptedByRuns(dfa.automaton, 6), language);
    const AutomatonResult min = minimizeHopcroft(dfa.automaton);
    EXPECT_TRUE(min.automaton.complete());
    // The extra one is the dead state: a partial automaton with the single move p a q over ab has
    // two states, and its minimal complete automaton has three.
    EXPECT_LE(min.automaton.stateCount(), dfa.automaton.stateCount() + 1);
    EXPECT_EQ(acceptedByRuns(min.automaton, 6), language);
    EXPECT_EQ(shapeOf(minimizeByRounds(dfa.automaton).automaton), shapeOf(min.automaton));
    const AutomatonChains listed = listAutomatonChains(nfa, 6);
    EXPECT_EQ(std::set<std::string>(listed.chains.begin(), listed.chains.end()), language);
    EXPECT_TRUE(std::is_sorted(listed.chains.begin(), listed.chains.end()));
    // The set above would hide a chain listed twice; equal sizes rule that out.
    EXPECT_EQ(listed.chains.size(), language.size());
    const std::vector<std::uint64_t> counts = countAutomatonChains(nfa, 6);
    std::uint64_t total = 0;
    for (std::uint64_t c : counts) total += c;
    // A nondeterministic automaton can accept one chain along several paths, so this fails if
    // paths are counted instead of chains.
    EXPECT_EQ(total, language.size());
  }
}

TEST(Constructions, EliminationGivesAnEquivalentExpression) {
  std::mt19937 random(9);
  for (int round = 0; round < 80; ++round) {
    const FiniteAutomaton nfa = randomAutomaton(random, 1 + round % 5, 0.25, round % 3 == 0);
    const RegexResult r = eliminateStates(nfa);
    ASSERT_TRUE(r.ok());
    const Regex back = regexOf(r.text);
    const AutomatonResult again = thompsonNfa(back, {U'a', U'b'});
    const EquivalenceResult same = compareAutomata(nfa, again.automaton);
    EXPECT_TRUE(same.equivalent) << r.text << " / " << describe(same, "#");
  }
}

TEST(Equivalence, CounterexamplesAreShortestAndSeparate) {
  std::mt19937 random(13);
  int differing = 0;
  for (int round = 0; round < 150; ++round) {
    const FiniteAutomaton first = randomAutomaton(random, 1 + round % 4, 0.3, round % 2 == 0);
    const FiniteAutomaton second = randomAutomaton(random, 1 + round % 3, 0.3, false);
    const EquivalenceResult result = compareAutomata(first, second);
    const std::set<std::string> a = acceptedByRuns(first, 7), b = acceptedByRuns(second, 7);
    if (result.equivalent) {
      EXPECT_EQ(a, b);
      continue;
    }
    ++differing;
    const std::string chain = *result.counterexample;
    // The counterexample holds the empty chain as an empty string, while runChain is given it as
    // #.
    const std::string run = chain.empty() ? "#" : chain;
    EXPECT_EQ(runChain(first, run).accepted, result.acceptedByFirst) << chain;
    EXPECT_EQ(runChain(second, run).accepted, !result.acceptedByFirst) << chain;
    // A shorter chain must be judged alike by both automata, which takes both directions: a
    // against b, then b against a. The sets end at 7 symbols, so for a counterexample longer than
    // 8 the check reaches only that far.
    for (const std::string& shorter : a) {
      if (symbolCount(shorter) < symbolCount(chain)) {
        EXPECT_TRUE(b.contains(shorter)) << shorter;
      }
    }
    for (const std::string& shorter : b) {
      if (symbolCount(shorter) < symbolCount(chain)) {
        EXPECT_TRUE(a.contains(shorter)) << shorter;
      }
    }
  }
  // Equivalent pairs skip the checks above, so enough of the 150 pairs have to differ.
  EXPECT_GT(differing, 50);
}

TEST(Operations, AgreeWithSetsOfChains) {
  std::mt19937 random(17);
  for (int round = 0; round < 60; ++round) {
    const FiniteAutomaton x = randomAutomaton(random, 1 + round % 4, 0.3, round % 2 == 0);
    const FiniteAutomaton y = randomAutomaton(random, 1 + round % 3, 0.3, true);
    const std::set<std::string> a = acceptedByRuns(x, 5), b = acceptedByRuns(y, 5);
    std::set<std::string> both, either, only, outside;
    for (const std::string& c : a) (b.contains(c) ? both : only).insert(c);
    either = a;
    either.insert(b.begin(), b.end());
    const std::set<std::string> all = acceptedByRuns(
        automatonOf("states: s\nalphabet: ab\nstart: s\nfinals: s\ns a s\ns b s\n"), 5);
    for (const std::string& c : all) {
      if (!a.contains(c)) outside.insert(c);
    }
    EXPECT_EQ(acceptedByRuns(productAutomaton(x, y, ProductOperation::kUnion).automaton, 5),
              either);
    EXPECT_EQ(acceptedByRuns(productAutomaton(x, y, ProductOperation::kIntersection).automaton, 5),
              both);
    EXPECT_EQ(acceptedByRuns(productAutomaton(x, y, ProductOperation::kDifference).automaton, 5),
              only);
    EXPECT_EQ(acceptedByRuns(complementAutomaton(x).automaton, 5), outside);
    std::set<std::string> reversed, concatenated;
    for (const std::string& c : a) {
      const std::u32string symbols = decodeUtf8(c);
      reversed.insert(encodeUtf8(std::u32string(symbols.rbegin(), symbols.rend())));
    }
    // Parts of at most 5 symbols are enough: a concatenation within the bound cannot have a longer
    // part.
    for (const std::string& c : a) {
      for (const std::string& d : b) {
        if (symbolCount(c) + symbolCount(d) <= 5) concatenated.insert(c + d);
      }
    }
    EXPECT_EQ(acceptedByRuns(reverseAutomaton(x).automaton, 5), reversed);
    EXPECT_EQ(acceptedByRuns(concatenateAutomata(x, y).automaton, 5), concatenated);
    std::set<std::string> starred{""};
    // The set grows until a pass adds nothing. With a = {ab} its size goes 1, 2, 3: ab comes
    // first, then abab, while ababab has 6 symbols and is left out. A pass walks a copy, so chains
    // added in it wait for the next one.
    for (std::size_t grown = 0; grown != starred.size();) {
      grown = starred.size();
      for (const std::string& c : std::set<std::string>(starred)) {
        for (const std::string& d : a) {
          if (symbolCount(c) + symbolCount(d) <= 5) starred.insert(c + d);
        }
      }
    }
    EXPECT_EQ(acceptedByRuns(starAutomaton(x).automaton, 5), starred);
  }
}

struct RunCase {
  const char* name;
  std::string chain;
  bool accepted;
  std::string reason;
};

TEST(ChainRun, SaysWhyAChainIsOrIsNotAccepted) {
  const FiniteAutomaton nfa = automatonOf(kDragonNfa);
  const FiniteAutomaton dfa = automatonOf(kDragonDfa);
  // On babb the deterministic automaton goes A, C, B, D, E; on ab it stops in D. In abc the fault
  // is the third symbol, and the reasons count symbols from 1.
  const std::vector<RunCase> cases = {
      {"accepted", "babb", true,
       "Цепочка допущена: чтение закончилось в заключительном состоянии E"},
      {"not final", "ab", false,
       "Цепочка не допущена: чтение закончилось в состоянии D, оно не заключительное"},
      {"outside", "abc", false, "Цепочка не допущена: символ «c» (символ 3) не входит в алфавит"},
      {"empty chain", "#", false,
       "Цепочка не допущена: чтение закончилось в состоянии A, оно не заключительное"},
  };
  for (const RunCase& c : cases) {
    const ChainRun run = runChain(dfa, c.chain);
    EXPECT_EQ(run.accepted, c.accepted) << c.name;
    EXPECT_EQ(run.reason, c.reason) << c.name;
    EXPECT_EQ(runChain(nfa, c.chain).accepted, c.accepted) << c.name;
  }
  // A partial automaton is run as it is: after a it stands in q, which has no move on b, and the
  // chain is refused there.
  const ChainRun stuck =
      runChain(automatonOf("states: p q\nalphabet: ab\nstart: p\nfinals: q\np a q\n"), "ab");
  EXPECT_EQ(stuck.reason,
            "Цепочка не допущена: нет перехода из состояния q по символу «b» (символ 2)");
  const ChainRun sets = runChain(nfa, "ab");
  // There is one step for the start and one for each symbol read. The states 0 to 10 are listed in
  // that order, so index and name agree, and after a the set is B of the subset table.
  ASSERT_EQ(sets.steps.size(), 3u);
  EXPECT_EQ(sets.steps[1].states, (std::vector<std::uint32_t>{1, 2, 3, 4, 6, 7, 8}));
}

}  // namespace
}  // namespace chaingen
