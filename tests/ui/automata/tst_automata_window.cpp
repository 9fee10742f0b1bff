// The window "Конечные автоматы": opened from the context menu on the
// window's grammar, each construction from an expression or a file with its
// steps, a chain run stepping over the drawing, the exact comparison, saving
// and a grammar handed back to the main window.
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include "tests/ui/form_test_support.h"
#include "ui/automata/automaton_pipeline.h"
#include "ui/automata/finite_automata_window.h"
#include "ui/common/background_job.h"
#include "ui/parsing/automaton_view.h"
#include "ui/workbench/workbench_menu.h"

using namespace chaingen::ui;
using namespace chaingen::ui::testing;

namespace {

// Builds `construction` of the expression and waits for it.
bool buildRegex(FiniteAutomataWindow& window, const QString& regex, Construction construction) {
  // The spy is connected before showRegex starts the build. Its wait() counts only signals that
  // arrive while it runs, so the build has to finish from the event loop, not inside the call.
  QSignalSpy built(&window, &FiniteAutomataWindow::built);
  // The enum value is used as the row number, so the chooser has to list the constructions in the
  // order of Construction. It is set first, so that showRegex already finds the wanted one.
  window.constructionChooser()->setCurrentIndex(static_cast<int>(construction));
  window.showRegex(regex);
  // False means that no signal came before the spy's default timeout. The result goes back to the
  // caller because a failed QVERIFY leaves only the function it stands in.
  return built.wait();
}

}  // namespace

class AutomataWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void opensFromTheContextMenuOnTheWindowsGrammar();
  // Qt Test pairs this with the slot of the same name without _data and runs that slot once per
  // row.
  void constructionsOfAnExpression_data();
  void constructionsOfAnExpression();
  void aGrammarThatIsNotRegularIsNamed();
  void aRunStepsOverTheDrawing();
  void comparesExactlyWithASecondDescription();
  void aFileReadsAndSavesBackTheSame();
  void aGrammarGoesBackIntoTheMainWindow();
};

void AutomataWindowTest::opensFromTheContextMenuOnTheWindowsGrammar() {
  FormFixture fixture;
  MainWindow& form = *fixture.form;
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  WorkbenchMenu& menu = *form.findChild<WorkbenchMenu*>();
  QCOMPARE(menu.automataAction->text(), QStringLiteral("Конечные автоматы…"));
  menu.automataAction->trigger();
  FiniteAutomataWindow* window = menu.automataWindow();
  QVERIFY(window);
  QSignalSpy built(window, &FiniteAutomataWindow::built);
  // The build starts with the menu action, so its signal may already be recorded here; wait()
  // alone would then hang on for a second one until it timed out.
  QVERIFY(built.count() > 0 || built.wait());
  QCOMPARE(window->windowTitle(), QStringLiteral("Конечные автоматы"));
  // The sample grammar S → aA | bS, A → aA | a: a state per nonterminal and
  // a final state.
  QVERIFY2(window->status()->text().contains(QStringLiteral("состояний 3")),
           qPrintable(window->status()->text()));
  // One row per state: S, A and the added final state.
  QCOMPARE(window->transitionTable()->rowCount(), 3);
  QVERIFY(window->automatonView()->hasPicture());
}

void AutomataWindowTest::constructionsOfAnExpression_data() {
  QTest::addColumn<QString>("regex");
  QTest::addColumn<int>("construction");
  QTest::addColumn<QString>("summary");
  QTest::addColumn<QString>("result");
  // The values are streamed in the order of the addColumn calls. The construction travels as an
  // int and is cast back in the test, so the enum needs no metatype.
  const auto row = [](const char* name, const char* regex, Construction c, const char* summary,
                      const char* result) {
    QTest::newRow(name) << QString::fromUtf8(regex) << static_cast<int>(c)
                        << QString::fromUtf8(summary) << QString::fromUtf8(result);
  };
  // The subset construction leaves two equivalent states, the start and the one reached after b.
  // Merging them gives the 4 states of the next rows, one for each length 0 to 3 of the prefix of
  // abb matched so far.
  row("subsets of (a|b)*abb", "(a|b)*abb", Construction::kSubsets, "состояний 5", "");
  row("minimal by rounds", "(a|b)*abb", Construction::kMinimalByRounds, "состояний 4", "");
  row("minimal by Hopcroft", "(a|b)*abb", Construction::kMinimalHopcroft, "состояний 4", "");
  row("followpos", "(a|b)*abb", Construction::kFollowpos, "состояний 4", "");
  // The start, the state after a, and a dead state for longer chains. The dead state must be
  // there, since the complement accepts chains such as aa.
  row("complement is complete", "a", Construction::kComplement, "состояний 3", "");
  row("expression back", "ab*", Construction::kRegex, "", "a");
}

