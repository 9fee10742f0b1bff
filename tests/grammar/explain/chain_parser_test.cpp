// The chain parser: verdicts, fewest steps, tree counts and the witness tree,
// against hand-made answers, the engine, and the literal search.
#include "grammar/explain/chain_parser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "grammar/core/messages.h"
#include "grammar/core/text.h"
#include "grammar/explain/parse_tree.h"
#include "grammar/generation/generation_run.h"
#include "reference/reference_generator.h"
#include "tests/param_rows.h"

namespace chaingen {
namespace {

using param_rows::PrintTo;  // rows print as their names

// Asks explainChain about chains of small grammars and checks its verdict, step count, tree count
// and trees. Hand-made cases fix the answers and their Russian texts. Random grammars are compared
// with generateChains and with the reference search, which goes through derivations literally.
// Trees are not compared with a stored shape: checkTree tests them against the rule table and the
// chain. Further tests turn trees into derivations and text, and try long chains, the count cap,
// cancelling and the memory limit.
RunInput grammar(std::string nonterminals, std::string terminals, int length, int depth,
                 std::vector<RuleRow> rules) {
  // The start symbol S and the empty symbol "#" stay as in the sample, so the nonterminals passed
  // in must include S.
  RunInput input = sampleInput();
  input.nonterminals = std::move(nonterminals);
  input.terminals = std::move(terminals);
  input.chainLength = std::to_string(length);
  input.depth = std::to_string(depth);
  input.rules = std::move(rules);
  return input;
}

// Puts the whole grammar on one line, so that a failure in a random test can be repeated by hand.
std::string describe(const RunInput& input) {
  std::string out = "N=" + input.nonterminals + " T=" + input.terminals +
                    " L=" + input.chainLength + " D=" + input.depth + " rules:";
  for (const RuleRow& rule : input.rules) out += " " + rule.left + "->" + rule.right;
  return out;
}

GrammarState stateOf(const RunInput& input) {
  GrammarState state;
  // An EXPECT and not an ASSERT, because gtest's ASSERT macros return without a value and this
  // function has to return a state.
  EXPECT_EQ(readGrammar(input, state), std::nullopt) << describe(input);
  return state;
}

// What is wrong with `tree` as a parse tree of `chain`; empty when nothing.
std::string checkTree(const GrammarState& state, const std::string& chain, const ParseTree& tree) {
  if (tree.empty()) return "no tree";
  if (tree.nodes[0].symbol != state.StartSymbol) return "root is " + tree.nodes[0].symbol;
  std::string leaves;
  std::int64_t inner = 0;
  const std::u32string alphabet = decodeUtf8(state.Nonterminals);
  for (std::size_t i = 0; i < tree.nodes.size(); ++i) {
    const ParseNode& node = tree.nodes[i];
    for (std::uint32_t child : node.children) {
      // A child must come after its parent in the node list and point back to it. This also rules
      // out loops between nodes.
      if (child <= i || tree.nodes[child].parent != static_cast<std::int32_t>(i)) {
        return "bad child link at node " + std::to_string(i);
      }
    }
    if (node.kind == ParseNode::Kind::kTerminal) {
      // Leaves are joined in list order, so the final comparison also demands that the list has
      // them from left to right.
      leaves += node.symbol;
      continue;
    }
    // An empty leaf adds nothing to the chain; its symbol still counts below, as the child that
    // matches the right side of an erasing rule.
    if (node.kind == ParseNode::Kind::kEmpty) continue;
    ++inner;
    // The place of the symbol in the alphabet is its rule table row, so a node cannot use a rule
    // that belongs to another nonterminal.
    const int row = static_cast<int>(positionOf(alphabet, decodeUtf8(node.symbol)));
    if (row != node.rule.row) return "rule of another row at " + node.symbol;
    // The node's copy of the right side must be the text that the table holds at the row and
    // alternative it names.
    if (state.RuleTable.at(node.rule.row, node.rule.alternative) != node.rhs) {
      return "rule text differs at node " + std::to_string(i);
    }
    std::string children;
    for (std::uint32_t child : node.children) children += tree.nodes[child].symbol;
    // Joining the children in order shows at once that none is missing, added or out of place.
    if (children != node.rhs) return "children " + children + " for rule " + node.rhs;
  }
  if (leaves != chain) return "leaves spell " + leaves;
  // Each nonterminal node stands for one rule applied, so their number is the number of derivation
  // steps.
  if (inner != tree.steps) return "steps " + std::to_string(tree.steps);
  return "";
}

bool sameTree(const ParseTree& a, const ParseTree& b) {
  const auto marks = differingNodes(a, b);
  // The sizes are compared too, so that equality does not rest on the marks alone when one tree
  // has more nodes.
  return a.nodes.size() == b.nodes.size() &&
         std::none_of(marks.begin(), marks.end(), [](bool m) { return m; });
}

struct Case {
  const char* name;
  RunInput input;
  std::string chain;
  Verdict verdict;
  // For a chain that is not derivable the test returns before it looks at the steps and counts, so
  // those rows just hold 0.
  std::int64_t steps;
  TreeCount::Kind countKind;
  std::uint64_t count;
  // The steps of the cheapest other tree, or -1 when the chain has a single tree.
  std::int64_t secondSteps;
  std::string text;  // the verdict line
};

class VerdictTest : public testing::TestWithParam<Case> {};

TEST_P(VerdictTest, VerdictStepsTreesAndWitness) {
  const Case& c = GetParam();
  const GrammarState state = stateOf(c.input);
  const ChainExplanation e = explainChain(state, c.chain);
  ASSERT_EQ(e.status, RunStatus::kOk);
  EXPECT_EQ(verdictText(e.check), c.text);
  EXPECT_EQ(e.check.verdict, c.verdict);
  // Too long and too deep chains are still derivable: they go on and must have trees, as
  // "sample_too_long" does with its 6 steps.
  if (!isDerivable(e.check)) {
    EXPECT_TRUE(e.tree.empty());
    return;
  }
  EXPECT_EQ(e.check.steps, c.steps);
  EXPECT_EQ(e.check.trees.kind, c.countKind);
  EXPECT_EQ(e.check.trees.value, c.count);
  EXPECT_EQ(e.check.secondSteps, c.secondSteps);
  // The empty chain may be typed as the empty symbol, but the leaves of its tree spell nothing at
  // all.
  const std::string typed = c.chain == state.EmptySymbol ? "" : c.chain;
  EXPECT_EQ(checkTree(state, typed, e.tree), "");
  EXPECT_EQ(e.tree.steps, c.steps);
  if (c.secondSteps < 0) {
    EXPECT_TRUE(e.second.empty());
    return;
  }
  EXPECT_EQ(checkTree(state, typed, e.second), "");
  EXPECT_EQ(e.second.steps, c.secondSteps);
  EXPECT_FALSE(sameTree(e.tree, e.second));
  // The second tree may cost more than the first, so whether it fits the depth limit is a separate
  // question. In "too_deep" both take 5 steps against a depth of 4.
  EXPECT_EQ(e.check.secondWithinDepth, c.secondSteps <= state.MaxDepth);
}

using K = TreeCount::Kind;
// S -> SS together with S -> # allows an erased S to be added again and again, so derivable chains
// have infinitely many trees.
const std::vector<RuleRow> kBalanced = {{"S", "aSb"}, {"S", "SS"}, {"S", "ab"}, {"S", "#"}};
// A chain of n symbols needs n uses of S -> a and n - 1 of S -> SS, so all its trees take 2n - 1
// steps: 5 for "aaa", 7 for "aaaa".
const std::vector<RuleRow> kSums = {{"S", "SS"}, {"S", "a"}};

// Some second trees, traced: in "unit_cycle" S -> A -> S -> a takes 3 steps where S -> a takes 1.
// In "erasing_without_cycle" the second tree is S -> AB, A -> a, B -> #, also 3. In
// "balanced_with_erasing" one S -> ab is replaced by S -> aSb and S -> #, which turns 4 steps into
// 5. An infinite count has the value 0, and a rule written twice does not make a second tree.
INSTANTIATE_TEST_SUITE_P(
    Chains, VerdictTest,
    testing::Values(
        Case{"sample_listed", sampleInput(), "baa", Verdict::kListed, 3, K::kExact, 1, -1,
             "Цепочка выводится за 3 шага"},
        Case{"sample_too_long", sampleInput(), "bbbaaa", Verdict::kTooLong, 6, K::kExact, 1, -1,
             "Цепочка выводится за 6 шагов, но её длина 6 больше длины цепочек 5"},
        Case{"too_deep", grammar("S", "a", 3, 4, kSums), "aaa", Verdict::kTooDeep, 5, K::kExact, 2,
             5, "Цепочка выводится не менее чем за 5 шагов, а глубина рекурсии 4"},
        Case{"not_derivable", sampleInput(), "ab", Verdict::kNotDerivable, 0, K::kExact, 0, -1,
             "Цепочка не выводится в этой грамматике"},
        Case{"foreign_symbol", sampleInput(), "abc", Verdict::kForeignSymbol, 0, K::kExact, 0, -1,
             "Символ «c» не входит в терминальный алфавит"},
        Case{"nonterminal_in_chain", sampleInput(), "aS", Verdict::kForeignSymbol, 0, K::kExact, 0,
             -1, "Символ «S» не входит в терминальный алфавит"},
        Case{"in_both_alphabets_is_a_nonterminal",
             grammar("SA", "aA", 5, 9, {{"S", "aA"}, {"A", "a"}}), "aA", Verdict::kForeignSymbol, 0,
             K::kExact, 0, -1, "Символ «A» не входит в терминальный алфавит"},
        Case{"empty_chain_as_empty_symbol", grammar("S", "ab", 5, 9, {{"S", "aSb"}, {"S", "#"}}),
             "#", Verdict::kListed, 1, K::kExact, 1, -1, "Цепочка выводится за 1 шаг"},
        Case{"empty_chain_as_nothing", grammar("S", "ab", 5, 9, {{"S", "aSb"}, {"S", "#"}}), "",
             Verdict::kListed, 1, K::kExact, 1, -1, "Цепочка выводится за 1 шаг"},
        Case{"empty_chain_not_derivable", sampleInput(), "", Verdict::kNotDerivable, 0, K::kExact,
             0, -1, "Цепочка не выводится в этой грамматике"},
        Case{"catalan_three", grammar("S", "a", 5, 9, kSums), "aaaa", Verdict::kListed, 7,
             K::kExact, 5, 7, "Цепочка выводится за 7 шагов"},
        Case{"catalan_below_cap", grammar("S", "a", 20, 40, kSums), "aaaaaaaaaaaaaa",
             Verdict::kListed, 27, K::kExact, 742900, 27, "Цепочка выводится за 27 шагов"},
        Case{"catalan_above_cap", grammar("S", "a", 20, 40, kSums), "aaaaaaaaaaaaaaa",
             Verdict::kListed, 29, K::kMoreThan, 1000000, 29, "Цепочка выводится за 29 шагов"},
        Case{"rule_written_twice", grammar("S", "a", 5, 9, {{"S", "a"}, {"S", "a"}}), "a",
             Verdict::kListed, 1, K::kExact, 1, -1, "Цепочка выводится за 1 шаг"},
        Case{"unit_cycle", grammar("SA", "a", 5, 9, {{"S", "A"}, {"A", "S"}, {"S", "a"}}), "a",
             Verdict::kListed, 1, K::kInfinite, 0, 3, "Цепочка выводится за 1 шаг"},
        Case{"self_loop", grammar("S", "a", 5, 9, {{"S", "S"}, {"S", "a"}}), "a", Verdict::kListed,
             1, K::kInfinite, 0, 2, "Цепочка выводится за 1 шаг"},
        Case{"erasing_cycle", grammar("S", "a", 5, 9, {{"S", "SS"}, {"S", "a"}, {"S", "#"}}), "a",
             Verdict::kListed, 1, K::kInfinite, 0, 3, "Цепочка выводится за 1 шаг"},
        Case{"cycle_outside_the_trees",
             grammar("SAB", "ab", 5, 9, {{"S", "aB"}, {"A", "A"}, {"A", "b"}, {"B", "b"}}), "ab",
             Verdict::kListed, 2, K::kExact, 1, -1, "Цепочка выводится за 2 шага"},
        Case{"erasing_without_cycle",
             grammar("SAB", "ab", 5, 9,
                     {{"S", "AB"}, {"A", "a"}, {"A", "#"}, {"B", "b"}, {"B", "#"}, {"S", "a"}}),
             "a", Verdict::kListed, 1, K::kExact, 2, 3, "Цепочка выводится за 1 шаг"},
        Case{"balanced_with_erasing", grammar("S", "ab", 10, 20, kBalanced), "aabbab",
             Verdict::kListed, 4, K::kInfinite, 0, 5, "Цепочка выводится за 4 шага"},
        Case{"non_ascii", grammar("SЯ", "αβ", 4, 8, {{"S", "αЯ"}, {"Я", "βS"}, {"Я", "β"}}), "αβαβ",
             Verdict::kListed, 4, K::kExact, 1, -1, "Цепочка выводится за 4 шага"}),
    [](const testing::TestParamInfo<Case>& row) { return std::string(row.param.name); });

// Random grammars over S, A, B and a, b with unit, erasing and long rules.
RunInput randomGrammar(std::mt19937& random, bool cycleFree, int length, int depth) {
  const std::string nonterminals = "SAB";
  const std::string symbols = "SABab";
  std::uniform_int_distribution<int> ruleCount(2, 6), pick(0, 4), which(0, 2);
  std::vector<RuleRow> rules;
  const int count = ruleCount(random);
  for (int r = 0; r < count; ++r) {
    // The first rule is always one of S, so the start symbol is never without rules.
    std::string left(1, nonterminals[static_cast<std::size_t>(r == 0 ? 0 : which(random))]);
    std::string right;
    // Cycle-free grammars get no right side of size 0, hence no erasing rules.
    const int size = cycleFree ? std::uniform_int_distribution<int>(1, 3)(random)
                               : std::uniform_int_distribution<int>(0, 3)(random);
    // A right side of one symbol must then be a terminal, which excludes unit rules. With neither
    // kind of rule, no nonterminal can derive itself alone, and a chain has finitely many trees.
    if (cycleFree && size == 1) {
      right = std::string(1, "ab"[static_cast<std::size_t>(which(random) % 2)]);
    } else if (size == 0) {
      right = "#";
    } else {
      for (int s = 0; s < size; ++s) right += symbols[static_cast<std::size_t>(pick(random))];
    }
    // A rule written twice is one rule, but the literal search would take it twice.
    if (std::none_of(rules.begin(), rules.end(), [&](const RuleRow& rule) {
          return rule.left == left && rule.right == right;
        })) {
      // A repeated rule is dropped without a new draw, so a grammar may end up with fewer rules
      // than `count`.
      rules.push_back({left, right});
    }
  }
  return grammar(nonterminals, "ab", length, depth, rules);
}

// Every chain over a, b of up to `most` symbols.
std::vector<std::string> allChains(int most) {
  // The list is its own queue: chains are extended in the order they were added, which puts
  // shorter ones first. The loop goes by index because push_back may move the elements.
  std::vector<std::string> chains{""};
  for (std::size_t from = 0; from < chains.size(); ++from) {
    // A chain of full length is kept but not extended. For `most` = 5 this gives 1 + 2 + 4 + 8 +
    // 16 + 32 = 63 chains.
    if (static_cast<int>(chains[from].size()) == most) continue;
    chains.push_back(chains[from] + "a");
    chains.push_back(chains[from] + "b");
  }
  return chains;
}

TEST(VerdictTextTest, StepsTakeTheFormOfTheirNumber) {
  // The last digit picks the form, except that numbers ending in 11 to 14 take the form of 5. So
  // 21 and 101 go with 1, while 11 and 111 do not.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"1", "1 шаг"},
      {"2", "2 шага"},
      {"4", "4 шага"},
      {"5", "5 шагов"},
      {"11", "11 шагов"},
      {"12", "12 шагов"},
      {"14", "14 шагов"},
      {"20", "20 шагов"},
      {"21", "21 шаг"},
      {"22", "22 шага"},
      {"111", "111 шагов"},
      {"101", "101 шаг"},
      {"2147483647", "2147483647 шагов"},
  };
  for (const auto& [number, phrase] : cases) {
    EXPECT_EQ(messages::stepsPhrase(number), phrase) << number;
  }
}

TEST(ChainParserTest, AgreesWithTheEngineAndTheLiteralSearch) {
  constexpr int kLength = 4, kDepth = 6, kMoreDepth = 10;
  // A fixed seed, so that a failing grammar comes up again on the next run.
  std::mt19937 random(20261221);
  int compared = 0;
  for (int g = 0; g < 300; ++g) {
    const RunInput input = randomGrammar(random, false, kLength, kDepth);
    const GrammarState state = stateOf(input);
    const RunResult listed = generateChains(state);
    ASSERT_EQ(listed.status, RunStatus::kOk);
    const std::vector<std::string> engineChains = listed.chains.toVector();
    const std::set<std::string> inList(engineChains.begin(), engineChains.end());
    const reference::Result within = reference::generate(state);
    reference::Grammar wider = reference::fromState(state);
    // The second search goes one symbol and four steps past the grammar's limits, so it also meets
    // chains that the parser must call too long or too deep.
    wider.maxChainLength = kLength + 1;
    wider.maxDepth = kMoreDepth;
    const reference::Result beyond = reference::generate(wider, 2'000'000);
    // A search that was cut short cannot show that a chain is missing, so such a grammar is left
    // out. The check after the loop makes sure that more than 200 of the 300 remain.
    if (!within.complete || !beyond.complete) continue;
    ++compared;
    for (const std::string& chain : allChains(kLength + 1)) {
      // Both the engine's list and the search write the empty chain as "#".
      const std::string shown = chain.empty() ? "#" : chain;
      const ChainExplanation explanation = explainChain(state, chain);
      const ChainCheck& check = explanation.check;
      ASSERT_EQ(check.status, RunStatus::kOk);
      const auto at = [&](const reference::Result& result) {
        // Gives the index of the chain in the result, or the number of chains when it is not
        // there.
        return std::find(result.chains.begin(), result.chains.end(), shown) - result.chains.begin();
      };
      const auto where = static_cast<std::size_t>(at(beyond));
      SCOPED_TRACE(describe(input) + " chain '" + chain + "'");
      if (inList.count(shown) != 0) {
        ASSERT_EQ(check.verdict, Verdict::kListed);
        // A listed chain is also looked up in the search with the same limits; if it were missing
        // there, the index would be out of range.
        EXPECT_EQ(check.steps, within.fewestSteps[static_cast<std::size_t>(at(within))]);
      } else if (where < beyond.chains.size()) {
        EXPECT_EQ(check.steps, beyond.fewestSteps[where]);
        // The chain is derivable but not listed, so one limit is broken. Length comes first: a
        // chain of 5 symbols is too long however many steps it takes, and a shorter one must need
        // more than 6.
        EXPECT_EQ(check.verdict,
                  static_cast<int>(chain.size()) > kLength ? Verdict::kTooLong : Verdict::kTooDeep);
      } else {
        // The wider search did not meet this chain. The parser may still derive it, but only in
        // more steps than that search could take.
        EXPECT_TRUE(!isDerivable(check) || check.steps > kMoreDepth) << check.steps;
        continue;
      }
      // The search lists every tree of at most kMoreDepth steps once, so it
      // sees the witness when that is cheap enough, and never more trees.
      const std::int32_t second = beyond.secondFewestSteps[where];
      if (check.secondSteps >= 0 && check.secondSteps <= kMoreDepth) {
        EXPECT_EQ(check.secondSteps, second);
      } else {
        // The search has no second tree to report, either because there is none or because it
        // needs more than 10 steps.
        EXPECT_EQ(second, -1);
      }
      if (check.trees.kind == TreeCount::Kind::kExact) {
        EXPECT_LE(beyond.derivations[where], check.trees.value);
      }
      // Both trees are trees of the chain, cycles or not, and the witness is
      // another one exactly when there are two.
      EXPECT_EQ(checkTree(state, chain, explanation.tree), "");
      EXPECT_EQ(explanation.tree.steps, check.steps);
      // An infinite or capped count also means at least two trees, although its value need not say
      // so: for an infinite count it is 0.
      const bool several = check.trees.kind != TreeCount::Kind::kExact || check.trees.value >= 2;
      ASSERT_EQ(check.secondSteps >= 0, several);
      if (several) {
        EXPECT_EQ(checkTree(state, chain, explanation.second), "");
        EXPECT_EQ(explanation.second.steps, check.secondSteps);
        // The main tree is a cheapest one, so the second may tie with it but not beat it.
        EXPECT_GE(check.secondSteps, check.steps);
        EXPECT_FALSE(sameTree(explanation.tree, explanation.second));
      }
    }
  }
  EXPECT_GT(compared, 200);
}

TEST(ChainParserTest, TreeCountsAndWitnessesMatchTheLiteralSearch) {
  // Without unit and erasing rules a tree of n symbols has at most 2n - 1
  // steps, so a search that deep lists every leftmost derivation.
  constexpr int kLength = 4, kDepth = 2 * kLength - 1;
  std::mt19937 random(7);
  int ambiguous = 0;
  for (int g = 0; g < 300; ++g) {
    const RunInput input = randomGrammar(random, true, kLength, kDepth);
    const GrammarState state = stateOf(input);
    const reference::Result search = reference::generate(state);
    ASSERT_TRUE(search.complete);
    for (std::size_t c = 0; c < search.chains.size(); ++c) {
      const std::string& chain = search.chains[c];
      SCOPED_TRACE(describe(input) + " chain " + chain);
      const ChainExplanation e = explainChain(state, chain);
      // Without cycles the count is finite, and chains of at most four symbols keep it far below
      // the cap, so equality can be demanded here.
      ASSERT_EQ(e.check.trees.kind, TreeCount::Kind::kExact);
      EXPECT_EQ(e.check.trees.value, search.derivations[c]);
      EXPECT_EQ(e.check.steps, search.fewestSteps[c]);
      EXPECT_EQ(e.check.secondSteps, search.secondFewestSteps[c]);
      EXPECT_EQ(checkTree(state, chain, e.tree), "");
      if (search.derivations[c] >= 2) {
        // Counts the chains with several trees. If the random grammars gave hardly any, the
        // comparisons of second trees would prove little, so the test ends by asking for more than
        // 50.
        ++ambiguous;
        EXPECT_EQ(checkTree(state, chain, e.second), "");
        EXPECT_FALSE(sameTree(e.tree, e.second));
      }
    }
  }
  EXPECT_GT(ambiguous, 50);
}

TEST(ChainParserTest, DerivationsOfTheTreeInBothDirections) {
  const GrammarState state =
      stateOf(grammar("SAB", "ab", 9, 20, {{"S", "AB"}, {"A", "aA"}, {"A", "#"}, {"B", "b"}}));
  const ChainExplanation e = explainChain(state, "aab");
  ASSERT_EQ(e.check.verdict, Verdict::kListed);
  const auto forms = [&](bool rightmost) {
    std::string out;
    // The same tree gives both derivations; the direction decides only which nonterminal is
    // replaced next.
    const TreeDerivation derivation = deriveTree(e.tree, rightmost, state.EmptySymbol);
    out = derivation.start;
    for (const DerivationStep& step : derivation.steps) {
      // The position is where the replaced nonterminal stood in the form before this step, not in
      // the form printed next to it.
      out += " " + std::to_string(step.position) + ":" + step.form;
    }
    return out;
  };
  // In "2:aaB" the A at index 2 of "aaAB" has been erased. The next step replaces the B, which has
  // moved to that same index, so 2 appears twice.
  EXPECT_EQ(forms(false), "S 0:AB 0:aAB 1:aaAB 2:aaB 2:aab");
  // Here B is replaced first, at index 1 of "AB". Both directions take 5 steps, one for each
  // nonterminal node of the tree.
  EXPECT_EQ(forms(true), "S 0:AB 1:Ab 0:aAb 1:aaAb 2:aab");
  EXPECT_EQ(
      treeText(e.tree),
      "S → AB\n  A → aA\n    a\n    A → aA\n      a\n      A → #\n        #\n  B → b\n    b\n");
}

TEST(ChainParserTest, RulesNameTheirGridRows) {
  // Row 2 has no right side; row 4 writes row 1's rule again; row 5's left
  // cell "SA" names S, the symbol it starts with.
  const RunInput input = grammar(
      "SA", "ab", 5, 9, {{"S", "aA"}, {"S", ""}, {"A", "b"}, {"S", "aA"}, {"SA", "b"}, {"A", "a"}});
  const GrammarState state = stateOf(input);
  const ChainExplanation e = explainChain(state, "ab");
  std::vector<int> rows;
  for (const ParseNode& node : e.tree.nodes) {
    // Leaves are passed over: a terminal or an empty leaf is not the result of a rule.
    if (node.kind == ParseNode::Kind::kNonterminal)
      rows.push_back(gridRowOf(input, state, node.rule));
  }
  // The tree uses S -> aA from grid row 1 and A -> b from grid row 3. These are positions in the
  // input, counted with the incomplete row 2.
  EXPECT_EQ(rows, (std::vector<int>{1, 3}));
  EXPECT_EQ(gridRowOf(input, state, {1, 2}), 1);  // the same rule, written twice
  // S has three alternatives, "aA", "aA" and "b"; the third comes from grid row 5.
  EXPECT_EQ(gridRowOf(input, state, {1, 3}), 5);
  EXPECT_EQ(gridRowOf(input, state, {2, 2}), 6);
  EXPECT_EQ(gridRowOf(input, state, {2, 3}), 0);  // no such slot
}

TEST(ChainParserTest, LongChainsNeedNoRecursion) {
  // The limits are far above what the chain needs, so the verdict depends on the parse alone.
  const GrammarState state = stateOf(grammar("S", "ab", 20000, 20000, {{"S", "aS"}, {"S", "b"}}));
  // Each "a" puts another S inside the last one, so the tree is about as deep as the chain is
  // long. The 2000 uses of S -> aS and one of S -> b make 2001 steps.
  const std::string chain = std::string(2000, 'a') + "b";
  const ChainExplanation e = explainChain(state, chain);
  ASSERT_EQ(e.check.verdict, Verdict::kListed);
  EXPECT_EQ(e.check.steps, 2001);
  EXPECT_EQ(checkTree(state, chain, e.tree), "");
  EXPECT_EQ(deriveTree(e.tree, true, "#").steps.size(), 2001u);
  EXPECT_FALSE(treeText(e.tree).empty());
}

// A derivation of n steps under S -> aSb | ab has Θ(n²) symbols; the walk
// gives it a form at a time, each from the one before, holding only the
// current form.
TEST(ChainParserTest, DerivationWalkHoldsOneForm) {
  const GrammarState state = stateOf(grammar("S", "ab", 5000, 5000, {{"S", "aSb"}, {"S", "ab"}}));
  // Half the chain's length, and also the number of steps: 1999 times S -> aSb and once S -> ab.
  constexpr std::size_t kHalf = 2000;
  const std::string chain = std::string(kHalf, 'a') + std::string(kHalf, 'b');
  const ChainExplanation e = explainChain(state, chain);
  ASSERT_EQ(e.check.verdict, Verdict::kListed);
  for (const bool rightmost : {false, true}) {
    SCOPED_TRACE(rightmost ? "rightmost" : "leftmost");
    DerivationWalk walk(e.tree, rightmost, state.EmptySymbol);
    std::size_t k = 0;
    std::uint64_t largest = 0;
    // Before the first call of next() the walk stands at the start symbol, which is not counted as
    // a step.
    EXPECT_EQ(walk.form(), "S");
    while (!walk.atEnd()) {
      ASSERT_TRUE(walk.next());
      ++k;
      // The size is taken after every step, since the largest form need not be the only moment of
      // high use.
      largest = std::max(largest, walk.bytes());
      const std::string expected =
          k < kHalf ? std::string(k, 'a') + "S" + std::string(k, 'b') : chain;
      ASSERT_EQ(walk.form(), expected) << "step " << k;
      // S had k - 1 symbols before it in the previous form, and that is the place where the rule
      // was applied.
      ASSERT_EQ(walk.step().position, k - 1);
    }
    // At the end next() must return false and leave the walk usable, as the step count is read
    // after it.
    EXPECT_FALSE(walk.next());
    EXPECT_EQ(k, kHalf);
    EXPECT_EQ(walk.steps(), kHalf);
    // Allows 64 bytes for each of the 4000 symbols, 256,000 in all. The forms together have about
    // four million symbols, so a walk that kept them all would go over this.
    EXPECT_LT(largest, 64 * chain.size());
  }
}

// A tree's text is written a line at a time, and a sink that fails ends it.
TEST(ChainParserTest, TreeTextGoesToItsSinkALineAtATime) {
  const GrammarState state = stateOf(grammar("S", "ab", 50, 50, {{"S", "aSb"}, {"S", "#"}}));
  const ChainExplanation e = explainChain(state, "aabb");
  ASSERT_EQ(e.check.verdict, Verdict::kListed);
  for (const bool dot : {false, true}) {
    SCOPED_TRACE(dot ? "dot" : "text");
    std::vector<std::string> pieces;
    const TextSink collect = [&](std::string_view piece) {
      // The piece is copied into a string, so that the later comparison does not depend on the
      // view staying valid after the call.
      pieces.emplace_back(piece);
      return true;
    };
    EXPECT_TRUE(dot ? writeTreeDot(e.tree, collect) : writeTreeText(e.tree, collect));
    std::string joined;
    for (const std::string& piece : pieces) joined += piece;
    // The sink version and the version that returns a string must give the same text, whatever way
    // the pieces are cut.
    EXPECT_EQ(joined, dot ? treeDot(e.tree) : treeText(e.tree));
    // At least one piece for each node, here 8 nodes for "aabb". A writer that built the whole
    // text first and passed it on once would fail.
    EXPECT_GE(pieces.size(), e.tree.nodes.size());
    std::size_t calls = 0;
    // Accepts two pieces and refuses the third.
    const TextSink failing = [&](std::string_view) { return ++calls < 3; };
    EXPECT_FALSE(dot ? writeTreeDot(e.tree, failing) : writeTreeText(e.tree, failing));
    // After the refusal the writer must not call the sink again, so the count stays at 3.
    EXPECT_EQ(calls, 3u);
  }
}

// The trees of n symbols under S -> SS | a are counted by the Catalan numbers
// (6564120420 for 21 symbols, 1767263190 for 20): a count is exact up to the
// cap, and "more than" names a bound the count really exceeds.
TEST(ChainParserTest, TreeCountsNearTheirCap) {
  const GrammarState state = stateOf(grammar("S", "a", 25, 50, kSums));
  struct CapCase {
    std::uint64_t cap;
    int symbols;
    TreeCount::Kind kind;
    // The exact count, or for kMoreThan the bound that the count exceeds.
    std::uint64_t value;
  };
  // The second and third rows sit on the edge: a cap equal to the count still gives an exact
  // answer, and a cap one lower turns it into "more than".
  const std::vector<CapCase> cases = {
      {1'000'000, 20, TreeCount::Kind::kMoreThan, 1'000'000},
      {1'767'263'190, 20, TreeCount::Kind::kExact, 1'767'263'190},
      {1'767'263'189, 20, TreeCount::Kind::kMoreThan, 1'767'263'189},
      {10'000'000'000, 20, TreeCount::Kind::kExact, 1'767'263'190},
      // Counts this large are not followed exactly; the bound says so.
      {10'000'000'000, 21, TreeCount::Kind::kMoreThan, 2'147'483'646},
      {UINT64_MAX, 21, TreeCount::Kind::kMoreThan, 2'147'483'646},
  };
  for (const CapCase& c : cases) {
    ExplainOptions options;
    options.treeCountCap = c.cap;
    // Only the count is looked at here, so no trees are asked for.
    options.buildTrees = false;
    const ChainExplanation e =
        explainChain(state, std::string(static_cast<std::size_t>(c.symbols), 'a'), {}, options);
    SCOPED_TRACE(std::to_string(c.cap) + " " + std::to_string(c.symbols));
    EXPECT_EQ(e.check.trees.kind, c.kind);
    EXPECT_EQ(e.check.trees.value, c.value);
  }
}

TEST(ChainParserTest, StopFlagAndMemoryBudget) {
  const GrammarState state = stateOf(grammar("S", "a", 9, 9, kSums));
  // The chain is far longer than the length limit of 9, but length alone does not end the work
  // early: a too long chain still gets its steps and trees. So there is enough to do for both
  // limits to matter.
  const std::string chain(300, 'a');
  // The flag is up before the call, so the result does not depend on timing.
  std::atomic<bool> stop{true};
  RunControl control;
  control.stop = &stop;
  EXPECT_EQ(explainChain(state, chain, control).status, RunStatus::kCancelled);
  // The flag has to be taken away, or the next call would end as cancelled before it could run out
  // of memory.
  control.stop = nullptr;
  // 64 << 10 is 65,536 bytes, too little for a chain of 300 symbols under this grammar.
  control.memoryLimit = 64 << 10;
  const ChainExplanation e = explainChain(state, chain, control);
  EXPECT_EQ(e.status, RunStatus::kOutOfMemory);
  // The status is set both on the explanation and on the check inside it, so a caller that keeps
  // just one of them still sees the failure.
  EXPECT_EQ(e.check.status, RunStatus::kOutOfMemory);
}

}  // namespace
}  // namespace chaingen
