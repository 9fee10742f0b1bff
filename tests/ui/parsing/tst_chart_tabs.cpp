// The tabs "CYK", "Эрли" and "Предшествование" of the parsing window: the
// triangle with the selected cell's ways and shading, the step mode, the
// Earley sets with their items' origins, the precedence matrices with
// conflicts described, the functions, and the traces with their trees.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QtTest>

#include "tests/ui/parsing/parsing_test_support.h"
#include "ui/common/background_job.h"
#include "ui/parsing/cyk_tab.h"
#include "ui/parsing/cyk_triangle_model.h"
#include "ui/parsing/earley_tab.h"
#include "ui/parsing/parsing_window.h"
#include "ui/parsing/precedence_tab.h"

using namespace chaingen::ui;
using chaingen::ui::testing::grammarOf;

namespace {

// T → T*F puts T itself into FIRST⁺(T), so after + the symbol T stands in both ≐ and ⋖. The rules
// are therefore not of simple precedence, yet they are of operator precedence. Both precedence
// tests rely on this: a changed rule changes the matrices, the functions and the refusal they
// expect.
const QStringList kExpressions = {"E=E+T", "E=T", "T=T*F", "T=F", "F=(E)", "F=a"};

}  // namespace

// Each slot builds its own ParsingWindow, gives it a grammar through analyze(), finds a tab by its
// type, starts the tab's work and reads its models and widgets. The work may end after the call
// returns, so a QSignalSpy is made before the start and the checks wait for its signal. The form
// "count() == n || wait()" is needed because wait() notices only a signal sent after it is called;
// one already sent would let it time out. Here n counts the signals since the spy was made.
class ChartTabsTest : public QObject {
  Q_OBJECT

 private slots:
  void theWindowHasTheThreeTabs();
  void cykTriangleWaysShadingAndSteps();
  void cykProgressCountsRowsAndACancelLeavesNoTable();
  void earleySetsWithOrigins();
  void precedenceMatricesConflictsAndFunctions();
  void precedenceTraceStepsAndOpensTheTree();
  void aLongChainOfATwentyRuleGrammar();
  void chainFieldsHoldChainsPastALineEditsDefault();
};

// The titles are collected and searched, not compared by position, so a further tab or another
// order does not fail the test.
void ChartTabsTest::theWindowHasTheThreeTabs() {
  ParsingWindow window;
  window.analyze(grammarOf("S", "ab", {"S=aSb", "S=ab"}));
  QStringList names;
  for (int k = 0; k < window.tabs()->count(); ++k) names << window.tabs()->tabText(k);
  QVERIFY(names.contains(QStringLiteral("CYK")));
  QVERIFY(names.contains(QStringLiteral("Эрли")));
  QVERIFY(names.contains(QStringLiteral("Предшествование")));
  // The window hands its grammar to the tabs.
  auto* cyk = window.findChild<CykTab*>();
  QVERIFY(cyk);
  QSignalSpy filled(cyk, &CykTab::filled);
  cyk->chainField()->setText("aabb");
  cyk->fill();
  QVERIFY(filled.count() == 1 || filled.wait());
  QVERIFY(cyk->status()->text().contains(QStringLiteral("Цепочка выводится")));
}