void AutomataWindowTest::constructionsOfAnExpression() {
  QFETCH(QString, regex);
  QFETCH(int, construction);
  QFETCH(QString, summary);
  QFETCH(QString, result);
  FiniteAutomataWindow window;
  QVERIFY(buildRegex(window, regex, static_cast<Construction>(construction)));
  // An empty summary is contained in any text, so such a row checks only the steps and the result.
  QVERIFY2(window.status()->text().contains(summary), qPrintable(window.status()->text()));
  QVERIFY(window.stepList()->count() > 0);
  QVERIFY(!window.stepText()->toPlainText().isEmpty());
  // The expression's own form is the state elimination's; its tests check it.
  if (!result.isEmpty()) QVERIFY(window.resultView()->toPlainText().startsWith(result));
}

void AutomataWindowTest::aGrammarThatIsNotRegularIsNamed() {
  FiniteAutomataWindow window;
  QSignalSpy built(&window, &FiniteAutomataWindow::built);
  chaingen::RunInput input = chaingen::sampleInput();
  // In aSb the nonterminal has terminals on both sides, so the rule is neither right-linear nor
  // left-linear.
  input.rules = {{"S", "aSb"}, {"S", "ab"}};
  window.showGrammar(input);
  // A construction that fails is expected to emit built as well, with the error in the status.
  QVERIFY(built.wait());
  QVERIFY2(window.status()->text().startsWith(QStringLiteral("Ошибка")) &&
               window.status()->text().contains(QStringLiteral("S→aSb")),
           qPrintable(window.status()->text()));
  QVERIFY(!window.automatonView()->hasPicture());
}

void AutomataWindowTest::aRunStepsOverTheDrawing() {
  FiniteAutomataWindow window;
  QVERIFY(buildRegex(window, "(a|b)*abb", Construction::kMinimalHopcroft));
  QSignalSpy ran(&window, &FiniteAutomataWindow::ran);
  window.chainField()->setText("aabb");
  window.runChain();
  QVERIFY(ran.wait());
  QCOMPARE(window.runTable()->rowCount(), 5);  // the start and one per symbol
  QVERIFY(window.runStatus()->text().startsWith(QStringLiteral("Цепочка допускается")));
  // Taken at the start position, before the step. The chain begins with a because b would loop on
  // the start state and leave the same state marked.
  const QByteArray first = window.automatonView()->svg();
  window.stepForward();
  QCOMPARE(window.runTable()->currentRow(), 1);
  QVERIFY(window.automatonView()->svg() != first);  // another state is marked
  window.stepBack();
  QCOMPARE(window.runTable()->currentRow(), 0);

  // The chain ends in ab after a broken match: the matched prefix of abb goes 0, 1, 2, 1, 2 and
  // never reaches 3. The same spy serves again, as wait() looks for a new signal.
  window.chainField()->setText("abab");
  window.runChain();
  QVERIFY(ran.wait());
  QVERIFY(window.runStatus()->text().startsWith(QStringLiteral("Цепочка не допускается")));
}

