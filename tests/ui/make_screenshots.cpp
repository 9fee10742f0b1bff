// Makes the README's pictures of the windows, with the program's own code:
// fills in a grammar, runs it, opens the window in question and saves what
// it shows as a PNG.
//
//   make_screenshots FOLDER
//
// Run it on a real display or a virtual one (`./dev.sh screenshots` uses
// Xvfb), so the fonts and the style are the platform's own.

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextStream>
#include <QTimer>

#include "tests/ui/form_test_support.h"
#include "ui/common/background_job.h"
#include "ui/common/limited_line_edit.h"
#include "ui/explorer/chain_explorer.h"
#include "ui/main_window/main_window.h"
#include "ui/main_window/rule_grid.h"
#include "ui/parsing/automaton_view.h"
#include "ui/parsing/parsing_window.h"
#include "ui/workbench/grammar_analysis_window.h"
#include "ui/workbench/workbench_menu.h"

using namespace chaingen::ui;
using namespace chaingen::ui::testing;

namespace {

// Waits for `signal` of `sender`, at most a minute.
template <typename Sender, typename Signal>
bool waitFor(Sender* sender, Signal signal) {
  QSignalSpy spy(sender, signal);
  return !spy.isEmpty() || spy.wait(60000);
}

bool save(QWidget* window, const QString& path) {
  window->raise();
  window->activateWindow();
  QApplication::processEvents();
  QTimer pause;
  QSignalSpy settled(&pause, &QTimer::timeout);
  pause.start(300);
  settled.wait(1000);
  return window->grab().save(path, "PNG");
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QTextStream err(stderr);
  if (argc != 2) {
    err << "usage: make_screenshots FOLDER\n";
    return 2;
  }
  const QDir folder(QString::fromLocal8Bit(argv[1]));

  MainWindow form;
  form.show();
  // A grammar with something to find: B is unreachable, C derives nothing.
  nonterminalsField(form)->setText("SABC");
  terminalsField(form)->setText("abc");
  chainLengthField(form)->setText("8");
  depthField(form)->setText("12");
  const QList<QPair<QString, QString>> rules = {{"S", "aSb"}, {"S", "A"}, {"A", "aA"}, {"A", "b"},
                                                {"A", "#"},   {"B", "b"}, {"S", "C"},  {"C", "cC"}};
  for (int row = 1; row < RuleGrid::kRows; ++row) {
    const bool filled = row - 1 < rules.size();
    ruleGrid(form)->setCell(0, row, filled ? rules[row - 1].first : QString());
    ruleGrid(form)->setCell(1, row, filled ? rules[row - 1].second : QString());
  }
  leftmostButton(form)->click();
  if (!waitFor(&form, &MainWindow::runFinished)) return 1;

  auto* menu = form.findChild<WorkbenchMenu*>();
  menu->analyze();
  GrammarAnalysisWindow* analysis = menu->analysisWindow();
  if (!analysis || !waitFor(analysis, &GrammarAnalysisWindow::analyzed)) return 1;
  analysis->findAmbiguousButton()->click();
  if (!waitFor(analysis, &GrammarAnalysisWindow::analyzed)) return 1;
  analysis->findingsList()->setCurrentRow(0);
  const QString path = folder.filePath(QStringLiteral("analysis-window.png"));
  if (!save(analysis, path)) {
    err << "make_screenshots: cannot write " << path << '\n';
    return 1;
  }
  err << path << '\n';

  // The chain explorer: S → SS | a and the second of the five trees of aaaa,
  // with the nodes the first tree lacks, and one step chosen.
  analysis->close();
  nonterminalsField(form)->setText("S");
  terminalsField(form)->setText("a");
  for (int row = 1; row < RuleGrid::kRows; ++row) {
    ruleGrid(form)->setCell(0, row, row == 1 || row == 2 ? QStringLiteral("S") : QString());
    ruleGrid(form)->setCell(1, row, row == 1 ? QStringLiteral("SS") : row == 2 ? "a" : QString());
  }
  resultList(form)->findChild<QAction*>(QStringLiteral("checkChainAction"))->trigger();
  ChainExplorer* explorer = chainExplorerOf(form);
  if (!explorer) return 1;
  explorer->chainField()->setText(QStringLiteral("aaaa"));
  explorer->check();
  if (!waitFor(explorer, &ChainExplorer::checked)) return 1;
  explorer->secondTreeButton()->click();
  explorer->stepsTable()->selectRow(1);
  const QString explorerPath = folder.filePath(QStringLiteral("explorer.png"));
  if (!save(explorer, explorerPath)) {
    err << "make_screenshots: cannot write " << explorerPath << '\n';
    return 1;
  }
  err << explorerPath << '\n';

  // The parsing window: the SLR(1) automaton of S → L=R | R, L → *R | a,
  // R → L, whose state 2 has the shift-reduce conflict on "=".
  explorer->close();
  nonterminalsField(form)->setText("SLR");
  terminalsField(form)->setText("=*a");
  const QList<QPair<QString, QString>> assignments = {
      {"S", "L=R"}, {"S", "R"}, {"L", "*R"}, {"L", "a"}, {"R", "L"}};
  for (int row = 1; row < RuleGrid::kRows; ++row) {
    const bool filled = row - 1 < assignments.size();
    ruleGrid(form)->setCell(0, row, filled ? assignments[row - 1].first : QString());
    ruleGrid(form)->setCell(1, row, filled ? assignments[row - 1].second : QString());
  }
  menu->openParsing();
  ParsingWindow* parsing = menu->parsingWindow();
  if (!parsing) return 1;
  parsing->resize(1200, 860);
  parsing->tabs()->setCurrentIndex(2);
  parsing->kindChooser()->setCurrentIndex(1);
  parsing->stateList()->setCurrentRow(2);
  QApplication::processEvents();
  parsing->automatonView()->fitToWindow();
  const QString parsingPath = folder.filePath(QStringLiteral("parsing-window.png"));
  if (!save(parsing, parsingPath)) {
    err << "make_screenshots: cannot write " << parsingPath << '\n';
    return 1;
  }
  err << parsingPath << '\n';
  return 0;
}