// The Hopcroft–Motwani–Ullman example on baaba.
void ChartTabsTest::cykTriangleWaysShadingAndSteps() {
  ParsingWindow window;
  window.analyze(
      grammarOf("SABC", "ab", {"S=AB", "S=BC", "A=BA", "A=a", "B=CC", "B=b", "C=AB", "C=a"}));
  CykTab& tab = *window.findChild<CykTab*>();
  QSignalSpy filled(&tab, &CykTab::filled);
  tab.chainField()->setText("baaba");
  tab.fill();
  QVERIFY(filled.count() == 1 || filled.wait());
  CykTriangleModel& model = *tab.triangleModel();
  // The chain has five symbols, so there are five rows of cells and a last row for the chain
  // itself. Row r, column c holds the cell (c + 1, c + 5 − r): row 4, column 1 is (2, 2), and row
  // 0, column 1 would be (2, 6), past the chain's end, hence disabled.
  QCOMPARE(model.rowCount(), 6);
  QCOMPARE(model.columnCount(), 5);
  QCOMPARE(model.index(0, 0).data().toString(), QStringLiteral("S, A, C"));  // (1, 5)
  // No split of baab works: (1, 1) and (2, 4) hold only B and B, (1, 2) and (3, 4) hold {S, A} and
  // {S, C}, and (1, 3) is empty. No rule has such a pair on its right side.
  QCOMPARE(model.index(1, 0).data().toString(), QStringLiteral("∅"));        // (1, 4)
  QCOMPARE(model.index(4, 1).data().toString(), QStringLiteral("A, C"));     // (2, 2)
  QCOMPARE(model.index(5, 3).data().toString(), QStringLiteral("b"));        // the chain
  QVERIFY(!model.flags(model.index(0, 1)).testFlag(Qt::ItemIsEnabled));      // outside
  // One tree starts with S → BC split after the first symbol, the other with S → AB split after
  // the second. Below each of them there is just one way to go on, which makes two.
  QVERIFY(tab.status()->text().contains(QStringLiteral("деревьев в нормальной форме: 2")));
  QVERIFY(tab.conversionView()->toPlainText().contains(QStringLiteral("S → BC")));

  // The whole chain's cell: S → BC from (1, 1) and (2, 5) first.
  tab.triangle()->setCurrentIndex(model.index(0, 0));
  QListWidget& ways = *tab.waysList();
  QCOMPARE(ways.item(0)->text(), QStringLiteral("S → BC: (1, 1) и (2, 5)"));
  QCOMPARE(ways.currentRow(), 0);
  QVERIFY(model.index(0, 0)
              .data(Qt::AccessibleDescriptionRole)
              .toString()
              .endsWith(QStringLiteral("выбранная клетка")));
  QVERIFY(model.index(4, 0).data(Qt::BackgroundRole).isValid());  // (1, 1)
  QVERIFY(model.index(1, 1).data(Qt::BackgroundRole).isValid());  // (2, 5)
  // The cell (1, 2) belongs to the other way of deriving S, so it must stay unshaded until that
  // way is selected.
  QVERIFY(!model.index(3, 0).data(Qt::BackgroundRole).isValid());
  // Another way of the cell: S → AB from (1, 2) and (3, 5).
  for (int k = 0; k < ways.count(); ++k) {
    if (ways.item(k)->text() == QStringLiteral("S → AB: (1, 2) и (3, 5)")) ways.setCurrentRow(k);
  }
  QVERIFY(model.index(3, 0).data(Qt::BackgroundRole).isValid());  // (1, 2)
  QVERIFY(model.index(2, 2).data(Qt::BackgroundRole).isValid());  // (3, 5)
  QVERIFY(model.index(2, 2)
              .data(Qt::AccessibleDescriptionRole)
              .toString()
              .startsWith(QStringLiteral("Клетка (3, 5): B")));

  // The step mode: cells are filled by length, then from the left.
  QCOMPARE(model.shown(), 15u);
  tab.stepBack();
  // A cell not filled yet reads as an empty string, while a filled cell without nonterminals reads
  // as ∅. The two must stay distinct, or a step would look like a result.
  QCOMPARE(model.index(0, 0).data().toString(), QString());
  QCOMPARE(model.index(1, 1).data().toString(), QStringLiteral("S, A, C"));
  // Ten more steps bring 14 shown cells down to 4. These are the first four of length 1, so (4, 4)
  // is still there and (5, 5) is the next to come.
  for (int k = 0; k < 10; ++k) tab.stepBack();
  QCOMPARE(model.shown(), 4u);
  QCOMPARE(model.index(4, 3).data().toString(), QStringLiteral("B"));  // the fourth cell, (4, 4)
  QCOMPARE(model.index(4, 4).data().toString(), QString());
  tab.stepForward();
  QCOMPARE(model.index(4, 4).data().toString(), QStringLiteral("A, C"));
  QVERIFY(tab.status()->text().startsWith(QStringLiteral("Заполнено клеток: 5 из 15")));
  tab.showAll();
  QCOMPARE(model.shown(), 15u);
  QVERIFY(tab.openTreeButton()->isEnabled());

  // Both symbols give only B, and no rule has BB on its right side. The cell of the whole chain
  // lacks S, so there is no tree to open.
  tab.chainField()->setText("bb");
  tab.fill();
  QVERIFY(filled.count() == 2 || filled.wait());
  QVERIFY(tab.status()->text().endsWith(QStringLiteral("Цепочка не выводится")));
  QVERIFY(!tab.openTreeButton()->isEnabled());
}

