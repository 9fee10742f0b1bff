// The transformations on textbook grammars with answers written out by hand,
// the classification, and properties on random grammars: the shape each
// transformation promises, and the same chains as the original.
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "grammar/analysis/sufficient_depth.h"
#include "grammar/core/text.h"
#include "grammar/transform/classification.h"
#include "grammar/transform/transform_support.h"
#include "grammar/transform/transformations.h"
#include "reference/reference_generator.h"
#include "tests/grammar/random_grammar.h"

namespace chaingen {
namespace {

// Checks transformations against hand-written answers, then against independent ways of finding a
// grammar's chains. A compact Grammar becomes a RunInput through inputOf and a TransformGrammar
// through lowered; render turns the result into one line to compare with the expected text. Random
// grammars take the same path but are checked by the shape expectShape demands and by language:
// checkLanguage, the reference generator and a table-based membership test each compare the result
// with the original. Random engines start from fixed seeds, though the grammars drawn can differ
// between standard libraries, whose distributions are not specified to the bit.
struct Grammar {
  std::string nonterminals;
  std::vector<std::string> rules;  // "S=aA"
  std::string terminals = "ab";
  std::string empty = "#";
  std::string start = "S";
};

RunInput inputOf(const Grammar& grammar) {
  RunInput input;
  input.nonterminals = grammar.nonterminals;
  input.terminals = grammar.terminals;
  input.startSymbol = grammar.start;
  input.emptySymbol = grammar.empty;
  // Chain length and depth are needed to make a complete input; tests that depend on the depth set
  // their own on a copy.
  input.chainLength = "6";
  input.depth = "10";
  input.allRules = true;
  for (const std::string& rule : grammar.rules) {
    // Splits at the first '=', so a right side may hold further ones. Each rule must contain one:
    // without it find gives npos, npos + 1 wraps to 0, and both sides would become the whole text.
    const std::size_t equals = rule.find('=');
    input.rules.push_back({rule.substr(0, equals), rule.substr(equals + 1)});
  }
  return input;
}

// The state is local and the expectation does not stop the caller, so a grammar that fails to read
// is reported here while the test goes on with whatever was read.
TransformGrammar lowered(const RunInput& input) {
  GrammarState state;
  EXPECT_EQ(readGrammar(input, state), std::nullopt);
  return fromWorkbench(lowerGrammar(state, &input));
}

// "VN=SA S0=S | S→aA|b | A→a": the alphabet, the start and each
// nonterminal's alternatives in order.
std::string render(const TransformGrammar& g) {
  // Nonterminals and alternatives keep the order they have in the grammar, so an expected text
  // fixes that order too, not only the set of rules.
  std::string out =
      "VN=" + encodeUtf8(std::u32string(g.nonterminals.begin(), g.nonterminals.end()));
  out += " S0=" + g.name(g.start);
  for (std::uint32_t left = 0; left < g.rules.size(); ++left) {
    // A nonterminal without rules appears only in the VN list, which is why an empty language
    // renders as "VN=S S0=S" and nothing more.
    if (g.rules[left].empty()) continue;
    out += " | " + g.name(left) + "→";
    for (std::size_t a = 0; a < g.rules[left].size(); ++a) {
      out += (a == 0 ? "" : "|") + g.rightText(g.rules[left][a]);
    }
  }
  return out;
}

struct Case {
  const char* name;
  // A comma-separated list as parseTransformationList takes it, so the table exercises the parser
  // as well.
  std::string_view transformations;
  Grammar grammar;
  std::string expected;
};

// Expected texts follow render. In S→AbA with A nullable, leaving out either A, both or none gives
// AbA, bA, Ab and b. With S→aSb|#, S is nullable and also stands on a right side, so a new start A
// takes the empty rule as A→S|#, and S keeps aSb and ab.
const Case kCases[] = {
    {"unproductive first, which leaves A unreachable",
     "useless",
     {"SAB", {"S=AB", "S=a", "A=a", "B=bB"}},
     "VN=S S0=S | S→a"},
    {"an empty language leaves the start symbol alone",
     "useless",
     {"SA", {"S=aS", "S=A", "A=bA"}},
     "VN=S S0=S"},
    {"a nullable start symbol on a right side",
     "epsilon",
     {"S", {"S=aSb", "S=#"}},
     "VN=SA S0=A | S→aSb|ab | A→S|#"},
    {"a nullable cycle",
     "epsilon",
     {"SAB", {"S=aA", "A=B", "A=#", "B=A", "B=b"}},
     "VN=SAB S0=S | S→aA|a | A→B | B→A|b"},
    {"every subset of the nullable symbols",
     "epsilon",
     {"SA", {"S=AbA", "A=a", "A=#"}},
     "VN=SA S0=S | S→AbA|bA|Ab|b | A→a"},
    {"the language of the empty chain alone", "reduce", {"S", {"S=#"}}, "VN=S S0=S | S→#"},
    {"a unit cycle A→B→A",
     "unit",
     {"SAB", {"S=A", "A=B", "A=a", "B=A", "B=b"}},
     "VN=SAB S0=S | S→a|b | A→a|b | B→b|a"},
    {"a nullable start on no right side keeps its empty rule",
     "reduce",
     {"SAB", {"S=AB", "A=aA", "A=#", "B=b", "B=#"}},
     "VN=SAB S0=S | S→AB|#|b|aA|a | A→aA|a | B→b"},
    {"a nullable start on a right side gets a new start",
     "reduce",
     {"SA", {"S=aSb", "S=A", "A=#"}},
     "VN=SB S0=B | S→aSb|ab | B→#|aSb|ab"},
    {"Chomsky form of a^n b^n",
     "cnf",
     {"S", {"S=aSb", "S=ab"}},
     "VN=SABC S0=S | S→AC|AB | A→a | B→b | C→SB"},
    {"Chomsky form of an empty language", "cnf", {"S", {"S=aS"}}, "VN=S S0=S"},
    {"Greibach form of a left-recursive grammar",
     "gnf",
     {"S", {"S=Sa", "S=b"}},
     "VN=SA S0=S | S→b|bA | A→a|aA"},
    {"Greibach form puts the first nonterminal's rules in",
     "gnf",
     {"SAB", {"S=AB", "A=a", "B=b"}},
     "VN=SB S0=S | S→aB | B→b"},
    {"Greibach form with the empty chain",
     "gnf",
     {"S", {"S=aSb", "S=#"}},
     "VN=SAB S0=A | S→aSB|aB | A→#|aSB|aB | B→b"},
    {"direct left recursion, the textbook expression grammar",
     "left-recursion",
     {"ETF", {"E=E+T", "E=T", "T=T*F", "T=F", "F=(E)", "F=a"}, "+*()a", "#", "E"},
     "VN=ETFAB S0=E | E→T|TA | T→F|FB | F→(E)|a | A→+T|+TA | B→*F|*FB"},
    {"left recursion that is only indirect",
     "left-recursion",
     {"SA", {"S=Aa", "S=b", "A=Sc", "A=d"}, "abcd"},
     "VN=SAB S0=S | S→Aa|b | A→bc|bcB|d|dB | B→ac|acB"},
    {"left recursion hidden behind a nullable prefix",
     "left-recursion",
     {"SB", {"S=BSa", "S=b", "B=#", "B=c"}, "abc"},
     "VN=SBA S0=S | S→BSa|BSaA|b|bA | B→c | A→a|aA"},
    {"left factoring on the longest common prefix",
     "left-factor",
     {"S", {"S=aSb", "S=aSc", "S=d"}, "abcd"},
     "VN=SA S0=S | S→aSA|d | A→b|c"},
    {"left factoring makes an empty rule",
     "left-factor",
     {"S", {"S=a", "S=ab"}},
     "VN=SA S0=S | S→aA | A→#|b"},
    {"left factoring until no first symbol is shared",
     "left-factor",
     {"S", {"S=abc", "S=abd", "S=ae"}, "abcde"},
     "VN=SAB S0=S | S→aA | A→bB|e | B→c|d"},
    {"reduce names its new start with a fresh symbol, not the A it has just removed",
     "reduce",
     {"SA", {"S=aSb", "S=#", "A=a"}},
     "VN=SB S0=B | S→aSb|ab | B→#|aSb|ab"},
    {"a chain: reduce, then Chomsky form, which does not take the removed A again",
     "reduce,cnf",
     {"SA", {"S=A", "A=ab"}},
     "VN=SBC S0=S | S→BC | B→a | C→b"},
};

TEST(TransformTest, TextbookGrammars) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const RunInput input = inputOf(c.grammar);
    const TransformationList list = parseTransformationList(c.transformations);
    ASSERT_EQ(list.error, std::nullopt);
    const TransformResult result = applyTransformations(lowered(input), list.transformations);
    ASSERT_EQ(result.error, std::nullopt);
    EXPECT_EQ(render(result.grammar), c.expected);
    // Each grammar in the table is one its transformation has to change, so a result without steps
    // means the change went unreported.
    EXPECT_FALSE(result.steps.empty());
    // Compares the languages up to length 8, independently of the expected text, so a mistake in a
    // hand-written answer that the code happens to share would still show.
    const GrammarComparison check = checkLanguage(input, result.grammar, 8);
    EXPECT_TRUE(check.agree()) << describeCheck(check).front();
  }
}

