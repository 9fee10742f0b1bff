// The chain explorer's model: what it reads off the chain parser (the
// verdict and count lines, both derivations of both trees, the copied text,
// the nodes the trees do not share), and the tidy layout, also for a tree far
// deeper than any stack would allow a recursive walk.

#include <QtTest>
#include <algorithm>
#include <string>
#include <vector>

#include "grammar/core/validation.h"
#include "ui/explorer/explorer_model.h"

using namespace chaingen;
using namespace chaingen::ui;

namespace {

// One grammar as the tests write it. Length and depth stay text, because readGrammar parses them
// the way it parses the other input. The members point at string literals and copy nothing, so a
// Grammar must not be built from temporary strings.
struct Grammar {
  const char* nonterminals;
  const char* terminals;
  const char* length;
  const char* depth;
  QList<QPair<const char*, const char*>> rules;
};

// Starts from sampleInput, so any field a Grammar lacks keeps its sample value. The sample's own
// rules are cleared first, or they would mix with the ones under test. A grammar that readGrammar
// rejects ends the whole test program through qFatal instead of failing one row.
GrammarState readState(const Grammar& grammar) {
  RunInput input = sampleInput();
  input.nonterminals = grammar.nonterminals;
  input.terminals = grammar.terminals;
  input.chainLength = grammar.length;
  input.depth = grammar.depth;
  input.rules.clear();
  for (const auto& [left, right] : grammar.rules) input.rules.push_back({left, right});
  GrammarState state;
  if (const auto fault = readGrammar(input, state)) qFatal("bad grammar: %s", fault->c_str());
  return state;
}

// Each form holds at most one nonterminal, at its right end. Length 5 is what makes the six-symbol
// chain below too long.
const Grammar kSample = {
    "SA", "ab", "5", "10", {{"S", "aA"}, {"S", "bS"}, {"A", "aA"}, {"A", "a"}}};
// S → SS can group the same symbols in several ways: "aaa" has 2 trees, "aaaa" has 5.
const Grammar kAmbiguous = {"S", "a", "5", "10", {{"S", "SS"}, {"S", "a"}}};
// Gives n times a, then n times b. The rule S → # erases S, so the empty chain belongs to the
// language too.
const Grammar kErasing = {"S", "ab", "6", "10", {{"S", "aSb"}, {"S", "#"}}};

// A derivation as "form form ...", the start symbol first.
QString forms(const TreeDerivation& derivation) {
  // derivationText ends each form with a newline. Trimming drops the last one before the rest
  // become spaces, so "S\naSb\nab\n" turns into "S aSb ab".
  return QString::fromStdString(derivationText(derivation)).trimmed().replace('\n', ' ');
}

// S → S → ... → S → a, `depth` unit steps deep, in preorder.
ParseTree unitChain(int depth) {
  ParseTree tree;
  // The bound is inclusive: depth 2 gives three nodes, S, S and a, with the terminal last.
  for (int node = 0; node <= depth; ++node) {
    ParseNode current;
    current.kind = node < depth ? ParseNode::Kind::kNonterminal : ParseNode::Kind::kTerminal;
    current.symbol = node < depth ? "S" : "a";
    // The root gets parent -1. In preorder an only child directly follows its parent, hence node -
    // 1 here and node + 1 for the child.
    current.parent = node - 1;
    if (node < depth) current.children = {static_cast<std::uint32_t>(node + 1)};
    tree.nodes.push_back(current);
  }
  return tree;
}

}  // namespace

// Lets a Grammar be stored in a test table column and fetched again. The macro specialises a
// global template, so it has to stay outside the unnamed namespace.
Q_DECLARE_METATYPE(Grammar)

class ExplorerModelTest : public QObject {
  Q_OBJECT

 private slots:
  // QtTest pairs a slot with its table by the _data suffix, so both names must change together.
  void reportsWhatTheParserFinds_data();
  void reportsWhatTheParserFinds();
  void twoTreesAreDescribedAgainstEachOther();
  void stepsRewriteTheFormBefore();
  void layoutCentresParentsAndLinesUpLeaves_data();
  void layoutCentresParentsAndLinesUpLeaves();
  void deepTreesNeedNoRecursion();
};

