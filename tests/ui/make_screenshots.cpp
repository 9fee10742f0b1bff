// Makes the README's pictures of the windows, with the program's own code:
// fills in a grammar, runs it, opens the window in question and saves what
// it shows as a PNG.
//
//   make_screenshots FOLDER [--states]
//
// The README's pictures: the analysis window, the chain explorer, the
// analysis after a new run (out of date, its chart on a logarithmic scale),
// the comparison window, the chain check of a file, the transformations
// window and the parsing window. --states adds pictures of other states worth
// a look when the windows change (the explorer without a tree, a long chain's
// steps, the transformations out of date), which the README does not show.
//
// Run it on a real display or a virtual one (`./dev.sh screenshots` uses
// Xvfb), so the fonts and the style are the platform's own.

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextStream>
#include <QTimer>
#include <QTreeWidget>

#include "tests/ui/form_test_support.h"
#include "ui/automata/finite_automata_window.h"
#include "ui/common/background_job.h"
#include "ui/common/error_reporting.h"
#include "ui/common/limited_line_edit.h"
#include "ui/explorer/chain_explorer.h"
#include "ui/explorer/explorer_entries.h"
#include "ui/grading/chain_check_window.h"
#include "ui/grading/chain_file_check.h"
#include "ui/main_window/main_window.h"
#include "ui/main_window/rule_grid.h"
#include "ui/main_window/workbench_wiring.h"
#include "ui/parsing/automaton_view.h"
#include "ui/parsing/parsing_window.h"
#include "ui/transform/transform_window.h"
#include "ui/workbench/compare_window.h"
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

bool grab(QWidget* window, const QString& path) {
  window->raise();
  window->activateWindow();
  QApplication::processEvents();
  QTimer pause;
  QSignalSpy settled(&pause, &QTimer::timeout);
  pause.start(300);
  settled.wait(1000);
  return window->grab().save(path, "PNG");
}