void AutomataWindowTest::comparesExactlyWithASecondDescription() {
  FiniteAutomataWindow window;
  QVERIFY(buildRegex(window, "(a|b)*abb", Construction::kSource));
  QSignalSpy compared(&window, &FiniteAutomataWindow::compared);
  // The text differs from the first expression but the language is the same, so comparing the
  // strings would not pass.
  window.otherField()->setText("(b|a)*abb");
  window.compare();
  QVERIFY(compared.wait());
  QVERIFY2(window.compareStatus()->text().startsWith(QStringLiteral("Языки совпадают")),
           qPrintable(window.compareStatus()->text()));
  window.otherField()->setText("(a|b)*bb");
  window.compare();
  QVERIFY(compared.wait());
  // "bb" is the shortest chain of the second language that the first lacks.
  QVERIFY2(window.compareStatus()->text().contains(QStringLiteral("bb")),
           qPrintable(window.compareStatus()->text()));
  QVERIFY(!window.compareStatus()->text().startsWith(QStringLiteral("Языки совпадают")));
  // A grammar file, read over the sample grammar as a load is.
  QTemporaryDir dir;
  QFile file(dir.filePath("abb.txt"));
  QVERIFY(file.open(QIODevice::WriteOnly));
  // S loops on a and b, then S=aA, A=bB and B=b spell out abb, which gives (a|b)*abb again. C has
  // no rules and adds nothing.
  file.write("VN=SABC\nS=aS\nS=bS\nS=aA\nA=bB\nB=b\n");
  // Closing flushes the buffered text before the window reads the file.
  file.close();
  window.compareWithFile(file.fileName());
  QVERIFY(compared.wait());
  QVERIFY2(window.compareStatus()->text().startsWith(QStringLiteral("Языки совпадают")),
           qPrintable(window.compareStatus()->text()));
}

void AutomataWindowTest::aFileReadsAndSavesBackTheSame() {
  QTemporaryDir dir;
  const QString path = dir.filePath("even.txt");
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  // Chains with an even number of a: each a switches between e and o, and e is both start and
  // final.
  file.write("states: e o\nalphabet: a\nstart: e\nfinals: e\ne a o\no a e\n");
  file.close();
  CapturingReporter reporter;
  // The reporter is declared first, so it outlives the window that was given its address.
  FiniteAutomataWindow window(&reporter);
  QSignalSpy built(&window, &FiniteAutomataWindow::built);
  QVERIFY(window.openFile(path));
  QVERIFY(built.wait());
  QVERIFY2(window.status()->text().contains(QStringLiteral("состояний 2")),
           qPrintable(window.status()->text()));
  const QString saved = dir.filePath("saved.txt");
  QVERIFY(window.saveAutomatonTo(saved));
  QVERIFY(window.openFile(saved));
  // Without this wait the second save could still write the automaton from the first file.
  QVERIFY(built.wait());
  const QString again = dir.filePath("again.txt");
  QVERIFY(window.saveAutomatonTo(again));
  QFile a(saved), b(again);
  QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
  // The two saves are compared with each other, not with the handwritten file, so saving may lay
  // the text out differently but must then stay stable.
  QCOMPARE(b.readAll(), a.readAll());
  QVERIFY(!window.openFile(dir.filePath("missing.txt")));
  // Exactly one fault: the missing file reports one, and the opens and saves before it reported
  // none.
  QCOMPARE(reporter.faults.size(), 1);
}

void AutomataWindowTest::aGrammarGoesBackIntoTheMainWindow() {
  FormFixture fixture;
  MainWindow& form = *fixture.form;
  form.show();
  WorkbenchMenu& menu = *form.findChild<WorkbenchMenu*>();
  menu.automataAction->trigger();
  FiniteAutomataWindow* window = menu.automataWindow();
  QVERIFY(window);
  // No grammar has been constructed yet, so there is nothing to hand over; the right grammar built
  // next enables the button.
  QVERIFY(!window->toMainWindowButton()->isEnabled());
  QVERIFY(buildRegex(*window, "ab*", Construction::kRightGrammar));
  QVERIFY(window->toMainWindowButton()->isEnabled());
  QVERIFY(!window->resultView()->toPlainText().isEmpty());
  window->toMainWindowButton()->click();
  // The terminals of ab* are a and b, so the field shows that the grammar arrived in the form.
  QCOMPARE(terminalsField(form)->text(), QStringLiteral("ab"));
  QVERIFY2(fixture.reporter.empty(), qPrintable(fixture.reporter.faults.join('\n')));
}

// Supplies main() with the application object that widgets need and runs the private slots. The
// moc output is included below because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(AutomataWindowTest)
#include "tst_automata_window.moc"
