// The automaton file and the expression parser: what each fault says, and
// that a saved automaton and a written expression read back the same.
#include "grammar/automata/automaton_file.h"

#include <gtest/gtest.h>

#include "automata_test_support.h"
#include "grammar/automata/automaton_dot.h"
#include "grammar/automata/regex.h"

namespace chaingen {
namespace {

using namespace chaingen::testing;

// The literals join into one text, with a comment line and a blank line that the reader has to
// skip. State 0 has two transitions on a, so the automaton is not deterministic.
constexpr std::string_view kSample =
    "// the automaton of (a|b)*abb\n"
    "states: 0 1 2 3\n"
    "alphabet: ab\n"
    "start: 0\n"
    "finals: 3\n"
    "\n"
    "0 a 0\n0 b 0\n0 a 1\n1 b 2\n2 b 3\n";

// Start is an index into the states, finals has one flag per state in the same order, and the
// alphabet holds code points, not bytes.
TEST(AutomatonFile, ReadsTheKeysAndTransitions) {
  const FiniteAutomaton a = automatonOf(kSample);
  EXPECT_EQ(a.states, (std::vector<std::string>{"0", "1", "2", "3"}));
  EXPECT_EQ(a.alphabet, (std::vector<char32_t>{U'a', U'b'}));
  EXPECT_EQ(a.start, 0u);
  EXPECT_EQ(a.finals, (std::vector<bool>{false, false, false, true}));
  EXPECT_EQ(a.transitions.size(), 5u);
  EXPECT_FALSE(a.deterministic());
  // The sample has no "empty:" line, so this is the default symbol.
  EXPECT_EQ(a.emptySymbol, "#");
}

// A text with exactly one fault, and the whole message expected for it.
struct FaultCase {
  const char* name;
  std::string text;
  std::string message;
};

TEST(AutomatonFile, FaultsNameTheLineAndWhatIsWrong) {
  const std::string head = "states: p {A,B}\nalphabet: ab\nstart: p\nfinals: {A,B}\n";
  // A missing key has no line to point at, so those two messages carry no line number.
  const std::vector<FaultCase> cases = {
      {"unknown source", head + "x a p\n", "строка 5: неизвестное состояние «x»"},
      {"unknown target", head + "p a y\n", "строка 5: неизвестное состояние «y»"},
      {"symbol outside", head + "p c p\n", "строка 5: символ «c» не входит в алфавит"},
      {"two starts", "states: p q\nalphabet: a\nstart: p q\n",
       "строка 3: задано больше одного начального состояния"},
      {"key twice", head + "alphabet: a\n", "строка 5: ключ «alphabet» задан второй раз"},
      {"state twice", "states: p p\nalphabet: a\nstart: p\n",
       "строка 1: состояние «p» названо дважды"},
      {"unknown start", "states: p\nalphabet: a\nstart: r\n",
       "строка 3: неизвестное состояние «r»"},
      {"unknown final", "states: p\nalphabet: a\nstart: p\nfinals: p z\n",
       "строка 4: неизвестное состояние «z»"},
      {"two words", head + "p a\n",
       "строка 5: переход записывается тремя словами: исходное состояние, символ, состояние (q0 "
       "a q1)"},
      {"long symbol", head + "p ab p\n", "строка 5: символ перехода должен быть одним символом"},
      {"no start", "states: p\nalphabet: a\n", "нет строки «start:»"},
      {"no states", "alphabet: a\nstart: p\n", "нет строки «states:»"},
      {"empty in alphabet", "states: p\nalphabet: a#\nstart: p\n",
       "строка 2: пустой символ не может входить в алфавит"},
      {"alphabet twice", "states: p\nalphabet: aba\nstart: p\n",
       "строка 2: символ «a» дважды входит в алфавит"},
      {"long empty", "states: p\nalphabet: a\nstart: p\nempty: ee\n",
       "строка 4: пустой символ должен быть одним символом"},
  };
  for (const FaultCase& c : cases) {
    const AutomatonFileResult read = readAutomatonText(c.text);
    // EXPECT lets the remaining cases run after a failure, and the case name tells which one it
    // was.
    EXPECT_FALSE(read.automaton.has_value()) << c.name;
    EXPECT_EQ(read.message, c.message) << c.name << "\n" << c.text;
  }
}

// Here "empty:" makes ε the empty symbol, so the first transition reads no symbol. The text is
// compared whole after writing, so it must already have the writer's order of keys and spacing,
// including the bare "finals:".
TEST(AutomatonFile, EmptySymbolAndSetNamesReadAndWriteBack) {
  const std::string text =
      "states: {A,B} ∅\nalphabet: аб\nstart: {A,B}\nfinals:\nempty: ε\n{A,B} ε ∅\n∅ а ∅\n";
  const FiniteAutomaton a = automatonOf(text);
  ASSERT_EQ(a.transitions.size(), 2u);
  // The transition stores kEpsilon, not the character the file uses for the empty symbol.
  EXPECT_EQ(a.transitions[0].symbol, kEpsilon);
  EXPECT_EQ(writeAutomatonText(a), text);
}

TEST(AutomatonFile, RandomAutomataReadBackTheSame) {
  std::mt19937 random(7);
  for (int round = 0; round < 50; ++round) {
    // Sizes run from 1 to 7 states, and the even rounds add ε-transitions.
    const FiniteAutomaton a = randomAutomaton(random, 1 + round % 7, 0.3, round % 2 == 0);
    const FiniteAutomaton b = automatonOf(writeAutomatonText(a));
    EXPECT_EQ(b.states, a.states);
    EXPECT_EQ(b.finals, a.finals);
    EXPECT_EQ(b.start, a.start);
    // Transitions are compared in order, so writing and reading must not sort or merge them
    // differently.
    EXPECT_EQ(b.transitions, a.transitions);
    EXPECT_EQ(writeAutomatonText(b), writeAutomatonText(a));
  }
}

TEST(AutomatonFile, TellsAnAutomatonFromAGrammar) {
  EXPECT_TRUE(looksLikeAutomatonText(kSample));
  // The grammar text uses "=" lines where an automaton has keys with a colon.
  EXPECT_FALSE(looksLikeAutomatonText("VN=S\nVT=ab\nS=aS|b\n"));
}

// Either the expression as it is written back, or, when that is empty, the message of the fault.
struct RegexCase {
  const char* name;
  std::string text;
  std::string written;  // empty: a fault
  std::string message;
};

// Parentheses stay only where the meaning needs them: ((a))((b)) becomes ab, while (ab)+ keeps its
// pair because a postfix applies to one symbol or group. Positions in messages count from 1, and a
// missing ")" is placed just past the end: "(a|b*c" has six symbols, so position 7.
TEST(Regex, ParsesAndWritesWithTheFewestParentheses) {
  const std::vector<RegexCase> cases = {
      {"textbook", "(a|b)*abb", "(a|b)*abb", ""},
      {"precedence", "a|bc*", "a|bc*", ""},
      {"redundant parentheses", "((a))((b))", "ab", ""},
      {"postfix on group", "(ab)+(a|#)?", "(ab)+(a|#)?", ""},
      {"stacked postfix", "a*?+", "a*?+", ""},
      {"blanks", " a | b ", "a|b", ""},
      {"empty language", "∅|a", "∅|a", ""},
      {"unclosed", "(a|b*c", "", "ожидалась «)» в позиции 7"},
      {"unopened", "ab)", "", "неожиданный символ «)» в позиции 3"},
      {"empty alternative", "a||b", "", "ожидался символ, «(», пустой символ или «∅» в позиции 3"},
      {"empty group", "()", "", "ожидался символ, «(», пустой символ или «∅» в позиции 2"},
      {"postfix first", "*a", "", "ожидался символ, «(», пустой символ или «∅» в позиции 1"},
      {"empty text", "", "", "ожидался символ, «(», пустой символ или «∅» в позиции 1"},
  };
  for (const RegexCase& c : cases) {
    const RegexParseResult parsed = parseRegex(c.text);
    if (c.written.empty()) {
      EXPECT_FALSE(parsed.regex.has_value()) << c.name;
      EXPECT_EQ(parsed.message, c.message) << c.name;
    } else {
      ASSERT_TRUE(parsed.regex.has_value()) << c.name << ": " << parsed.message;
      EXPECT_EQ(regexText(*parsed.regex), c.written) << c.name;
    }
  }
}

// A parser that called itself for each parenthesis could run out of stack at 100000 levels.
TEST(Regex, DeepNestingParsesWithoutRecursion) {
  const std::string text = std::string(100000, '(') + "a" + std::string(100000, ')');
  const RegexParseResult parsed = parseRegex(text);
  ASSERT_TRUE(parsed.regex.has_value());
  EXPECT_EQ(regexText(*parsed.regex), "a");
}

// The second text is compared with the first written one and not with the random text, which has
// extra parentheses: "(a)*" is written as "a*", and that must then stay as it is. The sizes run
// from 0 to 11 operators.
TEST(Regex, RandomExpressionsReadBackTheSame) {
  std::mt19937 random(11);
  for (int round = 0; round < 200; ++round) {
    const std::string text = randomRegex(random, round % 12);
    const RegexParseResult first = parseRegex(text);
    ASSERT_TRUE(first.regex.has_value()) << text;
    const std::string written = regexText(*first.regex);
    const RegexParseResult second = parseRegex(written);
    ASSERT_TRUE(second.regex.has_value()) << written;
    EXPECT_EQ(regexText(*second.regex), written) << text;
  }
}

// The point that marks the start has the name "start point". Names in the file are split at
// blanks, so no state read from it can have that name, and the state called start stays a node of
// its own with the double border of a final state.
TEST(AutomatonDot, AStateNamedStartIsNotThePointBeforeIt) {
  const auto read =
      readAutomatonText("states: start q\nalphabet: a\nstart: q\nfinals: start\nq a start\n");
  ASSERT_TRUE(read.automaton) << read.message;
  const std::string dot = automatonDot(*read.automaton);
  EXPECT_NE(dot.find("\"start point\" -> \"q\";"), std::string::npos) << dot;
  EXPECT_NE(dot.find("\"start\" [shape=ellipse, peripheries=2]"), std::string::npos) << dot;
  EXPECT_NE(dot.find("\"q\" -> \"start\" [label=\"a\"]"), std::string::npos) << dot;
}

}  // namespace
}  // namespace chaingen
