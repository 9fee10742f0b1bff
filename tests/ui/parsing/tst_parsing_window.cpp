// The parsing window: opened from the context menu on the window's grammar,
// its FIRST/FOLLOW and LL(1) tables with conflicts marked and described, the
// automaton laid out by Graphviz with the ACTION/GOTO table and conflicts of
// each kind, and the trace stepping forward and back to its tree.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include "tests/ui/form_test_support.h"
#include "tests/ui/parsing/parsing_test_support.h"
#include "ui/common/background_job.h"
#include "ui/common/grammar_line.h"
#include "ui/explorer/parse_tree_dialog.h"
#include "ui/explorer/parse_tree_view.h"
#include "ui/parsing/automaton_view.h"
#include "ui/parsing/parsing_window.h"
#include "ui/workbench/workbench_menu.h"

using namespace chaingen::ui;
using namespace chaingen::ui::testing;

namespace {

chaingen::RunInput precedenceLevels();

}  // namespace

// A slot either builds a ParsingWindow itself or opens one from the main form, gives it a grammar
// and reads its tables. FIRST/FOLLOW and LL(1) are read straight after analyze(); the LR
// automaton, its drawing and the traces come later, so those checks wait for kindShown(), traced()
// or drawn(), or poll until the job is idle. The LR kinds are numbered 0 to 3 in kindChooser(),
// LR(0), SLR(1), LALR(1), LR(1); parserChooser() has LL(1) in front, so there each has a number
// higher by one.
class ParsingWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void opensFromTheContextMenuOnTheWindowsGrammar();
  void firstFollowAndLl1ConflictsAreMarkedAndDescribed();
  void eachKindShowsItsAutomatonTableAndConflicts();
  void aLargeAutomatonIsDrawnOrSaysWhyNot();
  void aDrawingIsReplacedOrCancelled();
  void keysCloseTheWindowAndPressButtons();
  void traceStepsAndOpensTheTree();
  void followsANewRunWhenAsked();
};

void ParsingWindowTest::opensFromTheContextMenuOnTheWindowsGrammar() {
  FormFixture fixture;
  MainWindow& form = *fixture.form;
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  WorkbenchMenu& menu = *form.findChild<WorkbenchMenu*>();
  QCOMPARE(menu.parsingAction->text(), QStringLiteral("Синтаксический анализ…"));
  menu.parsingAction->trigger();
  ParsingWindow* window = menu.parsingWindow();
  QVERIFY(window);
  QCOMPARE(window->windowTitle(), QStringLiteral("Синтаксический анализ"));
  // The sample grammar: S → aA | bS, A → aA | a.
  QCOMPARE(window->firstFollowTable()->rowCount(), 2);
  // A stands only at the right end of rules, so it is followed by what follows S, the end marker
  // alone.
  QCOMPARE(window->firstFollowTable()->item(1, 3)->text(), QStringLiteral("{⊣}"));
}

void ParsingWindowTest::firstFollowAndLl1ConflictsAreMarkedAndDescribed() {
  ParsingWindow window;
  // This is the dangling else: after iSE an e may open E → eS or, with E empty, belong to an outer
  // i. FOLLOW(E) equals FOLLOW(S), which is {e, ⊣}, so both rules of E land in the column of e.
  window.analyze(grammarOf("SE", "iea", {"S=iSE", "S=a", "E=eS", "E=#"}));
  QTableWidget* ff = window.firstFollowTable();
  QCOMPARE(ff->item(1, 1)->text(), QStringLiteral("да"));
  // The empty chain is not listed in FIRST; the column before it says "да" instead.
  QCOMPARE(ff->item(1, 2)->text(), QStringLiteral("{e}"));
  QCOMPARE(ff->item(1, 3)->text(), QStringLiteral("{e, ⊣}"));
  QTableWidget* ll1 = window.ll1Table();
  QCOMPARE(ll1->horizontalHeaderItem(2)->text(), QStringLiteral("e"));
  QTableWidgetItem* conflict = ll1->item(1, 2);
  QCOMPARE(conflict->text(), QStringLiteral("E → eS | E → #"));
  QVERIFY(conflict->toolTip().startsWith(QStringLiteral("FIRST/FOLLOW")));
  // The prefix is an input that leads to the conflict: after i and a the parser has E on top of
  // the stack and may see e next.
  QVERIFY(conflict->data(Qt::AccessibleDescriptionRole)
              .toString()
              .endsWith(QStringLiteral("префикс «ia»")));
  QVERIFY(ll1->item(0, 1)->data(Qt::AccessibleDescriptionRole).toString().isEmpty());
  QVERIFY(window.ll1Status()->text().startsWith(QStringLiteral("Конфликты LL(1): 1")));
}

