// The transformations window: applying one transformation and a chain of
// them, the steps and the language check shown, opening the result in the
// main window (and the note when it does not fit), saving and copying, a
// grammar fault, and the names assistive tools read.

#include <QAccessible>
#include <QAction>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

#include "tests/ui/fake_grammar_source.h"
#include "tests/ui/form_test_support.h"
#include "ui/common/background_job.h"
#include "ui/common/grammar_line.h"
#include "ui/transform/transform_window.h"
#include "ui/workbench/workbench_menu.h"

using namespace chaingen;
using namespace chaingen::ui;
using namespace chaingen::ui::testing;

namespace {

WorkbenchMenu& menuOf(MainWindow& form) { return *form.findChild<WorkbenchMenu*>(); }

void setGrammar(MainWindow& form, const QString& nonterminals, const QString& terminals,
                const QList<QPair<QString, QString>>& rules) {
  nonterminalsField(form)->setText(nonterminals);
  terminalsField(form)->setText(terminals);
  startSymbolField(form)->setText(QStringLiteral("S"));
  for (int row = 1; row < RuleGrid::kRows; ++row) {
    const bool filled = row - 1 < rules.size();
    ruleGrid(form)->setCell(0, row, filled ? rules[row - 1].first : QString());
    ruleGrid(form)->setCell(1, row, filled ? rules[row - 1].second : QString());
  }
}

// "Преобразовать грамматику…", then the transformations `chosen` applied:
// the window once they and the check have ended.
TransformWindow* transformed(MainWindow& form, const std::vector<Transformation>& chosen) {
  WorkbenchMenu& menu = menuOf(form);
  menu.transformAction->trigger();
  TransformWindow* window = menu.transformWindow();
  if (!window) return nullptr;
  {
    QSignalSpy applied(window, &TransformWindow::applied);
    if (applied.isEmpty() && !applied.wait(20000)) return nullptr;
  }
  QSignalSpy applied(window, &TransformWindow::applied);
  window->choose(chosen);
  window->applyButton()->click();
  return applied.wait(20000) ? window : nullptr;
}

}  // namespace

class TransformTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { reporter.clear(); }
  void appliesAndChecksTheLanguage();
  void chainOpensInTheMainWindow();
  void resultTooLargeForTheMainWindowSaysWhy();
  void savesAndCopiesTheResult();
  void longStepsWrapAndTheGrammarsTakeTheHeight();
  void cancelledCheckKeepsTheResult();
  void followsANewRunWhenAsked();
  void faultyGrammarIsReportedAsARunReportsIt();
  void controlsHaveAccessibleNames();
  void worksOnAnyGrammarSource();

 private:
  CapturingReporter reporter;
};

void TransformTest::appliesAndChecksTheLanguage() {
  MainWindow form(&reporter);
  setGrammar(form, "S", "ab", {{"S", "aSb"}, {"S", "#"}});
  TransformWindow* window = transformed(form, {Transformation::kEpsilon});
  QVERIFY(window);
  QVERIFY2(reporter.empty(), qPrintable(reporter.errors.join(u'\n') + reporter.raised.join(u'\n')));
  QCOMPARE(window->resultText(), QStringLiteral("VN=SA\nVT=ab\nS0=A\nS=aSb\nS=ab\nA=S\nA=#\n"));
  QCOMPARE(window->verdictLabel()->text(),
           QStringLiteral("Язык не изменился: цепочки совпадают до длины 5"));
  QTreeWidget* steps = window->stepsTree();
  QCOMPARE(steps->topLevelItemCount(), 4);
  QVERIFY(steps->topLevelItem(0)->text(0).startsWith(QStringLiteral("epsilon: Обнуляемые")));
  // The step of the empty rule lists the rule it removed.
  QTreeWidgetItem* removal = steps->topLevelItem(2);
  QCOMPARE(removal->childCount(), 1);
  QCOMPARE(removal->child(0)->text(0), QStringLiteral("− S→#"));
  QVERIFY(window->originalKindLabel()->text().contains(QStringLiteral("Приведённая: нет")));
  QVERIFY(window->resultKindLabel()->text().contains(QStringLiteral("Леворекурсивная: нет")));
  QVERIFY(window->openButton()->isEnabled());
}

