// chaingen-window-bench: how long the window takes from a click on
// "Левосторонний вывод" to the count being shown, side by side with
// `chaingen-cli --count` on the same grammar.
//
// The grammar is S -> aS | bS | a | b with length and depth N (default 20:
// 2,097,150 chains), listed by a walk and counted by arithmetic, or with
// --expressions E -> E+E | E*E | (E) | a, which both sides search. Each round
// times the command line as a child process (start to exit), the listing the
// window runs (`runGeneration`) in this process, and then the window: the
// click, the run on the worker, the result list taking the chains and the
// count and the list's rows painted (what the run changed; the rest of the
// window is as it was). The rounds alternate the sides; the table
// gives each side's median and the ratios of the medians, the window's time
// beyond the listing being what the window adds. All sides must report the
// same count, or the exit status is 1.
//
// Then, on S -> aS | bS | a | b, the keys of the result list on the chains
// of length up to K (default 22: 8,388,606 chains): End, Home, Page Down,
// Page Up, Down and Up, each timed from the key press to the list
// repainted, with its slowest of R presses against the goal of 0.1 s; over
// the goal the exit status is 1 (not with --quick, which is a smoke test on
// a busy machine).
//
//   chaingen-window-bench [--quick] [--expressions] [--length N] [--rounds R] [--keys K]
//                         [--cli PATH]
//
// --quick is a smoke test (length 12, two rounds, keys at length 14). The command line is
// looked for next to this program's folder (../cli/chaingen-cli) unless
// --cli names it. Without a display the window uses the offscreen platform.

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QListView>
#include <QProcess>
#include <QPushButton>
#include <QStringList>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "grammar/generation/generation_run.h"
#include "ui/common/error_reporting.h"
#include "ui/common/limited_line_edit.h"
#include "ui/common/result_list_model.h"
#include "ui/main_window/main_window.h"
#include "ui/main_window/rule_grid.h"