TEST(TransformTest, StepsNameTheRulesAndWhy) {
  const RunInput input = inputOf({"SAB", {"S=AB", "S=a", "A=a", "B=bB"}});
  const TransformResult result = applyTransformations(lowered(input), {{Transformation::kUseless}});
  // B→bB never ends in terminals, so B goes first and takes S→AB with it; only then is A out of
  // reach. Looking for unreachable symbols first would keep A, because S→AB still leads to it.
  ASSERT_EQ(result.steps.size(), 2u);
  EXPECT_EQ(result.steps[0].transform, "useless");
  EXPECT_EQ(result.steps[0].text,
            "Нетерминал B непродуктивен: из него не выводится ни одна терминальная цепочка; "
            "удалены правила с ним: S→AB, B→bB");
  EXPECT_EQ(result.steps[0].removed, (std::vector<TextRule>{{"S", "AB"}, {"B", "bB"}}));
  EXPECT_EQ(result.steps[1].text,
            "Нетерминал A недостижим из целевого символа S после удаления непродуктивных "
            "нетерминалов (поэтому их удаляют первыми); удалены его правила: A→a");
  const TransformResult empty =
      applyTransformations(lowered(inputOf({"S", {"S=aS"}})), {{Transformation::kUseless}});
  // S→aS derives no terminal chain, so the start itself is unproductive; that is told in a single
  // step of its own wording instead of the two above.
  ASSERT_EQ(empty.steps.size(), 1u);
  EXPECT_EQ(empty.steps[0].text,
            "Язык пуст: из целевого символа S не выводится ни одна терминальная цепочка; остаётся "
            "целевой символ без правил");
}

