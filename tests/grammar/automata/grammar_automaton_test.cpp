// Grammars to automata and back: right- and left-linear textbook grammars,
// the rule a non-regular grammar is refused for, and on random automata the
// listing of each of its grammars equal to its own listing.
#include <gtest/gtest.h>

#include "automata_test_support.h"
#include "grammar/analysis/sufficient_depth.h"
#include "grammar/automata/automaton_chains.h"
#include "grammar/automata/automaton_grammar.h"
#include "grammar/automata/equivalence.h"
#include "grammar/automata/grammar_nfa.h"
#include "grammar/generation/generation_run.h"

namespace chaingen {
namespace {

using namespace chaingen::testing;

// The first byte of nonterminals becomes the start symbol, so that character must be ASCII. A
// value returned by readGrammar means that the grammar was refused.
TransformGrammar grammarOf(const std::string& nonterminals, const std::vector<RuleRow>& rules,
                           const std::string& terminals = "ab") {
  RunInput input = sampleInput();
  input.nonterminals = nonterminals;
  input.terminals = terminals;
  input.startSymbol = nonterminals.substr(0, 1);
  input.emptySymbol = "#";
  input.allRules = true;
  input.rules = rules;
  GrammarState state;
  EXPECT_FALSE(readGrammar(input, state).has_value());
  return fromWorkbench(lowerGrammar(state, &input));
}

// The grammar's chains up to `length` as its listing gives them, the empty
// chain as "".
std::set<std::string> listed(const TransformGrammar& grammar, int length) {
  RunInput input = toRunInput(grammar, sampleInput());
  input.chainLength = std::to_string(length);
  GrammarState state;
  EXPECT_FALSE(readGrammar(input, state).has_value());
  // The depth is set only here because sufficientDepth works on the state that readGrammar has
  // just filled. Where it gives no value, 50 is used.
  input.depth = std::to_string(sufficientDepth(state, length).value_or(50));
  const RunResult run = runGeneration(input, state);
  EXPECT_EQ(run.status, RunStatus::kOk) << run.message;
  std::set<std::string> chains;
  for (std::size_t i = 0; i < run.chains.size(); ++i) {
    // The empty chain is told by its index and not by its printed text, and is stored as an empty
    // string to match the automaton's own listing.
    chains.insert(run.chains.emptyChainIndex() == i ? std::string() : run.chains.at(i));
  }
  return chains;
}

TEST(GrammarNfa, RightLinearWithAWordOfTwoTerminals) {
  // S→abA needs a state between its two terminals: S1, placed after the nonterminals and F. A→a
  // ends in F, and S→# lets the empty chain through. Each return to S costs abb, so after the two
  // chains of 6 symbols the next ones have 9 and fall outside the bound.
  const AutomatonResult nfa =
      grammarToNfa(grammarOf("SA", {{"S", "abA"}, {"S", "#"}, {"A", "bS"}, {"A", "a"}}));
  ASSERT_TRUE(nfa.ok()) << nfa.message;
  EXPECT_EQ(nfa.automaton.states, (std::vector<std::string>{"S", "A", "F", "S1"}));
  EXPECT_EQ(acceptedByRuns(nfa.automaton, 7),
            (std::set<std::string>{"", "aba", "abb", "abbaba", "abbabb"}));
  ASSERT_FALSE(nfa.steps.empty());
  EXPECT_EQ(nfa.steps[0].table.rows[0], (std::vector<std::string>{"S→abA", "S a S1, S1 b A"}));
}

TEST(GrammarNfa, LeftLinearByReversal) {
  // S→Sa | Ab, A→a: the chains ab, aba, abaa, ...
  const AutomatonResult nfa = grammarToNfa(grammarOf("SA", {{"S", "Sa"}, {"S", "Ab"}, {"A", "a"}}));
  ASSERT_TRUE(nfa.ok()) << nfa.message;
  EXPECT_EQ(acceptedByRuns(nfa.automaton, 4), (std::set<std::string>{"ab", "aba", "abaa"}));
  ASSERT_GE(nfa.steps.size(), 3u);
  EXPECT_EQ(nfa.steps[0].text,
            "Грамматика леволинейная: правые части обращены, получена праволинейная грамматика "
            "обращённого языка: S→aS, S→bA, A→a.");
  EXPECT_EQ(nfa.steps.back().construction, "reversal");
}

TEST(GrammarNfa, NamesTheFirstRuleThatIsNotRegular) {
  EXPECT_EQ(grammarToNfa(grammarOf("S", {{"S", "a"}, {"S", "aSb"}})).message,
            "грамматика не регулярная: правило «S→aSb» не праволинейное и не леволинейное");
  // A→Sb is left-linear on its own. It is refused because S→aA before it has fixed the grammar as
  // right-linear.
  EXPECT_EQ(grammarToNfa(grammarOf("SA", {{"S", "aA"}, {"A", "Sb"}, {"A", "b"}})).message,
            "грамматика не регулярная: правило «A→Sb» не той же линейности, что правила перед "
            "ним");
}

TEST(AutomatonGrammar, TextbookRightAndLeftLinear) {
  // Chains over ab ending in b.
  const FiniteAutomaton a =
      automatonOf("states: S B\nalphabet: ab\nstart: S\nfinals: B\nS a S\nS b B\nB a S\nB b B\n");
  const GrammarResult right = automatonToGrammar(a, false);
  ASSERT_TRUE(right.ok());
  EXPECT_EQ(right.grammar.ruleText(0, right.grammar.rules[0][0]), "S→aS");
  std::vector<std::string> rules;
  for (std::uint32_t left = 0; left < right.grammar.nonterminals.size(); ++left) {
    for (const Alternative& r : right.grammar.rules[left])
      rules.push_back(right.grammar.ruleText(left, r));
  }
  // B is final, so a move into it yields two rules, one that goes on and one that ends the chain:
  // S b B gives S→bB and S→b.
  EXPECT_EQ(rules, (std::vector<std::string>{"S→aS", "S→bB", "S→b", "B→aS", "B→bB", "B→b"}));
  const GrammarResult left = automatonToGrammar(a, true);
  ASSERT_TRUE(left.ok());
  rules.clear();
  for (std::uint32_t l = 0; l < left.grammar.nonterminals.size(); ++l) {
    for (const Alternative& r : left.grammar.rules[l]) rules.push_back(left.grammar.ruleText(l, r));
  }
  // Here a nonterminal stands for the chains that lead from the start to its state. S a S gives
  // S→Sa and, because chains begin in S, also S→a. The grammar then starts from the final state B.
  EXPECT_EQ(rules, (std::vector<std::string>{"S→a", "S→Sa", "S→Ba", "B→b", "B→Sb", "B→Bb"}));
  EXPECT_EQ(left.grammar.name(left.grammar.start), "B");
}

TEST(AutomatonGrammar, ListingsOfBothGrammarsEqualTheAutomatons) {
  std::mt19937 random(21);
  for (int round = 0; round < 60; ++round) {
    const FiniteAutomaton a = randomAutomaton(random, 1 + round % 5, 0.25, round % 2 == 0);
    const AutomatonChains own = listAutomatonChains(a, 5);
    const std::set<std::string> chains(own.chains.begin(), own.chains.end());
    for (bool leftLinear : {false, true}) {
      const GrammarResult g = automatonToGrammar(a, leftLinear);
      ASSERT_TRUE(g.ok()) << g.message;
      EXPECT_EQ(listed(g.grammar, 5), chains) << writeAutomatonText(a) << leftLinear;
      const AutomatonResult back = grammarToNfa(g.grammar);
      ASSERT_TRUE(back.ok()) << back.message;
      // The listings agree up to 5 symbols only; this way back through grammarToNfa compares the
      // whole languages.
      EXPECT_TRUE(compareAutomata(a, back.automaton).equivalent) << writeAutomatonText(a);
    }
  }
}

}  // namespace
}  // namespace chaingen
