// The analysis window's chart on a real screen (run under Xvfb): after a run
// of the sample grammar the screen is grabbed, and inside the chart there
// must be one bar per length that has chains, in the highlight colour, each
// as tall as its count says.

#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QtTest>
#include <map>

#include "tests/ui/form_test_support.h"
#include "ui/workbench/grammar_analysis_window.h"
#include "ui/workbench/length_chart.h"
#include "ui/workbench/workbench_menu.h"

using namespace chaingen::ui;
using namespace chaingen::ui::testing;

class WorkbenchScreenTest : public QObject {
  Q_OBJECT

 private slots:
  void chartShowsTheLastRun();
};

void WorkbenchScreenTest::chartShowsTheLastRun() {
  FormFixture fixture;
  MainWindow& form = *fixture.form;
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  QVERIFY(runWith(form, leftmostButton(form)));  // lengths 2 to 5: 1, 2, 3 and 4 chains

  WorkbenchMenu& menu = *form.findChild<WorkbenchMenu*>();
  menu.analyzeAction->trigger();
  GrammarAnalysisWindow* window = menu.analysisWindow();
  QVERIFY(window);
  QVERIFY(QTest::qWaitForWindowExposed(window));
  window->raise();
  QTest::qWait(300);

  LengthChart* chart = window->chart();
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
  QCOMPARE(heights.size(), std::size_t{4});
  QVERIFY2(heights[3] > 60, qPrintable(QString::number(heights[3])));
  for (int k = 0; k < 4; ++k)
    QVERIFY2(std::abs(heights[k] * 4 - heights[3] * (k + 1)) <= 8,
             qPrintable(QString("bar %1: %2 of %3").arg(k).arg(heights[k]).arg(heights[3])));
}

QTEST_MAIN(WorkbenchScreenTest)
#include "tst_workbench_screen.moc"
