// Pushdown automata: the file read and written back, its faults by line,
// textbook automata worked by hand (aⁿbⁿ, palindromes with a centre marker,
// balanced brackets) in both acceptance modes, and on random grammars the
// top-down and bottom-up automata and the triple construction back against
// the listing, the top-down run against the chain parser's fewest-steps
// leftmost derivation.
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "grammar/analysis/sufficient_depth.h"
#include "grammar/automata/pda_acceptance.h"
#include "grammar/automata/pda_chains.h"
#include "grammar/automata/pda_determinism.h"
#include "grammar/automata/pda_file.h"
#include "grammar/automata/pda_from_grammar.h"
#include "grammar/automata/pda_run.h"
#include "grammar/automata/pda_to_grammar.h"
#include "grammar/core/text.h"
#include "grammar/explain/chain_parser.h"
#include "grammar/generation/generation_run.h"
#include "grammar/transform/transform_grammar.h"
#include "tests/grammar/random_grammar.h"

namespace chaingen {
namespace {

// aⁿbⁿ, n ≥ 1, by empty stack.
constexpr std::string_view kAnBn =
    "// aⁿbⁿ\n"
    "states: q p\n"
    "alphabet: ab\n"
    "stack: ZA\n"
    "start: q\n"
    "stack-start: Z\n"
    "finals:\n"
    "accept: empty-stack\n"
    "// the first a\n"
    "q a Z -> q A\n"
    "q a A -> q AA\n"
    "q b A -> p #\n"
    "p b A -> p #\n";

// wcwᴿ over {a, b}, by final state.
constexpr std::string_view kMarkedPalindromes =
    "states: push pop done\n"
    "alphabet: abc\n"
    "stack: Zab\n"
    "start: push\n"
    "stack-start: Z\n"
    "finals: done\n"
    "accept: final-state\n"
    "push a Z -> push aZ\n"
    "push a a -> push aa\n"
    "push a b -> push ab\n"
    "push b Z -> push bZ\n"
    "push b a -> push ba\n"
    "push b b -> push bb\n"
    "push c Z -> pop Z\n"
    "push c a -> pop a\n"
    "push c b -> pop b\n"
    "pop a a -> pop #\n"
    "pop b b -> pop #\n"
    "pop # Z -> done Z\n";

// Balanced brackets, by empty stack, with an ε-move that ends the chain.
constexpr std::string_view kBrackets =
    "states: q\n"
    "alphabet: ()\n"
    "stack: Z(\n"
    "start: q\n"
    "stack-start: Z\n"
    "accept: empty-stack\n"
    "q ( Z -> q (Z\n"
    "q ( ( -> q ((\n"
    "q ) ( -> q #\n"
    "q # Z -> q #\n";

// A refused text is recorded as a failure with the reader's message, and the caller goes on with a
// default automaton.
PushdownAutomaton read(std::string_view text) {
  const PdaReadResult result = readPda(text);
  EXPECT_TRUE(result.automaton) << result.error;
  return result.automaton.value_or(PushdownAutomaton{});
}

// Besides giving the chains, this checks the listing itself: it ended without meeting a bound, is
// sorted, and names no chain twice, since a repeated chain would leave the set smaller than the
// list.
std::set<std::string> chainsOf(const PushdownAutomaton& a, std::size_t length) {
  const PdaChains listed = pdaChains(a, length);
  EXPECT_EQ(listed.status, RunStatus::kOk);
  EXPECT_TRUE(listed.complete);
  EXPECT_TRUE(std::is_sorted(listed.chains.begin(), listed.chains.end()));
  std::set<std::string> out;
  for (const std::u32string& chain : listed.chains) out.insert(encodeUtf8(chain));
  EXPECT_EQ(out.size(), listed.chains.size());
  return out;
}

TEST(PdaFileTest, WrittenFileReadsBackTheSameAutomaton) {
  for (std::string_view text : {kAnBn, kMarkedPalindromes, kBrackets}) {
    const PushdownAutomaton a = read(text);
    const PdaReadResult again = readPda(writePda(a));
    ASSERT_TRUE(again.automaton) << again.error;
    EXPECT_TRUE(sameAutomaton(a, *again.automaton)) << writePda(a);
    EXPECT_EQ(writePda(*again.automaton), writePda(a));
  }
  // A comment right before a transition is its origin, and is written back.
  const PushdownAutomaton marked = read(kAnBn);
  EXPECT_EQ(marked.transitions[0].origin, "the first a");
  EXPECT_EQ(marked.transitions[1].origin, "");
  EXPECT_TRUE(writePda(marked).find("// the first a\nq a Z -> q A\n") != std::string::npos);
  const PushdownAutomaton a = read(kAnBn);
  EXPECT_EQ(a.states, (std::vector<std::string>{"q", "p"}));
  EXPECT_EQ(a.transitions[2].input, U'b');
  // The # of the file stands for no symbol, so a move that only pops has an empty push string.
  EXPECT_EQ(a.transitions[2].push, U"");
  EXPECT_EQ(a.transitionText(a.transitions[1]), "q a A -> q AA");
}

TEST(PdaFileTest, FaultsNameTheLine) {
  const std::string head = "states: q p\nalphabet: ab\nstack: ZA\nstart: q\nstack-start: Z\n";
  struct Case {
    const char* name;
    std::string text;
    std::string error;
  };
  const Case cases[] = {
      {"unknown state", head + "accept: empty-stack\nq a Z -> r A\n",
       "строка 7: неизвестное состояние «r»"},
      {"input outside the alphabet", head + "accept: empty-stack\nq c Z -> q A\n",
       "строка 7: символ «c» не входит во входной алфавит"},
      {"pushed symbol outside the stack alphabet", head + "accept: empty-stack\nq a Z -> q AB\n",
       "строка 7: символ «B» не входит в алфавит магазина"},
      {"short transition", head + "accept: empty-stack\n\n// note\nq a -> q A\n",
       "строка 9: переход пишется «q a Z -> p XY»: «q a -> q A»"},
      {"two-symbol input", head + "accept: empty-stack\nq ab Z -> q A\n",
       "строка 7: входной символ должен быть одним символом: «ab»"},
      {"bad acceptance", head + "accept: stack\n",
       "строка 6: ожидалось «accept: final-state» или «accept: empty-stack»"},
      {"key twice", head + "start: p\naccept: empty-stack\n",
       "строка 6: строка «start:» уже была в строке 4"},
      {"missing acceptance", head, "В файле нет строки «accept: …»"},
      {"state twice", "states: q q\n", "строка 1: состояние «q» названо дважды"},
      {"stack start outside", "states: q\nalphabet: a\nstack: A\nstart: q\nstack-start: Z\n",
       "строка 5: начальный символ магазина не входит в алфавит магазина"},
      {"empty symbol in alphabet", "states: q\nalphabet: a#\n",
       "строка 2: пустой символ не может входить в алфавит"},
      {"a line of neither kind", head + "hello\n",
       "строка 6: ожидалась строка «ключ: значение» или переход «q a Z -> p XY»: «hello»"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PdaReadResult result = readPda(c.text);
    EXPECT_FALSE(result.automaton);
    EXPECT_EQ(result.error, c.error) << c.text;
  }
}

TEST(PdaTest, TextbookAutomataAcceptTheirLanguagesInBothModes) {
  struct Case {
    const char* name;
    std::string_view text;
    std::size_t length;
    std::set<std::string> chains;
  };
  // The length bounds the expected set: the marked palindromes of up to 5 symbols are 1 + 2 + 4 =
  // 7, one for each w of 0, 1 and 2 letters.
  const Case cases[] = {
      {"aⁿbⁿ", kAnBn, 6, {"ab", "aabb", "aaabbb"}},
      {"wcwᴿ", kMarkedPalindromes, 5, {"c", "aca", "bcb", "aacaa", "abcba", "bacab", "bbcbb"}},
      {"brackets", kBrackets, 4, {"", "()", "(())", "()()"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PushdownAutomaton a = read(c.text);
    EXPECT_EQ(chainsOf(a, c.length), c.chains);
    // Each automaton goes through both conversions, also the one to the mode it already has, and
    // then through one after the other; the listed chains must stay the same each time.
    const PdaConversion byEmpty = toEmptyStack(a);
    const PdaConversion byFinal = toFinalState(a);
    EXPECT_EQ(byEmpty.automaton.acceptance, PdaAcceptance::kEmptyStack);
    EXPECT_EQ(byFinal.automaton.acceptance, PdaAcceptance::kFinalState);
    EXPECT_EQ(chainsOf(byEmpty.automaton, c.length), c.chains);
    EXPECT_EQ(chainsOf(byFinal.automaton, c.length), c.chains);
    EXPECT_EQ(chainsOf(toEmptyStack(byFinal.automaton).automaton, c.length), c.chains);
    // The triple construction gives a grammar with the same chains.
    const PdaGrammar g = grammarOfPda(a);
    ASSERT_EQ(g.error, std::nullopt);
    RunInput limits;
    limits.chainLength = std::to_string(c.length);
    // The depth of 1 only fills the field for reading. Once readGrammar has filled the state, the
    // sufficient depth for this length replaces it, and the listing runs with that.
    limits.depth = "1";
    GrammarState state;
    RunInput input = toRunInput(g.grammar, limits);
    ASSERT_EQ(readGrammar(input, state), std::nullopt);
    input.depth = std::to_string(sufficientDepth(state, state.MaxChainLength).value_or(1));
    const RunResult listed = runGeneration(input, state);
    std::set<std::string> grammarChains;
    for (std::size_t i = 0; i < listed.chains.size(); ++i) {
      const std::string chain = listed.chains.at(i);
      // None of the three alphabets contains #, so this text can only be the empty chain.
      grammarChains.insert(chain == "#" ? "" : chain);
    }
    EXPECT_EQ(grammarChains, c.chains);
  }
}

TEST(PdaTest, RunOfAnBnPrintsTheComputation) {
  const PushdownAutomaton a = read(kAnBn);
  const PdaRun run = runPda(a, U"aabb");
  ASSERT_EQ(run.verdict, PdaVerdict::kAccepted);
  const std::vector<std::string> lines = runLines(a, U"aabb", run);
  // The stack is written top first, and # stands for input or stack that is used up. Four moves
  // make five configurations, and the chain is accepted because the stack is empty once the input
  // is read. The bracketed text is the transition's origin, read from the comment in the file.
  const std::vector<std::string> expected = {
      "(q, aabb, Z)",
      "⊢ (q, abb, A)    q a Z -> q A  [the first a]",
      "⊢ (q, bb, AA)    q a A -> q AA",
      "⊢ (p, b, A)    q b A -> p #",
      "⊢ (p, #, #)    p b A -> p #",
  };
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.end() - 1), expected);
  EXPECT_TRUE(lines.back().starts_with("Автомат допускает цепочку, тактов: 4;")) << lines.back();

  // After aab the automaton is in p with one A left on the stack and no input to pop it.
  const PdaRun rejected = runPda(a, U"aab");
  EXPECT_EQ(rejected.verdict, PdaVerdict::kRejected);
  EXPECT_TRUE(verdictLine(rejected, kDefaultMaxSteps).starts_with("Автомат не допускает цепочку"));
  // ε-moves that push for ever: the bound ends the run without a verdict.
  PushdownAutomaton growing = read(kBrackets);
  growing.acceptance = PdaAcceptance::kFinalState;
  // The new move takes Z and puts it back on top of a bracket, so it can repeat without end: Z,
  // Z(, Z((. No state of kBrackets is final, so under final-state acceptance the search cannot end
  // by accepting either. After 500 steps it must report the bound, not a rejection.
  growing.transitions.push_back({0, std::nullopt, U'Z', U"Z(", 0, {}});
  EXPECT_EQ(runPda(growing, U"((", 500).verdict, PdaVerdict::kBoundReached);
}

TEST(PdaTest, AComputationPastTheBudgetIsLeftOutAndTheVerdictStands) {
  // aⁿbⁿ at n = 4000: the search holds a few thousand shared stack cells,
  // but the computation written out holds 16 million stack symbols.
  const PushdownAutomaton a = read(kAnBn);
  // The stack grows by one with each a after the first and shrinks by one with each b; the heights
  // 1 to 4000 and back down to 0 add up to 4000², the 16 million above.
  const std::u32string chain = std::u32string(4000, U'a') + std::u32string(4000, U'b');
  RunControl control;
  control.memoryLimit = 32u << 20;
  const PdaRun run = runPda(a, chain, kDefaultMaxSteps, control);
  ASSERT_EQ(run.verdict, PdaVerdict::kAccepted);
  EXPECT_TRUE(run.computationDropped);
  EXPECT_TRUE(run.computation.empty());
  // The number of moves, one for each of the 8000 symbols, is still reported although the
  // configurations are dropped.
  EXPECT_EQ(run.moveCount, 8000u);
  EXPECT_NE(verdictLine(run, kDefaultMaxSteps).find("вычисление не выписано"), std::string::npos);
  // Within the budget it is written out in full.
  const PdaRun small = runPda(a, U"aaabbb", kDefaultMaxSteps, control);
  EXPECT_FALSE(small.computationDropped);
  EXPECT_EQ(small.computation.size(), 7u);
}

TEST(PdaTest, DeterminismNamesTheBreakingPairs) {
  EXPECT_TRUE(determinismConflicts(read(kAnBn)).empty());
  EXPECT_TRUE(determinismConflicts(read(kMarkedPalindromes)).empty());
  // The ε-move that ends a chain of brackets sits beside the move reading "(" on Z.
  PushdownAutomaton a = read(kBrackets);
  ASSERT_EQ(determinismConflicts(a).size(), 1u);
  // The added move is number 4 and reads ( on Z as number 0 does. The pairs come ordered by first
  // and then second number: 0 and 3, 0 and 4, 3 and 4. Those with the ε-move 3 carry the epsilon
  // flag; 0 and 4 conflict because they read the same symbol.
  a.transitions.push_back({0, U'(', U'Z', U"Z", 0, {}});
  const std::vector<PdaConflict> conflicts = determinismConflicts(a);
  ASSERT_EQ(conflicts.size(), 3u);
  EXPECT_EQ(conflicts[0].first, 0u);
  EXPECT_EQ(conflicts[0].second, 3u);
  EXPECT_TRUE(conflicts[0].epsilon);
  EXPECT_EQ(conflicts[1].first, 0u);
  EXPECT_EQ(conflicts[1].second, 4u);
  EXPECT_FALSE(conflicts[1].epsilon);
  EXPECT_EQ(conflicts[2].first, 3u);
  EXPECT_TRUE(conflicts[2].epsilon);
  // Element 2 describes conflicts[1], the pair 0 and 4, because one line stands ahead of the
  // pairs.
  EXPECT_EQ(describeDeterminism(a, conflicts)[2],
            "q ( Z -> q (Z и q ( Z -> q Z: два перехода по одному символу при том же символе "
            "магазина");
}

// A small random grammar: empty rules, unit rules and left recursion as
// likely as any other.
RunInput randomGrammar(std::mt19937& random) {
  return testing::randomGrammar(random, {U"SAB", U"SABab", "ab", "5", 2, 6});
}

// The input is taken by value because its depth is overwritten here. The state is filled for the
// caller too, which lowers the same grammar and explains chains with it.
std::set<std::string> listing(RunInput input, GrammarState& state) {
  EXPECT_EQ(readGrammar(input, state), std::nullopt);
  input.depth = std::to_string(sufficientDepth(state, state.MaxChainLength).value_or(1));
  const RunResult listed = runGeneration(input, state);
  EXPECT_EQ(listed.status, RunStatus::kOk);
  std::set<std::string> out;
  for (std::size_t i = 0; i < listed.chains.size(); ++i) {
    const std::string chain = listed.chains.at(i);
    out.insert(chain == "#" ? "" : chain);
  }
  return out;
}

// Every chain over {a, b} up to `length`.
std::vector<std::string> allChains(std::size_t length) {
  std::vector<std::string> out = {""};
  // The list is its own queue: a chain below the length appends its two extensions, so chains come
  // out by length, and a length of 5 gives 63 of them. The loop goes by index because push_back
  // can move the elements.
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (out[i].size() == length) continue;
    out.push_back(out[i] + "a");
    out.push_back(out[i] + "b");
  }
  return out;
}

// The leftmost derivation a top-down computation stands for: the start
// symbol, then after each expansion the matched input and the stack.
std::vector<std::string> formsOf(const PushdownAutomaton& a, const std::string& chain,
                                 const PdaRun& run) {
  std::vector<std::string> forms = {encodeUtf8(run.computation[0].stack)};
  for (std::size_t i = 0; i < run.moves.size(); ++i) {
    // A move that reads input matches the terminal on top of the stack: the symbol passes from the
    // stack to the read part, and the form stays the same. With S→aA and A→b on ab, the forms are
    // S, aA and ab; two of the four moves are expansions.
    if (a.transitions[run.moves[i]].input) continue;
    // computation[0] stands before the first move, so the configuration after move i is at i + 1.
    const PdaConfiguration& c = run.computation[i + 1];
    const std::string form = chain.substr(0, c.position) + encodeUtf8(c.stack);
    forms.push_back(form.empty() ? "#" : form);
  }
  return forms;
}

TEST(PdaTest, RandomGrammarsKeepTheirLanguageThroughTheAutomata) {
  std::mt19937 random(2712);
  const std::vector<std::string> chains = allChains(5);
  int complete = 0;
  for (int round = 0; round < 80; ++round) {
    const RunInput input = randomGrammar(random);
    GrammarState state;
    const std::set<std::string> language = listing(input, state);
    const WorkbenchGrammar g = lowerGrammar(state, &input);
    std::string rules;
    for (const RuleRow& row : input.rules) rules += row.left + "→" + row.right + " ";
    SCOPED_TRACE(rules);
    // Erasing symbols can grow the stack without reading: such a listing
    // ends at its bound and what it found is in the language.
    const PushdownAutomaton topDown = topDownAutomaton(g);
    for (const PushdownAutomaton& a : {topDown, bottomUpAutomaton(g)}) {
      const PdaChains listed = pdaChains(a, 5, 50'000);
      ASSERT_EQ(listed.status, RunStatus::kOk);
      std::set<std::string> found;
      for (const std::u32string& c : listed.chains) found.insert(encodeUtf8(c));
      if (listed.complete) {
        EXPECT_EQ(found, language);
        ++complete;
      } else {
        EXPECT_TRUE(std::includes(language.begin(), language.end(), found.begin(), found.end()));
      }
    }
    const PdaGrammar back = grammarOfPda(topDown);
    ASSERT_EQ(back.error, std::nullopt);
    GrammarState backState;
    EXPECT_EQ(listing(toRunInput(back.grammar, input), backState), language);
    for (const std::string& chain : chains) {
      const PdaRun run = runPda(topDown, decodeUtf8(chain), 20'000);
      const ChainExplanation e = explainChain(state, chain.empty() ? "#" : chain);
      ASSERT_EQ(e.status, RunStatus::kOk);
      if (!isDerivable(e.check)) {
        // A chain outside the language may end in a rejection or at the bound of 20'000 steps, so
        // only acceptance is ruled out.
        EXPECT_NE(run.verdict, PdaVerdict::kAccepted) << chain;
        continue;
      }
      ASSERT_EQ(run.verdict, PdaVerdict::kAccepted) << chain;
      // The moves are the steps of the fewest-steps derivation plus one match for each symbol:
      // S→aA and A→b on ab make 2 + 2 = 4. An accepting run that is longer than need be fails
      // here.
      EXPECT_EQ(run.moves.size(), static_cast<std::size_t>(e.check.steps) + chain.size()) << chain;
      // With several trees the run may follow another leftmost derivation than deriveChain does,
      // so the forms are compared only where the tree is single.
      if (e.check.trees.kind == TreeCount::Kind::kExact && e.check.trees.value == 1) {
        EXPECT_EQ(formsOf(topDown, chain, run),
                  deriveChain(state, chain.empty() ? "#" : chain).forms)
            << chain;
      }
    }
  }
  // The 80 rounds make 160 listings. More than half must be complete, or the equality with the
  // language would be checked too rarely.
  EXPECT_GT(complete, 80);
}

}  // namespace
}  // namespace chaingen