TEST(TransformTest, ListsAndRefusals) {
  EXPECT_EQ(parseTransformationList("reduce,cnf").transformations,
            (std::vector{Transformation::kReduce, Transformation::kCnf}));
  // The nothing between two commas counts as an item and is refused by its empty name, rather than
  // being skipped.
  EXPECT_EQ(parseTransformationList("reduce,,cnf").error,
            "Неизвестное преобразование «»; есть: useless, epsilon, unit, reduce, cnf, gnf, "
            "left-recursion, left-factor");
  // Names are matched with their case: "cnf" is accepted and "CNF" is not.
  EXPECT_TRUE(parseTransformationList("CNF").error.value_or("").starts_with(
      "Неизвестное преобразование «CNF»"));
  // ABCD five times over has 590081 distinct subsequences: the rules
  // without some of its nullable symbols are too many.
  std::string abcd;
  for (int i = 0; i < 5; ++i) abcd += "ABCD";
  // The rule for S must stay at index 0, since it is replaced there further down to build the
  // grammar that fits the limit.
  Grammar blowUp{"SABCD", {"S=" + abcd}};
  for (const char* symbol : {"A", "B", "C", "D"}) {
    blowUp.rules.push_back(std::string(symbol) + "=a");
    blowUp.rules.push_back(std::string(symbol) + "=#");
  }
  const TransformResult refused =
      applyTransformations(lowered(inputOf(blowUp)), {{Transformation::kEpsilon}});
  EXPECT_EQ(refused.error, "Преобразование отменено: получилось бы больше 100000 правил");
  // Greibach form of N0→N1a|N1b, …, N19→N20a|N20b, N20→c has 2^20 rules.
  Grammar chain{"", {}, "abc"};
  // А to Ф are 21 consecutive code points, which gives N0 to N20.
  for (char32_t c = U'А'; c <= U'Ф'; ++c) chain.nonterminals += encodeUtf8(std::u32string(1, c));
  // Each of these letters takes two bytes in UTF-8, so the rules are built from the decoded text,
  // where an index means a symbol.
  const std::u32string names = decodeUtf8(chain.nonterminals);
  // Twenty levels with two alternatives each. Putting the rules of N20 into N19, then those into
  // N18 and so on doubles the count at each level, up to 2^20 = 1048576 for N0.
  for (std::size_t i = 0; i + 1 < names.size(); ++i) {
    for (const char* last : {"a", "b"}) {
      chain.rules.push_back(encodeUtf8(names.substr(i, 1)) + "=" +
                            encodeUtf8(names.substr(i + 1, 1)) + last);
    }
  }
  chain.rules.push_back(encodeUtf8(names.substr(names.size() - 1)) + "=c");
  // The default start S is not in this alphabet, so the start has to be set to the Cyrillic А.
  chain.start = "А";
  EXPECT_EQ(applyTransformations(lowered(inputOf(chain)), {{Transformation::kGnf}}).error,
            "Преобразование отменено: получилось бы больше 100000 правил");
  // The limit counts the result, not the 2^k subsets: 17 nullable A's in a
  // row leave 17 distinct rules, ABC six times over 78651 (of 2^18).
  const Grammar repeated{"SA", {"S=" + std::string(17, 'A'), "A=a", "A=#"}};
  // 17 nullable symbols have 2^17 = 131072 subsets, already above 100000, but subsets of equal
  // size give the same right side. Counting subsets instead of distinct rules would refuse this
  // grammar.
  const TransformResult few =
      applyTransformations(lowered(inputOf(repeated)), {{Transformation::kEpsilon}});
  ASSERT_EQ(few.error, std::nullopt);
  EXPECT_EQ(few.grammar.ruleCount(), 17u + 1u + 1u);  // S→A…A (1 to 17 A's), S→ε, A→a
  blowUp.rules[0] = "S=ABCABCABCABCABCABC";
  const TransformResult many =
      applyTransformations(lowered(inputOf(blowUp)), {{Transformation::kEpsilon}});
  ASSERT_EQ(many.error, std::nullopt);
  // The distinct subsequences of a prefix of length n follow d(n) = 2d(n−1) − d(n−4) from 1, 2, 4,
  // 8, since a letter repeats after three places. That gives 15, 28, 52 and in the end 78652 for n
  // = 18, the empty one included, hence 78651 others.
  EXPECT_EQ(many.grammar.rules[many.grammar.start].size(), 78651u + 1u);  // and S→ε
}