void ExplorerModelTest::reportsWhatTheParserFinds_data() {
  QTest::addColumn<Grammar>("grammar");
  QTest::addColumn<QString>("chain");
  QTest::addColumn<QString>("verdict");
  QTest::addColumn<QString>("count");
  QTest::addColumn<QString>("leftmost");
  QTest::addColumn<QString>("rightmost");

  QTest::newRow("listed") << kSample << "baa"
                          << "Цепочка выводится за 3 шага"
                          << "Деревьев вывода: 1"
                          << "S bS baA baa"
                          << "S bS baA baa";
  // Being longer than the limit does not reject the chain: the verdict gains a clause, while the
  // tree count and both derivations are still given.
  QTest::newRow("too long") << kSample << "aaaaaa"
                            << "Цепочка выводится за 6 шагов, но её длина 6 больше длины цепочек 5"
                            << "Деревьев вывода: 1"
                            << "S aA aaA aaaA aaaaA aaaaaA aaaaaa"
                            << "S aA aaA aaaA aaaaA aaaaaA aaaaaa";
  // Once S → aA has produced the first a, only A is left, and A never yields b.
  QTest::newRow("not in the language") << kSample << "ab"
                                       << "Цепочка не выводится в этой грамматике"
                                       << ""
                                       << ""
                                       << "";
  QTest::newRow("foreign symbol") << kSample << "aXa"
                                  << "Символ «X» не входит в терминальный алфавит"
                                  << ""
                                  << ""
                                  << "";
  // The third step erases the S in aaSbb. With a single nonterminal in each form, leftmost and
  // rightmost derivations coincide.
  QTest::newRow("erasing, both directions") << kErasing << "aabb"
                                            << "Цепочка выводится за 3 шага"
                                            << "Деревьев вывода: 1"
                                            << "S aSb aaSbb aabb"
                                            << "S aSb aaSbb aabb";
  // A form with no symbols left is written as #, not as a blank line.
  QTest::newRow("empty chain") << kErasing << ""
                               << "Цепочка выводится за 1 шаг"
                               << "Деревьев вывода: 1"
                               << "S #"
                               << "S #";
}

void ExplorerModelTest::reportsWhatTheParserFinds() {
  QFETCH(Grammar, grammar);
  QFETCH(QString, chain);
  QFETCH(QString, verdict);
  QFETCH(QString, count);
  QFETCH(QString, leftmost);
  QFETCH(QString, rightmost);

  // The status says that the analysis ran, not that the chain can be derived: rejected chains also
  // expect kOk.
  const ChainReport report = analyseChain(readState(grammar), chain.toStdString());
  QCOMPARE(report.status, RunStatus::kOk);
  QCOMPARE(QString::fromStdString(report.verdictText), verdict);
  QCOMPARE(QString::fromStdString(report.countText), count);
  QCOMPARE(forms(report.first.leftmost), leftmost);
  QCOMPARE(forms(report.first.rightmost), rightmost);
  // With one tree or none there is nothing to compare, so the second tree and the difference flags
  // both stay empty.
  QVERIFY(report.second.empty());
  QVERIFY(report.first.differing.empty());
}

void ExplorerModelTest::twoTreesAreDescribedAgainstEachOther() {
  const ChainReport report = analyseChain(readState(kAmbiguous), "aaa");
  QCOMPARE(QString::fromStdString(report.countText), QString("Деревьев вывода: 2"));
  QVERIFY(!report.second.empty());
  // (aa)a and a(aa), in either order.
  QStringList both = {forms(report.first.leftmost), forms(report.second.leftmost)};
  // Sorting makes the check independent of which tree comes first. Capital S sorts before a, so
  // the form list with SSS leads.
  both.sort();
  QCOMPARE(both, QStringList({"S SS SSS aSS aaS aaa", "S SS aS aSS aaS aaa"}));
  for (const ExplorerTree* tree : {&report.first, &report.second}) {
    // One flag per node, with both values present: the two trees differ somewhere but also have
    // nodes in common.
    QCOMPARE(tree->differing.size(), tree->tree.nodes.size());
    QVERIFY(std::count(tree->differing.begin(), tree->differing.end(), true) > 0);
    QVERIFY(std::count(tree->differing.begin(), tree->differing.end(), false) > 0);
  }
}