// The progress says which of the triangle's rows are filled; a fill that is
// cancelled leaves no table of the chain before, which would read as this
// chain's.
void ChartTabsTest::cykProgressCountsRowsAndACancelLeavesNoTable() {
  ParsingWindow window;
  window.analyze(grammarOf("S", "ab", {"S=aSb", "S=ab"}));
  CykTab& tab = *window.findChild<CykTab*>();
  QSignalSpy filled(&tab, &CykTab::filled);
  tab.chainField()->setText("aabb");
  tab.fill();
  QVERIFY(filled.count() == 1 || filled.wait());
  QCOMPARE(tab.triangleModel()->rowCount(), 5);
  // Selecting the whole chain's cell fills the list of ways. This gives the cancelled fill below
  // something to clear: triangle, ways and tree button are all in use before it starts.
  tab.triangle()->setCurrentIndex(tab.triangleModel()->index(0, 0));
  QVERIFY(tab.waysList()->count() > 0);
  QVERIFY(tab.openTreeButton()->isEnabled());

  BackgroundJob::holdNextJobs(1);
  tab.chainField()->setText("aaabbb");
  tab.fill();
  // The dialog appears only while events are processed, so its pointer is polled. The label then
  // counts rows of cells, six for aaabbb; the model's seventh row, the chain, is not part of that
  // count.
  QTRY_VERIFY(tab.job()->progressDialog() != nullptr);
  QCOMPARE(tab.job()->progressDialog()->labelText(),
           QStringLiteral("Заполнено строк таблицы: 0 из 6"));
  auto* cancel = tab.job()->progressDialog()->findChild<QPushButton*>();
  QVERIFY(cancel);
  cancel->click();
  // A cancelled fill emits filled() too. Code that waits for the signal must read the result
  // before taking it for a finished table.
  QVERIFY(filled.count() == 2 || filled.wait());
  QCOMPARE(tab.status()->text(), QStringLiteral("Построение прервано"));
  QCOMPARE(tab.triangleModel()->rowCount(), 0);
  QCOMPARE(tab.waysList()->count(), 0);
  QVERIFY(!tab.openTreeButton()->isEnabled());

  // The next fill makes the table again.
  tab.fill();
  QVERIFY(filled.count() == 3 || filled.wait());
  QCOMPARE(tab.triangleModel()->rowCount(), 7);
  QVERIFY(tab.status()->text().contains(QStringLiteral("Цепочка выводится")));
}

void ChartTabsTest::earleySetsWithOrigins() {
  ParsingWindow window;
  // B and C derive the empty chain, so in S₁ items are completed in the very set where they began.
  // A completer that looks only at the items present at that moment would lose some of them.
  window.analyze(grammarOf("SABC", "a", {"S=ABC", "A=a", "B=CB", "B=#", "C=#"}));
  EarleyTab& tab = *window.findChild<EarleyTab*>();
  QSignalSpy built(&tab, &EarleyTab::built);
  tab.chainField()->setText("a");
  tab.build();
  QVERIFY(built.count() == 1 || built.wait());
  QCOMPARE(tab.setList()->count(), 2);
  // The ten are A → a·, S → A·BC, S → AB·C, S → ABC· and S′ → S· with origin 0, and B → ·CB, B →
  // C·B, B → CB· and the empty items of B and C with origin 1. B → CB leads back to B without
  // reading a symbol, so an item must be entered once only.
  QCOMPARE(tab.setList()->item(1)->text(), QStringLiteral("S₁ (после «a»): ситуаций 10"));
  QCOMPARE(tab.setList()->currentRow(), 1);
  QTableWidget& items = *tab.itemTable();
  QCOMPARE(items.rowCount(), 10);
  QCOMPARE(items.item(0, 0)->text(), QStringLiteral("A → a·, 0"));
  QCOMPARE(items.item(0, 1)->text(), QStringLiteral("сканирование из S₀: A → ·a, 0"));
  QCOMPARE(tab.status()->text(), QStringLiteral("Цепочка принята"));
  QVERIFY(tab.openTreeButton()->isEnabled());
  // After a build the last set is selected, so one step back shows S₀. Its first item has no
  // predecessor, and its origin column says so.
  tab.stepBack();
  QCOMPARE(items.item(0, 0)->text(), QStringLiteral("S′ → ·S, 0"));
  QCOMPARE(items.item(0, 1)->text(), QStringLiteral("начало"));
  tab.stepForward();
  QCOMPARE(tab.setList()->currentRow(), 1);
}

