// The analysis window's chart on a real screen (run under Xvfb): after a run
// of the sample grammar the screen is grabbed, and inside the chart there
// must be one bar per length that has chains, in the highlight colour, each
// as tall as its count says; counts that grow by powers get a logarithmic
// scale. The windows follow a new run, and Tab leaves their tables.

#include <QCheckBox>
#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>
#include <map>

#include "tests/ui/form_test_support.h"
#include "ui/common/grammar_line.h"
#include "ui/explorer/chain_explorer.h"
#include "ui/explorer/explorer_entries.h"
#include "ui/workbench/compare_window.h"
#include "ui/workbench/grammar_analysis_window.h"
#include "ui/workbench/length_chart.h"
#include "ui/workbench/workbench_menu.h"

using namespace chaingen::ui;
using namespace chaingen::ui::testing;

namespace {

// The heights of the bars drawn in `chart`, left to right, from the screen.
std::vector<int> barHeights(LengthChart* chart) {
  const QImage screen = chart->screen()->grabWindow(0).toImage();
  const QRect area(chart->mapToGlobal(QPoint(0, 0)) - chart->screen()->geometry().topLeft(),
                   chart->size());
  const QRgb bar = chart->palette().color(QPalette::Highlight).rgb() & 0xffffff;
  // Each run of bar-coloured columns is one bar; its height is its tallest
  // column of bar pixels.
  std::vector<int> heights;
  bool inBar = false;
  for (int x = area.left(); x <= area.right(); ++x) {
    int height = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
      height += (screen.pixel(x, y) & 0xffffff) == bar;
    if (height > 0 && !inBar) heights.push_back(0);
    inBar = height > 0;
    if (inBar) heights.back() = std::max(heights.back(), height);
  }
  return heights;
}

GrammarAnalysisWindow* shownAnalysis(MainWindow& form) {
  WorkbenchMenu& menu = *form.findChild<WorkbenchMenu*>();
  menu.analyzeAction->trigger();
  GrammarAnalysisWindow* window = menu.analysisWindow();
  if (!window) return nullptr;
  QSignalSpy analyzed(window, &GrammarAnalysisWindow::analyzed);
  if (!analyzed.wait(20000) || !QTest::qWaitForWindowExposed(window)) return nullptr;
  window->raise();
  window->activateWindow();
  return window;
}

}  // namespace

class WorkbenchScreenTest : public QObject {
  Q_OBJECT

 private slots:
  void chartShowsTheLastRun();
  void chartOfGrowingCountsIsLogarithmic();
  void windowsFollowANewRun();
  void tabLeavesEveryTable();
};

void WorkbenchScreenTest::chartShowsTheLastRun() {
  FormFixture fixture;
  MainWindow& form = *fixture.form;
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  QVERIFY(runWith(form, leftmostButton(form)));  // lengths 2 to 5: 1, 2, 3 and 4 chains

  GrammarAnalysisWindow* window = shownAnalysis(form);
  QVERIFY(window);
  // Once the chart has been painted, whenever that is.
  QTRY_COMPARE_WITH_TIMEOUT(barHeights(window->chart()).size(), std::size_t{4}, 20000);
  const std::vector<int> heights = barHeights(window->chart());
  QVERIFY2(heights[3] > 60, qPrintable(QString::number(heights[3])));
  for (int k = 0; k < 4; ++k)
    QVERIFY2(std::abs(heights[k] * 4 - heights[3] * (k + 1)) <= 8,
             qPrintable(QString("bar %1: %2 of %3").arg(k).arg(heights[k]).arg(heights[3])));
}