TEST(TransformTest, NewNonterminalsSkipEverySymbolInUse) {
  // A..Z all taken (terminals included), so the first new symbol is А.
  Grammar g{"SABCDEFGHIJKLMNOPQRTUVWXYZ", {"S=aSb", "S=#"}, "ab"};
  // Starts at 1 because S already has its rules; each of the other 25 letters gets a terminal
  // rule.
  for (std::size_t i = 1; i < g.nonterminals.size(); ++i) {
    g.rules.push_back(std::string(1, g.nonterminals[i]) + "=a");
  }
  // Puts all the other letters on a right side, so they are in use there as well as in the
  // alphabet. S is nullable and occurs in aSb, which is what forces a new start symbol.
  g.rules.push_back("S=" + g.nonterminals.substr(1));
  const TransformResult result =
      applyTransformations(lowered(inputOf(g)), {{Transformation::kEpsilon}});
  ASSERT_EQ(result.error, std::nullopt);
  // This is the Cyrillic letter, a different symbol from the Latin A that the grammar already
  // uses.
  EXPECT_EQ(result.grammar.name(result.grammar.start), "А");
}

// The expected flags are given by position, in the order in which the test below compares them:
// right-linear, left-linear, Chomsky, Greibach, reduced, left-recursive. The trailing {} is not
// compared.
struct ClassCase {
  const char* name;
  Grammar grammar;
  GrammarClassification expected;
};