void ExplorerModelTest::stepsRewriteTheFormBefore() {
  const ChainReport report = analyseChain(readState(kErasing), "ab");
  const TreeDerivation& derivation = report.first.rightmost;
  QCOMPARE(derivation.steps.size(), std::size_t(2));
  // Step i rewrites formBefore(i). Step 0 starts from S and gives aSb; step 1 replaces the S at
  // zero-based position 1 and gives ab.
  QCOMPARE(formBefore(derivation, 0), std::string("S"));
  QCOMPARE(formBefore(derivation, 1), std::string("aSb"));
  QCOMPARE(derivation.steps[1].position, std::size_t(1));
  QCOMPARE(ruleText(report.first.tree.nodes[derivation.steps[1].node]), std::string("S → #"));
  QCOMPARE(derivationText(derivation), std::string("S\naSb\nab\n"));
}

void ExplorerModelTest::layoutCentresParentsAndLinesUpLeaves_data() {
  QTest::addColumn<Grammar>("grammar");
  QTest::addColumn<QString>("chain");
  QTest::newRow("sample") << kSample << "bbaaa";
  QTest::newRow("erasing") << kErasing << "aaabbb";
  QTest::newRow("ambiguous") << kAmbiguous << "aaaaa";
}

void ExplorerModelTest::layoutCentresParentsAndLinesUpLeaves() {
  QFETCH(Grammar, grammar);
  QFETCH(QString, chain);
  const ParseTree tree = analyseChain(readState(grammar), chain.toStdString()).first.tree;
  // Also guards the code below, since max_element on an empty vector would return an end iterator
  // that must not be dereferenced.
  QVERIFY(!tree.empty());
  const TreeLayout layout = layoutTree(tree);

  std::vector<int> depths(tree.nodes.size(), 0);
  // One pass is enough because a parent's index is lower than its children's. It starts at 1, as
  // the root has no parent to look up.
  for (std::size_t node = 1; node < tree.nodes.size(); ++node)
    depths[node] = depths[static_cast<std::size_t>(tree.nodes[node].parent)] + 1;
  QCOMPARE(layout.rowCount, *std::max_element(depths.begin(), depths.end()) + 1);
  // Counts leaves in index order, which must be their order in the chain, and ends as the expected
  // leafCount.
  int leaf = 0;
  for (std::size_t node = 0; node < tree.nodes.size(); ++node) {
    const ParseNode& current = tree.nodes[node];
    if (current.children.empty()) {
      // Leaves, in the chain's order, one slot each, all on the bottom row.
      QCOMPARE(layout.columns[node], double(leaf++));
      QCOMPARE(layout.rows[node], layout.rowCount - 1);
    } else {
      QCOMPARE(layout.rows[node], depths[node]);
      // Only the outer children count. For "bbaaa" the lowest A stands over leaf 4, the A above it
      // at (3 + 4) / 2 = 3.5, and the S above that at (2 + 3.5) / 2 = 2.75.
      const double first = layout.columns[current.children.front()];
      const double last = layout.columns[current.children.back()];
      QCOMPARE(layout.columns[node], (first + last) / 2);
    }
  }
  QCOMPARE(layout.leafCount, leaf);
  // Nodes on one row never share a place.
  for (std::size_t a = 0; a < tree.nodes.size(); ++a)
    for (std::size_t b = a + 1; b < tree.nodes.size(); ++b)
      if (layout.rows[a] == layout.rows[b]) QVERIFY(layout.columns[a] != layout.columns[b]);
}

void ExplorerModelTest::deepTreesNeedNoRecursion() {
  constexpr int kDepth = 300000;
  ChainReport report;
  report.first.tree = unitChain(kDepth);
  // One level shorter, so the trees cannot be equal and the comparison has to walk down the full
  // depth. Building them by hand bypasses the parser.
  report.second.tree = unitChain(kDepth - 1);
  describeTrees(report, "#");
  // Each of the kDepth nonterminals is expanded once; the terminal adds a node but no step.
  QCOMPARE(report.first.leftmost.steps.size(), std::size_t(kDepth));
  QCOMPARE(report.first.differing.size(), std::size_t(kDepth + 1));
  const TreeLayout layout = layoutTree(report.first.tree);
  QCOMPARE(layout.rowCount, kDepth + 1);
  QCOMPARE(layout.leafCount, 1);
  // The only leaf is in column 0, and centring over a single child carries that 0 up to the root.
  QCOMPARE(layout.columns.front(), 0.0);
  QCOMPARE(layout.rows.back(), kDepth);
}

QTEST_GUILESS_MAIN(ExplorerModelTest)
#include "tst_explorer_model.moc"
