// LR automata and tables: state counts and conflict cells on the textbook
// grammars, LALR(1) lookaheads against a merge of the canonical LR(1) states
// (made only here) on random grammars, and every conflict-free table's
// traces against the chain parser's verdicts.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>

#include "grammar/explain/chain_parser.h"
#include "grammar/parsing/conflict_prefix.h"
#include "grammar/parsing/parse_trace.h"
#include "tests/grammar/parsing/parsing_test_support.h"
#include "tests/param_rows.h"

namespace chaingen {
namespace {

using param_rows::PrintTo;  // rows print as their names

using testing::grammarOf;

// "state column kind rules", e.g. "2 * SR T → F" or "4 - RR A → c|B → c".
std::vector<std::string> conflictLines(const ParsingGrammar& pg, const LrTable& table) {
  // Keeps the order of table.conflicts and of each conflict's rules, so a comparison with a fixed
  // list pins that order too; a table without conflicts gives an empty list.
  std::vector<std::string> out;
  for (const LrConflict& c : table.conflicts) {
    // A conflict with kNoSymbol as its column holds whatever the next input symbol is, as in the
    // LR(0) expectations, and prints "-" in place of a column name.
    std::string line = std::to_string(c.state) + " " +
                       (c.column == kNoSymbol ? std::string("-") : pg.columnName(c.column)) + " " +
                       (c.kind == LrConflict::Kind::kShiftReduce ? "SR " : "RR ");
    for (std::size_t k = 0; k < c.rules.size(); ++k) {
      line += (k > 0 ? "|" : "") + pg.ruleText(c.rules[k]);
    }
    out.push_back(line);
  }
  return out;
}

struct LrCase {
  const char* name;
  const char* nonterminals;
  const char* terminals;
  std::vector<std::string> rules;
  // lr0States is expected of the LR(0), SLR(1) and LALR(1) parsers alike, since these differ in
  // lookaheads and not in states; lr1States is for the canonical LR(1) parser.
  std::size_t lr0States, lr1States;
  std::vector<std::string> lr0, slr1, lalr1, lr1;  // conflict lines
};

class TextbookGrammars : public ::testing::TestWithParam<LrCase> {};

TEST_P(TextbookGrammars, StateCountsAndConflicts) {
  const LrCase& c = GetParam();
  const testing::TestGrammar g = grammarOf(c.nonterminals, c.terminals, c.rules);
  const FirstFollow ff = firstFollow(g.pg);
  const std::pair<LrKind, const std::vector<std::string>*> kinds[] = {{LrKind::kLr0, &c.lr0},
                                                                      {LrKind::kSlr1, &c.slr1},
                                                                      {LrKind::kLalr1, &c.lalr1},
                                                                      {LrKind::kLr1, &c.lr1}};
  for (const auto& [kind, expected] : kinds) {
    SCOPED_TRACE(std::string(lrKindTitle(kind)));
    const LrParser parser = lrParser(g.pg, ff, kind);
    EXPECT_EQ(parser.automaton.states.size(), kind == LrKind::kLr1 ? c.lr1States : c.lr0States);
    EXPECT_EQ(conflictLines(g.pg, parser.table), *expected);
  }
}

// In Expressions, state 2 holds E → T· and T → T·*F; * is not in FOLLOW(E), so SLR(1) drops the
// LR(0) conflict. In AssignmentsLalrButNotSlr, = enters FOLLOW(R) through L → *R, but in state 2
// the rule R → L can be followed by ⊣ alone. In Lr1ButNotLalr two LR(1) states share the core A →
// c·, B → c· with d and e swapped; merging them gives 13 states for 14 and conflicts on both d and
// e.
INSTANTIATE_TEST_SUITE_P(Grammars, TextbookGrammars,
                         ::testing::Values(LrCase{"Expressions",
                                                  "ETF",
                                                  "+*()a",
                                                  {"E=E+T", "E=T", "T=T*F", "T=F", "F=(E)", "F=a"},
                                                  12,
                                                  22,
                                                  {"2 - SR E → T", "9 - SR E → E+T"},
                                                  {},
                                                  {},
                                                  {}},
                                           LrCase{"AssignmentsLalrButNotSlr",
                                                  "SLR",
                                                  "=*a",
                                                  {"S=L=R", "S=R", "L=*R", "L=a", "R=L"},
                                                  10,
                                                  14,
                                                  {"2 - SR R → L"},
                                                  {"2 = SR R → L"},
                                                  {},
                                                  {}},
                                           LrCase{
                                               "Lr1ButNotLalr",
                                               "SAB",
                                               "abcde",
                                               {"S=aAd", "S=bBd", "S=aBe", "S=bAe", "A=c", "B=c"},
                                               13,
                                               14,
                                               {"6 - RR A → c|B → c"},
                                               {"6 d RR A → c|B → c", "6 e RR A → c|B → c"},
                                               {"6 d RR A → c|B → c", "6 e RR A → c|B → c"},
                                               {}},
                                           LrCase{"ShiftReduceAndReduceReduceInOneCell",
                                                  "SAB",
                                                  "acx",
                                                  {"S=xAa", "S=xBa", "S=xac", "A=#", "B=#"},
                                                  9,
                                                  9,
                                                  {"2 - SR A → #|B → #", "2 - RR A → #|B → #"},
                                                  {"2 a SR A → #|B → #", "2 a RR A → #|B → #"},
                                                  {"2 a SR A → #|B → #", "2 a RR A → #|B → #"},
                                                  {"2 a SR A → #|B → #", "2 a RR A → #|B → #"}},
                                           LrCase{"AcceptingCountsAsAReduce",
                                                  "SB",
                                                  "a",
                                                  {"S=B", "S=a", "B=S"},
                                                  4,
                                                  4,
                                                  {"1 - RR S′ → S|B → S"},
                                                  {"1 ⊣ RR S′ → S|B → S"},
                                                  {"1 ⊣ RR S′ → S|B → S"},
                                                  {"1 ⊣ RR S′ → S|B → S"}}),
                         [](const auto& row) { return std::string(row.param.name); });

// State numbers appear in conflict lines and traces, so other expectations lean on this order: the
// successors of state 0 on E, T, F, ( and a are states 1 to 5, and + from state 1 leads to 6.
TEST(LrAutomaton, StatesAreNumberedAsTheTextbookNumbersThem) {
  const testing::TestGrammar g =
      grammarOf("ETF", "+*()a", {"E=E+T", "E=T", "T=T*F", "T=F", "F=(E)", "F=a"});
  const FirstFollow ff = firstFollow(g.pg);
  const LrAutomaton lr0 = lr0Automaton(g.pg, ff);
  auto kernel = [&](std::uint32_t s) {
    std::string out;
    for (const std::uint32_t item : lr0.states[s].kernel) out += g.pg.itemText(item) + "; ";
    return out;
  };
  EXPECT_EQ(kernel(1), "E′ → E·; E → E·+T; ");
  EXPECT_EQ(kernel(5), "F → a·; ");
  EXPECT_EQ(kernel(6), "E → E+·T; ");
  EXPECT_EQ(kernel(8), "E → E·+T; F → (E·); ");
  EXPECT_EQ(kernel(11), "F → (E)·; ");
  // The closure of state 0 is E′ → ·E and the six rules with the dot in front, 1 + 6 = 7 items in
  // rule order. The size is asserted first because the next lines index into the vector.
  const std::vector<ClosureItem> items = closureItems(g.pg, ff, lr0, 0);
  ASSERT_EQ(items.size(), 7u);
  EXPECT_EQ(g.pg.itemText(items[2].item), "E → ·T");
  EXPECT_EQ(g.pg.itemText(items[6].item), "F → ·a");
}

TEST(ConflictPrefix, ShortestSymbolPathAndTerminalChain) {
  const testing::TestGrammar g = grammarOf("SLR", "=*a", {"S=L=R", "S=R", "L=*R", "L=a", "R=L"});
  const FirstFollow ff = firstFollow(g.pg);
  const LrParser slr = lrParser(g.pg, ff, LrKind::kSlr1);
  ASSERT_EQ(slr.table.conflicts.size(), 1u);
  const StatePrefixes prefixes(g.pg, slr.automaton);
  const StatePrefix prefix = prefixes.of(slr.table.conflicts[0].state);
  // State 2 is one move on L away from the start. For the chain L gives way to the shortest
  // terminal chain it derives, a by L → a and not *a.
  EXPECT_EQ(g.pg.symbolsText(prefix.symbols), "L");
  ASSERT_TRUE(prefix.chain.has_value());
  EXPECT_EQ(g.pg.symbolsText(*prefix.chain), "a");
  // A state reached only through an unproductive symbol has no chain.
  const testing::TestGrammar u = grammarOf("SU", "ab", {"S=a", "S=Ub", "U=aU"});
  const FirstFollow uff = firstFollow(u.pg);
  const LrAutomaton lr0 = lr0Automaton(u.pg, uff);
  const StatePrefixes uPrefixes(u.pg, lr0);
  // U → aU never ends, so U derives no terminal chain, yet the automaton moves on U from state 0
  // because of S → ·Ub. Such a state has a symbol path and no chain, so chain must be tested
  // before it is read.
  const std::uint32_t afterU = lr0.target(0, u.pg.symbolOf(1));
  ASSERT_NE(afterU, kNoSymbol);
  EXPECT_EQ(u.pg.symbolsText(uPrefixes.of(afterU).symbols), "U");
  EXPECT_FALSE(uPrefixes.of(afterU).chain.has_value());
}

TEST(ParseTrace, LrStepsTreeAndError) {
  const testing::TestGrammar g =
      grammarOf("ETF", "+*()a", {"E=E+T", "E=T", "T=T*F", "T=F", "F=(E)", "F=a"});
  const FirstFollow ff = firstFollow(g.pg);
  const LrParser slr = lrParser(g.pg, ff, LrKind::kSlr1);
  const ParseTrace trace = traceLr(g.pg, slr, "a+a");
  ASSERT_TRUE(trace.accepted);
  // The stack text alternates states and symbols, starting from state 0. The reduction by F → a
  // takes off a and 5, uncovers 0 and follows its move on F to 3.
  EXPECT_EQ(trace.steps[0].stack, "0");
  EXPECT_EQ(trace.steps[0].input, "a+a⊣");
  EXPECT_EQ(trace.steps[0].action, "перенос в 5");
  EXPECT_EQ(trace.steps[1].stack, "0 a 5");
  EXPECT_EQ(trace.steps[1].action, "свёртка по F → a, переход в 3");
  EXPECT_EQ(trace.steps.back().action, "допуск");
  EXPECT_EQ(
      treeText(trace.tree),
      "E → E+T\n  E → T\n    T → F\n      F → a\n        a\n  +\n  T → F\n    F → a\n      a\n");
  // One step for each reduction: F → a, T → F and E → T for the first a, F → a and T → F for the
  // second, then E → E+T.
  EXPECT_EQ(trace.tree.steps, 6);

  // Once a is reduced to E and + is shifted, state 6 (E → E+·T) has moves on ( and a but none on
  // ), so the run ends there and the message lists those two.
  const ParseTrace rejected = traceLr(g.pg, slr, "a+)");
  EXPECT_FALSE(rejected.accepted);
  EXPECT_EQ(rejected.errorState, 6u);
  EXPECT_EQ(rejected.steps.back().action, "ошибка: ожидается (, a");
  const ParseTrace foreign = traceLr(g.pg, slr, "ab");
  EXPECT_FALSE(foreign.accepted);
  EXPECT_EQ(foreign.steps.back().input, "b⊣");
}

TEST(ParseTrace, AGrammarWithoutChainsStopsInsteadOfReducingForever) {
  // No conflict, yet state 2 reduces A → # on every input and comes back.
  const testing::TestGrammar g = grammarOf("SA", "a", {"S=AS", "A=#"});
  const FirstFollow ff = firstFollow(g.pg);
  const LrParser lr0 = lrParser(g.pg, ff, LrKind::kLr0);
  // Moves on S and A follow a reduction and do not depend on input, so A → # has no shift to clash
  // with and the table counts as deterministic. The stack would grow as 0 A 2 A 2 with nothing
  // read.
  ASSERT_TRUE(lr0.table.deterministic());
  const ParseTrace trace = traceLr(g.pg, lr0, "a");
  EXPECT_FALSE(trace.accepted);
  EXPECT_EQ(trace.status, RunStatus::kOk);
  EXPECT_EQ(trace.steps.back().action, "ошибка: разбор не продвигается (цикл без чтения входа)");
}

TEST(ParseTrace, Ll1StepsTreeWithErasingRulesAndError) {
  // X and Y carry the repeated + and * parts, so no rule starts with its own left side; a rule E →
  // E+T would share its LL(1) cells with E → T.
  const testing::TestGrammar g =
      grammarOf("EXTYF", "+*()a", {"E=TX", "X=+TX", "X=#", "T=FY", "Y=*FY", "Y=#", "F=(E)", "F=a"});
  const FirstFollow ff = firstFollow(g.pg);
  const Ll1Table table = ll1Table(g.pg, ff);
  ASSERT_TRUE(table.ll1());
  const ParseTrace trace = traceLl1(g.pg, table, "a");
  ASSERT_TRUE(trace.accepted);
  std::vector<std::string> actions;
  for (const TraceStep& step : trace.steps)
    actions.push_back(step.stack + " | " + step.input + " | " + step.action);
  // The stack top is on the left here, the reverse of the LR traces. A nonterminal on top is
  // replaced by a right side, a terminal is matched and read, and on ⊣ the rules Y → # and X → #
  // are taken because ⊣ is in FOLLOW of both.
  EXPECT_EQ(actions,
            (std::vector<std::string>{"E⊣ | a⊣ | E → TX", "TX⊣ | a⊣ | T → FY", "FYX⊣ | a⊣ | F → a",
                                      "aYX⊣ | a⊣ | совпадение a", "YX⊣ | ⊣ | Y → #",
                                      "X⊣ | ⊣ | X → #", "⊣ | ⊣ | допуск"}));
  EXPECT_EQ(treeText(trace.tree),
            "E → TX\n  T → FY\n    F → a\n      a\n    Y → #\n      #\n  X → #\n    #\n");
  EXPECT_EQ(trace.tree.nodes[0].end, 1u);

  const ParseTrace rejected = traceLl1(g.pg, table, "a*");
  EXPECT_FALSE(rejected.accepted);
  EXPECT_EQ(rejected.steps.back().action, "ошибка: ожидается (, a");
  // The chain # is read as the empty chain, so the input is the end marker alone; E cannot erase
  // and the run is rejected.
  const ParseTrace empty = traceLl1(g.pg, table, "#");
  EXPECT_FALSE(empty.accepted);
  EXPECT_EQ(empty.steps.front().input, "⊣");
}

using testing::randomGrammar;

// A random grammar that is seldom reduced: Z has no rule but Z → Z, ZZ or
// Za now and then (no form it derives starts with a terminal), and B may
// have no rule at all.
testing::TestGrammar randomUnreducedGrammar(std::mt19937& random) {
  std::vector<std::string> rules;
  const std::string symbols = "SABZabc";
  for (const char left : std::string("SAZ")) {
    // The added 1 gives S one to three alternatives, so the start symbol has a rule in each
    // grammar; A and Z get none to two.
    const int alternatives = static_cast<int>(random() % 3) + (left == 'S');
    for (int k = 0; k < alternatives; ++k) {
      const int length = static_cast<int>(random() % 4);
      // With Z in front, the right side of a Z rule is never empty and Z never derives a terminal
      // chain, whatever the up to three symbols after it are.
      std::string right = left == 'Z' ? "Z" : "";
      for (int i = 0; i < length; ++i) right += symbols[random() % symbols.size()];
      rules.push_back(std::string(1, left) + "=" + (right.empty() ? "#" : right));
    }
  }
  if (random() % 2 == 0) rules.push_back("B=b" + std::string(1, symbols[random() % 7]));
  return grammarOf("SABZ", "abc", rules);
}

// The LALR(1) lookaheads against the canonical LR(1) states merged by core,
// on the live LR(0) collection: the same cores, the same reduce rules, and
// each rule's lookaheads the union of the merged states'; and no LR(1) item
// without a lookahead.
void expectLalrIsTheMerge(const testing::TestGrammar& g) {
  const FirstFollow ff = firstFollow(g.pg);
  // In S → ·AZ the items of A would take FIRST(Z⊣) as lookahead, which is empty when Z has no rule
  // but Z → ZZ, so the LR(1) states do not hold them. The live collection must leave them out as
  // well, or its kernels could not be paired with those of the LR(1) states.
  const LrAutomaton lr0 = liveLr0Automaton(g.pg, ff);
  const ReduceLookaheads lalr = lalrLookaheads(g.pg, ff, lr0);
  const LrAutomaton lr1 = lr1Automaton(g.pg, ff);
  std::map<std::vector<std::uint32_t>, std::uint32_t> byKernel;
  for (std::uint32_t s = 0; s < lr0.states.size(); ++s) byKernel[lr0.states[s].kernel] = s;
  ReduceLookaheads merged(lr0.states.size());
  for (std::uint32_t s = 0; s < lr0.states.size(); ++s) {
    merged[s].assign(lr0.states[s].reduceRules.size(), TerminalSet(g.pg.columnCount()));
  }
  std::vector<bool> met(lr0.states.size(), false);
  ClosureReader closures(g.pg, ff, lr1);
  for (std::uint32_t s = 0; s < lr1.states.size(); ++s) {
    const LrState& state = lr1.states[s];
    for (const ClosureItem& item : closures.of(s)) {
      EXPECT_FALSE(item.lookahead.empty()) << "state " << s << ": " << g.pg.itemText(item.item);
    }
    const auto core = byKernel.find(state.kernel);
    // Keeps a missing core from being dereferenced. An ASSERT returns from this helper alone, so
    // the calling test still goes on to its next round.
    ASSERT_NE(core, byKernel.end());
    met[core->second] = true;
    // Set k of the LR(1) state is joined into set k of the LR(0) state, which is right only while
    // both list the same rules in the same order.
    ASSERT_EQ(state.reduceRules, lr0.states[core->second].reduceRules);
    for (std::size_t k = 0; k < state.reduceRules.size(); ++k) {
      merged[core->second][k].unite(state.reduceLookaheads[k]);
    }
  }
  // The loop has shown that each LR(1) core is an LR(0) state; this is the converse, so neither
  // collection has a core the other lacks.
  EXPECT_EQ(std::count(met.begin(), met.end(), false), 0) << "an LR(0) state no LR(1) state has";
  ASSERT_EQ(lalr, merged);
  const LrParser parser = lrParser(g.pg, ff, LrKind::kLalr1);
  EXPECT_EQ(parser.lookaheads, merged);
}

TEST(Lalr, LookaheadsEqualTheMergedLr1States) {
  std::mt19937 random(17);
  for (int round = 0; round < 300; ++round) {
    const testing::TestGrammar g = randomGrammar(random);
    SCOPED_TRACE("round " + std::to_string(round));
    expectLalrIsTheMerge(g);
  }
}

TEST(Lalr, OnGrammarsWithUselessSymbolsTooTheMergedLr1States) {
  std::mt19937 random(2314);
  for (int round = 0; round < 600; ++round) {
    const testing::TestGrammar g = randomUnreducedGrammar(random);
    std::string rules;
    for (const RuleRow& row : g.input.rules) rules += row.left + "=" + row.right + " ";
    SCOPED_TRACE(rules);
    expectLalrIsTheMerge(g);
  }
}

TEST(Traces, AcceptExactlyTheLanguageWhenTheTableHasNoConflict) {
  std::mt19937 random(1717);
  int deterministicTables = 0;
  for (int round = 0; round < 300; ++round) {
    const testing::TestGrammar g = randomGrammar(random);
    const FirstFollow ff = firstFollow(g.pg);
    const Ll1Table ll1 = ll1Table(g.pg, ff);
    std::vector<LrParser> parsers;
    for (const LrKind kind : {LrKind::kLr0, LrKind::kSlr1, LrKind::kLalr1, LrKind::kLr1}) {
      parsers.push_back(lrParser(g.pg, ff, kind));
      // A table with conflicts is taken out again, so the parsers that stay have at most one
      // action a cell and must give the verdict of the language.
      if (!parsers.back().table.deterministic()) parsers.pop_back();
    }
    if (parsers.empty() && !ll1.ll1()) continue;
    ++deterministicTables;
    for (int length = 0; length <= 4; ++length) {
      // Two bits of code pick each symbol, lowest bits first: for length 3, code 9 has the pairs
      // 1, 2, 0 and gives bca.
      for (int code = 0; code < (1 << (2 * length)); ++code) {
        std::string chain;
        for (int i = 0; i < length; ++i) chain += "abcc"[(code >> (2 * i)) & 3];
        // Values 2 and 3 both stand for c, so some chains come up twice. A chain with cc is passed
        // over when its first value is 3; the code with 2 there gives the same chain, so none is
        // lost: for length 2, code 15 is skipped and code 14 still gives cc.
        if (chain.find("cc") != std::string::npos && (code & 3) == 3) continue;
        const bool member = isDerivable(explainChain(g.state, chain).check);
        if (ll1.ll1()) {
          EXPECT_EQ(traceLl1(g.pg, ll1, chain).accepted, member) << "LL(1) " << chain;
        }
        for (const LrParser& parser : parsers) {
          const ParseTrace trace = traceLr(g.pg, parser, chain);
          EXPECT_EQ(trace.accepted, member) << lrKindTitle(parser.kind) << " " << chain;
          if (trace.accepted) {
            EXPECT_EQ(trace.tree.nodes[0].end, chain.size());
          }
        }
      }
    }
  }
  // Counts the grammars with at least one usable table, so that the test cannot pass with next to
  // nothing compared.
  EXPECT_GT(deterministicTables, 50);
}

}  // namespace
}  // namespace chaingen
