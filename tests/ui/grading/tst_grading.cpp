// The chain-check window (the list's "Проверить цепочки из файла…"): verdicts
// as --check gives them, the filter, sorting, the counts and the explorer on a
// row; files it must refuse; and the comparison window's sampling line.
#include <sys/stat.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

#include "grammar/explain/chain_parser.h"
#include "grammar/grading/chain_checks.h"
#include "tests/ui/form_test_support.h"
#include "ui/common/background_job.h"
#include "ui/explorer/chain_explorer.h"
#include "ui/explorer/explorer_entries.h"
#include "ui/grading/chain_check_model.h"
#include "ui/grading/chain_check_window.h"
#include "ui/grading/chain_file_check.h"
#include "ui/workbench/compare_window.h"
#include "ui/workbench/workbench_menu.h"

using namespace chaingen::ui;
using namespace chaingen::ui::testing;

namespace {

// True only when the file opened and took every byte. The file closes on return, so its contents
// are on disk before a check reads them. Opening it this way truncates, which lets a test write
// the same path twice, and no text mode is set, so "\r\n" and bytes that are not UTF-8 arrive as
// given.
bool writeFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Checks the file's chains against the form's grammar; the window once done.
ChainCheckWindow* checkWith(FormFixture& fixture, const QString& path) {
  checkChainsFromFile(grammarSourceOf(*fixture.form), &fixture.reporter, path);
  ChainCheckWindow* window = chainCheckWindowOf(*fixture.form);
  if (!window) return nullptr;
  // Waiting is right only while the job runs. A refused file leaves the window idle, and a wait
  // for its signal would then last the full minute and return null.
  if (window->job()->busy()) {
    QSignalSpy checked(window, &ChainCheckWindow::checked);
    if (!checked.wait(60000)) return nullptr;
  }
  return window;
}

// Reads the display texts in the row order of the model it is given, so passing the window's proxy
// shows the effect of filtering and sorting.
QStringList column(const QAbstractItemModel& model, int column) {
  QStringList texts;
  for (int row = 0; row < model.rowCount(); ++row)
    texts << model.index(row, column).data().toString();
  return texts;
}

}  // namespace

// Qt Test runs the private slots in the order declared and calls init before each test. Every test
// builds its own form, so neither windows nor reported texts carry over.
class GradingWindowTest : public QObject {
  Q_OBJECT

 private slots:
  // Replacing the pointer deletes the previous test's directory with its files, so file names can
  // be reused between tests.
  void init() { dir_ = std::make_unique<QTemporaryDir>(); }
  void theListsMenuHasTheEntry();
  void verdictsAreThoseOfCheckingEachChain();
  void filterSortAndExplore();
  void aNewFileIsShownWholeAndBadRowsSayWhy();
  void linesAreCountedAndMemoryIsCharged();
  void filesThatCannotBeCheckedAreReported();
  void theComparisonSamplesPastTheListing();

 private:
  std::unique_ptr<QTemporaryDir> dir_;
};

void GradingWindowTest::theListsMenuHasTheEntry() {
  FormFixture fixture;
  QStringList entries;
  for (const QAction* action : resultList(*fixture.form)->actions()) entries << action->text();
  const qsizetype check = entries.indexOf(QStringLiteral("Проверить цепочку…"));
  // Without this check a missing entry would give -1, and the next line would look at the first
  // entry instead of the following one.
  QVERIFY(check >= 0);
  QCOMPARE(entries.value(check + 1), QStringLiteral("Проверить цепочки из файла…"));
}

