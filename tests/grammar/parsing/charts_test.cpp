// The CYK table and the Earley chart: a CYK table worked by hand, an Earley
// chart whose empty rule the textbook version gets wrong, and on random
// grammars both parsers' verdicts, trees and (for CYK) tree counts against
// the chain parser.
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "grammar/core/saturating.h"
#include "grammar/explain/chain_parser.h"
#include "grammar/parsing/cyk.h"
#include "grammar/parsing/earley.h"
#include "grammar/transform/cyk_grammar.h"
#include "tests/grammar/parsing/parsing_test_support.h"

namespace chaingen {
namespace {

using testing::grammarOf;
using testing::TestGrammar;

std::set<std::string> namesIn(const CnfGrammar& cnf, const std::vector<CykEntry>& cell) {
  std::set<std::string> out;
  for (const CykEntry& e : cell) out.insert(cnf.nonterminalNames[e.nonterminal]);
  return out;
}

// What every tree of `chain` must be: leaves spelling it, each inner node's
// children spelling its rule's right side, spans that fit.
void expectTreeOf(const ParseTree& tree, const std::string& chain, const std::string& start,
                  const std::string& emptySymbol) {
  ASSERT_FALSE(tree.empty());
  EXPECT_EQ(tree.nodes[0].symbol, start);
  EXPECT_EQ(tree.nodes[0].begin, 0u);
  EXPECT_EQ(tree.nodes[0].end, chain.size());
  std::string leaves;
  std::int64_t inner = 0;
  for (const ParseNode& node : tree.nodes) {
    if (node.kind == ParseNode::Kind::kTerminal) leaves += node.symbol;
    if (node.kind != ParseNode::Kind::kNonterminal) continue;
    ++inner;
    std::string right;
    std::uint32_t at = node.begin;
    for (const std::uint32_t c : node.children) {
      right += tree.nodes[c].symbol;
      EXPECT_EQ(tree.nodes[c].begin, at);
      at = tree.nodes[c].end;
    }
    EXPECT_EQ(at, node.end);
    EXPECT_EQ(right, node.rhs.empty() ? emptySymbol : node.rhs) << node.symbol;
  }
  EXPECT_EQ(leaves, chain);
  EXPECT_EQ(tree.steps, inner);
}

// The Hopcroft–Motwani–Ullman example: S → AB | BC, A → BA | a,
// B → CC | b, C → AB | a, and the chain baaba. The cells by hand, (i, j)
// for the symbols i .. j-1.
TEST(Cyk, TheTableOfAFiveSymbolChainWorkedByHand) {
  const TestGrammar g =
      grammarOf("SABC", "ab", {"S=AB", "S=BC", "A=BA", "A=a", "B=CC", "B=b", "C=AB", "C=a"});
  const CykGrammar cnf = cykGrammar(g.workbench);
  ASSERT_EQ(cnf.error, std::nullopt);
  const CykTable table = cykTable(cnf.grammar, "baaba");
  ASSERT_EQ(table.status, RunStatus::kOk);
  struct Cell {
    std::uint32_t from, to;
    std::set<std::string> names;
  };
  const std::vector<Cell> cells = {
      {0, 1, {"B"}}, {1, 2, {"A", "C"}},      {2, 3, {"A", "C"}},
      {3, 4, {"B"}}, {4, 5, {"A", "C"}},      {0, 2, {"S", "A"}},
      {1, 3, {"B"}}, {2, 4, {"S", "C"}},      {3, 5, {"S", "A"}},
      {0, 3, {}},    {1, 4, {"B"}},           {2, 5, {"B"}},
      {0, 4, {}},    {1, 5, {"S", "A", "C"}}, {0, 5, {"S", "A", "C"}},
  };
  for (const Cell& cell : cells) {
    EXPECT_EQ(namesIn(cnf.grammar, table.cell(cell.from, cell.to)), cell.names)
        << "(" << cell.from << ", " << cell.to << ")";
  }
  EXPECT_TRUE(table.accepted);
  // S over the whole chain: S → BC split after b, S → AB split after ba.
  const std::vector<CykWay> ways = cykWays(cnf.grammar, table, 0, 5, cnf.grammar.start);
  ASSERT_EQ(ways.size(), 2u);
  EXPECT_EQ(cnf.grammar.ruleText(ways[0].rule), "S → BC");
  EXPECT_EQ(ways[0].split, 1u);
  EXPECT_EQ(cnf.grammar.ruleText(ways[1].rule), "S → AB");
  EXPECT_EQ(ways[1].split, 2u);
  // Already in normal form, so the tree is the grammar's own.
  const ParseTree original = originalTree(table.tree, cnf.grammar, g.workbench);
  expectTreeOf(original, "baaba", "S", "#");
  EXPECT_EQ(treeText(original), treeText(table.tree));
  EXPECT_FALSE(cykTable(cnf.grammar, "bb").accepted);
  EXPECT_EQ(cykTable(cnf.grammar, "bxa").foreignAt, 1u);
}

TEST(Cyk, TheTreeIsMappedBackWhenTheConversionOnlySplitRightSides) {
  const TestGrammar g = grammarOf("S", "ab", {"S=aSb", "S=ab"});
  const CykGrammar cnf = cykGrammar(g.workbench);
  ASSERT_EQ(cnf.error, std::nullopt);
  const CykTable table = cykTable(cnf.grammar, "aabb");
  ASSERT_TRUE(table.accepted);
  EXPECT_EQ(table.trees, 1u);
  const ParseTree original = originalTree(table.tree, cnf.grammar, g.workbench);
  expectTreeOf(original, "aabb", "S", "#");
  EXPECT_EQ(treeText(original), "S → aSb\n  a\n  S → ab\n    a\n    b\n  b\n");
  // Removing a unit rule changes the rules: no tree of the original then.
  const TestGrammar unit = grammarOf("SA", "a", {"S=A", "A=a"});
  const CykGrammar unitCnf = cykGrammar(unit.workbench);
  const CykTable unitTable = cykTable(unitCnf.grammar, "a");
  ASSERT_TRUE(unitTable.accepted);
  EXPECT_TRUE(originalTree(unitTable.tree, unitCnf.grammar, unit.workbench).empty());
}

TEST(Cyk, TheEmptyChainIsInTheLanguageWhenTheStartErases) {
  const TestGrammar g = grammarOf("S", "ab", {"S=aSb", "S=#"});
  const CykGrammar cnf = cykGrammar(g.workbench);
  ASSERT_EQ(cnf.error, std::nullopt);
  EXPECT_TRUE(cykTable(cnf.grammar, "").accepted);
  EXPECT_TRUE(cykTable(cnf.grammar, "#").accepted);
  EXPECT_TRUE(cykTable(cnf.grammar, "aabb").accepted);
  EXPECT_FALSE(cykTable(cnf.grammar, "aab").accepted);
}

TEST(Cyk, StopsOnTheFlagAndTheBudget) {
  const TestGrammar g = grammarOf("S", "a", {"S=SS", "S=a"});
  const CykGrammar cnf = cykGrammar(g.workbench);
  const std::string chain(300, 'a');
  std::atomic<bool> stop{true};
  RunControl control;
  control.stop = &stop;
  EXPECT_EQ(cykTable(cnf.grammar, chain, control).status, RunStatus::kCancelled);
  RunControl small;
  small.memoryLimit = 100000;
  EXPECT_EQ(cykTable(cnf.grammar, chain, small).status, RunStatus::kOutOfMemory);
  // Catalan many trees: the count saturates instead of wrapping round.
  EXPECT_EQ(cykTable(cnf.grammar, chain).trees, kSaturated);
}

// S → ABC, A → a, B → CB | ε, C → ε on the chain a: B and C derive the
// empty piece at the end, and S → AB·C joins S₁ after C → ·, 1 was
// completed, so the textbook chart never moves it past C and rejects a.
TEST(Earley, TheEmptyRuleCompletionCaseTheTextbookVersionGetsWrong) {
  const TestGrammar g = grammarOf("SABC", "a", {"S=ABC", "A=a", "B=CB", "B=#", "C=#"});
  const EarleyChart chart = earleyChart(g.pg, "a");
  ASSERT_EQ(chart.status, RunStatus::kOk);
  ASSERT_EQ(chart.sets.size(), 2u);
  EXPECT_TRUE(chart.accepted);
  std::set<std::string> s1;
  for (const EarleyItem& item : chart.sets[1]) s1.insert(earleyItemText(g.pg, item));
  const std::set<std::string> expected = {"A → a·, 0",   "S → A·BC, 0", "B → ·CB, 1", "B → ·, 1",
                                          "C → ·, 1",    "B → C·B, 1",  "B → CB·, 1", "S → AB·C, 0",
                                          "S → ABC·, 0", "S′ → S·, 0"};
  EXPECT_EQ(s1, expected);
  expectTreeOf(chart.tree, "a", "S", "#");
  // Every item says where it came from, and its origins come before it.
  for (std::uint32_t j = 0; j < chart.sets.size(); ++j) {
    for (std::uint32_t x = 0; x < chart.sets[j].size(); ++x) {
      const EarleyItem& item = chart.sets[j][x];
      if (item.how == EarleyItem::How::kStart) continue;
      EXPECT_FALSE(earleyOriginText(g.pg, chart, item).empty());
      EXPECT_LE(item.from.set, j);
      if (item.how == EarleyItem::How::kComplete) {
        EXPECT_EQ(item.by.set, j);
      }
    }
  }
  const EarleyItem& scanned = chart.sets[1][0];
  EXPECT_EQ(earleyOriginText(g.pg, chart, scanned), "сканирование из S₀: A → ·a, 0");
}

TEST(Earley, RejectsAndStopsWhereTheChainCannotGoOn) {
  const TestGrammar g = grammarOf("S", "ab", {"S=aSb", "S=#"});
  EXPECT_TRUE(earleyChart(g.pg, "aabb").accepted);
  EXPECT_TRUE(earleyChart(g.pg, "").accepted);
  const EarleyChart broken = earleyChart(g.pg, "abab");
  EXPECT_FALSE(broken.accepted);
  EXPECT_EQ(broken.sets.size(), 3u);  // S₂ has no item that reads the second a
  EXPECT_EQ(earleyChart(g.pg, "axb").foreignAt, 1u);
  std::atomic<bool> stop{true};
  RunControl control;
  control.stop = &stop;
  EXPECT_EQ(earleyChart(g.pg, "aabb", control).status, RunStatus::kCancelled);
}

// S → Xa, X → YY, Y → ZZ, …: the one tree of "a" doubles with every level
// over the empty piece, so the tree, not the chart, is what outgrows the budget.
TEST(Earley, TheTreeIsChargedToTheBudget) {
  const std::string levels = "ABCDEFGHIJKLMNOP";
  std::vector<std::string> rules{"S=Aa"};
  for (std::size_t i = 0; i + 1 < levels.size(); ++i) {
    rules.push_back(std::string(1, levels[i]) + "=" + std::string(2, levels[i + 1]));
  }
  rules.push_back(std::string(1, levels.back()) + "=#");
  const TestGrammar g = grammarOf("S" + levels, "a", rules);
  RunControl small;
  small.memoryLimit = 1 << 20;
  EXPECT_EQ(earleyChart(g.pg, "a", small).status, RunStatus::kOutOfMemory);
  const EarleyChart chart = earleyChart(g.pg, "a");
  ASSERT_TRUE(chart.accepted);
  // S and a, the full binary tree of A … P, and an empty leaf under every P.
  EXPECT_EQ(chart.tree.nodes.size(),
            2 + ((std::size_t{1} << levels.size()) - 1) + (std::size_t{1} << (levels.size() - 1)));
}

// The CNF grammar as rule lines, for the chain parser's count of its trees.
TestGrammar asTestGrammar(const CnfGrammar& cnf) {
  std::string nonterminals = cnf.nonterminalNames[cnf.start], terminals;
  for (std::uint32_t a = 0; a < cnf.nonterminalNames.size(); ++a) {
    if (a != cnf.start) nonterminals += cnf.nonterminalNames[a];
  }
  for (const std::string& name : cnf.terminalNames) terminals += name;
  std::vector<std::string> rules;
  for (std::uint32_t r = 0; r < cnf.rules.size(); ++r) {
    rules.push_back(cnf.nonterminalNames[cnf.rules[r].left] + "=" +
                    (cnf.rules[r].first == kNoSymbol ? std::string("#") : cnf.rightText(r)));
  }
  return grammarOf(nonterminals, terminals, rules);
}

TEST(Charts, VerdictsTreesAndCountsAgreeWithTheChainParser) {
  std::mt19937 random(2828);
  int accepted = 0, mapped = 0;
  for (int round = 0; round < 200; ++round) {
    const TestGrammar g = testing::randomGrammar(random);
    const CykGrammar cnf = cykGrammar(g.workbench);
    ASSERT_EQ(cnf.error, std::nullopt);
    for (int length = 0; length <= 5; ++length) {
      std::string chain;
      for (int i = 0; i < length; ++i) chain += "abc"[random() % 3];
      SCOPED_TRACE("round " + std::to_string(round) + ", chain «" + chain + "»");
      const bool member = isDerivable(explainChain(g.state, chain).check);
      const CykTable table = cykTable(cnf.grammar, chain);
      const EarleyChart chart = earleyChart(g.pg, chain);
      ASSERT_EQ(table.accepted, member);
      ASSERT_EQ(chart.accepted, member);
      if (!member) continue;
      ++accepted;
      expectTreeOf(chart.tree, chain, "S", "#");
      const TestGrammar cnfGrammar = asTestGrammar(cnf.grammar);
      const ChainCheck cnfCheck = explainChain(cnfGrammar.state, chain).check;
      ASSERT_EQ(cnfCheck.trees.kind, TreeCount::Kind::kExact);
      EXPECT_EQ(table.trees, cnfCheck.trees.value);
      const ParseTree original = originalTree(table.tree, cnf.grammar, g.workbench);
      if (!original.empty()) {
        ++mapped;
        expectTreeOf(original, chain, "S", "#");
      }
    }
  }
  EXPECT_GT(accepted, 100);
  EXPECT_GT(mapped, 10);
}

}  // namespace
}  // namespace chaingen
