// The context menus of the rule grid and the result list and what their
// entries do: copying and selecting (without taking the keys from editors),
// saving the chains and the grammar, the analysis window with its chart, and
// the comparison with a grammar file.

#include <QAccessible>
#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QProgressDialog>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <functional>

#include "tests/ui/form_test_support.h"
#include "ui/common/background_job.h"
#include "ui/common/grammar_line.h"
#include "ui/explorer/chain_explorer.h"
#include "ui/explorer/explorer_entries.h"
#include "ui/grading/chain_file_check.h"
#include "ui/transform/transform_window.h"
#include "ui/workbench/compare_window.h"
#include "ui/workbench/grammar_analysis_window.h"
#include "ui/workbench/length_chart.h"
#include "ui/workbench/workbench_menu.h"

using namespace chaingen::ui;
using namespace chaingen::ui::testing;

namespace {

// Drives the main window the way a user does, through menu entries, keys, clicks and dialogs, and
// checks what ends up in the clipboard, in files, in the opened windows and in the fixture's
// reporter. A test builds a FormFixture, fills the grammar fields, starts a run or a menu entry
// and then reads the results. Since a modal dialog or a context menu holds the call that opens it,
// its answer is queued on a zero timer before that call. Analyses and comparisons end later, in
// the event loop, so tests attach a signal spy and wait for `analyzed` or `compared`.
WorkbenchMenu& menuOf(MainWindow& form) { return *form.findChild<WorkbenchMenu*>(); }

// "Анализ грамматики…" on the fields' grammar: the analysis window once its
// analysis has ended.
GrammarAnalysisWindow* analysisOf(WorkbenchMenu& menu) {
  // The window is up as soon as trigger() returns, while its findings come later; that is why the
  // wait is on the signal and not on the window.
  menu.analyzeAction->trigger();
  GrammarAnalysisWindow* window = menu.analysisWindow();
  // A grammar that is refused opens no window, so a first call on a faulty grammar gives null
  // here, without spending the timeout.
  if (!window) return nullptr;
  // The spy starts after the trigger and wait() counts just the signals that arrive while it
  // waits. The analysis must therefore report its end from the event loop; a signal sent inside
  // trigger() would be lost and the wait would time out.
  QSignalSpy analyzed(window, &GrammarAnalysisWindow::analyzed);
  return analyzed.wait(20000) ? window : nullptr;
}

// Once a modal dialog is up, hands it to `answer`.
void answerModal(const std::function<void(QWidget*)>& answer) {
  // The timer fires when an event loop next runs, which is the dialog's own loop once the caller
  // has opened it. Call this before the action that opens the dialog: afterwards the caller is
  // already held. `answer` is captured by value, so a temporary lambda may be passed.
  QTimer::singleShot(0, [answer] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal) {
      // Queues a new timer and returns, so the retries don't nest on the stack; they go on with
      // each pass of the event loop until a dialog shows up.
      answerModal(answer);  // not up yet
      return;
    }
    // The answer has to close the dialog itself, by accept() or reject(), or the call that opened
    // it won't return to the test.
    answer(modal);
  });
}

// Chooses `path` in the next save dialog, as a user types it in; notes the
// dialog's note.
void chooseInSaveDialog(const QString& path, QString* note = nullptr) {
  // `path` is copied, but `note` is a bare pointer written while the dialog is up, so the caller's
  // string must live until the triggering call has returned.
  answerModal([path, note](QWidget* modal) {
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    QVERIFY(dialog);
    QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
    // A dialog without a "saveNote" label yields an empty string, which a comparison with the
    // expected note then catches.
    if (note) {
      auto* label = dialog->findChild<QLabel*>("saveNote");
      *note = label ? label->text() : QString();
    }
    // "fileNameEdit" is the object name Qt gives the name field of its own widget-based file
    // dialog; a native platform dialog has no such child.
    dialog->findChild<QLineEdit*>("fileNameEdit")->setText(path);
    // QFileDialog declares accept() protected while QDialog has it public. The cast makes the call
    // legal, and being virtual it still runs the file dialog's own checks and closing.
    static_cast<QDialog*>(dialog)->accept();
  });
}

QByteArray fileBytes(const QString& path) {
  QFile file(path);
  // The marker keeps a file that can't be opened apart from an empty one;
  // grammarThatWouldLoadDifferentlyIsNotSaved relies on this when it expects empty contents.
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// The texts of a context menu as the user sees it, "text\tshortcut" each,
// separators as "-".
QStringList menuAsShown(QWidget* widget) {
  QStringList shown;
  // Runs inside the menu's own event loop, while sendEvent() below is still held by the open menu.
  // That is also why capturing the local `shown` by reference works: it is filled before the
  // function returns.
  QTimer::singleShot(0, [&shown] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    // With no popup open the result stays an empty list, which differs from the entries a test
    // expects.
    if (!menu) return;
    // Hidden actions are left out. An entry without a shortcut still gets the tab, so it reads
    // "Сохранить цепочки…\t", while one with a shortcut reads "Копировать\tCtrl+C".
    for (QAction* action : menu->actions())
      if (action->isVisible())
        shown << (action->isSeparator()
                      ? QStringLiteral("-")
                      : action->text() + u'\t' +
                            action->shortcut().toString(QKeySequence::NativeText));
    // Closing ends the menu's loop and lets sendEvent() return.
    menu->close();
  });
  QWidget* target = widget;
  // Scroll areas, the grid and the list among them, take their context menu events through the
  // viewport, so the event goes there and its position is mapped from there.
  if (auto* view = qobject_cast<QAbstractScrollArea*>(widget)) target = view->viewport();
  QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(5, 5),
                          target->mapToGlobal(QPoint(5, 5)));
  QApplication::sendEvent(target, &event);
  return shown;
}

QStringList listTexts(const QListWidget* list) {
  QStringList texts;
  for (int row = 0; row < list->count(); ++row) texts << list->item(row)->text();
  return texts;
}

// Writes a grammar file and compares the window's grammar with it; true when
// the comparison ended.
bool compareWith(MainWindow& form, const QString& path, const QByteArray& bytes) {
  QFile file(path);
  // A short write counts as failure too, so a comparison never starts on half a file.
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) return false;
  // Closing flushes the buffered bytes; the comparison opens the file by its path and would
  // otherwise find it empty or cut off.
  file.close();
  WorkbenchMenu& menu = menuOf(form);
  menu.compareWithFile(path);
  // A faulty file is reported and opens no window. comparisonFaultsNameTheFileAndLine uses this
  // false result as its sign that the comparison was refused.
  if (!menu.compareWindow()) return false;
  // As in analysisOf, the spy is attached after the start, which holds as long as the comparison
  // ends in the event loop and not inside compareWithFile().
  QSignalSpy compared(menu.compareWindow(), &CompareWindow::compared);
  return compared.wait(60000);
}

}  // namespace