void ParsingWindowTest::eachKindShowsItsAutomatonTableAndConflicts() {
  ParsingWindow window;
  QSignalSpy shown(&window, &ParsingWindow::kindShown);
  // "=" is a terminal here as well as the separator of a rule line. grammarOf() splits at the
  // first one only, so "S=L=R" becomes S with the right side L=R.
  window.analyze(grammarOf("SLR", "=*a", {"S=L=R", "S=R", "L=*R", "L=a", "R=L"}));
  QVERIFY(shown.wait());  // the automaton is built off the GUI thread
  QVERIFY(window.automatonView()->hasPicture());
  QVERIFY(window.automatonView()->svg().contains("<svg"));
  QCOMPARE(window.kindChooser()->currentText(), QStringLiteral("LALR(1)"));
  QCOMPARE(window.stateList()->count(), 10);
  QCOMPARE(window.conflictList()->item(0)->text(), QStringLiteral("Конфликтов нет"));

  window.kindChooser()->setCurrentIndex(1);  // SLR(1)
  QVERIFY(shown.wait());
  QCOMPARE(window.conflictList()->count(), 1);
  // L → *R puts everything that follows L, the sign = included, into FOLLOW(R). SLR(1) therefore
  // allows R → L before = although S → L·=R wants a shift. LALR(1) keeps lookaheads per state and
  // has no conflict.
  QCOMPARE(window.conflictList()->item(0)->text(),
           QStringLiteral("состояние 2, =: перенос/свёртка, правила R → L; путь «L», цепочка «a»"));
  QTableWidgetItem* cell = window.actionTable()->item(2, 1);  // state 2, column "="
  // The number after r is the rule's place in the grammar counted from 1: R → L is the fifth line.
  QCOMPARE(cell->text(), QStringLiteral("s6/r5"));
  const QString clash = QStringLiteral("Конфликт перенос/свёртка, правила R → L");
  QCOMPARE(cell->toolTip(), clash);
  QCOMPARE(cell->data(Qt::AccessibleDescriptionRole).toString(), clash);
  window.stateList()->setCurrentRow(2);
  QCOMPARE(window.itemsView()->toPlainText(), QStringLiteral("S → L·=R\nR → L·, {=, ⊣}\n"));

  // Asked for while LR(0) is being built, LR(1) is shown after it.
  window.kindChooser()->setCurrentIndex(0);
  window.kindChooser()->setCurrentIndex(3);
  // The two switches may lead to one signal or two, so the result is polled instead of counting
  // signals. Fourteen states belong to LR(1) only; the other kinds share an automaton of ten.
  QTRY_COMPARE(window.stateList()->count(), 14);
  QTRY_VERIFY(!window.job()->busy());
  // The drawing comes after the tables, off the GUI thread too.
  QTRY_VERIFY(!window.automatonView()->isDrawing() && window.automatonView()->hasPicture());
  QTemporaryDir dir;
  QVERIFY(window.automatonView()->saveSvg(dir.filePath("a.svg")));
  QVERIFY(window.automatonView()->savePng(dir.filePath("a.png")));
  // A file that cannot be read gives a null image of width 0, so this also checks that the PNG was
  // written properly.
  QVERIFY(QImage(dir.filePath("a.png")).width() > 100);
}