void TransformTest::chainOpensInTheMainWindow() {
  MainWindow form(&reporter);
  setGrammar(form, "SA", "ab", {{"S", "aSb"}, {"S", "A"}, {"A", "ab"}});
  TransformWindow* window = transformed(form, {Transformation::kReduce, Transformation::kCnf});
  QVERIFY(window);
  QCOMPARE(window->resultText(),
           QStringLiteral("VN=SBCD\nVT=ab\nS0=S\nS=BD\nS=BC\nB=a\nC=b\nD=SC\n"));
  QVERIFY(window->misfitLabel()->isHidden());
  window->openButton()->click();
  QCOMPARE(nonterminalsField(form)->text(), QStringLiteral("SBCD"));
  QCOMPARE(startSymbolField(form)->text(), QStringLiteral("S"));
  QCOMPARE(ruleGrid(form)->cell(0, 1), QStringLiteral("S"));
  QCOMPARE(ruleGrid(form)->cell(1, 1), QStringLiteral("BD"));
  QCOMPARE(ruleGrid(form)->cell(1, 5), QStringLiteral("SC"));
  QCOMPARE(ruleGrid(form)->cell(0, 6), QString());  // the old third row is gone
  // The main window lists the result's chains: the same as before.
  leftmostButton(form)->click();
  QSignalSpy finished(&form, &MainWindow::runFinished);
  QVERIFY(finished.wait(20000));
  QCOMPARE(form.chainCount(), std::uint64_t{2});  // ab, aabb
}

// One rule for "Открыть в главном окне" and "Загрузить язык": the fields
// take an alphabet longer than can be typed, the grid twenty rules.
void TransformTest::resultTooLargeForTheMainWindowSaysWhy() {
  MainWindow form(&reporter);
  // Eight terminals in one rule: Chomsky form needs eight new nonterminals
  // for them and six for the chain, more than the field's eight typed symbols.
  setGrammar(form, "S", "abcdefgh", {{"S", "abcdefgh"}, {"S", "aS"}});
  TransformWindow* window = transformed(form, {Transformation::kCnf});
  QVERIFY(window);
  QVERIFY(window->misfitLabel()->isHidden());
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("result.txt"));
  QVERIFY(window->saveTo(path));
  form.loadFile(path);
  const QString loaded = nonterminalsField(form)->text();
  QCOMPARE(loaded.size(), 15);
  setGrammar(form, "S", "abcdefgh", {{"S", "abcdefgh"}, {"S", "aS"}});
  QVERIFY(window->openButton()->isEnabled());
  window->openButton()->click();
  QCOMPARE(nonterminalsField(form)->text(), loaded);

  // Twenty-four rules: more than the grid's rows.
  QList<QPair<QString, QString>> rules;
  for (const QChar t : QStringLiteral("abcdefgh")) rules << qMakePair("S", QString(t) + "S");
  for (const QChar t : QStringLiteral("abcdefgh")) rules << qMakePair("S", QString(t));
  setGrammar(form, "S", "abcdefgh", rules);
  window = transformed(form, {Transformation::kCnf});
  QVERIFY(window);
  QVERIFY(!window->openButton()->isEnabled());
  QVERIFY(!window->misfitLabel()->isHidden());
  QCOMPARE(window->misfitLabel()->text(),
           QStringLiteral("В главное окно результат не помещается: правил в ней 24, а в таблице "
                          "главного окна 20 строк. Сохраните её кнопкой «Сохранить…»: из файла "
                          "все правила читает chaingen-cli с --all-rules, а «Загрузить язык» — "
                          "только первые 20"));
  window->openInMainWindow();  // refused: the fields keep the grammar
  QCOMPARE(nonterminalsField(form)->text(), QStringLiteral("S"));
}