TEST(TransformTest, Classification) {
  // In S→BSa with B→#, dropping B puts S first in its own right side, hence left recursion with no
  // rule beginning with S. In S→a|A, A→aA the flags for both normal forms fall because of the unit
  // rule S→A, and the reduced flag because A derives no terminal chain.
  const ClassCase cases[] = {
      {"right-linear", {"S", {"S=aS", "S=b"}}, {true, false, false, true, true, false, {}}},
      {"left-linear and left-recursive",
       {"S", {"S=Sa", "S=b"}},
       {false, true, false, false, true, true, {}}},
      {"Chomsky form",
       {"SAB", {"S=AB", "A=a", "B=b"}},
       {false, false, true, false, true, false, {}}},
      {"left recursion behind a nullable prefix",
       {"SB", {"S=BSa", "S=b", "B=#", "B=c"}, "abc"},
       {false, false, false, false, false, true, {}}},
      {"one terminal rule is every kind",
       {"S", {"S=a"}},
       {true, true, true, true, true, false, {}}},
      {"unproductive is not reduced",
       {"SA", {"S=a", "S=A", "A=aA"}},
       {true, false, false, false, false, false, {}}},
      {"S→ε with S on a right side breaks the forms",
       {"S", {"S=aSb", "S=#"}},
       {false, false, false, false, false, false, {}}},
      {"a left-recursive useless symbol counts",
       {"SA", {"S=a", "A=Aa", "A=a"}},
       {false, true, false, false, false, true, {}}},
  };
  for (const ClassCase& c : cases) {
    SCOPED_TRACE(c.name);
    const GrammarClassification got = classifyGrammar(lowered(inputOf(c.grammar)));
    EXPECT_EQ(got.rightLinear, c.expected.rightLinear);
    EXPECT_EQ(got.leftLinear, c.expected.leftLinear);
    EXPECT_EQ(got.cnf, c.expected.cnf);
    EXPECT_EQ(got.gnf, c.expected.gnf);
    EXPECT_EQ(got.reduced, c.expected.reduced);
    EXPECT_EQ(got.leftRecursive, c.expected.leftRecursive);
  }
}