// Qt Test runs the private slots in the order declared, with init() before each test and before
// each data row. A slot named after a test with "_data" added supplies that test's rows, so the
// two names have to be changed together.
class WorkbenchTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void bothMenusShowTheEntriesWithShortcuts();
  void copyAndSelectAllActOnTheChains();
  void copyAndSelectAllActOnTheRules();
  void editorsKeepTheirEditingKeys_data();
  void editorsKeepTheirEditingKeys();
  void saveChainsWritesOneChainALine();
  void savingToAnUnwritablePlaceSaysSo();
  void saveGrammarLoadsBackTheSame();
  void grammarThatWouldLoadDifferentlyIsNotSaved();
  void comparisonListsTheDifferences_data();
  void comparisonListsTheDifferences();
  void compareEntryAsksForAGrammarFile();
  void faultyFileGrammarIsNamedAndNothingChanges();
  void longComparisonCanBeCancelled();
  void analysisWindowChartsTheLastRun();
  void selectingAFindingHighlightsItsRows_data();
  void selectingAFindingHighlightsItsRows();
  void windowsCloseWithTheMainWindow();
  void ambiguousChainsAreFoundAndExplored_data();
  void ambiguousChainsAreFoundAndExplored();
  void analysisOfAFaultyGrammarShowsTheRunsMessage();
  void analysingAgainStopsALongSearch();
  void analysisFollowsANewRun();
  void chartScale_data();
  void chartScale();
  void compareAgainReadsBothGrammarsAgain();
  void comparisonFollowsANewRun();
  void comparisonFaultsNameTheFileAndLine_data();
  void comparisonFaultsNameTheFileAndLine();
  void tabLeavesTheTables();

 private:
  // Held by pointer so that init() can replace it: assigning a new folder destroys the previous
  // one, which removes it from disk with its files.
  std::unique_ptr<QTemporaryDir> dir_;
};

void WorkbenchTest::init() {
  // A new folder for each test and data row lets tests reuse names such as "second.txt" or
  // "bad.txt" without meeting each other's files.
  dir_ = std::make_unique<QTemporaryDir>();
  QVERIFY(dir_->isValid());
  // The clipboard outlives a test, so it is emptied here; text left by the copy before could
  // otherwise satisfy the next check.
  QApplication::clipboard()->clear();
}

void WorkbenchTest::bothMenusShowTheEntriesWithShortcuts() {
  FormFixture fixture;
  MainWindow& form = *fixture.form;
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  QStringList expected;
  expected << "Анализ грамматики…\t"
           << "Сравнить с грамматикой из файла…\t"
           << "Преобразовать грамматику…\t"
           << "Синтаксический анализ…\t"
           << "Конечные автоматы…\t"
           << "Автоматы с магазинной памятью…\t"
           << "-"
           << "Сохранить грамматику…\tCtrl+S"
           << "Сохранить цепочки…\t"
           << "-"
           << "Копировать\tCtrl+C"
           << "Выделить все\tCtrl+A";
  QCOMPARE(menuAsShown(ruleGrid(form)), expected);
  // The list's menu starts with the chain explorer's entries and the check
  // of a file of chains.
  QCOMPARE(menuAsShown(resultList(form)), QStringList({"Разбор цепочки…\t", "Проверить цепочку…\t",
                                                       "Проверить цепочки из файла…\t", "-"}) +
                                              expected);
}

void WorkbenchTest::copyAndSelectAllActOnTheChains() {
  FormFixture fixture;
  MainWindow& form = *fixture.form;
  form.show();
  // Being exposed is not enough here: keyboard focus and shortcuts need the window to be the
  // active one.
  QVERIFY(QTest::qWaitForWindowActive(&form));
  QVERIFY(runWith(form, leftmostButton(form)));
  resultList(form)->setFocus();

  // Ctrl+A selects every chain, Ctrl+C copies them in list order.
  QTest::keyClick(resultList(form), Qt::Key_A, Qt::ControlModifier);
  // The sample grammar S=aA, S=bS, A=aA, A=a gives ten chains up to length 5: one of length 2, two
  // of length 3, three of length 4 and four of length 5.
  QCOMPARE(resultList(form)->selectionModel()->selectedRows().size(), 10);
  QTest::keyClick(resultList(form), Qt::Key_C, Qt::ControlModifier);
  // Each chain ends in a newline, the last one included, hence the extra '\n' after the join.
  QCOMPARE(QApplication::clipboard()->text(), sampleChains().join('\n') + '\n');

  // A selection of two apart, through the menu entry.
  QItemSelectionModel* selection = resultList(form)->selectionModel();
  // Row 7 is selected before row 1 on purpose: the copied text still starts with row 1, "aaa", and
  // goes on with row 7, "bbaa", so the order is that of the list and not that of the selecting.
  selection->select(form.resultModel()->index(7), QItemSelectionModel::ClearAndSelect);
  selection->select(form.resultModel()->index(1), QItemSelectionModel::Select);
  menuOf(form).copyChainsAction->trigger();
  QCOMPARE(QApplication::clipboard()->text(), QString("aaa\nbbaa\n"));

  // Nothing selected: the clipboard keeps what it holds.
  selection->clearSelection();
  menuOf(form).copyChainsAction->trigger();
  QCOMPARE(QApplication::clipboard()->text(), QString("aaa\nbbaa\n"));
}

