// Simple and operator precedence: the expression grammar's matrices worked
// by hand with their conflicts and reasons, the precedence functions of
// +, *, (, ), a, a cycle that forbids functions, the traces, and on random
// simple precedence grammars the parse's verdicts against the chain parser.
#include <gtest/gtest.h>

#include <random>

#include "grammar/explain/chain_parser.h"
#include "grammar/parsing/operator_precedence.h"
#include "grammar/parsing/precedence_functions.h"
#include "grammar/parsing/simple_precedence.h"
#include "tests/grammar/parsing/parsing_test_support.h"

namespace chaingen {
namespace {

using testing::grammarOf;
using testing::TestGrammar;

const std::vector<std::string> kExpressionRules = {"E=E+T", "E=T", "T=T*F", "T=F", "F=(E)", "F=a"};

// An unknown name is recorded as a failure and gives 0, because a fatal ASSERT cannot be used in a
// function that returns a value; the caller then goes on with symbol 0.
std::uint32_t indexOf(const PrecedenceMatrix& m, const std::string& name) {
  for (std::uint32_t s = 0; s < m.size(); ++s) {
    if (m.name(s) == name) return s;
  }
  ADD_FAILURE() << "no symbol " << name;
  return 0;
}

// text holds the relations of a cell joined by a slash, as ⋖/≐ in a conflict; an empty text
// demands that the pair has no relation.
struct CellCase {
  std::string row, column, text;
};

void expectCells(const PrecedenceMatrix& m, const std::vector<CellCase>& cases) {
  for (const CellCase& c : cases) {
    EXPECT_EQ(m.cellText(indexOf(m, c.row), indexOf(m, c.column)), c.text)
        << "(" << c.row << ", " << c.column << ")";
  }
}

// Functions, when they exist, must agree with every relation of the matrix.
void expectFunctionsAgree(const PrecedenceMatrix& m, const PrecedenceFunctions& fg) {
  ASSERT_TRUE(fg.exist);
  for (std::uint32_t x = 0; x < m.size(); ++x) {
    for (std::uint32_t y = 0; y < m.size(); ++y) {
      // The three tests are separate and not else branches, so a cell with two relations asks for
      // both and cannot pass. A blank cell asks for nothing, and f and g may order such a pair
      // either way.
      if (m.has(x, y, Relation::kLess)) {
        EXPECT_LT(fg.f[x], fg.g[y]);
      }
      if (m.has(x, y, Relation::kEqual)) {
        EXPECT_EQ(fg.f[x], fg.g[y]);
      }
      if (m.has(x, y, Relation::kGreater)) {
        EXPECT_GT(fg.f[x], fg.g[y]);
      }
    }
  }
}

TEST(SimplePrecedence, TheExpressionGrammarsMatrixWorkedByHand) {
  const TestGrammar g = grammarOf("ETF", "+*()a", kExpressionRules);
  const SimplePrecedence sp = simplePrecedence(g.pg);
  const PrecedenceMatrix& m = sp.matrix;
  // heads and tails are indexed by the nonterminal's place in ETF. E is among its own heads
  // through E → E+T, but no right side ends in E, so its tails lack it.
  EXPECT_EQ(symbolSetText(m, sp.heads[0]), "{(, a, E, T, F}");
  EXPECT_EQ(symbolSetText(m, sp.tails[0]), "{), a, T, F}");
  EXPECT_EQ(symbolSetText(m, sp.heads[2]), "{(, a}");
  // Neighbours in a right side give ≐, a symbol is ⋖ the heads of the nonterminal after it, and
  // the tails of a nonterminal are ⋗ what comes after it. Thus + ≐ T by E → E+T, + ⋖ T because T →
  // T*F makes T its own head, and T ⋗ + because T is a tail of E.
  expectCells(m, {{"E", "+", "≐"},
                  {"+", "T", "⋖/≐"},
                  {"+", "F", "⋖"},
                  {"T", "+", "⋗"},
                  {"T", "*", "≐"},
                  {"*", "F", "≐"},
                  {"*", "a", "⋖"},
                  {"F", "*", "⋗"},
                  {"a", "⊣", "⋗"},
                  {"⊣", "(", "⋖"},
                  {"⊣", "E", "⋖"},
                  {"(", "E", "⋖/≐"},
                  {"E", ")", "≐"},
                  {")", "*", "⋗"},
                  {"E", "*", ""},
                  {"E", "⊣", ""},
                  {"a", "(", ""},
                  {"(", "T", "⋖"},
                  {")", ")", "⋗"}});
  ASSERT_EQ(sp.conflicts.size(), 2u);
  EXPECT_EQ(m.name(sp.conflicts[0].row), "+");
  EXPECT_EQ(m.name(sp.conflicts[0].column), "T");
  EXPECT_EQ(sp.conflicts[0].reason,
            "+ ⋖ T: правило E → E+T, T ∈ FIRST⁺(T); + ≐ T: правило E → E+T");
  EXPECT_EQ(m.name(sp.conflicts[1].row), "(");
  EXPECT_FALSE(sp.simplePrecedence());
  EXPECT_EQ(sp.faults.size(), 2u);
  // ( ≐ E and ( ⋖ E ask for f(() = g(E) < f((): no functions.
  const PrecedenceFunctions fg = precedenceFunctions(m);
  EXPECT_FALSE(fg.exist);
  EXPECT_EQ(cycleText(m, fg), "g(T) > f(+) = g(T)");
}

// The expression grammar made a simple precedence grammar by a nonterminal
// for each level: E → P, P → P+T | T, T → Q, Q → Q*F | F, F → (E) | a.
const std::vector<std::string> kLayeredRules = {"E=P",   "P=P+T", "P=T",   "T=Q",
                                                "Q=Q*F", "Q=F",   "F=(E)", "F=a"};

// The heads of T are now Q, F, ( and a, without T itself, so + ≐ T is alone in its cell; E is
// likewise not among its own heads, which leaves ( ≐ E alone.
TEST(SimplePrecedence, TheTraceOfALayeredExpressionGrammar) {
  const TestGrammar g = grammarOf("EPTQF", "+*()a", kLayeredRules);
  const SimplePrecedence sp = simplePrecedence(g.pg);
  // The macro evaluates the streamed faults.front() only when the condition fails, so the empty
  // list of a passing run is not read.
  ASSERT_TRUE(sp.simplePrecedence()) << sp.faults.front();
  expectFunctionsAgree(sp.matrix, precedenceFunctions(sp.matrix));
  const ParseTrace trace = traceSimplePrecedence(g.pg, sp, "a+a");
  ASSERT_TRUE(trace.accepted);
  // The relation is that of the stack top to the next input symbol: ⋖ and ≐ shift, ⋗ reduces. The
  // handle reaches back to the nearest ⋖: in ⊣P+T, P ≐ + and + ≐ T hold together and ⊣ ⋖ P bounds
  // them, so the rule is P → P+T and not P → T. Accepting needs no relation between E and ⊣.
  const std::vector<std::vector<std::string>> expected = {{"⊣", "⋖", "a+a⊣", "перенос"},
                                                          {"⊣a", "⋗", "+a⊣", "свёртка по F → a"},
                                                          {"⊣F", "⋗", "+a⊣", "свёртка по Q → F"},
                                                          {"⊣Q", "⋗", "+a⊣", "свёртка по T → Q"},
                                                          {"⊣T", "⋗", "+a⊣", "свёртка по P → T"},
                                                          {"⊣P", "≐", "+a⊣", "перенос"},
                                                          {"⊣P+", "⋖", "a⊣", "перенос"},
                                                          {"⊣P+a", "⋗", "⊣", "свёртка по F → a"},
                                                          {"⊣P+F", "⋗", "⊣", "свёртка по Q → F"},
                                                          {"⊣P+Q", "⋗", "⊣", "свёртка по T → Q"},
                                                          {"⊣P+T", "⋗", "⊣", "свёртка по P → P+T"},
                                                          {"⊣P", "⋗", "⊣", "свёртка по E → P"},
                                                          {"⊣E", "", "⊣", "допуск"}};
  ASSERT_EQ(trace.steps.size(), expected.size());
  for (std::size_t k = 0; k < expected.size(); ++k) {
    const TraceStep& step = trace.steps[k];
    EXPECT_EQ((std::vector<std::string>{step.stack, step.relation, step.input, step.action}),
              expected[k])
        << "step " << k;
  }
  EXPECT_EQ(trace.tree.nodes[0].symbol, "E");
  EXPECT_EQ(trace.tree.steps, 9);
  const ParseTrace rejected = traceSimplePrecedence(g.pg, sp, "a+");
  EXPECT_FALSE(rejected.accepted);
  EXPECT_EQ(rejected.steps.back().action, "ошибка: ожидается (, a");
}

TEST(SimplePrecedence, FaultsBesidesConflicts) {
  // A handle b fits both S → b and A → b, and an empty right side leaves nothing on the stack to
  // find as a handle. Comparing the whole list also shows that the matrix adds no conflict of its
  // own.
  const TestGrammar g = grammarOf("SA", "ab", {"S=aA", "S=b", "A=b", "A=#"});
  const SimplePrecedence sp = simplePrecedence(g.pg);
  EXPECT_EQ(sp.faults, (std::vector<std::string>{"правила S → b и A → b с одной правой частью",
                                                 "пустое правило A → #"}));
}

// On random grammars for which `analysis` makes a table that `usable` takes,
// `parse` accepts exactly the chains of the language; gives how many there were.
template <class Analysis, class Usable, class Parse>
int grammarsWhoseParsesAcceptTheLanguage(unsigned seed, int wanted, Analysis analysis,
                                         Usable usable, Parse parse) {
  std::mt19937 random(seed);
  int grammars = 0;
  // Ends at `wanted` usable grammars or after 5000 tries, so a seed with few usable ones gives a
  // smaller number, which the callers hold against a lower bound to keep the test from passing on
  // nothing.
  for (int round = 0; round < 5000 && grammars < wanted; ++round) {
    // The minimum length of 1 rules out erasing rules, which both kinds of precedence analysis
    // report as a fault.
    const TestGrammar g = testing::randomGrammar(random, 1);
    const auto table = analysis(g.pg);
    if (!usable(table)) continue;
    ++grammars;
    for (int length = 0; length <= 5; ++length) {
      for (int code = 0; code < 8; ++code) {
        std::string chain;
        // Chains come from the same generator as the grammars, so a change in what `usable` takes
        // also changes the grammars of later rounds.
        for (int i = 0; i < length; ++i) chain += "abc"[random() % 3];
        const bool member = isDerivable(explainChain(g.state, chain).check);
        const ParseTrace trace = parse(g.pg, table, chain);
        EXPECT_EQ(trace.accepted, member) << "round " << round << ", chain «" << chain << "»";
        if (trace.accepted != member) return grammars;
      }
    }
  }
  return grammars;
}

TEST(SimplePrecedence, ParsesAcceptExactlyTheLanguageOfRandomPrecedenceGrammars) {
  EXPECT_GE(grammarsWhoseParsesAcceptTheLanguage(
                2829, 40, [](const ParsingGrammar& pg) { return simplePrecedence(pg); },
                [](const SimplePrecedence& sp) { return sp.simplePrecedence(); },
                [](const ParsingGrammar& pg, const SimplePrecedence& sp, const std::string& chain) {
                  return traceSimplePrecedence(pg, sp, chain);
                }),
            10);
}

TEST(OperatorPrecedence, TheExpressionGrammarsMatrixAndFunctions) {
  const TestGrammar g = grammarOf("ETF", "+*()a", kExpressionRules);
  const OperatorPrecedence op = operatorPrecedence(g.pg);
  EXPECT_EQ(op.notOperator, std::nullopt);
  EXPECT_TRUE(op.conflicts.empty());
  // These sets hold terminals alone. The E in front of + is passed over, so + leads E by E → E+T;
  // the other three come from T and F.
  EXPECT_EQ(columnsText(g.pg, op.leading[0]), "{+, *, (, a}");
  EXPECT_EQ(columnsText(g.pg, op.trailing[1]), "{*, ), a}");
  // By hand: rows the left terminal, columns the right.
  const std::vector<std::string> rows = {"⋗ ⋖ ⋖ ⋗ ⋖ ⋗", "⋗ ⋗ ⋖ ⋗ ⋖ ⋗", "⋖ ⋖ ⋖ ≐ ⋖ ·",
                                         "⋗ ⋗ · ⋗ · ⋗", "⋗ ⋗ · ⋗ · ⋗", "⋖ ⋖ ⋖ · ⋖ ·"};
  // Indices 0 to 5 are +, *, (, ), a and ⊣. The first row reads + ⋗ +, which makes +
  // left-associative, and + ⋖ *, which lets the product be reduced before the sum.
  for (std::uint32_t x = 0; x < 6; ++x) {
    std::string row;
    for (std::uint32_t y = 0; y < 6; ++y) {
      const std::string cell = op.matrix.cellText(x, y);
      row += (y > 0 ? " " : "") + (cell.empty() ? std::string("·") : cell);
    }
    EXPECT_EQ(row, rows[x]) << "row " << op.matrix.name(x);
  }
  EXPECT_EQ(op.matrix.reason(2, 3, Relation::kEqual), "( ≐ ): правило F → (E)");
  const PrecedenceFunctions fg = precedenceFunctions(op.matrix);
  ASSERT_TRUE(fg.exist);
  // Each value is the length of the longest run of > below it: f(*) > g(*) > f(+) > g(+) > f(⊣)
  // has four steps, so f(*) is 4. Pairs without a relation get an order too: f(a) = 4 is less than
  // g(a) = 5 though that cell is blank.
  EXPECT_EQ(fg.f, (std::vector<std::int64_t>{2, 4, 0, 4, 4, 0}));  // + * ( ) a ⊣
  EXPECT_EQ(fg.g, (std::vector<std::int64_t>{1, 3, 5, 0, 5, 0}));
}

TEST(OperatorPrecedence, TheSkeletalTraceAndItsVerdicts) {
  const TestGrammar g = grammarOf("ETF", "+*()a", kExpressionRules);
  const OperatorPrecedence op = operatorPrecedence(g.pg);
  const ParseTrace trace = traceOperatorPrecedence(g.pg, op, "a+a*a");
  ASSERT_TRUE(trace.accepted);
  std::vector<std::string> actions;
  for (const TraceStep& step : trace.steps) actions.push_back(step.stack + " " + step.action);
  // Relations hold between terminals, so nonterminals on the stack are passed over and the unit
  // rules are not applied: F*F is reduced by T → T*F with F in the place of T. At ⊣F+F the next *
  // is shifted because + ⋖ *.
  EXPECT_EQ(actions,
            (std::vector<std::string>{
                "⊣ перенос", "⊣a свёртка по F → a", "⊣F перенос", "⊣F+ перенос",
                "⊣F+a свёртка по F → a", "⊣F+F перенос", "⊣F+F* перенос", "⊣F+F*a свёртка по F → a",
                "⊣F+F*F свёртка по T → T*F", "⊣F+T свёртка по E → E+T", "⊣E допуск"}));
  EXPECT_EQ(trace.steps[3].relation, "⋖");
  // Over +, *, (, ), a up to five symbols, the parse accepts the language.
  const std::string symbols = "+*()a";
  // Tries 1 + 5 + 25 + 125 + 625 + 3125 = 3906 chains; the base 5 digits of code pick the symbols,
  // lowest digit first.
  for (int length = 0; length <= 5; ++length) {
    int count = 1;
    for (int i = 0; i < length; ++i) count *= 5;
    for (int code = 0; code < count; ++code) {
      std::string chain;
      for (int i = 0, c = code; i < length; ++i, c /= 5) chain += symbols[c % 5];
      const bool member = isDerivable(explainChain(g.state, chain).check);
      ASSERT_EQ(traceOperatorPrecedence(g.pg, op, chain).accepted, member) << chain;
    }
  }
}

// The skeleton alone would accept these: "a" reduces by A → a to a
// nonterminal over ⊣, though only S → Aa makes a chain of the language.
TEST(OperatorPrecedence, TheSkeletonAcceptsOnlyWhatTheStartSymbolDerives) {
  // member is checked against the chain parser before the trace runs, so a wrong row shows up as
  // such. lastAction tells the two rejections apart: no rule fits a handle, or the nonterminal
  // left at the end is not derived from the start symbol.
  struct Case {
    const char* name;
    std::string nonterminals;
    std::vector<std::string> rules;
    std::string chain;
    bool member;
    std::string lastAction;
  };
  const Case cases[] = {
      {"a nonterminal that is not the start over the end marker",
       "SA",
       {"S=Aa", "A=b", "A=a"},
       "a",
       false,
       "ошибка: «A» не выводится из целевого символа S"},
      {"the same grammar on a chain of it", "SA", {"S=Aa", "A=b", "A=a"}, "ba", true, "допуск"},
      {"a unit rule between the start and the handle's rule",
       "SAB",
       {"S=B", "B=Bb", "B=b", "A=a"},
       "bb",
       true,
       "допуск"},
      {"a handle whose nonterminal cannot stand where the rule has one",
       "SAB",
       {"S=aA", "S=b", "A=b", "B=aB"},
       "ab",
       true,
       "допуск"},
      {"a handle whose nonterminal is none the rule has there",
       "SAB",
       {"S=Bb", "S=a", "A=a", "B=b", "B=Aa"},
       "ab",
       false,
       "ошибка: нет правила для основы «Nb»"},
      {"an unreachable rule's handle",
       "SAB",
       {"S=Bb", "S=a", "A=a", "B=b", "B=Aa"},
       "b",
       false,
       "ошибка: «B» не выводится из целевого символа S"},
      {"the same grammar on a chain of it",
       "SAB",
       {"S=Bb", "S=a", "A=a", "B=b", "B=Aa"},
       "aab",
       true,
       "допуск"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TestGrammar g = grammarOf(c.nonterminals, "ab", c.rules);
    const OperatorPrecedence op = operatorPrecedence(g.pg);
    ASSERT_TRUE(op.operatorPrecedence());
    ASSERT_EQ(isDerivable(explainChain(g.state, c.chain).check), c.member);
    // One nonterminal may stand where a rule has another if unit rules lead to it: for bb, B is
    // left over ⊣ and passes by S → B. For ab in the fifth row, a becomes A, and S → Bb does not
    // take it because no unit rule leads from B to A.
    const ParseTrace trace = traceOperatorPrecedence(g.pg, op, c.chain);
    EXPECT_EQ(trace.accepted, c.member);
    EXPECT_EQ(trace.steps.back().action, c.lastAction);
  }
}

TEST(OperatorPrecedence, ParsesAcceptExactlyTheLanguageOfRandomOperatorPrecedenceGrammars) {
  EXPECT_GE(grammarsWhoseParsesAcceptTheLanguage(
                2830, 60, [](const ParsingGrammar& pg) { return operatorPrecedence(pg); },
                [](const OperatorPrecedence& op) { return op.operatorPrecedence(); },
                [](const ParsingGrammar& pg, const OperatorPrecedence& op,
                   const std::string& chain) { return traceOperatorPrecedence(pg, op, chain); }),
            20);
}

TEST(OperatorPrecedence, NotAnOperatorGrammar) {
  struct Case {
    std::string name;
    std::vector<std::string> rules;
    std::string fault;
  };
  const std::vector<Case> cases = {
      {"two nonterminals side by side",
       {"S=aAB", "A=a", "B=b"},
       "в правиле S → aAB два нетерминала рядом"},
      {"an erasing rule", {"S=aA", "A=#", "B=b"}, "пустое правило A → #"},
  };
  for (const Case& c : cases) {
    const TestGrammar g = grammarOf("SAB", "ab", c.rules);
    // notOperator is an optional, so a grammar that was let through would give an empty one and
    // fail the comparison with the text.
    EXPECT_EQ(operatorPrecedence(g.pg).notOperator, c.fault) << c.name;
  }
}

TEST(Precedence, BothStopOnTheFlagAndTheBudget) {
  const TestGrammar g = grammarOf("ETF", "+*()a", kExpressionRules);
  std::atomic<bool> stop{true};
  RunControl stopped;
  stopped.stop = &stop;
  EXPECT_EQ(simplePrecedence(g.pg, stopped).status, RunStatus::kCancelled);
  EXPECT_EQ(operatorPrecedence(g.pg, stopped).status, RunStatus::kCancelled);
  RunControl small;
  small.memoryLimit = 1000;  // the 9 × 9 cells and their reasons take more
  EXPECT_EQ(simplePrecedence(g.pg, small).status, RunStatus::kOutOfMemory);
  // This limit has to lie between the cost of the cells and that of cells and reasons together, so
  // a change in how either is charged calls for a new number.
  small.memoryLimit = 3600;  // the 6 × 6 cells fit, their reasons do not
  EXPECT_EQ(operatorPrecedence(g.pg, small).status, RunStatus::kOutOfMemory);
  EXPECT_EQ(operatorPrecedence(g.pg).status, RunStatus::kOk);
}

TEST(PrecedenceFunctions, ACycleForbidsThem) {
  // No cell has two relations, yet functions cannot exist: a ⋗ b, b ⋖ b, b ⋗ a and a ⋖ a ask for
  // f(a) > g(b), g(b) > f(b), f(b) > g(a) and g(a) > f(a), which leads back to f(a).
  PrecedenceMatrix m({"a", "b", "⊣"});
  m.add(0, 0, Relation::kLess, "");
  m.add(0, 1, Relation::kGreater, "");
  m.add(1, 1, Relation::kLess, "");
  m.add(1, 0, Relation::kGreater, "");
  const PrecedenceFunctions fg = precedenceFunctions(m);
  EXPECT_FALSE(fg.exist);
  EXPECT_EQ(cycleText(m, fg), "f(a) > g(b) > f(b) > g(a) > f(a)");
  // The CSV writes ⋖ and ⋗ as plain < and >, and ⊣ keeps its row and column though it has no
  // relations.
  EXPECT_EQ(precedenceCsv(m), ",a,b,⊣\na,<,>,\nb,>,<,\n⊣,,,\n");
}

}  // namespace
}  // namespace chaingen