namespace {

// Expressions with 20 precedence levels in three kinds of brackets: 72
// LALR(1) states with 435 transitions, 282 LR(1) states with 1,662.
chaingen::RunInput precedenceLevels() {
  QString nonterminals, terminals;
  QStringList rules;
  // One QChar is one symbol of the grammar. Cyrillic capitals for nonterminals and mathematical
  // signs for operators give enough distinct ones that clash neither with x and the brackets nor
  // with the = of rule lines. Level 0 becomes "А=А∀Б" and "А=Б".
  for (int k = 0; k <= 20; ++k) nonterminals += QChar(0x0410 + k);
  for (int k = 0; k < 20; ++k) {
    terminals += QChar(0x2200 + k);
    rules << QString("%1=%1%2%3").arg(nonterminals[k], terminals[k], nonterminals[k + 1])
          << QString("%1=%2").arg(nonterminals[k], nonterminals[k + 1]);
  }
  terminals += "x()[]{}";
  rules << QString("%1=x").arg(nonterminals[20]);
  for (const QString brackets : {"()", "[]", "{}"}) {
    rules << QString("%1=%2%3%4").arg(nonterminals[20], brackets[0], nonterminals[0], brackets[1]);
  }
  return grammarOf(nonterminals, terminals, rules);
}

}  // namespace

// 435 transitions are drawn (quickly, off the GUI thread); 1,662 are listed
// but not drawn, the buttons that need a drawing say why, and the status
// line wraps instead of widening the window.
void ParsingWindowTest::aLargeAutomatonIsDrawnOrSaysWhyNot() {
  ParsingWindow window;
  window.resize(900, 700);
  window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&window));
  QSignalSpy shown(&window, &ParsingWindow::kindShown);
  window.analyze(precedenceLevels());
  // No event has been processed since analyze(), so there is no picture yet and the buttons must
  // already be off.
  for (QPushButton* button : window.drawingButtons()) QVERIFY(!button->isEnabled());
  QVERIFY(shown.wait(30000));
  QCOMPARE(window.stateList()->count(), 72);
  QVERIFY(window.automatonView()->hasPicture());
  for (QPushButton* button : window.drawingButtons()) {
    QVERIFY(button->isEnabled());
    QVERIFY(button->toolTip().isEmpty());
  }

  window.kindChooser()->setCurrentIndex(3);
  QVERIFY(shown.wait(30000));
  QCOMPARE(window.stateList()->count(), 282);
  // kindShown() comes for an automaton without a drawing too; the signal means that the tables are
  // there, not that a picture is.
  QVERIFY(!window.automatonView()->hasPicture());
  const QString why = QStringLiteral("Автомат слишком велик, чтобы нарисовать его: переходов 1662");
  QVERIFY(window.lrStatus()->text().endsWith(why));
  for (QPushButton* button : window.drawingButtons()) {
    QVERIFY(!button->isEnabled());
    QCOMPARE(button->toolTip(), why);
    QCOMPARE(button->accessibleDescription(), why);
  }
  // The longer status text asks for a new layout, which is done only when events are processed.
  // Without this call the width would be compared before the window had a chance to grow.
  QCoreApplication::processEvents();
  QCOMPARE(window.width(), 900);
  QVERIFY(window.minimumSizeHint().width() < 900);
}

// A drawing asked for while another is under way replaces it; one cancelled
// shows nothing and says so.
void ParsingWindowTest::aDrawingIsReplacedOrCancelled() {
  AutomatonView view;
  QSignalSpy drawn(&view, &AutomatonView::drawn);
  view.draw("digraph { first -> second }", GraphLayout::kFull);
  view.draw("digraph { third -> fourth }", GraphLayout::kQuick);
  QVERIFY(drawn.wait());
  // The replaced drawing must not report at all. A second signal would make a listener take the
  // first graph's end for that of the second.
  QCOMPARE(drawn.count(), 1);
  QCOMPARE(drawn.at(0).at(0).value<AutomatonView::Outcome>(), AutomatonView::Outcome::kDrawn);
  QVERIFY(view.svg().contains("fourth"));
  QVERIFY(!view.svg().contains("first"));

  view.draw("digraph { fifth -> sixth }", GraphLayout::kFull);
  // The picture before goes as soon as a new drawing is asked for, so after a cancel there is no
  // old one left to be taken for it.
  QVERIFY(!view.hasPicture());
  view.job()->cancel();
  // There is no check of the count here, so the signal has to come through the event loop and not
  // from within cancel().
  QVERIFY(drawn.wait());
  QCOMPARE(drawn.at(1).at(0).value<AutomatonView::Outcome>(), AutomatonView::Outcome::kCancelled);
  QVERIFY(!view.hasPicture());
}