namespace {

using chaingen::ui::LimitedLineEdit;
using chaingen::ui::MainWindow;

// One of the window's controls, by its object name.
template <typename Control>
Control* control(const MainWindow& form, const char* name) {
  return form.findChild<Control*>(QString::fromLatin1(name));
}

// Keeps errors as text; any error spoils the measurement.
class CountingReporter final : public chaingen::ui::ErrorReporter {
 public:
  void reportError(const QString& message) override { errors << message; }
  void reportRaised(const QString& message) override { errors << message; }
  QStringList errors;
};

// The grammar both sides list: its alphabets and rules.
struct BenchGrammar {
  const char* name;
  QString nonterminals;
  QString terminals;
  QList<QPair<QString, QString>> rules;
};

const BenchGrammar kRightLinear = {
    "S -> aS | bS | a | b", "S", "ab", {{"S", "aS"}, {"S", "bS"}, {"S", "a"}, {"S", "b"}}};
const BenchGrammar kExpressions = {"E -> E+E | E*E | (E) | a",
                                   "E",
                                   "+*()a",
                                   {{"E", "E+E"}, {"E", "E*E"}, {"E", "(E)"}, {"E", "a"}}};

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Seconds for one `chaingen-cli --count`, or a negative value on failure;
// `count` gets what it printed.
double timeCommandLine(const QString& cli, const BenchGrammar& grammar, int length,
                       QString& count) {
  const QString limit = QString::number(length);
  QStringList arguments = {"--count",
                           "--nonterminals",
                           grammar.nonterminals,
                           "--terminals",
                           grammar.terminals,
                           "--start",
                           grammar.nonterminals.left(1),
                           "--length",
                           limit,
                           "--depth",
                           limit};
  for (const auto& [left, right] : grammar.rules) arguments << "--rule" << left + "=" + right;
  QProcess process;
  QElapsedTimer clock;
  clock.start();
  process.start(cli, arguments);
  if (!process.waitForFinished(-1) || process.exitCode() != 0) return -1;
  const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
  count = QString::fromUtf8(process.readAllStandardOutput()).trimmed();
  return seconds;
}

// Seconds for the listing the window runs, in this process and on this
// thread, or a negative value on failure; `count` gets its count.
double timeListing(const BenchGrammar& grammar, int length, QString& count) {
  chaingen::RunInput input;
  input.nonterminals = grammar.nonterminals.toStdString();
  input.terminals = grammar.terminals.toStdString();
  input.chainLength = std::to_string(length);
  input.startSymbol = grammar.nonterminals.left(1).toStdString();
  input.emptySymbol = "#";
  input.depth = std::to_string(length);
  for (const auto& [left, right] : grammar.rules)
    input.rules.push_back({left.toStdString(), right.toStdString()});
  QElapsedTimer clock;
  clock.start();
  chaingen::GrammarState state;
  const chaingen::RunResult result = chaingen::runGeneration(input, state);
  const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
  if (result.status != chaingen::RunStatus::kOk) return -1;
  count = QString::number(static_cast<qulonglong>(result.chainCount));
  return seconds;
}

// Seconds from the click to the count shown, or a negative value on failure.
double timeWindow(MainWindow& form, QString& count) {
  QEventLoop loop;
  const QMetaObject::Connection ended =
      QObject::connect(&form, &MainWindow::runFinished, &loop, &QEventLoop::quit);
  QElapsedTimer clock;
  clock.start();
  control<QPushButton>(form, "Button2")->click();
  if (!form.isGenerating()) return -1;
  loop.exec();
  QObject::disconnect(ended);
  // The list's layout, then the paint of what the run changed: the list's
  // rows and the count (painted at once rather than at the platform's next
  // frame).
  QCoreApplication::processEvents();
  form.resultList()->viewport()->repaint();
  control<QLabel>(form, "Label8")->repaint();
  const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
  count = control<QLabel>(form, "Label8")->text();
  return seconds;
}

// The slowest of `rounds` presses of `key` on the list, from the press to
// the list repainted, in seconds.
double slowestKey(QListView& list, Qt::Key key, int rounds) {
  double slowest = 0;
  for (int round = 0; round < rounds; ++round) {
    QElapsedTimer clock;
    clock.start();
    QTest::keyClick(&list, key);
    QCoreApplication::processEvents();
    list.viewport()->repaint();
    slowest = std::max(slowest, static_cast<double>(clock.nsecsElapsed()) / 1e9);
  }
  return slowest;
}

void setLimits(MainWindow& form, int length) {
  control<LimitedLineEdit>(form, "Edit3")->setText(QString::number(length));
  control<LimitedLineEdit>(form, "Edit6")->setText(QString::number(length));
}

// The keys of the list on the chains of length up to `length`; false when a
// key missed the goal.
bool timeListKeys(MainWindow& form, int length, int rounds) {
  setLimits(form, length);
  QString count;
  const double run = timeWindow(form, count);
  if (run < 0) return false;
  QListView& list = *form.resultList();
  list.setFocus();
  list.setCurrentIndex(list.model()->index(0, 0));
  constexpr double kGoal = 0.1;
  std::printf("\nresult list keys, %s chains (length and depth %d), slowest of %d presses\n",
              qPrintable(count), length, rounds);
  std::printf("%-12s %10s %10s\n", "key", "slowest s", "goal s");
  const std::pair<const char*, Qt::Key> keys[] = {
      {"End", Qt::Key_End},        {"Home", Qt::Key_Home}, {"Page Down", Qt::Key_PageDown},
      {"Page Up", Qt::Key_PageUp}, {"Down", Qt::Key_Down}, {"Up", Qt::Key_Up}};
  bool met = true;
  for (const auto& [name, key] : keys) {
    const double seconds = slowestKey(list, key, rounds);
    std::printf("%-12s %10.4f %10.1f\n", name, seconds, kGoal);
    met = met && seconds < kGoal;
  }
  return met;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);