void ChartTabsTest::precedenceMatricesConflictsAndFunctions() {
  ParsingWindow window;
  window.analyze(grammarOf("ETF", "+*()a", kExpressions));
  PrecedenceTab& tab = *window.findChild<PrecedenceTab*>();
  QSignalSpy analysed(&tab, &PrecedenceTab::analysed);
  QVERIFY(analysed.count() == 1 || analysed.wait());
  QTableWidget& matrix = *tab.matrix();
  // Simple precedence: rows and columns + * ( ) a E T F ⊣; (+, T) conflicts.
  QCOMPARE(matrix.rowCount(), 9);
  // Column 0 is not a symbol's column, so a symbol's column is its place in the list plus one,
  // while its row is the place itself: + is row 0 and T, seventh in the list, is column 7.
  QTableWidgetItem* conflict = matrix.item(0, 7);
  QCOMPARE(conflict->text(), QStringLiteral("⋖/≐"));
  QVERIFY(conflict->background().style() != Qt::NoBrush);
  QCOMPARE(conflict->data(Qt::AccessibleDescriptionRole).toString(),
           QStringLiteral("+ ⋖ T: правило E → E+T, T ∈ FIRST⁺(T)\n+ ≐ T: правило E → E+T"));
  QCOMPARE(conflict->toolTip(), conflict->data(Qt::AccessibleDescriptionRole).toString());
  // F is in FIRST⁺(T), which gives + ⋖ F, and no rule has F right after +, so there is no second
  // relation and no colour.
  QVERIFY(matrix.item(0, 8)->background().style() == Qt::NoBrush);  // (+, F): ⋖ only
  QVERIFY(tab.status()->text().contains(QStringLiteral("Грамматика не простого предшествования")));
  // Precedence functions would need f(+) < g(T) and f(+) = g(T) at once, so a matrix with this
  // conflict has none and the table stays empty.
  QCOMPARE(tab.functionsTable()->rowCount(), 0);
  QCOMPARE(tab.setsTable()->item(0, 1)->text(), QStringLiteral("{(, a, E, T, F}"));

  tab.kindChooser()->setCurrentIndex(1);
  // Operator precedence relates terminals only: the five of the grammar and ⊣. No signal is
  // awaited after the switch, so the tables of the other kind must be in place at once.
  QCOMPARE(matrix.rowCount(), 6);
  QCOMPARE(matrix.item(2, 4)->text(), QStringLiteral("≐"));  // ( ≐ )
  QCOMPARE(matrix.item(2, 4)->data(Qt::AccessibleDescriptionRole).toString(),
           QStringLiteral("( ≐ ): правило F → (E)"));
  QTableWidget& functions = *tab.functionsTable();
  QCOMPARE(functions.rowCount(), 2);
  QStringList f, g;
  for (int c = 1; c < functions.columnCount(); ++c) {
    f << functions.item(0, c)->text();
    g << functions.item(1, c)->text();
  }
  // The values stand for + * ( ) a ⊣. For example f(+) = 2 is above g(+) = 1, so + ⋗ +, and below
  // g(*) = 3, so + ⋖ *; f(() and g()) are both 0 for ( ≐ ).
  QCOMPARE(f, (QStringList{"2", "4", "0", "4", "4", "0"}));
  QCOMPARE(g, (QStringList{"1", "3", "5", "0", "5", "0"}));
  QCOMPARE(tab.setsTable()->horizontalHeaderItem(1)->text(), QStringLiteral("LEADING"));
  QVERIFY(tab.status()->text().endsWith(QStringLiteral("Грамматика операторного предшествования")));
}

void ChartTabsTest::precedenceTraceStepsAndOpensTheTree() {
  ParsingWindow window;
  window.analyze(
      grammarOf("EPTQF", "+*()a", {"E=P", "P=P+T", "P=T", "T=Q", "Q=Q*F", "Q=F", "F=(E)", "F=a"}));
  PrecedenceTab& tab = *window.findChild<PrecedenceTab*>();
  QSignalSpy analysed(&tab, &PrecedenceTab::analysed);
  QVERIFY(analysed.count() == 1 || analysed.wait());
  QSignalSpy traced(&tab, &PrecedenceTab::traced);
  tab.chainField()->setText("a*a");
  tab.trace();
  QVERIFY(traced.count() == 1 || traced.wait());
  QTableWidget& trace = *tab.traceTable();
  QCOMPARE(trace.item(0, 1)->text(), QStringLiteral("⋖"));
  QCOMPARE(trace.item(1, 3)->text(), QStringLiteral("свёртка по F → a"));
  QCOMPARE(trace.item(trace.rowCount() - 1, 3)->text(), QStringLiteral("допуск"));
  QCOMPARE(tab.traceStatus()->text(), QStringLiteral("Цепочка принята"));
  QVERIFY(tab.openTreeButton()->isEnabled());
  tab.stepForward();
  tab.stepForward();
  QCOMPARE(trace.currentRow(), 2);
  tab.stepBack();
  QCOMPARE(trace.currentRow(), 1);

  // Operator precedence has no tree.
  tab.kindChooser()->setCurrentIndex(1);
  tab.trace();
  QVERIFY(traced.count() == 2 || traced.wait());
  QCOMPARE(tab.traceStatus()->text(), QStringLiteral("Цепочка принята"));
  QVERIFY(!tab.openTreeButton()->isEnabled());

  // A grammar that is no simple precedence grammar is not traced.
  window.analyze(grammarOf("ETF", "+*()a", kExpressions));
  QVERIFY(analysed.count() == 2 || analysed.wait());
  tab.kindChooser()->setCurrentIndex(0);
  tab.trace();
  // A refused trace emits traced() as well, and the refusal is told only by the status text.
  QVERIFY(traced.count() == 3 || traced.wait());
  QCOMPARE(tab.traceStatus()->text(),
           QStringLiteral("Грамматика не того предшествования, разбор не выполняется"));
}