// Membership by Cocke–Younger–Kasami in a grammar in Chomsky normal form: an
// oracle for the Chomsky result that shares nothing with the engine.
bool cykDerives(const TransformGrammar& g, const std::vector<std::uint32_t>& chain) {
  const std::size_t n = chain.size(), m = g.nonterminals.size();
  // In Chomsky form only the start may have an empty rule, so its alternatives decide the empty
  // chain. The early return is also needed because n − 1 below would wrap around for n = 0.
  if (n == 0) {
    for (const Alternative& right : g.rules[g.start]) {
      if (right.empty()) return true;
    }
    return false;
  }
  // table[i][len - 1][A]: A derives chain[i, i + len).
  std::vector<std::vector<std::vector<bool>>> table(
      n, std::vector<std::vector<bool>>(n, std::vector<bool>(m, false)));
  for (std::size_t i = 0; i < n; ++i) {
    for (std::uint32_t a = 0; a < m; ++a) {
      for (const Alternative& right : g.rules[a]) {
        // A terminal's id is compared directly with the chain's element, so the caller must pass
        // symbol codes. The nonterminal flag is checked as well because an index into the
        // nonterminals could equal a code.
        if (right.size() == 1 && right[0].id == chain[i] && !right[0].nonterminal) {
          table[i][0][a] = true;
        }
      }
    }
  }
  // Lengths go upwards because a chain of length len is put together from two shorter parts, whose
  // entries must already be final.
  for (std::size_t len = 2; len <= n; ++len) {
    for (std::size_t i = 0; i + len <= n; ++i) {
      for (std::size_t split = 1; split < len; ++split) {
        for (std::uint32_t a = 0; a < m; ++a) {
          for (const Alternative& right : g.rules[a]) {
            // The left part has length split and the right part the rest. For i = 0, len = 3,
            // split = 1 these are table[0][0] and table[1][1], the first symbol and the two after
            // it. Both ids index the table, which relies on two-symbol right sides being
            // nonterminals only, as Chomsky form requires.
            if (right.size() == 2 && table[i][split - 1][right[0].id] &&
                table[i + split][len - split - 1][right[1].id]) {
              table[i][len - 1][a] = true;
            }
          }
        }
      }
    }
  }
  return table[0][n - 1][g.start];
}

bool hasLeftRecursion(const TransformGrammar& g) { return classifyGrammar(g).leftRecursive; }

// The shape each transformation promises.
void expectShape(Transformation t, const TransformGrammar& g) {
  const GrammarClassification c = classifyGrammar(g);
  // Found once for the whole grammar, since an occurrence of the start in any rule decides whether
  // its empty rule is allowed.
  const bool startOnRight = [&] {
    for (const auto& alternatives : g.rules) {
      for (const Alternative& right : alternatives) {
        for (const GrammarSymbol& s : right) {
          if (s.nonterminal && s.id == g.start) return true;
        }
      }
    }
    return false;
  }();
  for (std::uint32_t left = 0; left < g.rules.size(); ++left) {
    std::set<GrammarSymbol> firsts;
    for (const Alternative& right : g.rules[left]) {
      const std::string rule = g.ruleText(left, right);
      if (t == Transformation::kEpsilon || t == Transformation::kReduce) {
        // An empty rule may remain only at a start that no right side uses: S→a|# passes, S→aSb|#
        // fails.
        EXPECT_TRUE(!right.empty() || (left == g.start && !startOnRight)) << rule;
      }
      if (t == Transformation::kUnit || t == Transformation::kReduce) {
        EXPECT_FALSE(right.size() == 1 && right[0].nonterminal) << rule;
      }
      if (t == Transformation::kLeftFactor && !right.empty()) {
        // The insertion fails when an earlier alternative of the same nonterminal begins with the
        // same symbol, so S→ab|ac is caught at its second rule. Empty alternatives have no first
        // symbol and are passed over.
        EXPECT_TRUE(firsts.insert(right[0]).second) << rule;
      }
    }
  }
  if (t == Transformation::kUseless) {
    // For an empty language the start remains without rules and is itself unproductive, so the two
    // checks below would wrongly fail on it.
    if (g.ruleCount() != 0) {
      for (bool p : transform::productiveSet(g)) {
        EXPECT_TRUE(p);
      }
      for (bool r : transform::reachableSet(g)) {
        EXPECT_TRUE(r);
      }
    }
  }
  // Each of these lines reads as "if t is this transformation, then the property holds"; for the
  // others the first half is true and nothing is asked.
  EXPECT_TRUE(t != Transformation::kReduce || c.reduced);
  EXPECT_TRUE(t != Transformation::kCnf || c.cnf);
  EXPECT_TRUE(t != Transformation::kGnf || c.gnf);
  // Greibach form is held to this as well: right sides that begin with a terminal leave no way for
  // a nonterminal to come back to its own front.
  if (t == Transformation::kLeftRecursion || t == Transformation::kGnf) {
    EXPECT_FALSE(hasLeftRecursion(g));
  }
}

