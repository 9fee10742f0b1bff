// The pushdown automata window: opened from the context menu on the window's
// grammar, the top-down and bottom-up automata in the table with their
// origins and drawn by Graphviz, a run stepping forward and back with the
// stack as a column, the acceptance modes, and the file saved and opened back.
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include "grammar/automata/pda_file.h"
#include "tests/ui/form_test_support.h"
#include "ui/common/grammar_line.h"
#include "ui/parsing/automaton_view.h"
#include "ui/pushdown/pda_window.h"
#include "ui/workbench/workbench_menu.h"

using namespace chaingen::ui;
using namespace chaingen::ui::testing;

namespace {

// Keeps the other settings of sampleInput() and replaces only the grammar. The chains are n a's
// followed by n b's with n at least 1, so aabb belongs to the language while aab and the empty
// chain do not.
chaingen::RunInput anbn() {
  chaingen::RunInput input = chaingen::sampleInput();
  input.nonterminals = "S";
  input.terminals = "ab";
  input.startSymbol = "S";
  input.rules = {{"S", "aSb"}, {"S", "ab"}};
  return input;
}

// Reads the rows from top to bottom, so for the stack list the first string is the top of the
// stack.
QStringList items(const QListWidget* list) {
  QStringList out;
  for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
  return out;
}

}  // namespace

class PdaWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void opensFromTheContextMenuOnTheWindowsGrammar();
  void runStepsForwardAndBackWithTheStack();
  void aChainNotAcceptedSaysSo();
  void modesAndTheFileKeepTheAutomaton();
};

void PdaWindowTest::opensFromTheContextMenuOnTheWindowsGrammar() {
  FormFixture fixture;
  MainWindow& form = *fixture.form;
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  WorkbenchMenu& menu = *form.findChild<WorkbenchMenu*>();
  QCOMPARE(menu.pdaAction->text(), QStringLiteral("Автоматы с магазинной памятью…"));
  QVERIFY(fixture.form->ruleGrid()->actions().contains(menu.pdaAction));
  // The window takes its grammar from the form here; unlike the other tests, this one never calls
  // setGrammar().
  menu.pdaAction->trigger();
  PdaWindow* window = menu.pdaWindow();
  QVERIFY(window);
  QCOMPARE(window->windowTitle(), QStringLiteral("Автоматы с магазинной памятью"));
  QVERIFY(window->grammarLine()->text().contains(QStringLiteral("S → aA | bS")));
  // The sample grammar S → aA | bS, A → aA | a: four expansions, two matches.
  window->buildFromGrammar(true);
  QTableWidget* table = window->transitionTable();
  QCOMPARE(table->rowCount(), 6);
  // Expansions fill rows 0 to 3 and matches follow from row 4. Column 1 holds the symbol read, 2
  // the stack top, 4 what is pushed and 5 the origin: the rule for an expansion, the terminal for
  // a match.
  QCOMPARE(table->item(0, 2)->text(), QStringLiteral("S"));
  QCOMPARE(table->item(0, 4)->text(), QStringLiteral("aA"));
  QCOMPARE(table->item(0, 5)->text(), QStringLiteral("S→aA"));
  QCOMPARE(table->item(4, 1)->text(), QStringLiteral("a"));
  QCOMPARE(table->item(4, 5)->text(), QStringLiteral("a"));
  QVERIFY(window->summaryLabel()->text().contains(QStringLiteral("пустым магазином")));
  QVERIFY(window->automatonView()->hasPicture());
  QVERIFY(window->automatonView()->svg().contains("#, S / aA"));
}