// 2, 4, ..., 4096 chains of lengths 1 to 12: on the logarithmic scale each
// bar is a step taller than the one before, and the shortest stays in sight.
void WorkbenchScreenTest::chartOfGrowingCountsIsLogarithmic() {
  FormFixture fixture;
  MainWindow& form = *fixture.form;
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  setAllChainsGrammar(form, 12);
  QVERIFY(runWith(form, leftmostButton(form)));
  GrammarAnalysisWindow* window = shownAnalysis(form);
  QVERIFY(window);
  QVERIFY(window->logScaleSwitch()->isChecked());
  QTRY_COMPARE_WITH_TIMEOUT(barHeights(window->chart()).size(), std::size_t{12}, 20000);
  std::vector<int> heights = barHeights(window->chart());
  const int step = (heights[11] - heights[0]) / 11;
  QVERIFY2(heights[0] >= step / 2 && step > 4,
           qPrintable(QString("first %1, step %2").arg(heights[0]).arg(step)));
  for (std::size_t k = 1; k < heights.size(); ++k)
    QVERIFY2(std::abs(heights[k] - heights[k - 1] - step) <= 2,
             qPrintable(QString("bar %1: %2 after %3").arg(k).arg(heights[k]).arg(heights[k - 1])));

  // Linear by hand: the first bars shrink to a sliver beside the last.
  QTest::mouseClick(window->logScaleSwitch(), Qt::LeftButton);
  const auto firstBar = [window] {
    const std::vector<int> bars = barHeights(window->chart());
    return bars.empty() ? -1 : bars.front();
  };
  QTRY_VERIFY_WITH_TIMEOUT(firstBar() >= 0 && firstBar() <= 3, 20000);  // once repainted
  heights = barHeights(window->chart());
  QVERIFY2(
      heights.back() > 60 && heights.front() <= 3,
      qPrintable(
          QString("the first %1 px, the last %2 px").arg(heights.front()).arg(heights.back())));
}

// After a new run the analysis and the explorer say they show the old
// grammar, and take the new one by their button.
void WorkbenchScreenTest::windowsFollowANewRun() {
  FormFixture fixture;
  MainWindow& form = *fixture.form;
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  QVERIFY(runWith(form, leftmostButton(form)));
  GrammarAnalysisWindow* window = shownAnalysis(form);
  QVERIFY(window);
  ChainExplorer* explorer = openChainExplorer(grammarSourceOf(form));
  explorer->exploreAny(form.currentGrammar());
  QVERIFY(QTest::qWaitForWindowExposed(explorer));
  for (GrammarLine* line : {window->grammarLine(), explorer->grammarLine()}) {
    QVERIFY(line->label()->isVisible());
    QVERIFY(!line->takeButton()->isVisible());
  }
  chainLengthField(form)->setText("3");
  QVERIFY(runWith(form, leftmostButton(form)));
  for (GrammarLine* line : {window->grammarLine(), explorer->grammarLine()}) {
    QTRY_VERIFY(line->note()->isVisible());
    QVERIFY(line->takeButton()->isVisible());
    QVERIFY(line->text().contains("длина 5"));
  }
  QSignalSpy analyzed(window, &GrammarAnalysisWindow::analyzed);
  QTest::mouseClick(window->grammarLine()->takeButton(), Qt::LeftButton);
  QVERIFY(analyzed.wait(20000));
  QTest::mouseClick(explorer->grammarLine()->takeButton(), Qt::LeftButton);
  for (GrammarLine* line : {window->grammarLine(), explorer->grammarLine()}) {
    QVERIFY(!line->takeButton()->isVisible());
    QVERIFY2(line->text().contains("длина 3"), qPrintable(line->text()));
  }
}

// Tab, pressed in a table, goes on to the next control, in the explorer's
// steps and in the comparison's counts.
void WorkbenchScreenTest::tabLeavesEveryTable() {
  FormFixture fixture;
  MainWindow& form = *fixture.form;
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  QVERIFY(runWith(form, leftmostButton(form)));
  ChainExplorer* explorer = openChainExplorer(grammarSourceOf(form));
  QSignalSpy checked(explorer, &ChainExplorer::checked);
  explorer->explore(form.currentGrammar(), "aaa");
  QVERIFY(checked.wait(20000));

  QTemporaryDir dir;
  QFile file(dir.filePath("second.txt"));
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write("VN=SA\nVT=ab\nS0=S\nS=aA\nA=a\n");
  file.close();
  WorkbenchMenu& menu = *form.findChild<WorkbenchMenu*>();
  menu.compareWithFile(file.fileName());
  QVERIFY(menu.compareWindow());
  QSignalSpy compared(menu.compareWindow(), &CompareWindow::compared);
  QVERIFY(compared.wait(20000));

  for (QTableWidget* table : {explorer->stepsTable(), menu.compareWindow()->counts()}) {
    QWidget* window = table->window();
    window->raise();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    table->setFocus();
    table->setCurrentCell(0, 0);
    QTRY_VERIFY(table->hasFocus());
    for (int press = 0; press < 3; ++press) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
      QVERIFY(table->hasFocus());
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QVERIFY2(!table->hasFocus(), qPrintable(table->objectName()));
    QVERIFY(window->isAncestorOf(QApplication::focusWidget()));
  }
}

QTEST_MAIN(WorkbenchScreenTest)
#include "tst_workbench_screen.moc"
