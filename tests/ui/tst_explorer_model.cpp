// The chain explorer's model on hand-made trees: the derivation steps in both
// directions (erasing rules included), the text that is copied, the nodes two
// trees do not share, and the tidy layout, also for a tree far deeper than
// any stack would allow a recursive walk.

#include <QtTest>
#include <string>
#include <vector>

#include "ui/explorer_model.h"

using namespace chaingen::ui;

namespace {

// A tree written as (symbol, kind, children) per node; node 0 is the root.
ParseTree makeTree(const std::vector<TreeNode>& nodes) { return ParseTree{nodes}; }

TreeNode nt(const char* symbol, std::vector<int> children) {
  return {symbol, NodeKind::kNonterminal, std::move(children)};
}
TreeNode t(const char* symbol) { return {symbol, NodeKind::kTerminal, {}}; }
TreeNode empty() { return {"#", NodeKind::kEmpty, {}}; }

// S → aA, A → aA, A → a: the chain aaa.
ParseTree sampleTree() {
  return makeTree({nt("S", {1, 2}), t("a"), nt("A", {3, 4}), t("a"), nt("A", {5}), t("a")});
}

// S → AB, A → a, B → #: the chain a, with an erasing rule on the right.
ParseTree erasingTree() {
  return makeTree({nt("S", {1, 2}), nt("A", {3}), nt("B", {4}), t("a"), empty()});
}

// S → SS | a, the chain aaa grouped as (aa)a and as a(aa).
ParseTree leftGrouped() {
  return makeTree({nt("S", {1, 2}), nt("S", {3, 4}), nt("S", {5}), nt("S", {6}), nt("S", {7}),
                   t("a"), t("a"), t("a")});
}
ParseTree rightGrouped() {
  return makeTree({nt("S", {1, 2}), nt("S", {3}), nt("S", {4, 5}), t("a"), nt("S", {6}),
                   nt("S", {7}), t("a"), t("a")});
}

// S → S → ... → S → a, `depth` unit steps deep.
ParseTree unitChain(int depth) {
  ParseTree tree;
  for (int node = 0; node < depth; ++node) tree.nodes.push_back(nt("S", {node + 1}));
  tree.nodes.push_back(t("a"));
  return tree;
}

QString describe(const std::vector<DerivationStep>& steps) {
  QStringList parts;
  for (const DerivationStep& step : steps)
    parts << QString("%1:%2@%3[%4]")
                 .arg(step.node)
                 .arg(QString::fromStdString(step.rule), QString::fromStdString(step.formBefore))
                 .arg(step.position);
  return parts.join(' ');
}

}  // namespace

class ExplorerModelTest : public QObject {
  Q_OBJECT

 private slots:
  void derivationSteps_data();
  void derivationSteps();
  void derivationTextEndsInTheChain_data();
  void derivationTextEndsInTheChain();
  void differingNodesAreThoseTheOtherTreeLacks();
  void identicalTreesDifferNowhere();
  void layoutCentresParentsAndLinesUpLeaves_data();
  void layoutCentresParentsAndLinesUpLeaves();
  void deepTreesNeedNoRecursion();
};

void ExplorerModelTest::derivationSteps_data() {
  QTest::addColumn<ParseTree>("tree");
  QTest::addColumn<bool>("rightmost");
  QTest::addColumn<QString>("steps");  // node:rule@form[position] ...

  QTest::newRow("right-linear, leftmost")
      << sampleTree() << false << "0:S → aA@S[0] 2:A → aA@aA[1] 4:A → a@aaA[2]";
  QTest::newRow("erasing, leftmost")
      << erasingTree() << false << "0:S → AB@S[0] 1:A → a@AB[0] 2:B → #@aB[1]";
  QTest::newRow("erasing, rightmost")
      << erasingTree() << true << "0:S → AB@S[0] 2:B → #@AB[1] 1:A → a@A[0]";
  QTest::newRow("all erased") << makeTree({nt("S", {1}), empty()}) << false << "0:S → #@S[0]";
  QTest::newRow("(aa)a, leftmost")
      << leftGrouped() << false
      << "0:S → SS@S[0] 1:S → SS@SS[0] 3:S → a@SSS[0] 4:S → a@aSS[1] 2:S → a@aaS[2]";
  QTest::newRow("(aa)a, rightmost")
      << leftGrouped() << true
      << "0:S → SS@S[0] 2:S → a@SS[1] 1:S → SS@Sa[0] 4:S → a@SSa[1] 3:S → a@Saa[0]";
  QTest::newRow("no tree") << ParseTree{} << false << "";
}

void ExplorerModelTest::derivationSteps() {
  QFETCH(ParseTree, tree);
  QFETCH(bool, rightmost);
  QFETCH(QString, steps);
  QCOMPARE(describe(chaingen::ui::derivationSteps(tree, rightmost, "#")), steps);
}