// Compares the window's rows with a direct call of explainChain on the same grammar, so the
// expected verdicts are not written out here.
void GradingWindowTest::verdictsAreThoseOfCheckingEachChain() {
  FormFixture fixture;
  const QString path = dir_->filePath("chains.txt");
  // Seven lines with mixed line endings: the blank one counts as the empty chain, the last holds
  // bytes that are never valid UTF-8, and the final newline starts no eighth row.
  QVERIFY(writeFile(path, "aa\r\nab\r\n\r\nbaa\nxa\nbbaaaaa\n\xff\xfe\n"));
  ChainCheckWindow* window = checkWith(fixture, path);
  QVERIFY(window);
  QVERIFY2(fixture.reporter.empty(), qPrintable(fixture.reporter.faults.join('|')));
  const ChainCheckModel& model = *window->model();
  QCOMPARE(model.rowCount(), 7);
  // Copied out of the shared pointer, which is a temporary and is gone after this statement.
  const chaingen::GrammarState state = *fixture.form->readGrammarForCheck();
  const QStringList chains = {"aa", "ab", "", "baa", "xa", "bbaaaaa"};
  for (int row = 0; row < chains.size(); ++row) {
    const chaingen::ChainCheck check =
        chaingen::explainChain(state, chains[row].toStdString()).check;
    // The empty chain is shown as the empty symbol.
    QCOMPARE(model.index(row, 1).data().toString(), chains[row].isEmpty() ? "#" : chains[row]);
    // The role gives the chain itself, so the empty chain stays empty here although its cell shows
    // a symbol.
    QCOMPARE(model.index(row, 1).data(ChainCheckModel::kChainRole).toString(), chains[row]);
    QCOMPARE(model.index(row, 2).data().toString(),
             QString::fromStdString(chaingen::checkText(check)));
  }
  QCOMPARE(model.index(6, 2).data().toString(), QStringLiteral("Строка не в кодировке UTF-8"));
  // The groups add up to the total, 2 + 1 + 2 + 1 + 1 = 7: "aa" and "baa" are listed, "bbaaaaa" is
  // too long, "ab" and the empty chain are not derived, "xa" has a foreign symbol, and the last
  // line is not UTF-8.
  QCOMPARE(window->counts()->text(),
           QStringLiteral("Всего цепочек: 7 · входят в список: 2 · длиннее длины цепочек: 1 · "
                          "не выводятся: 2 · с символом не из алфавита: 1 · не в UTF-8: 1"));
}

void GradingWindowTest::filterSortAndExplore() {
  FormFixture fixture;
  const QString path = dir_->filePath("chains.txt");
  QVERIFY(writeFile(path, "baa\nab\naa\nbb\n"));
  ChainCheckWindow* window = checkWith(fixture, path);
  QVERIFY(window);
  QSortFilterProxyModel& shown = *window->shown();
  window->filter()->setCurrentIndex(window->filter()->findText(QStringLiteral("не выводятся")));
  QCOMPARE(column(shown, 1), QStringList({"ab", "bb"}));
  // Entry 0 lifts the filter, so the sorting below works on all four rows.
  window->filter()->setCurrentIndex(0);
  window->table()->sortByColumn(1, Qt::AscendingOrder);
  QCOMPARE(column(shown, 1), QStringList({"aa", "ab", "baa", "bb"}));
  window->table()->sortByColumn(0, Qt::DescendingOrder);
  QCOMPARE(column(shown, 0), QStringList({"4", "3", "2", "1"}));

  // Enter on a row opens the explorer on its chain.
  window->table()->setCurrentIndex(shown.index(1, 1));  // line 3, "aa"
  QTest::keyClick(window->table(), Qt::Key_Return);
  QVERIFY(chainExplorerOf(*window));
  QCOMPARE(chainExplorerOf(*window)->chainField()->text(), QStringLiteral("aa"));
}