// Escape and "Закрыть" close the window; Enter presses a focused button.
void ParsingWindowTest::keysCloseTheWindowAndPressButtons() {
  ParsingWindow window;
  window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&window));
  QSignalSpy traced(&window, &ParsingWindow::traced);
  window.analyze(grammarOf("ETF", "+*()a", {"E=E+T", "E=T", "T=T*F", "T=F", "F=(E)", "F=a"}));
  window.chainField()->setText("a+a");
  window.parserChooser()->setCurrentIndex(0);  // LL(1) has conflicts; LR(0) too
  window.parserChooser()->setCurrentIndex(2);  // SLR(1)
  window.trace();
  QVERIFY(traced.count() == 1 || traced.wait());
  // A button on a hidden page cannot take the focus, so the page is made current before the keys
  // are sent.
  window.tabs()->setCurrentIndex(3);
  window.forwardButton()->setFocus();
  // Return is the main key and Enter the one on the keypad, and Qt gives them different codes; one
  // button is tried with each. Outside a dialog a push button normally answers to Space only, so
  // the window has to see to both.
  QTest::keyClick(window.forwardButton(), Qt::Key_Return);
  QCOMPARE(window.traceTable()->currentRow(), 1);
  window.backButton()->setFocus();
  QTest::keyClick(window.backButton(), Qt::Key_Enter);
  QCOMPARE(window.traceTable()->currentRow(), 0);

  QList<QPushButton*> closeButtons;
  for (QPushButton* button : window.findChildren<QPushButton*>())
    if (button->text() == QStringLiteral("Закрыть")) closeButtons << button;
  QCOMPARE(closeButtons.size(), 1);
  // The key goes to the line edit and not to the window, so Escape must work from a child that has
  // its own key handling.
  QTest::keyClick(window.chainField(), Qt::Key_Escape);
  QVERIFY(!window.isVisible());
  // The window is shown again after closing, and it lives on the stack, so closing may hide it but
  // must not delete it.
  window.show();
  closeButtons.front()->click();
  QVERIFY(!window.isVisible());
}