void WorkbenchTest::copyAndSelectAllActOnTheRules() {
  FormFixture fixture;
  MainWindow& form = *fixture.form;
  form.show();
  QVERIFY(QTest::qWaitForWindowActive(&form));
  ruleGrid(form)->setFocus();

  QTest::keyClick(ruleGrid(form), Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(ruleGrid(form), Qt::Key_C, Qt::ControlModifier);
  // Whole rows are copied as rules, left side, "=" and right side, the way they stand in a grammar
  // file.
  QCOMPARE(QApplication::clipboard()->text(), QString("S=aA\nS=bS\nA=aA\nA=a\n"));

  // One column alone gives the cells' texts.
  QItemSelectionModel* selection = ruleGrid(form)->selectionModel();
  // Indexes count from zero and column 1 holds the right sides, so this covers the second to the
  // fourth rule: bS, aA and a, without their left sides.
  selection->select(
      QItemSelection(ruleGrid(form)->model()->index(1, 1), ruleGrid(form)->model()->index(3, 1)),
      QItemSelectionModel::ClearAndSelect);
  menuOf(form).copyRulesAction->trigger();
  QCOMPARE(QApplication::clipboard()->text(), QString("bS\naA\na\n"));
  // Neither key moved the grid's current cell.
  QCOMPARE(form.selectedRow(), 0);
}

void WorkbenchTest::editorsKeepTheirEditingKeys_data() {
  QTest::addColumn<bool>("inGrid");
  QTest::newRow("cell editor of the grid") << true;
  QTest::newRow("nonterminal field") << false;
}

// Ctrl+A and Ctrl+C inside an editor select and copy the editor's text, not
// the rules or the chains.
void WorkbenchTest::editorsKeepTheirEditingKeys() {
  QFETCH(bool, inGrid);
  FormFixture fixture;
  MainWindow& form = *fixture.form;
  form.show();
  QVERIFY(QTest::qWaitForWindowActive(&form));
  // The run fills the result list, so that a Ctrl+A that got past the editor would have chains to
  // select; the last check of this test depends on that.
  QVERIFY(runWith(form, leftmostButton(form)));

  QLineEdit* editor = nonterminalsField(form);
  if (inGrid) {
    ruleGrid(form)->setFocus();
    ruleGrid(form)->setCurrentCell(1, 1);  // row 2, right side "bS"
    // F2 opens the cell editor on the current cell; the editor exists from here on, which is why
    // it is looked up afterwards.
    QTest::keyClick(ruleGrid(form), Qt::Key_F2);
    editor = qobject_cast<QLineEdit*>(ruleGrid(form)->cellEditor());
    QVERIFY(editor);
  }
  editor->setFocus();
  // An editor may start with its text selected, as a cell editor does. Dropping that selection
  // makes sure that what is selected later comes from Ctrl+A.
  editor->deselect();
  QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
  QCOMPARE(editor->selectedText(), inGrid ? QString("bS") : QString("SA"));
  QTest::keyClick(editor, Qt::Key_C, Qt::ControlModifier);
  QCOMPARE(QApplication::clipboard()->text(), inGrid ? QString("bS") : QString("SA"));
  QVERIFY(resultList(form)->selectionModel()->selectedRows().isEmpty());
}

void WorkbenchTest::saveChainsWritesOneChainALine() {
  FormFixture fixture;
  MainWindow& form = *fixture.form;
  form.show();
  nonterminalsField(form)->setText("SА");  // a Cyrillic А
  terminalsField(form)->setText("aж");
  // The А on both sides is the Cyrillic letter given in the alphabet, and "#" stands for the empty
  // chain. S gives жА, from which А=a makes "жa" and А=# makes "ж".
  setRules(form, {{"S", "жА"}, {"А", "a"}, {"А", "#"}});
  QVERIFY(runWith(form, leftmostButton(form)));

  const QString path = dir_->filePath("chains.txt");
  // Queued first, because trigger() comes back when the save dialog has been closed; the file can
  // then be read on the next line.
  chooseInSaveDialog(path);
  menuOf(form).saveChainsAction->trigger();
  // Comparing bytes and not text pins down the encoding, UTF-8, and the plain '\n' after each
  // chain.
  QCOMPARE(fileBytes(path), QString("ж\nжa\n").toUtf8());
  QVERIFY(fixture.reporter.empty());
}

void WorkbenchTest::savingToAnUnwritablePlaceSaysSo() {
  FormFixture fixture;
  MainWindow& form = *fixture.form;
  QVERIFY(runWith(form, leftmostButton(form)));
  // A folder that is a file cannot hold one.
  const QString blocker = dir_->filePath("plain");
  // Opening for writing creates "plain" as an ordinary file. A path that goes on below it can't be
  // opened whatever rights the user has, so the failure doesn't hang on permissions.
  QFile(blocker).open(QIODevice::WriteOnly);
  const QString path = blocker + "/chains.txt";
  // saveChainsTo() is the part after the dialog: it takes the path directly and tells by its
  // result whether the file was written.
  QVERIFY(!menuOf(form).saveChainsTo(path));
  QCOMPARE(fixture.reporter.faults, QStringList({"Не удалось записать файл «" + path + "»"}));
  QCOMPARE(form.resultModel()->count(), 10);  // nothing lost
}

// Ctrl+S anywhere in the window asks where to save, with the note on what
// the format leaves out; the saved file loads back to the same grammar.
void WorkbenchTest::saveGrammarLoadsBackTheSame() {
  FormFixture fixture;
  MainWindow& form = *fixture.form;
  form.show();
  QVERIFY(QTest::qWaitForWindowActive(&form));
  nonterminalsField(form)->setText("SА=");  // Cyrillic А and an equals sign
  terminalsField(form)->setText("aж");
  startSymbolField(form)->setText("S");
  // These are the awkward cases for a format that splits at "=": a right side that ends in one, a
  // nonterminal that is one, and a row with no left side, which is left out of the file.
  setRules(form, {{"S", "жА"}, {"А", "a="}, {"=", "S"}, {"", "ignored"}, {"А", "#"}});
  // The focus sits in a plain field, away from the grid and the list, so Ctrl+S has to work for
  // the whole window.
  chainLengthField(form)->setFocus();

  const QString path = dir_->filePath("grammar.txt");
  QString note;
  chooseInSaveDialog(path, &note);
  QTest::keyClick(chainLengthField(form), Qt::Key_S, Qt::ControlModifier);
  QCOMPARE(note, QString("В файл записываются нетерминальный и терминальный алфавиты, целевой "
                         "символ и правила. Пустой символ, длина цепочек и глубина рекурсии в "
                         "формате файла не хранятся."));
  QVERIFY2(fixture.reporter.empty(), qPrintable(fixture.reporter.errors.join('|')));
  // The line "==S" is the rule = -> S: the first character is the left side, the next one the
  // separator. In the same way "А=a=" is read as А -> a=.
  QCOMPARE(QString::fromUtf8(fileBytes(path)),
           QString("VN=SА=\nVT=aж\nS0=S\nS=жА\nА=a=\n==S\nА=#\n"));

  FormFixture other;
  // Loading into a second, fresh form makes sure that what is compared comes from the file and not
  // from fields that were already filled.
  other.form->loadFile(path);
  QVERIFY(other.reporter.empty());
  QCOMPARE(nonterminalsField(*other.form)->text(), QString("SА="));
  QCOMPARE(terminalsField(*other.form)->text(), QString("aж"));
  QCOMPARE(gridRules(*ruleGrid(*other.form)), QStringList({"S/жА", "А/a=", "=/S", "А/#"}));
}

void WorkbenchTest::grammarThatWouldLoadDifferentlyIsNotSaved() {
  FormFixture fixture;
  MainWindow& form = *fixture.form;
  const QString path = dir_->filePath("grammar.txt");
  // The target exists before the refused save, so the last check can tell that it is still there
  // and that nothing was written into it.
  QFile(path).open(QIODevice::WriteOnly);
  // The right side contains "VN=", the text that opens the nonterminal line of the format, so the
  // rule would be written as "S=aVN=b".
  setRules(form, {{"S", "aVN=b"}});
  // The refusal reaches the user as a fault, and a false result tells the caller that no file was
  // written.
  QVERIFY(!menuOf(form).saveGrammarTo(path));
  QCOMPARE(fixture.reporter.faults.size(), 1);
  QVERIFY2(fixture.reporter.faults.front().startsWith("Грамматику нельзя сохранить: "),
           qPrintable(fixture.reporter.faults.front()));
  QCOMPARE(fileBytes(path), QByteArray());
}

void WorkbenchTest::analysisWindowChartsTheLastRun() {
  FormFixture fixture;
  MainWindow& form = *fixture.form;
  form.show();
  WorkbenchMenu& menu = menuOf(form);

  menu.analyzeAction->trigger();
  GrammarAnalysisWindow* window = menu.analysisWindow();
  QVERIFY(window);
  QVERIFY(window->isVisible());
  // The window must not be modal: the main window has to take further runs while this one stays
  // open, as the next steps do.
  QVERIFY(!window->isModal());
  QVERIFY(window->chart()->counts().empty());  // no run yet

  // The chart follows each run while the window is open.
  QVERIFY(runWith(form, leftmostButton(form)));
  // The index is the chain length: none of length 0 or 1, then 1, 2, 3 and 4 chains, ten in all.
  QCOMPARE(window->chart()->counts(), (std::vector<std::uint64_t>{0, 0, 1, 2, 3, 4}));
  chainLengthField(form)->setText("3");
  QVERIFY(runWith(form, rightmostButton(form)));
  // With the length limit at 3 the vector ends at index 3, so a shorter run shrinks the chart and
  // doesn't leave old bars behind.
  QCOMPARE(window->chart()->counts(), (std::vector<std::uint64_t>{0, 0, 1, 2}));
  // A screen reader meets a chart and reads its numbers.
  QAccessibleInterface* readable = QAccessible::queryAccessibleInterface(window->chart());
  QVERIFY(readable);
  QCOMPARE(readable->role(), QAccessible::Chart);
  // The scale is named first and the lengths without chains are listed too, so the text carries
  // the same numbers as counts().
  QCOMPARE(readable->text(QAccessible::Description),
           QString("Линейная шкала. длина 0: 0; длина 1: 0; длина 2: 1; длина 3: 2"));

  // The bars are drawn: the tallest one (length 3) fills most of the chart's
  // height in the highlight colour.
  QVERIFY(QTest::qWaitForWindowExposed(window));
  const QImage image = window->chart()->grab().toImage();
  const QColor bar = window->chart()->palette().color(QPalette::Highlight);
  int columns = 0;
  for (int x = 0; x < image.width(); ++x) {
    int filled = 0;
    // Adds 1 for each pixel that has exactly the highlight colour. A column counts as part of a
    // bar when over half of its height is filled, and more than ten such columns are asked for, so
    // a thin line or a frame wouldn't pass.
    for (int y = 0; y < image.height(); ++y) filled += image.pixelColor(x, y) == bar;
    columns += filled > image.height() / 2;
  }
  QVERIFY2(columns > 10, qPrintable(QString::number(columns)));

  // A file loaded into the list leaves no run's chains to chart, and the
  // chart says that the list holds the file's lines.
  const QString path = dir_->filePath("sample.txt");
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write("VN=SA\nVT=ab\nS0=S\nS=aA\n");
  file.close();
  form.loadFile(path);
  // The chart may follow the load a little later, so the check is repeated with the event loop
  // running until it holds or times out.
  QTRY_VERIFY(window->chart()->counts().empty());
  const QString said =
      "Список главного окна показывает строки загруженного файла, а не цепочки генерации";
  QCOMPARE(window->chart()->emptyText(), said);
  QCOMPARE(window->chart()->accessibleDescription(), said);
}

// The grid rows a finding is about are selected in the grid when the
// finding is; the grid's current cell and its handlers are left alone.
void WorkbenchTest::selectingAFindingHighlightsItsRows_data() {
  QTest::addColumn<QString>("finding");
  QTest::addColumn<QList<int>>("rows");
  // The numbers are grid rows counted from 1: B=b is the third rule set below, and nothing derived
  // from S leads to B.
  QTest::newRow("unreachable B") << "Недостижимые из целевого символа нетерминалы: «B»"
                                 << QList<int>({3});
  // S=C is row 4 and C=cC row 5. Once C appears it can only be replaced by cC, so neither rule
  // ever leads to a finished chain.
  QTest::newRow("rules through C")
      << "Правила, вывод по которым никогда не завершается: " << QList<int>({4, 5});
  // The one chain is S -> aA -> aa, so the language is finite. A finding about no particular rule
  // has to leave the grid without a selection.
  QTest::newRow("the language") << "Язык конечен: " << QList<int>();
}

void WorkbenchTest::selectingAFindingHighlightsItsRows() {
  QFETCH(QString, finding);
  QFETCH(QList<int>, rows);
  FormFixture fixture;
  MainWindow& form = *fixture.form;
  form.show();
  nonterminalsField(form)->setText("SABC");
  terminalsField(form)->setText("abc");
  setRules(form, {{"S", "aA"}, {"A", "a"}, {"B", "b"}, {"S", "C"}, {"C", "cC"}});
  WorkbenchMenu& menu = menuOf(form);
  GrammarAnalysisWindow* window = analysisOf(menu);
  QVERIFY(window);

  QListWidget* list = window->findingsList();
  int found = -1;
  for (int row = 0; row < list->count(); ++row)
    if (list->item(row)->text().startsWith(finding)) found = row;
  // A finding that isn't there fails with the list of those that are, which shows whether its
  // wording or the analysis has changed.
  QVERIFY2(found >= 0, qPrintable(listTexts(list).join('|')));
  list->setFocus();
  list->setCurrentRow(found);
  QList<int> selected;
  // selectedRows() gives back rows selected across all columns, in no promised order; hence the
  // sort below. Adding 1 turns the index into the row number used in the data.
  for (const QModelIndex& index : ruleGrid(form)->selectionModel()->selectedRows())
    selected << index.row() + 1;
  std::sort(selected.begin(), selected.end());
  QCOMPARE(selected, rows);
  QCOMPARE(form.selectedRow(), 0);
  QVERIFY(fixture.reporter.empty());
}

// Closing the main window ends the program, whatever else is open: the
// analysis and comparison windows go with it, and Escape closes each alone.
void WorkbenchTest::windowsCloseWithTheMainWindow() {
  FormFixture fixture;
  MainWindow& form = *fixture.form;
  form.show();
  QVERIFY(
      compareWith(form, dir_->filePath("same.txt"), "VN=SA\nVT=ab\nS0=S\nS=aA\nS=bS\nA=aA\nA=a\n"));
  WorkbenchMenu& menu = menuOf(form);
  menu.analyzeAction->trigger();
  // A QPointer turns null when its window is deleted. The checks below thus hold whether closing a
  // window hides it or destroys it, and don't touch a dead pointer.
  QPointer<QWidget> analysis = menu.analysisWindow();
  QPointer<QWidget> compare = menu.compareWindow();
  QVERIFY(analysis && analysis->isVisible() && compare && compare->isVisible());

  analysis->activateWindow();
  // The key goes to the analysis window, and activation arrives through the event loop, so the
  // test waits until the window really is the active one.
  QTRY_COMPARE(QApplication::activeWindow(), analysis.data());
  QTest::keyClick(analysis, Qt::Key_Escape);
  QVERIFY(!analysis || !analysis->isVisible());
  QVERIFY(form.isVisible());

  exitButton(form)->click();
  QVERIFY(!compare || !compare->isVisible());
  // Looks at every top-level widget of the program and not just the two known windows, because one
  // that stayed visible would keep the program running.
  const QWidgetList windows = QApplication::topLevelWidgets();
  QVERIFY(std::none_of(windows.begin(), windows.end(),
                       [](const QWidget* window) { return window->isVisible(); }));
}

void WorkbenchTest::ambiguousChainsAreFoundAndExplored_data() {
  QTest::addColumn<QString>("depth");
  QTest::addColumn<QString>("status");
  QTest::addColumn<QStringList>("chains");
  // S -> SS | a up to length 3: aaa has two trees of five steps each.
  QTest::newRow("depth 5 lists aaa twice")
      << "5"
      << "Неоднозначных цепочек: 1" << QStringList({"aaa — деревья вывода за 5 и 5 шагов"});
  // A chain of n letters takes n-1 uses of SS and n of a: 1 step for a, 3 for aa, 5 for aaa. Depth
  // 4 ends before aaa, and the two shorter chains have one tree each.
  QTest::newRow("depth 4 lists no aaa")
      << "4"
      << "Ни у одной цепочки из списка нет двух деревьев вывода в пределах глубины рекурсии"
      << QStringList();
}

// "Найти неоднозначные цепочки" lists the listed chains with two trees; a
// click on one opens the chain explorer on it.
void WorkbenchTest::ambiguousChainsAreFoundAndExplored() {
  QFETCH(QString, depth);
  QFETCH(QString, status);
  QFETCH(QStringList, chains);
  FormFixture fixture;
  MainWindow& form = *fixture.form;
  form.show();
  nonterminalsField(form)->setText("S");
  terminalsField(form)->setText("a");
  chainLengthField(form)->setText("3");
  depthField(form)->setText(depth);
  setRules(form, {{"S", "SS"}, {"S", "a"}});
  WorkbenchMenu& menu = menuOf(form);
  menu.analyzeAction->trigger();
  GrammarAnalysisWindow* window = menu.analysisWindow();
  QVERIFY(window);
  // One spy serves twice: `analyzed` marks the end of the analysis and later also the end of the
  // search for ambiguous chains. Each wait() asks for a further signal.
  QSignalSpy analyzed(window, &GrammarAnalysisWindow::analyzed);
  QVERIFY(analyzed.wait(20000));

  QVERIFY(window->findAmbiguousButton()->isEnabled());
  // Enter on the focused button, as with Space.
  QVERIFY(QTest::qWaitForWindowActive(window));
  window->findAmbiguousButton()->setFocus();
  QTest::keyClick(window->findAmbiguousButton(), Qt::Key_Return);
  QVERIFY(analyzed.wait(20000));
  QCOMPARE(window->ambiguityStatus()->text(), status);
  QCOMPARE(listTexts(window->ambiguousList()), chains);
  if (chains.isEmpty()) return;

  QListWidget* list = window->ambiguousList();
  // Item views take mouse events on their viewport, and visualItemRect() is given in viewport
  // coordinates, so the centre of the first row can be used as it is.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                    list->visualItemRect(list->item(0)).center());
  ChainExplorer* explorer = chainExplorerOf(form);
  QVERIFY(explorer);
  QVERIFY(explorer->isVisible());
  QCOMPARE(explorer->chainField()->text(), QString("aaa"));
  QVERIFY(fixture.reporter.empty());
}

void WorkbenchTest::analysisOfAFaultyGrammarShowsTheRunsMessage() {
  FormFixture fixture;
  MainWindow& form = *fixture.form;
  // B is not in the sample alphabet SA. The message is the one a run gives and arrives as an
  // error, and no window is opened.
  startSymbolField(form)->setText("B");
  menuOf(form).analyzeAction->trigger();
  QCOMPARE(fixture.reporter.errors, QStringList({"Неверно задан целевой символ"}));
  QVERIFY(!menuOf(form).analysisWindow());
}

void WorkbenchTest::comparisonListsTheDifferences_data() {
  QTest::addColumn<QByteArray>("file");
  QTest::addColumn<QString>("depth");
  QTest::addColumn<bool>("unbounded");
  QTest::addColumn<QString>("verdict");
  QTest::addColumn<QStringList>("onlyFirst");
  QTest::addColumn<QStringList>("onlySecond");
  // The window's grammar is S -> aSb | #, length 5, depth 10: #, ab, aabb.
  QTest::newRow("the same grammar")
      << QByteArray("VN=S\nVT=ab\nS0=S\nS=aSb\nS=#\n") << "10" << false
      << "Языки совпадают на цепочках длины до 5\nЦепочек в обеих грамматиках: 3" << QStringList()
      << QStringList();
  // The detour through T changes the steps but not the language: S -> aTb -> aSb -> ab takes 3
  // steps instead of 2, well within depth 10.
  QTest::newRow("an equivalent rewrite")
      << QByteArray("VN=ST\nVT=ab\nS0=S\nS=aTb\nS=#\nT=S\n") << "10" << false
      << "Языки совпадают на цепочках длины до 5\nЦепочек в обеих грамматиках: 3" << QStringList()
      << QStringList();
  // With depth 3 the rewrite needs 5 steps for aabb.
  QTest::newRow("an equivalent rewrite, each grammar's own depth")
      << QByteArray("VN=ST\nVT=ab\nS0=S\nS=aTb\nS=#\nT=S\n") << "3" << false
      << "Языки различаются на цепочках длины до 5\nЦепочек в обеих грамматиках: 2"
      << QStringList({"aabb"}) << QStringList();
  // In the rewrite aabb takes S, aTb, aSb, aaTbb, aaSbb, aabb, which is 5 steps against 3 in the
  // window's grammar. Depth 3 hides it in the row above; without the limit the languages agree
  // again.
  QTest::newRow("an equivalent rewrite, no depth limit")
      << QByteArray("VN=ST\nVT=ab\nS0=S\nS=aTb\nS=#\nT=S\n") << "3" << true
      << "Языки совпадают на цепочках длины до 5\nЦепочек в обеих грамматиках: 3" << QStringList()
      << QStringList();
  // From ab and ba the rule S=aSb makes aabb and abab. The grammars share ab and aabb; "#" is left
  // on the window's side, ba and abab on the file's side.
  QTest::newRow("no empty chain, one more at length 2")
      << QByteArray("VN=S\nVT=ab\nS0=S\nS=aSb\nS=ab\nS=ba\n") << "10" << false
      << "Языки различаются на цепочках длины до 5\nЦепочек в обеих грамматиках: 2"
      << QStringList({"#"}) << QStringList({"ba", "abab"});
  // Even the longest chain, aaaaa, fits the depth: 4 uses of SS and 5 of a make 9 steps of the 10
  // allowed.
  QTest::newRow("disjoint languages")
      << QByteArray("VN=S\nVT=a\nS0=S\nS=SS\nS=a\n") << "10" << false
      << "Языки различаются на цепочках длины до 5\nЦепочек в обеих грамматиках: 0"
      << QStringList({"#", "ab", "aabb"}) << QStringList({"a", "aa", "aaa", "aaaa", "aaaaa"});
}

void WorkbenchTest::comparisonListsTheDifferences() {
  QFETCH(QByteArray, file);
  QFETCH(QString, depth);
  QFETCH(bool, unbounded);
  QFETCH(QString, verdict);
  QFETCH(QStringList, onlyFirst);
  QFETCH(QStringList, onlySecond);
  FormFixture fixture;
  MainWindow& form = *fixture.form;
  nonterminalsField(form)->setText("S");
  depthField(form)->setText(depth);
  setRules(form, {{"S", "aSb"}, {"S", "#"}});
  // Taken before the comparison, so that the end of the test can tell whether reading the second
  // grammar changed the window's own.
  const chaingen::GrammarState before = form.grammarState();

  QVERIFY(compareWith(form, dir_->filePath("second.txt"), file));
  QVERIFY2(fixture.reporter.empty(), qPrintable(fixture.reporter.errors.join('|')));
  CompareWindow* window = menuOf(form).compareWindow();
  QVERIFY(window->isVisible());
  if (unbounded) {
    // Ticking the box is followed by an explicit second comparison; the first one was made with
    // the depth limit. The spy is attached before that restart, so its signal can't be missed.
    QTest::mouseClick(window->unboundedDepth(), Qt::LeftButton);
    QSignalSpy compared(window, &CompareWindow::compared);
    window->compareAgain();
    QVERIFY(compared.wait(60000));
  }
  QCOMPARE(window->verdict()->text(), verdict);
  // Without a limit the depth row says what its number is.
  if (unbounded)
    QVERIFY2(window->counts()->item(0, 0)->text().startsWith("без ограничения (хватает глубины "),
             qPrintable(window->counts()->item(0, 0)->text()));
  QCOMPARE(listTexts(window->onlyFirst()), onlyFirst);
  QCOMPARE(listTexts(window->onlySecond()), onlySecond);
  // The window's grammar is untouched.
  QCOMPARE(form.grammarState().Nonterminals, before.Nonterminals);
  QCOMPARE(gridRules(*ruleGrid(form)), QStringList({"S/aSb", "S/#"}));
  QCOMPARE(nonterminalsField(form)->text(), QString("S"));
}

// The menu entry asks for an existing text file; cancelling does nothing.
void WorkbenchTest::compareEntryAsksForAGrammarFile() {
  FormFixture fixture;
  MainWindow& form = *fixture.form;
  form.show();
  WorkbenchMenu& menu = menuOf(form);
  const QString path = dir_->filePath("sample.txt");
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write("VN=SA\nVT=ab\nS0=S\nS=aA\nS=bS\nA=aA\nA=a\n");
  file.close();

  // The first dialog is cancelled; trigger() then returns with no comparison window made.
  answerModal([](QWidget* modal) { static_cast<QDialog*>(modal)->reject(); });
  menu.compareAction->trigger();
  QVERIFY(!menu.compareWindow());

  // Starts from a value other than the expected one, so the check below fails if the dialog's mode
  // was never read.
  QFileDialog::FileMode mode = QFileDialog::AnyFile;
  QStringList filters;
  // Capturing by reference works because trigger() returns after the dialog is closed, while these
  // locals are still alive.
  answerModal([&](QWidget* modal) {
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    QVERIFY(dialog);
    mode = dialog->fileMode();
    filters = dialog->nameFilters();
    dialog->findChild<QLineEdit*>("fileNameEdit")->setText(path);
    static_cast<QDialog*>(dialog)->accept();
  });
  menu.compareAction->trigger();
  QCOMPARE(mode, QFileDialog::ExistingFile);
  QCOMPARE(filters, QStringList({"Text files (*.txt)"}));
  QVERIFY(menu.compareWindow());
  QSignalSpy compared(menu.compareWindow(), &CompareWindow::compared);
  QVERIFY(compared.wait(20000));
  // The file holds the sample grammar itself, so all ten chains are common to both.
  QCOMPARE(menu.compareWindow()->verdict()->text(),
           QString("Языки совпадают на цепочках длины до 5\nЦепочек в обеих грамматиках: 10"));
}

void WorkbenchTest::faultyFileGrammarIsNamedAndNothingChanges() {
  FormFixture fixture;
  MainWindow& form = *fixture.form;
  const QString path = dir_->filePath("bad.txt");
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  // C is in neither alphabet, so the file can be read but its grammar can't be used.
  file.write("VN=S\nVT=ab\nS0=S\nS=aC\n");
  file.close();
  menuOf(form).compareWithFile(path);
  // The message gives the file by its bare name, without the folder, and it goes to the faults and
  // not to the errors of a run.
  QCOMPARE(fixture.reporter.faults,
           QStringList({"Грамматика из файла «bad.txt»: Не задан символ \"C\""}));
  QVERIFY(!menuOf(form).compareWindow());
  QCOMPARE(gridRules(*ruleGrid(form)), QStringList({"S/aA", "S/bS", "A/aA", "A/a"}));
}

// A comparison of two large grammars shows its progress and can be cancelled.
void WorkbenchTest::longComparisonCanBeCancelled() {
  FormFixture fixture;
  MainWindow& form = *fixture.form;
  form.show();
  setAllChainsGrammar(form, 24);
  const QString path = dir_->filePath("large.txt");
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write("VN=S\nVT=ab\nS0=S\nS=aS\nS=bS\nS=a\nS=b\n");
  file.close();
  WorkbenchMenu& menu = menuOf(form);
  holdNextJob();  // however fast the machine compares
  menu.compareWithFile(path);
  CompareWindow* window = menu.compareWindow();
  QVERIFY(window);
  QSignalSpy compared(window, &CompareWindow::compared);
  QTRY_VERIFY_WITH_TIMEOUT(window->job()->progressDialog(), 20000);
  QVERIFY(compared.isEmpty());
  QCOMPARE(window->job()->progressDialog()->windowTitle(), QString("Сравнение грамматик"));
  auto* cancel = window->job()->progressDialog()->findChild<QPushButton*>();
  QVERIFY(cancel);
  QCOMPARE(cancel->text(), QString("Отмена"));
  cancel->click();
  QVERIFY(compared.wait(20000));
  QCOMPARE(window->verdict()->text(), QString("Сравнение отменено"));
  QVERIFY(fixture.reporter.empty());
}

// "Анализ грамматики…" while a long search for ambiguous chains runs
// analyses the fields' grammar now, instead of leaving the findings of the
// grammar that was there before.
void WorkbenchTest::analysingAgainStopsALongSearch() {
  FormFixture fixture;
  MainWindow& form = *fixture.form;
  form.show();
  nonterminalsField(form)->setText("S");
  terminalsField(form)->setText("ab");
  // A chain of 40 letters needs 39 + 40 = 79 steps, within depth 80, and there are 2^40 of them,
  // so the search can't be over before the next analysis is asked for.
  chainLengthField(form)->setText("40");
  depthField(form)->setText("80");
  setRules(form, {{"S", "SS"}, {"S", "a"}, {"S", "b"}});
  WorkbenchMenu& menu = menuOf(form);
  GrammarAnalysisWindow* window = analysisOf(menu);
  QVERIFY(window);
  window->findAmbiguousButton()->click();
  QSignalSpy analyzed(window, &GrammarAnalysisWindow::analyzed);

  // c joins the terminals but no rule uses it. A finding that names it can come from the changed
  // fields alone, not from the first analysis.
  terminalsField(form)->setText("abc");
  menu.analyzeAction->trigger();
  QVERIFY(analyzed.wait(20000));
  QVERIFY(listTexts(window->findingsList()).join(u'\n').contains("«c»"));
  // The stopped search leaves neither a status nor a partial list next to the findings of the new
  // grammar.
  QCOMPARE(window->ambiguityStatus()->text(), QString());
  QCOMPARE(window->ambiguousList()->count(), 0);
}

// After a new run the findings stay those of the grammar analysed and say
// so; the button analyses the window's grammar again.
void WorkbenchTest::analysisFollowsANewRun() {
  FormFixture fixture;
  MainWindow& form = *fixture.form;
  form.show();
  nonterminalsField(form)->setText("S");
  terminalsField(form)->setText("a");
  chainLengthField(form)->setText("4");
  depthField(form)->setText("10");
  setRules(form, {{"S", "SS"}, {"S", "a"}});
  WorkbenchMenu& menu = menuOf(form);
  GrammarAnalysisWindow* window = analysisOf(menu);
  QVERIFY(window);
  GrammarLine& line = *window->grammarLine();
  QCOMPARE(line.text(), QString("Грамматика: S → SS | a; длина 4, глубина 10"));
  QVERIFY(!line.isOutOfDate());

  depthField(form)->setText("60");
  terminalsField(form)->setText("ab");
  setRules(form, {{"S", "aSb"}, {"S", "ab"}});
  QVERIFY(runWith(form, leftmostButton(form)));
  QVERIFY(line.isOutOfDate());
  // The window keeps its own copy of the grammar it analysed: the fields say 60 by now, yet its
  // depth stays 10 until the button takes the new one.
  QCOMPARE(window->grammar()->MaxDepth, 10);
  QCOMPARE(line.text(), QString("Грамматика: S → SS | a; длина 4, глубина 10"));

  QSignalSpy analyzed(window, &GrammarAnalysisWindow::analyzed);
  line.takeButton()->click();
  QVERIFY(analyzed.wait(20000));
  QVERIFY(!line.isOutOfDate());
  QCOMPARE(window->grammar()->MaxDepth, 60);
  QCOMPARE(line.text(), QString("Грамматика: S → aSb | ab; длина 4, глубина 60"));

  // The explorer opened from a result names the grammar it checks against.
  window->findAmbiguousButton()->click();
  QVERIFY(analyzed.wait(20000));
  // Sent directly in place of a click on a listed chain, so the test doesn't depend on the search
  // having found one: S -> aSb | ab gives each chain by a single tree.
  emit window->chainChosen("ab");
  ChainExplorer* explorer = chainExplorerOf(form);
  QVERIFY(explorer);
  QCOMPARE(explorer->grammarLine()->text(), line.text());
}

void WorkbenchTest::chartScale_data() {
  QTest::addColumn<int>("length");
  QTest::addColumn<bool>("logarithmic");
  QTest::addColumn<QList<qulonglong>>("axis");
  // S -> aS | bS | a | b: 2^n chains of length n.
  QTest::newRow("length 5: 2 to 32, linear")
      << 5 << false << QList<qulonglong>({0, 10, 20, 30, 40});
  // The scale depends on the ratio of the largest count to the smallest: 128 / 2 = 64 stays below
  // a hundred, so the scale is linear. The marks go in steps of 50 to the first one above 128.
  QTest::newRow("length 7: 2 to 128, 64 times: linear")
      << 7 << false << QList<qulonglong>({0, 50, 100, 150});
  // 256 / 2 = 128 is more than a hundred times, so the scale turns logarithmic. Its marks are
  // powers of ten up to the first one above the largest count, here 1000.
  QTest::newRow("length 8: 2 to 256, over two orders: logarithmic")
      << 8 << true << QList<qulonglong>({1, 10, 100, 1000});
  // The largest count is 65,536, so the marks go on to 100,000.
  QTest::newRow("length 16: logarithmic")
      << 16 << true << QList<qulonglong>({1, 10, 100, 1000, 10000, 100000});
}

// A value axis with a scale that suits the counts, switchable by hand, and
// each bar's value under the mouse.
void WorkbenchTest::chartScale() {
  QFETCH(int, length);
  QFETCH(bool, logarithmic);
  QFETCH(QList<qulonglong>, axis);
  FormFixture fixture;
  MainWindow& form = *fixture.form;
  form.show();
  setAllChainsGrammar(form, length);
  QVERIFY(runWith(form, leftmostButton(form)));
  GrammarAnalysisWindow* window = analysisOf(menuOf(form));
  QVERIFY(window);
  LengthChart* chart = window->chart();
  // A fixed size gives the bars enough height for the comparisons below, which allow no more than
  // 2 pixels of rounding.
  chart->resize(600, 300);
  QCOMPARE(chart->logScale(), logarithmic);
  QCOMPARE(window->logScaleSwitch()->isChecked(), logarithmic);
  QStringList labels;
  // The labels group their digits in the Russian way whatever the system's locale is, so the
  // expected texts are built with the same locale.
  for (const qulonglong value : axis) labels << QLocale(QLocale::Russian).toString(value);
  QCOMPARE(chart->axisLabels(), labels);
  QVERIFY(chart->accessibleDescription().startsWith(logarithmic ? "Логарифмическая шкала. "
                                                                : "Линейная шкала. "));
  // Each bar under the mouse names its length and count, and is as tall as
  // the scale says: on a logarithmic one the lengths 1 and 2 (2 and 4 chains)
  // differ by as much as 2 and 3.
  for (int k = 1; k <= length; ++k) {
    // barRect() and barAt() have to agree: the centre of the bar for length k must lead back to k.
    const QRect bar = chart->barRect(k);
    QVERIFY(bar.height() > 0);
    QCOMPARE(chart->barAt(bar.center()), k);
  }
  QCOMPARE(
      chart->barText(length),
      QString("длина %1: %2").arg(length).arg(QLocale(QLocale::Russian).toString(1 << length)));
  const int h1 = chart->barRect(1).height();
  const int h2 = chart->barRect(2).height();
  const int h3 = chart->barRect(3).height();
  // Lengths 1, 2 and 3 have 2, 4 and 8 chains. On a logarithmic scale each doubling adds the same
  // height, so h2 - h1 equals h3 - h2; on a linear one h2 is twice h1.
  if (logarithmic)
    QVERIFY2(std::abs((h2 - h1) - (h3 - h2)) <= 2,
             qPrintable(QString("%1 %2 %3").arg(h1).arg(h2).arg(h3)));
  else
    QVERIFY2(std::abs(h2 - 2 * h1) <= 2, qPrintable(QString("%1 %2").arg(h1).arg(h2)));

  // The switch changes the scale, and the description with it.
  window->logScaleSwitch()->click();
  QCOMPARE(chart->logScale(), !logarithmic);
  QVERIFY(chart->accessibleDescription().startsWith(!logarithmic ? "Логарифмическая шкала. "
                                                                 : "Линейная шкала. "));
}

// "Сравнить снова" reads the file and the window's grammar again.
void WorkbenchTest::compareAgainReadsBothGrammarsAgain() {
  FormFixture fixture;
  MainWindow& form = *fixture.form;
  nonterminalsField(form)->setText("S");
  setRules(form, {{"S", "aSb"}, {"S", "#"}});
  const QString path = dir_->filePath("second.txt");
  QVERIFY(compareWith(form, path, "VN=S\nVT=ab\nS0=S\nS=aSb\nS=#\n"));
  CompareWindow* window = menuOf(form).compareWindow();
  QVERIFY(window->verdict()->text().startsWith("Языки совпадают"));

  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write("VN=S\nVT=ab\nS0=S\nS=aSb\nS=ab\n");
  file.close();
  // Both sides change, the file above and the fields here, so a comparison that reused either old
  // grammar would give different lists.
  setRules(form, {{"S", "aSb"}, {"S", "ab"}, {"S", "ba"}});
  QSignalSpy compared(window, &CompareWindow::compared);
  // The button is found by its caption, so a new wording has to be made here too; otherwise
  // nothing is clicked and the wait below times out.
  for (QPushButton* button : window->findChildren<QPushButton*>())
    if (button->text() == "Сравнить снова") button->click();
  QVERIFY(compared.wait(60000));
  // The rule S=ba is now on the window's side alone. It gives ba, and abab through aSb, while ab
  // and aabb are common.
  QCOMPARE(listTexts(window->onlyFirst()), QStringList({"ba", "abab"}));
  QCOMPARE(listTexts(window->onlySecond()), QStringList());
  // The file format holds neither length nor depth, so the second grammar is shown with the
  // window's values.
  QCOMPARE(window->grammarLine()->text(),
           QString("Первая грамматика: S → aSb | ab | ba; длина 5, глубина 10\n"
                   "Вторая грамматика: S → aSb | ab; длина 5, глубина 10"));
}

// After a new run the comparison says it is of the old grammar; the button
// compares again with both read anew.
void WorkbenchTest::comparisonFollowsANewRun() {
  FormFixture fixture;
  MainWindow& form = *fixture.form;
  nonterminalsField(form)->setText("S");
  setRules(form, {{"S", "aSb"}, {"S", "#"}});
  QVERIFY(compareWith(form, dir_->filePath("second.txt"), "VN=S\nVT=ab\nS0=S\nS=aSb\nS=#\n"));
  CompareWindow* window = menuOf(form).compareWindow();
  GrammarLine& line = *window->grammarLine();
  QVERIFY(!line.isOutOfDate());
  setRules(form, {{"S", "aSb"}, {"S", "ab"}});
  // It is the run that marks the comparison as out of date; the window keeps showing the old
  // result until the button is pressed.
  QVERIFY(runWith(form, leftmostButton(form)));
  QVERIFY(line.isOutOfDate());
  QSignalSpy compared(window, &CompareWindow::compared);
  line.takeButton()->click();
  QVERIFY(compared.wait(60000));
  QVERIFY(!line.isOutOfDate());
  QVERIFY(line.text().startsWith("Первая грамматика: S → aSb | ab;"));
  // The window's grammar no longer gives the empty chain, but the file's still does, so "#" moves
  // to the second list.
  QCOMPARE(listTexts(window->onlySecond()), QStringList({"#"}));
}

void WorkbenchTest::comparisonFaultsNameTheFileAndLine_data() {
  QTest::addColumn<QByteArray>("file");
  QTest::addColumn<QString>("fault");
  // "Sab" is the fifth line, counted from 1, and has no "=" after its left side. A fault tied to
  // one line names that line.
  QTest::newRow("a rule line without =")
      << QByteArray("VN=S\nVT=ab\nS0=S\nS=ab\nSab\n")
      << "Грамматика из файла «bad.txt», строка 5: Ошибка в правиле, отсутствует символ = после "
         "нетерминального символа";
  // Each line is well formed here; it is the grammar as a whole that uses an unknown symbol, so
  // the message has no line number.
  QTest::newRow("a symbol of no alphabet")
      << QByteArray("VN=S\nVT=ab\nS0=S\nS=aC\n")
      << "Грамматика из файла «bad.txt»: Не задан символ \"C\"";
}

// The comparison's faults: the file by its name in «», the bad line by its
// number, one caption for all.
void WorkbenchTest::comparisonFaultsNameTheFileAndLine() {
  QFETCH(QByteArray, file);
  QFETCH(QString, fault);
  FormFixture fixture;
  MainWindow& form = *fixture.form;
  QVERIFY(!compareWith(form, dir_->filePath("bad.txt"), file));
  QCOMPARE(fixture.reporter.faults, QStringList({fault}));
  // The reporter keeps separate lists; checking the other two makes sure the fault isn't shown a
  // second time in another form.
  QVERIFY(fixture.reporter.errors.isEmpty() && fixture.reporter.raised.isEmpty());
}

// Tab leaves each table of the new windows; the arrows move within it.
void WorkbenchTest::tabLeavesTheTables() {
  FormFixture fixture;
  MainWindow& form = *fixture.form;
  nonterminalsField(form)->setText("S");
  setRules(form, {{"S", "aSb"}, {"S", "#"}});
  QVERIFY(compareWith(form, dir_->filePath("second.txt"), "VN=S\nVT=ab\nS0=S\nS=ab\n"));
  CompareWindow* window = menuOf(form).compareWindow();
  window->activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(window));
  QTableWidget* table = window->counts();
  table->setFocus();
  table->setCurrentCell(0, 0);
  QTest::keyClick(table, Qt::Key_Right);
  QCOMPARE(table->currentColumn(), 1);
  QTest::keyClick(table, Qt::Key_Tab);
  QVERIFY(!table->hasFocus());
  table->setFocus();
  QTest::keyClick(table, Qt::Key_Backtab);
  QVERIFY(!table->hasFocus());

  // No list, table or tree of any window the main window opens keeps Tab.
  WorkbenchMenu& menu = menuOf(form);
  menu.analyzeAction->trigger();
  menu.transformAction->trigger();
  menu.parsingAction->trigger();
  form.findChild<QListView*>("ListBox1")
      ->actions()
      .at(1)  // "Проверить цепочку…"
      ->trigger();
  const QString chains = dir_->filePath("chains.txt");
  {
    QFile file(chains);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("ab\naabb\nba\n");
  }
  checkChainsFromFile(grammarSourceOf(form), &fixture.reporter, chains);
  QVERIFY(menu.analysisWindow() && menu.transformWindow() && menu.parsingWindow() &&
          chainExplorerOf(form) && chainCheckWindowOf(form));
  int views = 0;
  for (QWidget* opened : QApplication::topLevelWidgets()) {
    if (opened == &form || !opened->isVisible()) continue;
    for (QAbstractItemView* view : opened->findChildren<QAbstractItemView*>()) {
      QVERIFY2(!view->tabKeyNavigation(),
               qPrintable(opened->objectName() + u'/' + view->objectName()));
      ++views;
    }
  }
  QVERIFY(views >= 6);
}

// Supplies main() with a QApplication, which the widgets need. The .moc file is included below
// because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(WorkbenchTest)
#include "tst_workbench.moc"