// 500 symbols of a 20-rule expression grammar: the table and the chart are
// made off the GUI thread, and the triangle's cells are read on demand.
void ChartTabsTest::aLongChainOfATwentyRuleGrammar() {
  ParsingWindow window;
  window.analyze(grammarOf(
      "ETFLND", "+-*/(),fab01",
      {"E=E+T",  "E=E-T", "E=E+E", "E=T", "T=T*F", "T=T/F", "T=T*T", "T=F", "F=(E)", "F=-F",
       "F=f(L)", "F=a",   "F=b",   "F=N", "L=L,E", "L=E",   "N=ND",  "N=D", "D=0",   "D=1"}));
  // Each piece has 13 symbols, so 38 of them after the first a make 1 + 13 · 38 = 495 symbols. The
  // triangle then has 495 · 496 / 2 = 122,760 cells.
  QString chain = QStringLiteral("a");
  while (chain.size() < 495) chain += QStringLiteral("+f(a,b)*(b-1)");
  CykTab& cyk = *window.findChild<CykTab*>();
  QSignalSpy filled(&cyk, &CykTab::filled);
  cyk.chainField()->setText(chain);
  cyk.fill();
  QVERIFY(filled.count() == 1 || filled.wait(60000));
  CykTriangleModel& model = *cyk.triangleModel();
  QCOMPARE(model.rowCount(), static_cast<int>(chain.size()) + 1);
  QVERIFY(cyk.status()->text().contains(QStringLiteral("Цепочка выводится")));
  cyk.stepBack();
  QCOMPARE(model.index(0, 0).data().toString(), QString());
  cyk.showAll();
  QVERIFY(model.index(0, 0).data().toString().contains(QLatin1Char('E')));
  cyk.triangle()->setCurrentIndex(model.index(0, 0));
  // E → E+E beside E → E+T makes the grammar ambiguous, so the test asks only that there are ways,
  // not how many.
  QVERIFY(cyk.waysList()->count() > 0);

  EarleyTab& earley = *window.findChild<EarleyTab*>();
  QSignalSpy built(&earley, &EarleyTab::built);
  earley.chainField()->setText(chain);
  earley.build();
  QVERIFY(built.count() == 1 || built.wait(60000));
  QCOMPARE(earley.setList()->count(), static_cast<int>(chain.size()) + 1);
  QCOMPARE(earley.status()->text(), QStringLiteral("Цепочка принята"));
}

// A line edit keeps 32,767 characters unless told otherwise: a longer chain
// pasted would be cut silently and the cut chain judged.
void ChartTabsTest::chainFieldsHoldChainsPastALineEditsDefault() {
  ParsingWindow window;
  // With S → Sa each set holds three items, all with origin 0, so the chart grows linearly with
  // the chain. A CYK triangle for 40,000 symbols would have 800,020,000 cells; that tab's field is
  // checked here but not filled.
  window.analyze(grammarOf("S", "a", {"S=Sa", "S=a"}));
  const QString chain(40000, QLatin1Char('a'));
  auto& earley = *window.findChild<EarleyTab*>();
  for (QLineEdit* field : {window.chainField(), window.findChild<CykTab*>()->chainField(),
                           earley.chainField(), window.findChild<PrecedenceTab*>()->chainField()}) {
    field->setText(chain);
    QCOMPARE(field->text().size(), chain.size());
  }
  QSignalSpy built(&earley, &EarleyTab::built);
  earley.build();
  QVERIFY(built.count() == 1 || built.wait(60000));
  // The number of sets shows that the whole chain reached the parser: a chain cut to 32,767
  // symbols would also be accepted, but with 32,768 sets.
  QCOMPARE(earley.setList()->count(), static_cast<int>(chain.size()) + 1);
  QCOMPARE(earley.status()->text(), QStringLiteral("Цепочка принята"));
}

QTEST_MAIN(ChartTabsTest)
#include "tst_chart_tabs.moc"