// A small random grammar over Cyrillic nonterminals, with empty rules, unit
// rules and cycles as likely as any other.
RunInput randomGrammar(std::mt19937& random) {
  // Inside chaingen, testing names chaingen::testing and not GoogleTest's namespace. The row
  // counts are left out, so the shape's defaults of 2 to 7 rules apply.
  return testing::randomGrammar(random, {U"SАБВ", U"SАБВab", "ab", "6"});
}

TEST(TransformTest, RandomGrammarsKeepTheirLanguageAndTakeTheShape) {
  std::mt19937 random(20261221);
  int checked = 0;
  for (int round = 0; round < 150; ++round) {
    const RunInput input = randomGrammar(random);
    const TransformGrammar original = lowered(input);
    for (Transformation t : allTransformations()) {
      const TransformResult result = applyTransformations(original, {{t}});
      SCOPED_TRACE(std::string(transformationName(t)) + " on " + render(original));
      // A refusal for size is not skipped in this test: each transformation has to succeed on the
      // grammars drawn here.
      ASSERT_EQ(result.error, std::nullopt);
      SCOPED_TRACE("result " + render(result.grammar));
      expectShape(t, result.grammar);
      if (t == Transformation::kReduce) {
        // The reduced grammar is its own reduced grammar.
        const TransformResult again = applyTransformations(result.grammar, {{t}});
        // Compares renderings, so a second run must keep the names, the order and the start
        // symbol, not just the language.
        EXPECT_EQ(render(again.grammar), render(result.grammar));
      }
      const GrammarComparison check = checkLanguage(input, result.grammar, 6);
      // The status is asserted first, so that a comparison that did not finish is reported with
      // its message instead of passing for a difference between the languages.
      ASSERT_EQ(check.status, RunStatus::kOk) << check.message;
      EXPECT_TRUE(check.agree()) << describeCheck(check).front();
      ++checked;
    }
  }
  // The 8 is the number of transformations; adding one to allTransformations() means changing it
  // here. The total also shows that no round was left out.
  EXPECT_EQ(checked, 150 * 8);
}

// Every chain of the grammar up to its length, by the engine with a depth
// that lists them all.
std::set<std::string> languageOf(const RunInput& input) {
  GrammarState state;
  EXPECT_EQ(readGrammar(input, state), std::nullopt);
  RunInput deep = input;
  // The depth is worked out from the grammar and its maximum chain length, replacing the one in
  // the input. If no depth is returned, 1 is used.
  deep.depth = std::to_string(sufficientDepth(state, state.MaxChainLength).value_or(1));
  const RunResult listed = runGeneration(deep, state);
  EXPECT_EQ(listed.status, RunStatus::kOk);
  std::set<std::string> chains;
  std::string chain;
  for (std::size_t i = 0; i < listed.chains.size(); ++i) {
    // appendTo adds to the end of the string, so the shared buffer has to be emptied before each
    // chain.
    chain.clear();
    listed.chains.appendTo(i, chain);
    chains.insert(chain);
  }
  return chains;
}