bool save(QWidget* window, const QDir& folder, const QString& name) {
  const QString path = folder.filePath(name);
  if (!grab(window, path)) {
    QTextStream(stderr) << "make_screenshots: cannot write " << path << '\n';
    return false;
  }
  QTextStream(stderr) << path << '\n';
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QTextStream err(stderr);
  const bool states = argc == 3 && QString::fromLatin1(argv[2]) == QStringLiteral("--states");
  if (argc != 2 && !states) {
    err << "usage: make_screenshots FOLDER [--states]\n";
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
  if (!save(analysis, folder, QStringLiteral("analysis-window.png"))) return 1;

  // A new run of S → aS | bS | a | b to length 14: the findings are out of
  // date, the chart's counts grow by powers of two.
  setAllChainsGrammar(form, 14);
  leftmostButton(form)->click();
  if (!waitFor(&form, &MainWindow::runFinished)) return 1;
  QApplication::processEvents();
  if (!save(analysis, folder, QStringLiteral("analysis-log-scale.png"))) return 1;

  // The comparison of S → aSb | # with a file that lists one more chain.
  nonterminalsField(form)->setText("S");
  terminalsField(form)->setText("ab");
  chainLengthField(form)->setText("6");
  depthField(form)->setText("10");
  for (int row = 1; row < RuleGrid::kRows; ++row) {
    ruleGrid(form)->setCell(0, row, row <= 2 ? QStringLiteral("S") : QString());
    ruleGrid(form)->setCell(1, row, row == 1 ? QStringLiteral("aSb") : row == 2 ? "#" : QString());
  }
  const QString second = folder.filePath(QStringLiteral("second-grammar.txt"));
  {
    QFile file(second);
    if (!file.open(QIODevice::WriteOnly)) return 1;
    file.write("VN=S\nVT=ab\nS0=S\nS=aSb\nS=ab\nS=ba\n");
  }
  menu->compareWithFile(second);
  QFile::remove(second);
  CompareWindow* compare = menu->compareWindow();
  if (!compare || !waitFor(compare, &CompareWindow::compared)) return 1;
  if (!save(compare, folder, QStringLiteral("compare-window.png"))) return 1;
  compare->close();

  // The chains of a file checked against the same grammar: some derived,
  // one too long, one with a symbol the grammar lacks.
  const QString chains = folder.filePath(QStringLiteral("chains.txt"));
  {
    QFile file(chains);
    if (!file.open(QIODevice::WriteOnly)) return 1;
    file.write("ab\naabb\naaabbb\nba\naaaabbbb\nabc\n\naab\n");
  }
  MessageBoxReporter reporter(&form);
  checkChainsFromFile(grammarSourceOf(form), &reporter, chains);
  ChainCheckWindow* check = chainCheckWindowOf(form);
  const bool checked = check && waitFor(check, &ChainCheckWindow::checked);
  QFile::remove(chains);
  if (!checked || !save(check, folder, QStringLiteral("chain-check-window.png"))) return 1;
  check->close();

  // The chain explorer: S → SS | a and the second of the five trees of aaaa,
  // with the nodes the first tree lacks, and one step chosen.
  analysis->close();
  nonterminalsField(form)->setText("S");
  terminalsField(form)->setText("a");
  chainLengthField(form)->setText("8");
  for (int row = 1; row < RuleGrid::kRows; ++row) {
    ruleGrid(form)->setCell(0, row, row == 1 || row == 2 ? QStringLiteral("S") : QString());
    ruleGrid(form)->setCell(1, row, row == 1 ? QStringLiteral("SS") : row == 2 ? "a" : QString());
  }
  resultList(form)->findChild<QAction*>(QStringLiteral("checkChainAction"))->trigger();
  ChainExplorer* explorer = chainExplorerOf(form);
  if (!explorer) return 1;
  if (states && !save(explorer, folder, QStringLiteral("state-explorer-no-tree.png"))) return 1;
  explorer->chainField()->setText(QStringLiteral("aaaa"));
  explorer->check();
  if (!waitFor(explorer, &ChainExplorer::checked)) return 1;
  explorer->secondTreeButton()->click();
  explorer->stepsTable()->selectRow(1);
  if (!save(explorer, folder, QStringLiteral("explorer.png"))) return 1;

  // The transformations window: the balanced grammar with an empty rule,
  // reduced and brought to Chomsky normal form.
  explorer->close();
  nonterminalsField(form)->setText("SA");
  terminalsField(form)->setText("ab");
  chainLengthField(form)->setText("8");
  const QList<QPair<QString, QString>> balanced = {{"S", "aSb"}, {"S", "A"}, {"A", "#"}};
  for (int row = 1; row < RuleGrid::kRows; ++row) {
    const bool filled = row - 1 < balanced.size();
    ruleGrid(form)->setCell(0, row, filled ? balanced[row - 1].first : QString());
    ruleGrid(form)->setCell(1, row, filled ? balanced[row - 1].second : QString());
  }
  menu->transformAction->trigger();
  TransformWindow* transform = menu->transformWindow();
  if (!transform || !waitFor(transform, &TransformWindow::applied)) return 1;
  transform->choose({chaingen::Transformation::kReduce, chaingen::Transformation::kCnf});
  transform->apply();
  if (!waitFor(transform, &TransformWindow::applied)) return 1;
  transform->stepsTree()->expandAll();
  if (!save(transform, folder, QStringLiteral("transform-window.png"))) return 1;
  if (states) {
    // A new run of another grammar: the window says its grammar is out of date.
    ruleGrid(form)->setCell(1, 1, QStringLiteral("aSbb"));
    leftmostButton(form)->click();
    if (!waitFor(&form, &MainWindow::runFinished)) return 1;
    if (!save(transform, folder, QStringLiteral("state-transform-out-of-date.png"))) return 1;
  }
  transform->close();

  // The parsing window: the SLR(1) automaton of S → L=R | R, L → *R | a,
  // R → L, whose state 2 has the shift-reduce conflict on "=".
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
  if (!parsing || !waitFor(parsing, &ParsingWindow::kindShown)) return 1;
  parsing->resize(1200, 860);
  parsing->tabs()->setCurrentIndex(2);
  parsing->kindChooser()->setCurrentIndex(1);
  if (!waitFor(parsing, &ParsingWindow::kindShown)) return 1;
  parsing->stateList()->setCurrentRow(2);
  QApplication::processEvents();
  parsing->automatonView()->fitToWindow();
  if (!save(parsing, folder, QStringLiteral("parsing-window.png"))) return 1;
  parsing->close();

  // The finite automata window: the DFA of (a|b)*abb made straight from the
  // expression (states are sets of positions), with a run of "aabb" at its
  // third step.
  menu->openAutomata();
  FiniteAutomataWindow* automata = menu->automataWindow();
  if (!automata || !waitFor(automata, &FiniteAutomataWindow::built)) return 1;
  automata->resize(1000, 700);
  automata->constructionChooser()->setCurrentIndex(
      automata->constructionChooser()->findText(QStringLiteral("ДКА по выражению (followpos)")));
  automata->showRegex(QStringLiteral("(a|b)*abb"));
  if (!waitFor(automata, &FiniteAutomataWindow::built)) return 1;
  automata->chainField()->setText(QStringLiteral("aabb"));
  automata->runChain();
  if (!waitFor(automata, &FiniteAutomataWindow::ran)) return 1;
  automata->stepForward();
  automata->stepForward();
  QApplication::processEvents();
  automata->automatonView()->fitToWindow();
  if (!save(automata, folder, QStringLiteral("automata-window.png"))) return 1;
  automata->close();
  if (!states) return 0;

  // A 150-symbol chain of S → aS | a at its 120th step: the marked S in view.
  nonterminalsField(form)->setText("S");
  terminalsField(form)->setText("a");
  chainLengthField(form)->setText("200");
  depthField(form)->setText("300");
  for (int row = 1; row < RuleGrid::kRows; ++row) {
    ruleGrid(form)->setCell(0, row, row <= 2 ? QStringLiteral("S") : QString());
    ruleGrid(form)->setCell(1, row, row == 1 ? QStringLiteral("aS") : row == 2 ? "a" : QString());
  }
  resultList(form)->findChild<QAction*>(QStringLiteral("checkChainAction"))->trigger();
  explorer->chainField()->setText(QString(150, u'a'));
  explorer->check();
  if (!waitFor(explorer, &ChainExplorer::checked)) return 1;
  explorer->stepsTable()->selectRow(119);
  explorer->stepsTable()->setFocus();
  if (!save(explorer, folder, QStringLiteral("state-explorer-long-chain.png"))) return 1;

  // The whole screen with the main window and the explorer and analysis
  // windows where they open.
  menu->analyze();
  if (!waitFor(menu->analysisWindow(), &GrammarAnalysisWindow::analyzed)) return 1;
  const QString screenPath = folder.filePath(QStringLiteral("state-screen.png"));
  QApplication::processEvents();
  if (!form.screen()->grabWindow(0).save(screenPath, "PNG")) return 1;
  err << screenPath << '\n';
  return 0;
}