void PdaWindowTest::runStepsForwardAndBackWithTheStack() {
  PdaWindow window;
  window.show();
  // Qt delivers window shortcuts only to the active window, and Alt+Right below is one.
  QVERIFY(QTest::qWaitForWindowActive(&window));
  window.setGrammar(anbn());
  window.buildFromGrammar(true);
  QSignalSpy finished(&window, &PdaWindow::runFinished);
  window.chainEdit()->setText(QStringLiteral("aabb"));
  QTest::mouseClick(window.runButton(), Qt::LeftButton);
  // wait() counts only signals that arrive while it waits, so the run has to finish from the event
  // loop, after the click has returned.
  QVERIFY(finished.wait());
  // S ⇒ aSb ⇒ aabb: two expansions and four matches.
  QCOMPARE(window.configurationList()->count(), 7);
  QVERIFY(window.verdictLabel()->text().startsWith(
      QStringLiteral("Автомат допускает цепочку, тактов: 6")));
  // Step k shows the configuration after k moves, so six moves give steps 0 to 6, and a finished
  // run is shown from its start.
  QCOMPARE(window.currentStep(), 0);
  QCOMPARE(items(window.stackList()), QStringList{QStringLiteral("S")});
  QVERIFY(!window.backButton()->isEnabled());
  window.stepForward();
  QCOMPARE(items(window.stackList()),
           (QStringList{QStringLiteral("a"), QStringLiteral("S"), QStringLiteral("b")}));
  QCOMPARE(window.stepLabel()->text(), QStringLiteral("Такт 1 из 6: q # S -> q aSb [S→aSb]"));
  // The second move matches the first a: the expansion before it read nothing, so one symbol of
  // aabb is now read and abb is left.
  QTest::keySequence(&window, QKeySequence(Qt::ALT | Qt::Key_Right));
  QCOMPARE(window.currentStep(), 2);
  QCOMPARE(window.inputLabel()->text(), QStringLiteral("Прочитано: «a», осталось: «abb»"));
  window.stepBack();
  QCOMPARE(window.currentStep(), 1);
  // The list of configurations steps by its own arrows too.
  window.configurationList()->setFocus();
  QTest::keyClick(window.configurationList(), Qt::Key_Down);
  QCOMPARE(window.currentStep(), 2);
  QTest::keyClick(window.configurationList(), Qt::Key_Up);
  QCOMPARE(window.currentStep(), 1);
  // From step 1 five calls reach the last step, 6; the other five must change nothing.
  for (int i = 0; i < 10; ++i) window.stepForward();
  QCOMPARE(window.currentStep(), 6);
  // Acceptance is by empty stack, so nothing remains in the list, not even the start symbol.
  QVERIFY(window.stackList()->count() == 0);
  QVERIFY(!window.forwardButton()->isEnabled());
  QVERIFY(window.automatonView()->svg().contains("lightblue"));
}

void PdaWindowTest::aChainNotAcceptedSaysSo() {
  PdaWindow window;
  window.setGrammar(anbn());
  // False builds the bottom-up automaton, true the top-down one.
  window.buildFromGrammar(false);
  QSignalSpy finished(&window, &PdaWindow::runFinished);
  window.chainEdit()->setText(QStringLiteral("aab"));
  QTest::keyClick(window.chainEdit(), Qt::Key_Return);
  QVERIFY(finished.wait());
  // A rejected chain leaves no configurations to step through, which is why the forward button
  // stays disabled.
  QCOMPARE(window.configurationList()->count(), 0);
  QVERIFY(window.verdictLabel()->text().contains(QStringLiteral("не допускает")));
  QVERIFY(!window.forwardButton()->isEnabled());
}

void PdaWindowTest::modesAndTheFileKeepTheAutomaton() {
  // Declared before the window, which holds a pointer to it, so it is destroyed after the window.
  CapturingReporter reporter;
  PdaWindow window(&reporter);
  window.setGrammar(anbn());
  window.buildFromGrammar(true);
  window.convertToFinalState();
  QVERIFY(window.summaryLabel()->text().contains(QStringLiteral("заключительным состоянием")));
  // The top-down automaton works in q alone; the conversion adds a new start state and a final
  // one.
  QCOMPARE(window.automaton()->states.size(), std::size_t{3});
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("anbn.pda"));
  QVERIFY(window.saveFile(path));
  const std::string saved = chaingen::writePda(*window.automaton());
  // Changes the automaton after saving, so that the comparison below passes only if openFile()
  // really brings the saved one back.
  window.convertToEmptyStack();
  QVERIFY(window.summaryLabel()->text().contains(QStringLiteral("пустым магазином")));
  QVERIFY(window.openFile(path));
  QCOMPARE(chaingen::writePda(*window.automaton()), saved);
  // Nothing has been reported so far, so the single fault counted below comes from the broken
  // file.
  QVERIFY(reporter.empty());
  QFile broken(dir.filePath(QStringLiteral("broken.pda")));
  QVERIFY(broken.open(QIODevice::WriteOnly));
  broken.write("states: q\nalphabet: a\n");
  // Closing flushes the text to disk before openFile() reads it.
  broken.close();
  QVERIFY(!window.openFile(broken.fileName()));
  QCOMPARE(reporter.faults.size(), 1);
  QVERIFY(reporter.faults[0].endsWith(QStringLiteral("В файле нет строки «stack: …»")));
}

QTEST_MAIN(PdaWindowTest)
#include "tst_pda_window.moc"
