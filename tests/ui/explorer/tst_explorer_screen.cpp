// The chain explorer on a real screen (run under Xvfb): after a run of the
// sample grammar, the explorer of one chain is opened from the result list
// and the screen is grabbed; the tree's part of it must show the nonterminals'
// fill, the terminals' boxes and, once a step is chosen, the marked node.
// For an ambiguous chain, the witness tree's differing nodes must show.

#include <QAction>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QListView>
#include <QPixmap>
#include <QRadioButton>
#include <QScreen>
#include <QTableWidget>
#include <QtTest>

#include "tests/ui/form_test_support.h"
#include "ui/explorer/chain_explorer.h"
#include "ui/explorer/explorer_entries.h"
#include "ui/explorer/parse_tree_view.h"

using namespace chaingen::ui;
using namespace chaingen::ui::testing;

namespace {

// Pixels of exactly `colour` inside `area` of the screen.
int countColour(const QImage& screen, const QRect& area, QRgb colour) {
  int count = 0;
  // Clipping keeps pixel() within the image. QRect's right and bottom are inclusive, hence <= in
  // both loops; the mask ignores alpha.
  const QRect inside = area & screen.rect();
  for (int y = inside.top(); y <= inside.bottom(); ++y)
    for (int x = inside.left(); x <= inside.right(); ++x)
      if ((screen.pixel(x, y) & 0xffffff) == (colour & 0xffffff)) ++count;
  return count;
}

QImage grabScreen(QWidget& window) { return window.screen()->grabWindow(0).toImage(); }

// The colours of the tree's drawing.
constexpr QRgb kNonterminalFill = qRgb(0xdb, 0xe8, 0xfb);
constexpr QRgb kTerminalLine = qRgb(0x33, 0x33, 0x33);
constexpr QRgb kStepFill = qRgb(0xff, 0xb3, 0x47);
constexpr QRgb kDifferingFill = qRgb(0xf8, 0xc8, 0xc8);
constexpr QRgb kDifferingLine = qRgb(0xc0, 0x00, 0x00);

}  // namespace

class ExplorerScreenTest : public QObject {
  Q_OBJECT

 private slots:
  void treeIsDrawn();
  void differencesAreDrawn();
};

void ExplorerScreenTest::treeIsDrawn() {
  if (QGuiApplication::platformName() != QLatin1String("xcb"))
    QSKIP("needs a real X server (run under xvfb-run)");
  FormFixture fixture;
  MainWindow& form = *fixture.form;
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  QVERIFY(runWith(form, leftmostButton(form)));
  const int row = static_cast<int>(listItems(*form.resultModel()).indexOf("bbaaa"));
  resultList(form)->setCurrentIndex(form.resultModel()->index(row, 0));
  resultList(form)->setFocus();
  QTest::keyClick(resultList(form), Qt::Key_Return);

  ChainExplorer* explorer = chainExplorerOf(form);
  QVERIFY(explorer);
  if (explorer->isChecking()) {
    QSignalSpy checked(explorer, &ChainExplorer::checked);
    QVERIFY(checked.wait(30000));
  }
  explorer->move(0, 0);
  QVERIFY(QTest::qWaitForWindowExposed(explorer));
  ParseTreeView& tree = *explorer->treeView();
  QCOMPARE(tree.nodeCount(), 10);

  const QRect treeArea(tree.viewport()->mapToGlobal(QPoint(0, 0)), tree.viewport()->size());
  // Once the tree has been painted, whenever that is.
  QTRY_VERIFY_WITH_TIMEOUT(countColour(grabScreen(*explorer), treeArea, kNonterminalFill) > 6 * 100,
                           20000);
  const QImage screen = grabScreen(*explorer);
  const int terminalLine = countColour(screen, treeArea, kTerminalLine);
  QVERIFY2(terminalLine > 5 * 20, qPrintable(QString::number(terminalLine)));
  QCOMPARE(countColour(screen, treeArea, kStepFill), 0);

  explorer->stepsTable()->selectRow(3);
  QTRY_VERIFY_WITH_TIMEOUT(countColour(grabScreen(*explorer), treeArea, kStepFill) > 100, 20000);
}

void ExplorerScreenTest::differencesAreDrawn() {
  if (QGuiApplication::platformName() != QLatin1String("xcb"))
    QSKIP("needs a real X server (run under xvfb-run)");
  FormFixture fixture;
  MainWindow& form = *fixture.form;
  nonterminalsField(form)->setText("S");
  terminalsField(form)->setText("a");
  setRules(form, {{"S", "SS"}, {"S", "a"}});
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  resultList(form)->findChild<QAction*>("checkChainAction")->trigger();
  ChainExplorer* explorer = chainExplorerOf(form);
  QVERIFY(explorer);
  QSignalSpy checked(explorer, &ChainExplorer::checked);
  QTest::keyClicks(explorer->chainField(), "aaaa");
  QTest::keyClick(explorer->chainField(), Qt::Key_Return);
  QVERIFY(checked.wait(30000));
  explorer->secondTreeButton()->click();
  explorer->stepsTable()->selectRow(1);
  explorer->move(0, 0);
  QVERIFY(QTest::qWaitForWindowExposed(explorer));

  ParseTreeView& tree = *explorer->treeView();
  const QRect treeArea(tree.viewport()->mapToGlobal(QPoint(0, 0)), tree.viewport()->size());
  QTRY_VERIFY_WITH_TIMEOUT(countColour(grabScreen(*explorer), treeArea, kDifferingFill) > 100,
                           20000);
  QVERIFY(countColour(grabScreen(*explorer), treeArea, kDifferingLine) > 50);
}

QTEST_MAIN(ExplorerScreenTest)
#include "tst_explorer_screen.moc"