// A new file opens unfiltered; a row that is not UTF-8 cannot be explored,
// and the button says why.
void GradingWindowTest::aNewFileIsShownWholeAndBadRowsSayWhy() {
  FormFixture fixture;
  const QString first = dir_->filePath("first.txt");
  const QString second = dir_->filePath("second.txt");
  QVERIFY(writeFile(first, "aa\nab\n"));
  QVERIFY(writeFile(second, "baa\n\xff\xfe\naaa\n"));
  ChainCheckWindow* window = checkWith(fixture, first);
  QVERIFY(window);
  // The filter is set before the second file is loaded; otherwise its reset could not be seen. Of
  // the two chains only "ab" passes it.
  window->filter()->setCurrentIndex(window->filter()->findText(QStringLiteral("не выводятся")));
  QCOMPARE(window->shown()->rowCount(), 1);
  // The second check must reuse the open window, since the filter, table and button used below
  // belong to it.
  QVERIFY(checkWith(fixture, second) == window);
  QCOMPARE(window->filter()->currentIndex(), 0);
  QCOMPARE(window->shown()->rowCount(), 3);

  QPushButton* explore = window->findChild<QPushButton*>(QStringLiteral("explore"));
  QVERIFY(explore->isEnabled());
  window->table()->setCurrentIndex(window->shown()->index(1, 1));
  QVERIFY(!explore->isEnabled());
  QCOMPARE(explore->toolTip(), QStringLiteral("Строка не в кодировке UTF-8: её нельзя разобрать"));
  // Moving on to a good row must both enable the button and clear the reason left by the bad one.
  window->table()->setCurrentIndex(window->shown()->index(2, 1));
  QVERIFY(explore->isEnabled());
  QVERIFY(explore->toolTip().isEmpty());
}

// The progress counts lines, whatever a long line's check counts; the text
// and the rows are charged to the budget.
void GradingWindowTest::linesAreCountedAndMemoryIsCharged() {
  FormFixture fixture;
  const chaingen::ChainChecker checker(*fixture.form->readGrammarForCheck());
  // Three lines, the middle one three million symbols long, so that work counted per symbol would
  // far exceed the line count.
  const std::string text = "aa\n" + std::string(3'000'000, 'a') + "\nbaa\n";
  std::vector<std::uint64_t> reported;
  chaingen::RunControl control;
  control.progress = [&reported](std::uint64_t done) { reported.push_back(done); };
  std::vector<CheckedChain> rows;
  QCOMPARE(checkLines(text, checker, control, rows).status, chaingen::RunStatus::kOk);
  QCOMPARE(rows.size(), std::size_t{3});
  // The last report must reach the total, and no report may pass it: progress counted in the long
  // line's own steps would fail the loop below.
  QCOMPARE(reported.back(), std::uint64_t{3});
  for (const std::uint64_t done : reported) QVERIFY2(done <= 3, qPrintable(QString::number(done)));

  std::string many;
  for (int k = 0; k < 1000; ++k) many += "aa\n";
  // Room for the text, 3 * 1000 = 3000 bytes, and for 20 rows beyond it. A thousand rows cannot
  // fit, so the check has to stop partway.
  control.memoryLimit = many.size() + 20 * sizeof(CheckedChain);
  rows.clear();
  QCOMPARE(checkLines(many, checker, control, rows).status, chaingen::RunStatus::kOutOfMemory);
  // Rows finished before the limit was hit stay in the result, hence more than none but fewer than
  // all.
  QVERIFY(!rows.empty() && rows.size() < 1000);
}

// A directory, a pipe and a missing file each give the same message with their own path. The
// window still exists after each refusal, but it holds no rows.
void GradingWindowTest::filesThatCannotBeCheckedAreReported() {
  FormFixture fixture;
  QVERIFY(checkWith(fixture, dir_->path()));
  // Nothing writes to this pipe, so an ordinary blocking open for reading would hang; it has to be
  // refused by its type first.
  QVERIFY(mkfifo(QFile::encodeName(dir_->filePath("pipe")).constData(), 0600) == 0);
  QVERIFY(checkWith(fixture, dir_->filePath("pipe")));
  QVERIFY(checkWith(fixture, dir_->filePath("none.txt")));
  QCOMPARE(
      fixture.reporter.faults,
      QStringList(
          {"Цепочки можно загрузить только из обычного файла: " + dir_->path(),
           "Цепочки можно загрузить только из обычного файла: " + dir_->filePath("pipe"),
           "Цепочки можно загрузить только из обычного файла: " + dir_->filePath("none.txt")}));
  QCOMPARE(chainCheckWindowOf(*fixture.form)->model()->rowCount(), 0);
}