// The literal search, shallow, on each side: whatever it derives from one
// grammar the other derives too.
TEST(TransformTest, LiteralSearchOfEitherGrammarStaysInTheOther) {
  std::mt19937 random(1621);
  for (int round = 0; round < 60; ++round) {
    const RunInput input = randomGrammar(random);
    const TransformGrammar original = lowered(input);
    // The original's chains do not depend on the transformation, so they are listed once a round
    // and reused for all of them.
    const std::set<std::string> before = languageOf(input);
    for (Transformation t : allTransformations()) {
      const TransformResult result = applyTransformations(original, {{t}});
      ASSERT_EQ(result.error, std::nullopt);
      RunInput written = toRunInput(result.grammar, input);
      written.depth = "6";
      // languageOf sets its own depth on a copy, so the 6 just written limits only the literal
      // search below, not this listing.
      const std::set<std::string> after = languageOf(written);
      RunInput shallow = input;
      shallow.depth = "6";
      for (const RunInput* side : {&shallow, &written}) {
        GrammarState state;
        ASSERT_EQ(readGrammar(*side, state), std::nullopt);
        const reference::Result literal = reference::generate(state, 200000);
        // Crosses the sides: chains derived from the original must be in the result's listing, and
        // chains of the result in the original's.
        const std::set<std::string>& other = side == &shallow ? after : before;
        // Only containment is checked. A shallow search can miss chains that need a longer
        // derivation, so asking for equal sets would fail on correct grammars.
        for (const std::string& chain : literal.chains) {
          EXPECT_TRUE(other.contains(chain))
              << transformationName(t) << ": «" << chain << "» of " << render(lowered(*side))
              << " is not derived by the other grammar";
        }
      }
    }
  }
}

TEST(TransformTest, ChomskyFormAgreesWithTheListingByCyk) {
  std::mt19937 random(7);
  for (int round = 0; round < 100; ++round) {
    const RunInput input = randomGrammar(random);
    const TransformResult result = applyTransformations(lowered(input), {{Transformation::kCnf}});
    ASSERT_EQ(result.error, std::nullopt);
    GrammarState state;
    ASSERT_EQ(readGrammar(input, state), std::nullopt);
    RunInput listing = input;
    // The depth is taken for length 6, the same length that randomGrammar sets and that the words
    // below reach, so a word missing from the listing counts as not derivable.
    listing.depth = std::to_string(sufficientDepth(state, 6).value_or(1));
    const RunResult listed = runGeneration(listing, state);
    ASSERT_EQ(listed.status, RunStatus::kOk);
    std::set<std::string> chains;
    std::string chain;
    for (std::size_t i = 0; i < listed.chains.size(); ++i) {
      chain.clear();
      listed.chains.appendTo(i, chain);
      // The listing shows the empty chain as "#", while the words below spell it as the empty
      // string; without this mapping length 0 would never match.
      chains.insert(chain == "#" ? "" : chain);
    }
    // Every chain over {a, b} up to length 6.
    for (std::size_t length = 0; length <= 6; ++length) {
      // Each length has 2^length words, 127 in all for lengths 0 to 6. Words outside the language
      // are tried too, so an extra chain is found as well as a lost one.
      for (std::size_t bits = 0; bits < (std::size_t{1} << length); ++bits) {
        std::string word;
        std::vector<std::uint32_t> codes;
        for (std::size_t i = 0; i < length; ++i) {
          // Bit i picks the letter at position i, lowest bit first: for length 3, bits = 1 gives
          // "baa" and bits = 6 gives "abb".
          word += (bits >> i & 1) != 0 ? 'b' : 'a';
          // The letter's code serves as its terminal id, which is what cykDerives compares with
          // the ids on the right sides.
          codes.push_back(static_cast<std::uint32_t>(word.back()));
        }
        EXPECT_EQ(cykDerives(result.grammar, codes), chains.contains(word))
            << "«" << word << "» in " << render(lowered(input)) << " → " << render(result.grammar);
      }
    }
  }
}

}  // namespace
}  // namespace chaingen