// A step longer than the window is wide wraps; the grammar boxes get more of
// a tall window's height than the steps do.
void TransformTest::longStepsWrapAndTheGrammarsTakeTheHeight() {
  MainWindow form(&reporter);
  setGrammar(form, "SAB", "ab", {{"S", "AB"}, {"A", "Sa"}, {"A", "b"}, {"B", "Sb"}, {"B", "a"}});
  TransformWindow* window = transformed(form, {Transformation::kGnf});
  QVERIFY(window);
  window->resize(560, 700);
  window->show();
  QVERIFY(QTest::qWaitForWindowExposed(window));
  QTreeWidget* steps = window->stepsTree();
  QTRY_VERIFY(steps->viewport()->width() < 560);
  QCoreApplication::processEvents();
  const int line = steps->fontMetrics().lineSpacing();
  QTreeWidgetItem* longest = nullptr;
  for (int k = 0; k < steps->topLevelItemCount(); ++k) {
    QTreeWidgetItem* item = steps->topLevelItem(k);
    if (!longest || item->text(0).size() > longest->text(0).size()) longest = item;
  }
  QVERIFY(longest);
  QVERIFY(steps->fontMetrics().horizontalAdvance(longest->text(0)) > steps->viewport()->width());
  const QRect shown = steps->visualItemRect(longest);
  QVERIFY(shown.right() <= steps->viewport()->width());
  QVERIFY2(shown.height() >= 2 * line, qPrintable(QString::number(shown.height())));
  QVERIFY(window->originalView()->height() > steps->height());
}

void TransformTest::savesAndCopiesTheResult() {
  MainWindow form(&reporter);
  setGrammar(form, "S", "ab", {{"S", "Sa"}, {"S", "b"}});
  TransformWindow* window = transformed(form, {Transformation::kLeftRecursion});
  QVERIFY(window);
  const QString expected = QStringLiteral("VN=SA\nVT=ab\nS0=S\nS=b\nS=bA\nA=a\nA=aA\n");
  QCOMPARE(window->resultText(), expected);
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("result.txt"));
  QVERIFY(window->saveTo(path));
  QFile file(path);
  QVERIFY(file.open(QIODevice::ReadOnly));
  QCOMPARE(QString::fromUtf8(file.readAll()), expected);
  // A save that cannot be written says why and keeps the window's result.
  const QString missing = dir.filePath(QStringLiteral("missing/result.txt"));
  QVERIFY(!window->saveTo(missing));
  QCOMPARE(reporter.faults,
           QStringList{QStringLiteral("Не удалось записать файл «%1»").arg(missing)});
  QVERIFY(reporter.errors.isEmpty());
  window->copyButton()->click();
  QCOMPARE(QApplication::clipboard()->text(), expected);
  // The saved file loads back into the main window.
  form.loadFile(path);
  QCOMPARE(nonterminalsField(form)->text(), QStringLiteral("SA"));
  QCOMPARE(ruleGrid(form)->cell(1, 4), QStringLiteral("aA"));
}

void TransformTest::cancelledCheckKeepsTheResult() {
  MainWindow form(&reporter);
  // Every chain of a and b up to 24 symbols: a check of many seconds, held
  // back until it is cancelled.
  setGrammar(form, "S", "ab", {{"S", "aS"}, {"S", "bS"}, {"S", "a"}, {"S", "b"}});
  chainLengthField(form)->setText(QStringLiteral("24"));
  WorkbenchMenu& menu = menuOf(form);
  holdNextJob();
  menu.transformAction->trigger();
  TransformWindow* window = menu.transformWindow();
  QVERIFY(window);
  QSignalSpy applied(window, &TransformWindow::applied);
  QVERIFY(window->job()->busy());
  window->job()->cancel();
  QVERIFY(applied.wait(20000));
  QCOMPARE(window->verdictLabel()->text(), QStringLiteral("Проверка отменена"));
  QVERIFY(window->resultText().startsWith(QStringLiteral("VN=S\n")));
  QVERIFY(window->saveButton()->isEnabled());
}