// Runs three comparisons in one window: equal grammars without sampling, the same with sampling,
// then a grammar whose difference lies beyond the listed lengths.
void GradingWindowTest::theComparisonSamplesPastTheListing() {
  FormFixture fixture;
  MainWindow& form = *fixture.form;
  setAllChainsGrammar(form, 5);  // every chain over {a, b} but the empty one
  const QString path = dir_->filePath("second.txt");
  // First the same grammar, written out.
  QVERIFY(writeFile(path, "VN=SA\nVT=ab\nS0=S\nS=aS\nS=bS\nS=a\nS=b\n"));
  WorkbenchMenu& menu = *form.findChild<WorkbenchMenu*>();
  menu.compareWithFile(path);
  CompareWindow* window = menu.compareWindow();
  QVERIFY(window);
  // One spy serves all three comparisons, as each wait returns on the next signal. The window
  // pointer is kept too, so the window has to outlive a second compareWithFile.
  QSignalSpy compared(window, &CompareWindow::compared);
  QVERIFY(compared.wait(60000));
  QCOMPARE(window->sampling()->text(), QString());
  // The form's depth is 5, and this grammar adds one symbol per nested rule, so chains of length
  // 12 are out of reach unless the depth is unbounded.
  window->unboundedDepth()->setChecked(true);
  window->sampleBeyond()->setChecked(true);
  window->sampleLength()->setValue(12);
  window->sampleCount()->setValue(10);
  window->compareAgain();
  QVERIFY(compared.wait(60000));
  // Lengths 6 to 12 are seven; at 10 chains each that makes 70, and 140 is twice this, which fits
  // 10 per length for each of the two grammars.
  QCOMPARE(window->sampling()->text(),
           QStringLiteral("Списки сравнены до длины 5; на длинах от 6 до 12 проверено случайных "
                          "цепочек: 140, различий не найдено"));

  // A grammar that lacks the chains of length 8: sampling finds one.
  QVERIFY(writeFile(path,
                    "VN=SAB\nVT=ab\nS0=S\nS=A\nS=AAAAAAAAAB\nA=a\nA=b\nB=#\nB=AB\n"
                    "S=AA\nS=AAA\nS=AAAA\nS=AAAAA\nS=AAAAAA\nS=AAAAAAA\n"));
  // The sampling settings are still in force. The rules for S give one to seven A, or nine A
  // followed by B, which adds zero or more, so lengths 1 to 7 and from 9 up are covered. The lists
  // up to length 5 agree, and only sampling can reveal the gap.
  menu.compareWithFile(path);
  QVERIFY(compared.wait(60000));
  QVERIFY2(fixture.reporter.empty(), qPrintable(fixture.reporter.errors.join('|')));
  const QString text = window->sampling()->text();
  // The number of chains is left out of the expected text; only the lengths before it are fixed.
  QVERIFY2(text.startsWith(QStringLiteral("Списки сравнены до длины 5; на длинах от 6 до 12 "
                                          "проверено случайных цепочек: ")),
           qPrintable(text));
  QVERIFY2(text.contains(QStringLiteral("» выводится только в первой грамматике; во второй: "
                                        "Цепочка не выводится в этой грамматике")),
           qPrintable(text));
  // The listed chains do not differ, so the single entry is the one sampling found, and its 8
  // characters match the missing length.
  QCOMPARE(window->onlyFirst()->count(), 1);
  QCOMPARE(window->onlyFirst()->item(0)->text().size(), 8);
}

// Supplies main with the application object that the widgets need. The moc output is included
// after it because the Q_OBJECT class is defined in a source file, not a header.
QTEST_MAIN(GradingWindowTest)
#include "tst_grading.moc"