void ExplorerModelTest::derivationTextEndsInTheChain_data() {
  QTest::addColumn<ParseTree>("tree");
  QTest::addColumn<bool>("rightmost");
  QTest::addColumn<QString>("text");

  QTest::newRow("sample") << sampleTree() << false << "S\naA\naaA\naaa\n";
  QTest::newRow("erasing, rightmost") << erasingTree() << true << "S\nAB\nA\na\n";
  QTest::newRow("empty chain") << makeTree({nt("S", {1}), empty()}) << false << "S\n#\n";
  QTest::newRow("no tree") << ParseTree{} << false << "";
}

void ExplorerModelTest::derivationTextEndsInTheChain() {
  QFETCH(ParseTree, tree);
  QFETCH(bool, rightmost);
  QFETCH(QString, text);
  QCOMPARE(QString::fromStdString(derivationText(tree, rightmost, "#")), text);
}

void ExplorerModelTest::differingNodesAreThoseTheOtherTreeLacks() {
  // (aa)a and a(aa) share every S over one a; they differ at the root (split
  // 2+1 against 1+2) and at the S over aa, whose places differ.
  const std::vector<bool> left = differingNodes(leftGrouped(), rightGrouped());
  QCOMPARE(left, std::vector<bool>({true, true, false, false, false, false, false, false}));
  const std::vector<bool> right = differingNodes(rightGrouped(), leftGrouped());
  QCOMPARE(right, std::vector<bool>({true, false, true, false, false, false, false, false}));
}

void ExplorerModelTest::identicalTreesDifferNowhere() {
  const std::vector<bool> flags = differingNodes(sampleTree(), sampleTree());
  QCOMPARE(flags, std::vector<bool>(sampleTree().nodes.size(), false));
  // Same shape, another rule at one node: that node and its leaf differ,
  // not the nodes above, whose rules and parts stay the same.
  ParseTree other = sampleTree();
  other.nodes[5].symbol = "b";
  QCOMPARE(differingNodes(other, sampleTree()),
           std::vector<bool>({false, false, false, false, true, true}));
}

void ExplorerModelTest::layoutCentresParentsAndLinesUpLeaves_data() {
  QTest::addColumn<ParseTree>("tree");
  QTest::newRow("sample") << sampleTree();
  QTest::newRow("erasing") << erasingTree();
  QTest::newRow("(aa)a") << leftGrouped();
  QTest::newRow("a(aa)") << rightGrouped();
}

void ExplorerModelTest::layoutCentresParentsAndLinesUpLeaves() {
  QFETCH(ParseTree, tree);
  const TreeLayout layout = layoutTree(tree);
  const std::vector<int> depths = nodeDepths(tree);
  QCOMPARE(layout.rowCount, *std::max_element(depths.begin(), depths.end()) + 1);
  int leaf = 0;
  // Leaves, left to right, take slots 0, 1, 2, ...: walk the tree in order.
  std::vector<int> stack = {0};
  while (!stack.empty()) {
    const int node = stack.back();
    stack.pop_back();
    const TreeNode& current = tree.nodes[static_cast<std::size_t>(node)];
    const auto at = static_cast<std::size_t>(node);
    if (current.children.empty()) {
      QCOMPARE(layout.columns[at], double(leaf++));
      QCOMPARE(layout.rows[at], layout.rowCount - 1);
      continue;
    }
    QCOMPARE(layout.rows[at], depths[at]);
    const double first = layout.columns[static_cast<std::size_t>(current.children.front())];
    const double last = layout.columns[static_cast<std::size_t>(current.children.back())];
    QCOMPARE(layout.columns[at], (first + last) / 2);
    for (auto child = current.children.rbegin(); child != current.children.rend(); ++child)
      stack.push_back(*child);
  }
  QCOMPARE(layout.leafCount, leaf);
  // Nodes on one row never share a place.
  for (std::size_t a = 0; a < tree.nodes.size(); ++a)
    for (std::size_t b = a + 1; b < tree.nodes.size(); ++b)
      if (layout.rows[a] == layout.rows[b]) QVERIFY(layout.columns[a] != layout.columns[b]);
}

void ExplorerModelTest::deepTreesNeedNoRecursion() {
  constexpr int kDepth = 300000;
  const ParseTree deep = unitChain(kDepth);
  const TreeLayout layout = layoutTree(deep);
  QCOMPARE(layout.rowCount, kDepth + 1);
  QCOMPARE(layout.leafCount, 1);
  QCOMPARE(layout.columns.front(), 0.0);
  QCOMPARE(chaingen::ui::derivationSteps(deep, true, "#").size(), std::size_t(kDepth));
  const std::vector<bool> flags = differingNodes(deep, unitChain(kDepth - 1));
  // The deeper tree's last two S and its leaf sit under one more unit step.
  QCOMPARE(std::count(flags.begin(), flags.end(), true), 3);
  QVERIFY(flags[kDepth - 2] && flags[kDepth - 1] && flags[kDepth]);
}

QTEST_GUILESS_MAIN(ExplorerModelTest)
#include "tst_explorer_model.moc"
