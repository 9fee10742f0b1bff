// Properties of every transformation on random grammars: each step's removed
// and added rules, replayed on the original, give the result; the result's
// file text loads back to the same grammar; new Chomsky nonterminals each
// stand for their own right side and the Greibach form is reduced. And the
// run's limits: a unit chain is transformed in steps as long as its result,
// and the memory budget ends a transformation with its status.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>

#include "grammar/core/text.h"
#include "grammar/parsing/first_follow.h"
#include "grammar/parsing/ll1_table.h"
#include "grammar/parsing/parsing_grammar.h"
#include "grammar/transform/classification.h"
#include "grammar/transform/transformations.h"
#include "grammar_file/grammar_file.h"
#include "grammar_file/grammar_writer.h"

namespace chaingen {
namespace {

// Runs transformations over seeded random grammars and checks what each result promises in its
// steps, its file text and its classification. A RunInput goes through readGrammar and
// lowerGrammar to a TransformGrammar, which applyTransformations turns into a result with its own
// grammar, steps, error and status. Grammars are compared as sets of rule texts, so neither rule
// order nor nonterminal ids affect the outcome. Results refused for their size are skipped
// wherever a Greibach form is among the transformations tried. The last tests replace the random
// grammars by one long unit chain to measure step length and to trip the run's limits.
TransformGrammar lowered(const RunInput& input) {
  GrammarState state;
  EXPECT_EQ(readGrammar(input, state), std::nullopt);
  return fromWorkbench(lowerGrammar(state, &input));
}

// A random grammar over S, А, Б, В; the terminal alphabet sometimes holds a
// nonterminal too (read as a nonterminal) and sometimes nothing else.
RunInput randomGrammar(std::mt19937& random) {
  const std::u32string nonterminals = U"SАБВ";
  const std::u32string symbols = U"SАБВab";
  RunInput input;
  input.nonterminals = encodeUtf8(nonterminals);
  // Of the four equally likely values, 0 gives "Б" alone, 1 gives "abА", and 2 and 3 both give
  // "ab", so the plain alphabet comes up half the time.
  const int terminals = std::uniform_int_distribution<int>(0, 3)(random);
  input.terminals = terminals == 0 ? "Б" : terminals == 1 ? "abА" : "ab";
  input.startSymbol = "S";
  input.emptySymbol = "#";
  input.chainLength = "6";
  input.depth = "10";
  input.allRules = true;
  const int rules = std::uniform_int_distribution<int>(2, 7)(random);
  for (int r = 0; r < rules; ++r) {
    // The bound 3 is the last index of the four nonterminals above; a longer or shorter alphabet
    // needs this bound changed with it.
    const char32_t left = nonterminals[std::uniform_int_distribution<std::size_t>(0, 3)(random)];
    const std::size_t length = std::uniform_int_distribution<std::size_t>(0, 3)(random);
    std::u32string right;
    for (std::size_t i = 0; i < length; ++i) {
      char32_t symbol;
      // With "Б" as the only terminal, a and b belong to no alphabet of the grammar, so they are
      // drawn again. The loop ends because the four nonterminals can still come up.
      do {
        symbol = symbols[std::uniform_int_distribution<std::size_t>(0, symbols.size() - 1)(random)];
      } while (terminals == 0 && (symbol == U'a' || symbol == U'b'));
      right += symbol;
    }
    // An empty right side is written as "#", which must stay the same text as emptySymbol above.
    input.rules.push_back(
        {encodeUtf8(std::u32string(1, left)), right.empty() ? "#" : encodeUtf8(right)});
  }
  return input;
}

// Keys each rule by its text, not its ids, so grammars whose nonterminals are numbered differently
// can still be compared. Equal rules collapse into one entry.
std::set<std::pair<std::string, std::string>> ruleSet(const TransformGrammar& g) {
  std::set<std::pair<std::string, std::string>> rules;
  for (std::uint32_t left = 0; left < g.rules.size(); ++left) {
    for (const Alternative& right : g.rules[left]) rules.insert({g.name(left), g.rightText(right)});
  }
  return rules;
}

// The set is sorted, so equal sets give equal strings, and a failed comparison of two such strings
// prints both grammars in full.
std::string listed(const std::set<std::pair<std::string, std::string>>& rules) {
  std::string out;
  for (const auto& [left, right] : rules) out += left + "→" + right + " ";
  return out;
}

// The Greibach form of a few rules can have more than the limit allows.
bool grewPastTheLimit(const TransformResult& result) {
  // The match is on the whole message: if its wording or the limit in it changes, refused results
  // are no longer skipped and the tests' assertions on the error fail.
  return result.error == "Преобразование отменено: получилось бы больше 100000 правил";
}

// Each transformation runs alone, then in two longer lists, where the later transformations work
// on grammars already rewritten. The lists are built on the first call and shared by reference
// afterwards.
const std::vector<std::vector<Transformation>>& everyList() {
  static const std::vector<std::vector<Transformation>> lists = [] {
    std::vector<std::vector<Transformation>> all;
    for (Transformation t : allTransformations()) all.push_back({t});
    all.push_back({Transformation::kUseless, Transformation::kEpsilon, Transformation::kCnf});
    all.push_back({Transformation::kLeftFactor, Transformation::kGnf});
    return all;
  }();
  return lists;
}

TEST(TransformPropertiesTest, StepsReplayedOnTheGrammarGiveTheResult) {
  std::mt19937 random(2312);
  for (int round = 0; round < 300; ++round) {
    const RunInput input = randomGrammar(random);
    const TransformGrammar original = lowered(input);
    for (const std::vector<Transformation>& list : everyList()) {
      const TransformResult result = applyTransformations(original, list);
      if (grewPastTheLimit(result)) continue;
      ASSERT_EQ(result.error, std::nullopt)
          << transformationName(list.back()) << " on " << listed(ruleSet(original));
      std::set<std::pair<std::string, std::string>> rules = ruleSet(original);
      SCOPED_TRACE(std::string(transformationName(list.back())) + " on " + listed(rules));
      for (const TransformStep& step : result.steps) {
        SCOPED_TRACE(step.text);
        // Removals are replayed before additions, so a step may remove a rule and add it back:
        // erase returns 1, then insert succeeds. In the other order that insert would find the
        // rule still present and fail.
        for (const TextRule& rule : step.removed) {
          EXPECT_EQ(rules.erase({rule.left, rule.right}), 1u)
              << "removed " << rule.left << "→" << rule.right;
        }
        for (const TextRule& rule : step.added) {
          // The second member is false when the rule is already in the set, so a step that claims
          // to add an existing rule fails here.
          EXPECT_TRUE(rules.insert({rule.left, rule.right}).second)
              << "added " << rule.left << "→" << rule.right;
        }
      }
      EXPECT_EQ(listed(rules), listed(ruleSet(result.grammar)));
    }
  }
}

TEST(TransformPropertiesTest, ResultsLoadBackAsTheyAre) {
  std::mt19937 random(77);
  for (int round = 0; round < 300; ++round) {
    const RunInput input = randomGrammar(random);
    const TransformGrammar original = lowered(input);
    for (const std::vector<Transformation>& list : everyList()) {
      const TransformResult result = applyTransformations(original, list);
      if (grewPastTheLimit(result)) continue;
      ASSERT_EQ(result.error, std::nullopt)
          << transformationName(list.back()) << " on " << listed(ruleSet(original));
      const RunInput written = toRunInput(result.grammar, input);
      const GrammarFileText file = grammarFileText(written);
      ASSERT_EQ(file.error, std::nullopt);
      SCOPED_TRACE(file.text);
      GrammarState state;
      const LoadedRules loaded = readGrammarBytes(file.text, state, RuleRows::kAll);
      ASSERT_EQ(loaded.error, std::nullopt);
      // Only the alphabets, the start symbol and the rules are taken from the file; the empty
      // symbol, chain length and depth stay as they were in the written input.
      RunInput back = written;
      back.nonterminals = state.Nonterminals;
      back.terminals = state.Terminals;
      back.startSymbol = state.StartSymbol;
      back.rules = loaded.rows;
      GrammarState readBack;
      ASSERT_EQ(readGrammar(back, readBack), std::nullopt);
      const TransformGrammar again = fromWorkbench(lowerGrammar(readBack, &back));
      EXPECT_EQ(listed(ruleSet(again)), listed(ruleSet(result.grammar)));
      // The rule set does not say which nonterminal is the start, so it is checked separately, and
      // by name because reloading may number the nonterminals differently.
      EXPECT_EQ(again.name(again.start), result.grammar.name(result.grammar.start));
    }
  }
}

TEST(TransformPropertiesTest, NormalFormsAsAStudentWritesThem) {
  std::mt19937 random(909);
  for (int round = 0; round < 300; ++round) {
    const RunInput input = randomGrammar(random);
    const TransformGrammar original = lowered(input);
    const std::set<char32_t> old(original.nonterminals.begin(), original.nonterminals.end());
    const TransformResult cnf = applyTransformations(original, {{Transformation::kCnf}});
    ASSERT_EQ(cnf.error, std::nullopt);
    // Maps a new nonterminal's complete list of alternatives to its name. If two new ones both had
    // just the rule a, the second emplace would insert nothing, fresh would be false, and at would
    // point to the first, which the message names.
    std::map<std::vector<Alternative>, std::string> madeFor;
    for (std::uint32_t id = 0; id < cnf.grammar.nonterminals.size(); ++id) {
      // Nonterminals of the original may well share their rules, so only symbols outside the
      // original alphabet are held to this.
      if (old.contains(cnf.grammar.nonterminals[id])) continue;
      const auto [at, fresh] = madeFor.emplace(cnf.grammar.rules[id], cnf.grammar.name(id));
      EXPECT_TRUE(fresh) << cnf.grammar.name(id) << " and " << at->second << " have the same rules";
    }
    const TransformResult gnf = applyTransformations(original, {{Transformation::kGnf}});
    if (grewPastTheLimit(gnf)) continue;
    ASSERT_EQ(gnf.error, std::nullopt);
    EXPECT_TRUE(classifyGrammar(gnf.grammar).reduced) << listed(ruleSet(gnf.grammar));
  }
}

// The LL(1) line is the parsing room's verdict, whether the grammar is
// classified on its own lowering (--classify) or lowered as its file loads
// back (a transformation's result).
TEST(TransformPropertiesTest, TheLl1LineIsTheLl1TablesVerdict) {
  std::mt19937 random(4141);
  int ll1 = 0;
  for (int round = 0; round < 400; ++round) {
    const RunInput input = randomGrammar(random);
    GrammarState state;
    ASSERT_EQ(readGrammar(input, state), std::nullopt);
    const WorkbenchGrammar workbench = lowerGrammar(state, &input);
    const ParsingGrammar pg = parsingGrammar(workbench);
    const bool verdict = ll1Table(pg, firstFollow(pg)).ll1();
    const TransformGrammar grammar = fromWorkbench(workbench);
    // The two calls cover both ways of classifying: here with the workbench grammar passed in,
    // next from the transform grammar alone. Both must match the table's verdict.
    EXPECT_EQ(classifyGrammar(grammar, &workbench).ll1, verdict) << listed(ruleSet(grammar));
    EXPECT_EQ(classifyGrammar(grammar).ll1, verdict) << listed(ruleSet(grammar));
    ll1 += verdict;
  }
  // Guards against an empty success: if nearly every random grammar failed to be LL(1), a
  // classifier that said no each time would pass the comparisons above.
  EXPECT_GT(ll1, 20);
}

// S→X1, X1→X2, …, Xn→a over CJK nonterminals.
TransformGrammar unitChain(std::size_t n) {
  RunInput input;
  std::u32string names = U"S";
  // Index 0 holds S and index i holds Xi, one code point each, so substr by position picks out a
  // single symbol.
  for (std::size_t i = 0; i < n; ++i) names += static_cast<char32_t>(0x4E00 + i);
  input.nonterminals = encodeUtf8(names);
  input.terminals = "a";
  input.startSymbol = "S";
  input.emptySymbol = "#";
  input.chainLength = "3";
  input.depth = "3";
  input.allRules = true;
  for (std::size_t i = 0; i < n; ++i) {
    // For n = 2 the loop gives S→X1 and X1→X2, and the rule after it gives X2→a: n + 1 rules in
    // all.
    input.rules.push_back({encodeUtf8(names.substr(i, 1)), encodeUtf8(names.substr(i + 1, 1))});
  }
  input.rules.push_back({encodeUtf8(names.substr(n, 1)), "a"});
  return lowered(input);
}

TEST(TransformPropertiesTest, AUnitChainTakesStepsAsLongAsItsResult) {
  const std::size_t n = 3000;
  const TransformResult result = applyTransformations(unitChain(n), {{Transformation::kReduce}});
  ASSERT_EQ(result.error, std::nullopt);
  EXPECT_EQ(result.grammar.ruleCount(), 1u);  // S→a; the X's are unreachable
  std::size_t text = 0, rules = 0;
  for (const TransformStep& step : result.steps) {
    text += step.text.size();
    rules += step.removed.size() + step.added.size();
  }
  // Each unit rule is named a few times, never with the chain behind it.
  EXPECT_LT(text, 1000 * n);
  // For n = 3000 the bound is 15000 rules. Listing a rule for each pair of symbols along the chain
  // would take about n²/2, or 4.5 million.
  EXPECT_LT(rules, 5 * n);
}

TEST(TransformPropertiesTest, TheMemoryBudgetEndsATransformation) {
  RunControl control;
  control.memoryLimit = 100000;
  for (Transformation t : {Transformation::kUnit, Transformation::kReduce, Transformation::kGnf}) {
    const TransformResult result = applyTransformations(unitChain(3000), {{t}}, control);
    EXPECT_EQ(result.status, RunStatus::kOutOfMemory) << transformationName(t);
    // A transformation stopped by the budget hands back a grammar without rules, not a
    // half-transformed one.
    EXPECT_EQ(result.grammar.ruleCount(), 0u);
  }
  const std::atomic<bool> stop{true};
  // Resetting the control drops the memory limit, so the status below can come only from the stop
  // flag. The flag is set before the call, which keeps the outcome independent of timing.
  control = {};
  control.stop = &stop;
  EXPECT_EQ(applyTransformations(unitChain(10), {{Transformation::kUnit}}, control).status,
            RunStatus::kCancelled);
}

}  // namespace
}  // namespace chaingen