void ParsingWindowTest::traceStepsAndOpensTheTree() {
  ParsingWindow window;
  window.analyze(grammarOf("ETF", "+*()a", {"E=E+T", "E=T", "T=T*F", "T=F", "F=(E)", "F=a"}));
  QSignalSpy traced(&window, &ParsingWindow::traced);
  // The job is waited for here, so the trace starts with the automaton ready; the test of the keys
  // starts one right after analyze().
  QTRY_VERIFY(!window.job()->busy());
  window.chainField()->setText("a+a");
  window.parserChooser()->setCurrentIndex(2);  // SLR(1)
  window.trace();
  QVERIFY(traced.count() == 1 || traced.wait());
  QTableWidget* trace = window.traceTable();
  QCOMPARE(trace->item(0, 2)->text(), QStringLiteral("перенос в 5"));
  QCOMPARE(trace->item(trace->rowCount() - 1, 2)->text(), QStringLiteral("допуск"));
  QCOMPARE(window.traceStatus()->text(), QStringLiteral("Цепочка принята"));
  QCOMPARE(trace->currentRow(), 0);
  window.stepForward();
  window.stepForward();
  QCOMPARE(trace->currentRow(), 2);
  window.stepBack();
  QCOMPARE(trace->currentRow(), 1);
  QVERIFY(window.openTreeButton()->isEnabled());
  // The tree as the explorer shows one: zoom, saving, and the tree as text.
  window.openTreeButton()->click();
  auto* tree = window.findChild<ParseTreeDialog*>();
  QVERIFY(tree);
  // The text has a rule per line, children indented by two spaces. For a+a the root is E → E+T and
  // its first child, the left a, begins with E → T.
  QCOMPARE(tree->textView()->toPlainText().section(u'\n', 0, 1),
           QStringLiteral("E → E+T\n  E → T"));
  QVERIFY(tree->view()->accessibleDescription().startsWith(QStringLiteral("E → E+T")));
  QVERIFY(tree->view()->nodeCount() > 0);
  const double fitted = tree->view()->zoom();
  for (QToolButton* button : tree->findChildren<QToolButton*>())
    if (button->accessibleName() == QStringLiteral("Увеличить")) button->click();
  QVERIFY(tree->view()->zoom() > fitted);
  QTemporaryDir dir;
  // saveTo() returns an optional error, so an empty result means success. The directory "missing"
  // is never made, so the last call must return a value.
  QVERIFY(!tree->saveTo(dir.filePath("tree.svg")));
  QVERIFY(!tree->saveTo(dir.filePath("tree.png")));
  QVERIFY(QImage(dir.filePath("tree.png")).width() > 10);
  QVERIFY(tree->saveTo(dir.filePath("missing/tree.svg")).has_value());
  tree->close();

  window.parserChooser()->setCurrentIndex(1);  // LR(0) has conflicts
  window.trace();
  QVERIFY(traced.count() == 2 || traced.wait());
  // After T the LR(0) automaton may reduce by E → T or shift *, and has no lookahead to choose by.
  // The trace is refused, yet traced() is emitted.
  QCOMPARE(window.traceStatus()->text(),
           QStringLiteral("В таблице LR(0) есть конфликты, разбор не выполняется"));
  QVERIFY(!window.openTreeButton()->isEnabled());
  window.parserChooser()->setCurrentIndex(4);  // LR(1)
  window.chainField()->setText("a+");
  window.trace();
  QVERIFY(traced.count() == 3 || traced.wait());
  QCOMPARE(window.traceStatus()->text(), QStringLiteral("Цепочка отвергнута"));
  // The chain ends where T must begin, and FIRST(T) is ( and a, which are the symbols the last row
  // names.
  QCOMPARE(trace->item(trace->rowCount() - 1, 2)->text(), QStringLiteral("ошибка: ожидается (, a"));
}

// After a new run the tables stay those of the grammar analysed and say so;
// the button analyses the main window's grammar again.
void ParsingWindowTest::followsANewRunWhenAsked() {
  FormFixture fixture;
  MainWindow& form = *fixture.form;
  form.show();
  WorkbenchMenu& menu = *form.findChild<WorkbenchMenu*>();
  // The grammar line quotes length and depth, so both are set before the window is opened and
  // takes its grammar.
  chainLengthField(form)->setText("4");
  depthField(form)->setText("10");
  menu.parsingAction->trigger();
  ParsingWindow* window = menu.parsingWindow();
  QVERIFY(window);
  GrammarLine& line = *window->grammarLine();
  const QString sample = QStringLiteral("Грамматика: S → aA | bS, A → aA | a; длина 4, глубина 10");
  QCOMPARE(line.text(), sample);
  QVERIFY(!line.isOutOfDate());

  nonterminalsField(form)->setText("S");
  setRules(form, {{"S", "aSb"}, {"S", "ab"}});
  QVERIFY(runWith(form, leftmostButton(form)));
  QVERIFY(line.isOutOfDate());
  QCOMPARE(line.text(), sample);
  // Two rows are the S and A of the sample; the new grammar has S alone, so a table renewed too
  // early would show one.
  QCOMPARE(window->firstFollowTable()->rowCount(), 2);

  line.takeButton()->click();
  QTRY_VERIFY(!window->job()->busy());
  QVERIFY(!line.isOutOfDate());
  QCOMPARE(line.text(), QStringLiteral("Грамматика: S → aSb | ab; длина 4, глубина 10"));
  QCOMPARE(window->firstFollowTable()->rowCount(), 1);
  QCOMPARE(window->firstFollowTable()->item(0, 2)->text(), QStringLiteral("{a}"));
  // The reporter collects what the form would tell the user, so the run and the second analysis
  // must both have gone through without a message.
  QVERIFY(fixture.reporter.empty());
}

QTEST_MAIN(ParsingWindowTest)
#include "tst_parsing_window.moc"