  int length = 20;
  int rounds = 5;
  int keysLength = 22;
  bool quick = false;
  const BenchGrammar* grammar = &kRightLinear;
  QString cli = QCoreApplication::applicationDirPath() + "/../cli/chaingen-cli";
  const QStringList arguments = QCoreApplication::arguments();
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    const QString& argument = arguments[i];
    const bool hasValue = i + 1 < arguments.size();
    if (argument == "--quick") {
      length = 12;
      rounds = 2;
      keysLength = 14;
      quick = true;
    } else if (argument == "--expressions") {
      grammar = &kExpressions;
    } else if (argument == "--length" && hasValue) {
      length = arguments[++i].toInt();
    } else if (argument == "--rounds" && hasValue) {
      rounds = arguments[++i].toInt();
    } else if (argument == "--keys" && hasValue) {
      keysLength = arguments[++i].toInt();
    } else if (argument == "--cli" && hasValue) {
      cli = arguments[++i];
    } else {
      std::fprintf(stderr,
                   "usage: chaingen-window-bench [--quick] [--expressions] [--length N] "
                   "[--rounds R] [--keys K] [--cli PATH]\n");
      return 2;
    }
  }
  if (length < 1 || length > 30 || keysLength < 1 || keysLength > 24 || rounds < 1) {
    std::fprintf(stderr, "chaingen-window-bench: length 1 to 30, at least one round\n");
    return 2;
  }

  CountingReporter reporter;
  MainWindow form(&reporter);
  const QString start = grammar->nonterminals.left(1);
  control<LimitedLineEdit>(form, "Edit1")->setText(grammar->nonterminals);
  control<LimitedLineEdit>(form, "Edit2")->setText(grammar->terminals);
  control<LimitedLineEdit>(form, "Edit3")->setText(QString::number(length));
  control<LimitedLineEdit>(form, "Edit4")->setText(start);
  control<LimitedLineEdit>(form, "Edit6")->setText(QString::number(length));
  const QList<QPair<QString, QString>>& rules = grammar->rules;
  for (int row = 1; row < chaingen::ui::RuleGrid::kRows; ++row) {
    const bool filled = row - 1 < rules.size();
    form.ruleGrid()->setCell(0, row, filled ? rules[row - 1].first : QString());
    form.ruleGrid()->setCell(1, row, filled ? rules[row - 1].second : QString());
  }
  form.show();
  QCoreApplication::processEvents();

  // The right-linear grammar's count is known; the other sides must agree.
  QString expected;
  if (grammar == &kRightLinear) expected = QString::number((2LL << length) - 2);
  std::vector<double> cliSeconds;
  std::vector<double> listingSeconds;
  std::vector<double> windowSeconds;
  bool agree = true;
  for (int round = 0; round < rounds; ++round) {
    QString cliCount;
    QString listingCount;
    QString windowCount;
    const double cliTime = timeCommandLine(cli, *grammar, length, cliCount);
    const double listingTime = timeListing(*grammar, length, listingCount);
    const double windowTime = timeWindow(form, windowCount);
    if (cliTime < 0) {
      std::fprintf(stderr, "chaingen-window-bench: %s --count failed\n", qPrintable(cli));
      return 1;
    }
    if (listingTime < 0 || windowTime < 0 || !reporter.errors.isEmpty()) {
      std::fprintf(stderr, "chaingen-window-bench: the window's run failed: %s\n",
                   qPrintable(reporter.errors.join("; ")));
      return 1;
    }
    if (expected.isEmpty()) expected = cliCount;
    agree = agree && cliCount == expected && listingCount == expected && windowCount == expected;
    cliSeconds.push_back(cliTime);
    listingSeconds.push_back(listingTime);
    windowSeconds.push_back(windowTime);
  }

  const double cliMedian = median(cliSeconds);
  const double listingMedian = median(listingSeconds);
  const double windowMedian = median(windowSeconds);
  std::printf("%s, length and depth %d: %s chains, %d rounds\n", grammar->name, length,
              qPrintable(expected), rounds);
  std::printf("%-44s %10s\n", "side", "median s");
  std::printf("%-44s %10.3f\n", "chaingen-cli --count (start to exit)", cliMedian);
  std::printf("%-44s %10.3f\n", "listing in this process (runGeneration)", listingMedian);
  std::printf("%-44s %10.3f\n", "window (click to count shown)", windowMedian);
  std::printf("%-44s %10.2f\n", "ratio window / command line", windowMedian / cliMedian);
  std::printf("%-44s %10.2f\n", "ratio window / listing", windowMedian / listingMedian);
  if (!agree) {
    std::fprintf(stderr, "chaingen-window-bench: the counts differ from %s\n",
                 qPrintable(expected));
    return 1;
  }
  // The keys are timed on the right-linear grammar only, whose long lists
  // come quickly.
  if (grammar != &kRightLinear) return 0;
  if (!timeListKeys(form, keysLength, rounds) && !quick) {
    std::fprintf(stderr, "chaingen-window-bench: a key of the result list took 0.1 s or more\n");
    return 1;
  }
  return 0;
}