// After a new run the window keeps the grammar it transformed and says so;
// the button transforms the main window's grammar with the same choice.
void TransformTest::followsANewRunWhenAsked() {
  MainWindow form(&reporter);
  setGrammar(form, "S", "ab", {{"S", "Sa"}, {"S", "b"}});
  chainLengthField(form)->setText(QStringLiteral("4"));
  depthField(form)->setText(QStringLiteral("10"));
  TransformWindow* window = transformed(form, {Transformation::kLeftRecursion});
  QVERIFY(window);
  GrammarLine& line = *window->grammarLine();
  QCOMPARE(line.text(), QStringLiteral("Грамматика: S → Sa | b; длина 4, глубина 10"));
  QVERIFY(!line.isOutOfDate());

  setGrammar(form, "S", "ab", {{"S", "Sb"}, {"S", "a"}});
  QSignalSpy finished(&form, &MainWindow::runFinished);
  leftmostButton(form)->click();
  QVERIFY(finished.wait(20000));
  QVERIFY(line.isOutOfDate());
  QVERIFY(line.takeButton()->isVisibleTo(window));
  QCOMPARE(line.text(), QStringLiteral("Грамматика: S → Sa | b; длина 4, глубина 10"));
  QCOMPARE(window->resultText(), QStringLiteral("VN=SA\nVT=ab\nS0=S\nS=b\nS=bA\nA=a\nA=aA\n"));

  QSignalSpy applied(window, &TransformWindow::applied);
  line.takeButton()->click();
  QVERIFY(applied.wait(20000));
  QVERIFY(!line.isOutOfDate());
  QCOMPARE(line.text(), QStringLiteral("Грамматика: S → Sb | a; длина 4, глубина 10"));
  QCOMPARE(window->resultText(), QStringLiteral("VN=SA\nVT=ab\nS0=S\nS=a\nS=aA\nA=b\nA=bA\n"));
  QVERIFY2(reporter.empty(), qPrintable(reporter.errors.join(u'\n') + reporter.raised.join(u'\n')));
}

void TransformTest::faultyGrammarIsReportedAsARunReportsIt() {
  MainWindow form(&reporter);
  setGrammar(form, "S", "ab", {{"S", "aC"}});
  menuOf(form).transformAction->trigger();
  QCOMPARE(reporter.errors, QStringList{QStringLiteral("Не задан символ \"C\"")});
  QVERIFY(!menuOf(form).transformWindow());
}

void TransformTest::controlsHaveAccessibleNames() {
  MainWindow form(&reporter);
  setGrammar(form, "S", "ab", {{"S", "aS"}, {"S", "b"}});
  TransformWindow* window = transformed(form, {Transformation::kUseless});
  QVERIFY(window);
  const QList<QWidget*> named = {window->transformationList(), window->stepsTree(),
                                 window->originalView(),       window->resultView(),
                                 window->originalKindLabel(),  window->resultKindLabel()};
  for (QWidget* widget : named) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    QVERIFY(accessible);
    QVERIFY2(!accessible->text(QAccessible::Name).isEmpty(), qPrintable(widget->objectName()));
  }
  // The menu entry is in both context menus.
  QVERIFY(ruleGrid(form)->actions().contains(menuOf(form).transformAction));
  QVERIFY(resultList(form)->actions().contains(menuOf(form).transformAction));
  QCOMPARE(menuOf(form).transformAction->text(), QStringLiteral("Преобразовать грамматику…"));
}

// The window needs no main window: a grammar source is all it takes, and
// the source's answer on fitting decides whether the result goes back.
void TransformTest::worksOnAnyGrammarSource() {
  FakeGrammarSource source;
  TransformWindow window(&reporter, source);
  RunInput input = sampleInput();
  input.nonterminals = "SA";
  input.terminals = "ab";
  input.startSymbol = "S";
  input.rules = {{"S", "aSb"}, {"S", "A"}, {"A", "ab"}, {"A", "aA"}};
  input.allRules = true;
  QSignalSpy applied(&window, &TransformWindow::applied);
  window.transform(input);
  QVERIFY(applied.wait(20000));
  window.choose({Transformation::kUnit});
  window.applyButton()->click();
  QVERIFY(applied.wait(20000));
  QVERIFY(window.openButton()->isEnabled());
  window.openButton()->click();
  QCOMPARE(source.put.size(), std::size_t{1});
  QCOMPARE(QString::fromStdString(source.put.front().nonterminals), QStringLiteral("SA"));
  QCOMPARE(source.put.front().rules.size(), std::size_t{5});  // S → A replaced by A's two

  source.misfit = QStringLiteral("правил слишком много");
  window.applyButton()->click();
  QVERIFY(applied.wait(20000));
  QVERIFY(!window.openButton()->isEnabled());
  QVERIFY(window.misfitLabel()->text().contains(source.misfit));
  window.openInMainWindow();  // refused: nothing more is put back
  QCOMPARE(source.put.size(), std::size_t{1});
  QVERIFY(reporter.empty());
}

QTEST_MAIN(TransformTest)
#include "tst_transform.moc"
