// The chain explorer in the window: opened from the result list (double-click,
// Enter, the context menu) with the last run's grammar, or for any chain with
// the fields' grammar; its verdicts, steps and tree; switching directions and
// trees; copying the derivation and saving the tree.

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QListView>
#include <QProgressDialog>
#include <QRadioButton>
#include <QScrollBar>
#include <QSvgRenderer>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextLayout>
#include <QToolButton>
#include <QWheelEvent>
#include <QXmlStreamReader>
#include <QtTest>

#include "tests/ui/fake_grammar_source.h"
#include "tests/ui/form_test_support.h"
#include "ui/common/grammar_line.h"
#include "ui/explorer/chain_explorer.h"
#include "ui/explorer/explorer_entries.h"
#include "ui/explorer/parse_tree_view.h"

using namespace chaingen::ui;
using namespace chaingen::ui::testing;

namespace {

// Looks an action up by its exact visible text, so a renamed menu entry makes this return null.
// Callers that trigger the result at once depend on the text being present.
QAction* listAction(MainWindow& form, const QString& text) {
  for (QAction* action : resultList(form)->actions())
    if (action->text() == text) return action;
  return nullptr;
}

// A chain that is not in the list gives row -1, so a test must ask for one that the last run
// really listed.
QModelIndex listRow(MainWindow& form, const QString& chain) {
  const QStringList items = listItems(*form.resultModel());
  return form.resultModel()->index(static_cast<int>(items.indexOf(chain)), 0);
}

// Waits for the explorer's check to end, if one is running.
bool waitForCheck(ChainExplorer& explorer) {
  // The early return matters: a check that has already ended sends no further signal, and waiting
  // for it would use up the whole 30 seconds and then report failure.
  if (!explorer.isChecking()) return true;
  QSignalSpy checked(&explorer, &ChainExplorer::checked);
  return checked.wait(30000);
}

// Each cell of the column must hold an item, because the item's text is read without a null check.
// An empty table gives an empty list.
QStringList column(const QTableWidget& table, int col) {
  QStringList texts;
  for (int row = 0; row < table.rowCount(); ++row) texts << table.item(row, col)->text();
  return texts;
}

// The window with S → SS | a in its fields, and the explorer opened by
// "Проверить цепочку…" on `chain`.
ChainExplorer* exploreAmbiguous(MainWindow& form, const QString& chain) {
  // In this grammar a chain of n a's takes n uses of S → a and n - 1 of S → SS, so 2n - 1 steps: 3
  // for "aa", 5 for "aaa". "aa" has one tree, "aaa" has two. The fields are filled before the
  // action is triggered, since opening the explorer reads them. A check that does not end in time
  // gives null, which callers test with QVERIFY, as that macro cannot be used in a function
  // returning a value.
  nonterminalsField(form)->setText("S");
  terminalsField(form)->setText("a");
  setRules(form, {{"S", "SS"}, {"S", "a"}});
  listAction(form, "Проверить цепочку…")->trigger();
  ChainExplorer* explorer = chainExplorerOf(form);
  explorer->chainField()->setText(chain);
  explorer->check();
  return waitForCheck(*explorer) ? explorer : nullptr;
}

}  // namespace

// QtTest runs the private slots one after another, and a slot ending in _data supplies the rows
// for the slot of the same name. Tests of the main window build their own FormFixture, so fields,
// results and explorer do not carry over from one test to the next. The helpers above drive the
// form, wait for the check that runs in the background, and read the steps table; the tests then
// compare verdict, steps and tree.
class ExplorerTest : public QObject {
  Q_OBJECT

 private slots:
  void opensFromTheResultList();
  void keepsTheMainWindowAsItWas();
  void usesTheLastRunsGrammarAndMode();
  void checksAnyChainWithTheFieldsGrammar();
  void fieldFaultIsReportedAsARunReportsIt();
  void verdicts_data();
  void verdicts();
  void selectingAStepMarksItsNode();
  void switchesDirectionAndTrees();
  void copiesTheDerivation();
  void savesTheTree_data();
  void savesTheTree();
  void unwritableFileGivesAMessage();
  void longCheckCanBeCancelled();
  void closingStopsTheCheck();
  void zoomsAndFits();
  void longReportsKeepTheWindowsWidth();
  void followsANewRun();
  void fileLinesAreNotExplored();
  void tabLeavesTheSteps();
  void noTreeNoTreeButtons();
  void stepsKeepTheMarkInView();
  void suggestsAFileNameFromTheChain_data();
  void suggestsAFileNameFromTheChain();
  void countLineKeepsNumbersWithTheirWords();
  void legendExplainsTheRedNodes();
  void entriesWorkOnAnyGrammarSource();
};

// Goes through the three ways in, one after another, on the same form, so it also shows that later
// openings reuse the first window instead of making another.
void ExplorerTest::opensFromTheResultList() {
  FormFixture fixture;
  MainWindow& form = *fixture.form;
  form.show();
  QVERIFY(runWith(form, leftmostButton(form)));
  // The explorer does not exist until it is first asked for; a run alone must not create it.
  QVERIFY(!chainExplorerOf(form));

  // Double-click.
  const QModelIndex aaa = listRow(form, "aaa");
  // visualRect is in the viewport's coordinates, which is why the mouse events below go to the
  // viewport and not to the list itself.
  const QPoint at = resultList(form)->visualRect(aaa).center();
  // A double-click is a press and a release, then a press that is a double-click.
  QTest::mouseClick(resultList(form)->viewport(), Qt::LeftButton, {}, at);
  QTest::mouseDClick(resultList(form)->viewport(), Qt::LeftButton, {}, at);
  ChainExplorer* explorer = chainExplorerOf(form);
  QVERIFY(explorer);
  QVERIFY(explorer->isVisible());
  QVERIFY(explorer->isWindow());
  QCOMPARE(explorer->windowTitle(), QString("Разбор цепочки"));
  QCOMPARE(explorer->windowModality(), Qt::NonModal);
  QCOMPARE(explorer->chainField()->text(), QString("aaa"));
  QVERIFY(waitForCheck(*explorer));
  // "aaa" comes from S → aA, A → aA, A → a: three steps.
  QCOMPARE(explorer->verdictLabel()->text(), QString("Цепочка выводится за 3 шага"));

  // Enter on the current chain: the same window, another chain.
  resultList(form)->setFocus();
  resultList(form)->setCurrentIndex(listRow(form, "baa"));
  QTest::keyClick(resultList(form), Qt::Key_Return);
  // Compares pointers: the window must be the very same object, not an equal one.
  QCOMPARE(chainExplorerOf(form), explorer);
  QCOMPARE(explorer->chainField()->text(), QString("baa"));
  QVERIFY(waitForCheck(*explorer));
  QCOMPARE(explorer->verdictLabel()->text(), QString("Цепочка выводится за 3 шага"));

  // The context menu.
  QAction* explore = listAction(form, "Разбор цепочки…");
  QVERIFY(explore);
  QVERIFY(listAction(form, "Проверить цепочку…"));
  QCOMPARE(resultList(form)->contextMenuPolicy(), Qt::ActionsContextMenu);
  resultList(form)->setCurrentIndex(listRow(form, "bbbaa"));
  QVERIFY(explore->isEnabled());
  explore->trigger();
  QCOMPARE(explorer->chainField()->text(), QString("bbbaa"));
  QVERIFY(waitForCheck(*explorer));
  // "bbbaa" takes S → bS three times, then S → aA and A → a, five in all. Five also needs another
  // Russian word ending than three, so the plural rule is covered here as well.
  QCOMPARE(explorer->verdictLabel()->text(), QString("Цепочка выводится за 5 шагов"));

  // A new run leaves no chain current: nothing to explore.
  QVERIFY(runWith(form, leftmostButton(form)));
  // The action was enabled a moment ago for "bbbaa", so this proves that a run switches it off
  // again, and not just that it starts disabled.
  QVERIFY(!explore->isEnabled());
}

void ExplorerTest::keepsTheMainWindowAsItWas() {
  FormFixture fixture;
  MainWindow& form = *fixture.form;
  form.show();
  const QRect before = form.geometry();
  // Direct children only, taken before the run and before the explorer exists, to have a list of
  // the form's own controls to compare with later.
  const QList<QWidget*> controls =
      form.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
  QVERIFY(runWith(form, leftmostButton(form)));
  resultList(form)->setCurrentIndex(listRow(form, "aa"));
  listAction(form, "Разбор цепочки…")->trigger();
  ChainExplorer* explorer = chainExplorerOf(form);
  QVERIFY(waitForCheck(*explorer));
  QCOMPARE(form.geometry(), before);
  QList<QWidget*> after = form.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
  // The explorer may be a direct child of the form too. With it taken out, the remaining children
  // must be the same objects in the same order as before.
  after.removeOne(explorer);
  QCOMPARE(after, controls);
  // The main window still takes input while the explorer is open.
  QVERIFY(form.isEnabled());
  QVERIFY(runWith(form, rightmostButton(form)));
  // The chains are some b's, possibly none, followed by at least two a's. Up to length 5 that
  // gives 1 of length 2, 2 of length 3, 3 of length 4 and 4 of length 5: 10.
  QCOMPARE(chainCountLabel(form)->text(), QString("10"));
}

void ExplorerTest::usesTheLastRunsGrammarAndMode() {
  FormFixture fixture;
  MainWindow& form = *fixture.form;
  QVERIFY(runWith(form, rightmostButton(form)));  // rightmost
  // Fields changed after the run do not count: the run's grammar does.
  terminalsField(form)->setText("xy");
  // With these fields "baaa" could not be derived, so a verdict of four steps can come only from
  // the grammar kept from the run.
  setRules(form, {{"S", "x"}});
  resultList(form)->setCurrentIndex(listRow(form, "baaa"));
  listAction(form, "Разбор цепочки…")->trigger();
  ChainExplorer* explorer = chainExplorerOf(form);
  QVERIFY(waitForCheck(*explorer));
  QCOMPARE(explorer->verdictLabel()->text(), QString("Цепочка выводится за 4 шага"));
  // The direction is taken from the run's mode. The steps below cannot show this: each form has at
  // most one nonterminal, so leftmost and rightmost derivations are the same here.
  QVERIFY(explorer->rightmostButton()->isChecked());
  // Column 1 holds the rule applied to the form in that row. The last row is the finished chain,
  // to which no rule is applied, hence the empty text.
  QCOMPARE(column(*explorer->stepsTable(), 1),
           QStringList({"S → bS", "S → aA", "A → aA", "A → a", ""}));
}

void ExplorerTest::checksAnyChainWithTheFieldsGrammar() {
  FormFixture fixture;
  MainWindow& form = *fixture.form;
  // No run yet: the fields are read as a run reads them.
  chainLengthField(form)->setText("7");
  listAction(form, "Проверить цепочку…")->trigger();
  ChainExplorer* explorer = chainExplorerOf(form);
  QVERIFY(explorer);
  // Opened without a chain, the window waits for input. The empty field must not be checked as the
  // empty chain, which would give a verdict.
  QVERIFY(!explorer->isChecking());
  QCOMPARE(explorer->chainField()->text(), QString());
  QCOMPARE(explorer->verdictLabel()->text(), QString());
  QCOMPARE(explorer->stepsTable()->rowCount(), 0);

  QTest::keyClicks(explorer->chainField(), "baaaaa");
  QTest::keyClick(explorer->chainField(), Qt::Key_Return);
  QVERIFY(waitForCheck(*explorer));
  // The plain verdict, with no remark on length, shows that the 7 from the field was used; against
  // a limit of 5 this chain would be reported as too long.
  QCOMPARE(explorer->verdictLabel()->text(), QString("Цепочка выводится за 6 шагов"));
  QCOMPARE(explorer->stepsTable()->rowCount(), 7);
  // Six steps rewrite six nonterminals, one S → bS, one S → aA, three A → aA and one A → a, and
  // the chain has six terminals: 6 + 6 = 12 nodes.
  QCOMPARE(explorer->treeView()->nodeCount(), 12);
  QVERIFY(fixture.reporter.empty());
  QCOMPARE(form.grammarState().MaxChainLength, 5);  // the shared state is left alone
}

// The fault must be found while the fields are being read, before a window is made: one message
// goes to the reporter, and neither an explorer nor any result lines appear.
void ExplorerTest::fieldFaultIsReportedAsARunReportsIt() {
  FormFixture fixture;
  MainWindow& form = *fixture.form;
  startSymbolField(form)->setText("B");
  listAction(form, "Проверить цепочку…")->trigger();
  QCOMPARE(fixture.reporter.errors, QStringList({"Неверно задан целевой символ"}));
  QVERIFY(!chainExplorerOf(form));
  QCOMPARE(form.resultModel()->count(), 0);
}

void ExplorerTest::verdicts_data() {
  QTest::addColumn<QString>("chain");
  QTest::addColumn<QString>("depth");
  QTest::addColumn<QString>("verdict");
  QTest::addColumn<QString>("count");
  // Number of derivation steps, with 0 standing for "no derivation"; the test works out the
  // expected table rows and the presence of a tree from it.
  QTest::addColumn<int>("steps");

  QTest::newRow("listed") << "bbaa"
                          << "10"
                          << "Цепочка выводится за 4 шага"
                          << "Деревьев вывода: 1" << 4;
  // S → aA, five times A → aA and A → a make 7 steps, within the depth of 10 but past the length
  // of 5. The derivation is still shown, only the verdict adds the reason.
  QTest::newRow("too long") << "aaaaaaa"
                            << "10"
                            << "Цепочка выводится за 7 шагов, но её длина 7 больше длины цепочек 5"
                            << "Деревьев вывода: 1" << 7;
  // "baaa" needs S → bS, S → aA, A → aA and A → a. Four steps exceed the depth of 3, yet the steps
  // and the tree are still given.
  QTest::newRow("too deep") << "baaa"
                            << "3"
                            << "Цепочка выводится не менее чем за 4 шага, а глубина рекурсии 3"
                            << "Деревьев вывода: 1" << 4;
  // Both symbols are terminals, so this goes past the alphabet check and fails in the parsing
  // itself: no rule puts a b after an a.
  QTest::newRow("not in the language") << "ab"
                                       << "10"
                                       << "Цепочка не выводится в этой грамматике"
                                       << "" << 0;
  // Here the empty chain is checked on purpose and gets a verdict, unlike the empty field of a
  // newly opened window.
  QTest::newRow("empty chain") << ""
                               << "10"
                               << "Цепочка не выводится в этой грамматике"
                               << "" << 0;
  // The message names the offending symbol, here the third, after two that are accepted.
  QTest::newRow("foreign terminal") << "abc"
                                    << "10"
                                    << "Символ «c» не входит в терминальный алфавит"
                                    << "" << 0;
  // A nonterminal of the grammar is just as foreign to a chain as an unknown letter and gets the
  // same message.
  QTest::newRow("nonterminal in the chain") << "aA"
                                            << "10"
                                            << "Символ «A» не входит в терминальный алфавит"
                                            << "" << 0;
  QTest::newRow("Cyrillic symbol") << "aж"
                                   << "10"
                                   << "Символ «ж» не входит в терминальный алфавит"
                                   << "" << 0;
}

void ExplorerTest::verdicts() {
  QFETCH(QString, chain);
  QFETCH(QString, depth);
  QFETCH(QString, verdict);
  QFETCH(QString, count);
  QFETCH(int, steps);

  FormFixture fixture;
  MainWindow& form = *fixture.form;
  // Set before the action is triggered, because that is when the fields are read; a later change
  // would not reach this check.
  depthField(form)->setText(depth);
  listAction(form, "Проверить цепочку…")->trigger();
  ChainExplorer* explorer = chainExplorerOf(form);
  explorer->chainField()->setText(chain);
  explorer->check();
  QVERIFY(waitForCheck(*explorer));
  QCOMPARE(explorer->verdictLabel()->text(), verdict);
  // The label joins numbers to their words with no-break spaces. They are turned into plain ones
  // so that the expected texts can be written normally.
  QCOMPARE(explorer->countLabel()->text().replace(QChar(0xA0), u' '), count);
  // isVisibleTo asks whether the label would show if the explorer did, so the answer does not
  // depend on the window being on screen.
  QCOMPARE(explorer->countLabel()->isVisibleTo(explorer), !count.isEmpty());
  // A derivation of n steps fills n + 1 rows, since the finished chain has its own row; without a
  // derivation the table is empty, not one row long.
  QCOMPARE(explorer->stepsTable()->rowCount(), steps == 0 ? 0 : steps + 1);
  QCOMPARE(explorer->treeView()->nodeCount() > 0, steps > 0);
}

void ExplorerTest::selectingAStepMarksItsNode() {
  FormFixture fixture;
  MainWindow& form = *fixture.form;
  listAction(form, "Проверить цепочку…")->trigger();
  ChainExplorer* explorer = chainExplorerOf(form);
  explorer->chainField()->setText("baa");
  explorer->check();
  QVERIFY(waitForCheck(*explorer));
  QTableWidget& steps = *explorer->stepsTable();
  QCOMPARE(column(steps, 1), QStringList({"S → bS", "S → aA", "A → a", ""}));
  // Column 2 is the form before the row's rule is applied: "bS" with S → aA gives "baA" in the
  // next row.
  QCOMPARE(column(steps, 2), QStringList({"S", "bS", "baA", "baa"}));
  // Each step's node is the nonterminal it rewrites: S, S below it, A.
  ParseTreeView& tree = *explorer->treeView();
  // Node numbers say nothing about place in the tree, so the centres of the marked nodes are
  // collected and compared by height. In the scene y grows downwards.
  QList<QPointF> marked;
  for (int row = 0; row < 3; ++row) {
    steps.selectRow(row);
    QVERIFY(tree.markedNode() >= 0);
    marked << tree.nodeRect(tree.markedNode()).center();
  }
  QVERIFY(marked[0].y() < marked[1].y());
  QVERIFY(marked[1].y() < marked[2].y());
  // This row has no rule, so the mark of the previous step must be removed and not left standing.
  steps.selectRow(3);  // the chain itself: no node
  QCOMPARE(tree.markedNode(), -1);
}

void ExplorerTest::switchesDirectionAndTrees() {
  FormFixture fixture;
  ChainExplorer* explorer = exploreAmbiguous(*fixture.form, "aaa");
  QVERIFY(explorer);
  QVERIFY(explorer->firstTreeButton()->isVisibleTo(explorer));
  QVERIFY(explorer->secondTreeButton()->isVisibleTo(explorer));
  QCOMPARE(explorer->countLabel()->text().replace(QChar(0xA0), u' '),
           QString("Деревьев вывода: 2; второе дерево: 5 шагов, в пределах глубины рекурсии 10"));
  QTableWidget& steps = *explorer->stepsTable();
  ParseTreeView& tree = *explorer->treeView();
  // Counts from the tree on display at each call, with isDiffering adding 0 or 1, so the same
  // lambda serves after the tree has been switched.
  const auto differing = [&tree] {
    int count = 0;
    for (int node = 0; node < tree.nodeCount(); ++node) count += tree.isDiffering(node);
    return count;
  };

  // The two trees are (aa)a and a(aa), in either order; each has nodes the
  // other lacks, drawn as such.
  const QStringList first = column(steps, 2);
  QVERIFY(differing() > 0);
  explorer->secondTreeButton()->click();
  const QStringList second = column(steps, 2);
  QVERIFY(differing() > 0);
  // Which tree comes first is not fixed, so the two derivations are sorted before they are
  // compared. In "S SS SSS aSS aaS aaa" the left S is split again, giving (aa)a; in "S SS aS aSS
  // aaS aaa" it is the right one, giving a(aa).
  QStringList both = {first.join(' '), second.join(' ')};
  both.sort();
  QCOMPARE(both, QStringList({"S SS SSS aSS aaS aaa", "S SS aS aSS aaS aaa"}));

  // The other direction: the same tree's rightmost derivation.
  explorer->rightmostButton()->click();
  // The expected text depends on which tree is second. For (aa)a the rightmost derivation first
  // turns the right S into a, giving "Sa"; for a(aa) it first splits that S, giving "SSS".
  QCOMPARE(column(steps, 2).join(' '), second.join(' ') == "S SS SSS aSS aaS aaa"
                                           ? QString("S SS Sa SSa Saa aaa")
                                           : QString("S SS SSS SSa Saa aaa"));
  // Only the tree is switched here; the direction must stay rightmost, as the expected forms below
  // are.
  explorer->firstTreeButton()->click();
  QCOMPARE(column(steps, 2).join(' '), first.join(' ') == "S SS SSS aSS aaS aaa"
                                           ? QString("S SS Sa SSa Saa aaa")
                                           : QString("S SS SSS SSa Saa aaa"));

  // One tree only: no switch, nothing drawn as differing.
  explorer->chainField()->setText("a");
  explorer->check();
  QVERIFY(waitForCheck(*explorer));
  QVERIFY(!explorer->secondTreeButton()->isVisibleTo(explorer));
  QVERIFY(explorer->firstTreeButton()->isChecked());
  // With no second tree to compare with, marks left over from "aaa" would be wrong.
  QCOMPARE(differing(), 0);
}

void ExplorerTest::copiesTheDerivation() {
  FormFixture fixture;
  ChainExplorer* explorer = exploreAmbiguous(*fixture.form, "aa");
  QVERIFY(explorer);
  // The button is found by its caption, in which the ampersand of the keyboard shortcut is part of
  // the text. If none matched, nothing would be copied and the clipboard comparison would fail.
  for (QPushButton* button : explorer->findChildren<QPushButton*>())
    if (button->text() == "&Копировать вывод") button->click();
  // One form per line, the start symbol first, and a line break after the last form too.
  QCOMPARE(QGuiApplication::clipboard()->text(), QString("S\nSS\naS\naa\n"));
  // The tree's description for screen readers is the same derivation.
  QCOMPARE(explorer->treeView()->accessibleDescription(),
           QString("Левосторонний вывод: S ⇒ SS ⇒ aS ⇒ aa"));
}

void ExplorerTest::savesTheTree_data() {
  QTest::addColumn<QString>("name");
  QTest::newRow("SVG") << "tree.svg";
  QTest::newRow("PNG") << "tree.png";
  // The file is expected under exactly this name: the format falls back to SVG, but no suffix is
  // added to the path.
  QTest::newRow("no suffix: SVG") << "tree";
}

void ExplorerTest::savesTheTree() {
  QFETCH(QString, name);
  FormFixture fixture;
  ChainExplorer* explorer = exploreAmbiguous(*fixture.form, "aaa");
  QVERIFY(explorer);
  QTemporaryDir dir;
  const QString path = dir.filePath(name);
  // saveTree returns a message on failure and nothing on success, hence the negation.
  QVERIFY(!explorer->saveTree(path));
  QVERIFY(QFileInfo(path).size() > 0);
  if (name.endsWith(".png")) {
    const QImage image(path, "PNG");
    QVERIFY(!image.isNull());
    // Drawn at twice the screen's scale at least, so it stays sharp when shown
    // larger.
    const QRectF scene = explorer->treeView()->sceneRect();
    // The 1 allows for rounding: a scene 300.4 wide gives 600.8, cut to 600, so 599 pixels are
    // enough.
    QVERIFY2(
        image.width() >= static_cast<int>(2 * scene.width()) - 1,
        qPrintable(QString("%1 px for a %2 px wide tree").arg(image.width()).arg(scene.width())));
    // Four leaf slots wide, four rows high, and some of it not white.
    QVERIFY(image.width() > image.height() / 2);
    // An image of the right size could still be blank. The search stops at the first pixel that is
    // not opaque white.
    bool drawn = false;
    for (int y = 0; y < image.height() && !drawn; ++y)
      for (int x = 0; x < image.width() && !drawn; ++x) drawn = image.pixel(x, y) != 0xffffffff;
    QVERIFY(drawn);
  } else {
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Reads the file as plain XML first, to find the title elements. The loop also ends on a parse
    // error, which is why hasError is asked after it.
    QXmlStreamReader xml(&file);
    QStringList titles;
    while (!xml.atEnd())
      if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"title")
        titles << xml.readElementText();
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    QCOMPARE(titles, QStringList({"Дерево вывода"}));
    // Well-formed XML need not be a drawing, so the file is also loaded by an SVG renderer.
    QSvgRenderer svg(path);
    QVERIFY(svg.isValid());
    QVERIFY(svg.defaultSize().width() > svg.defaultSize().height() / 2);
  }
}

void ExplorerTest::unwritableFileGivesAMessage() {
  FormFixture fixture;
  ChainExplorer* explorer = exploreAmbiguous(*fixture.form, "aa");
  QVERIFY(explorer);
  QTemporaryDir dir;
  // The directory "missing" is never created, so the file cannot be opened for writing.
  const QString path = dir.filePath("missing/tree.png");
  // Had saving succeeded, the empty string would be compared with the message and the test would
  // fail with both texts shown, instead of reading an empty optional.
  QCOMPARE(explorer->saveTree(path).value_or(QString()),
           QString("Не удалось записать файл «%1»").arg(path));
}

void ExplorerTest::longCheckCanBeCancelled() {
  FormFixture fixture;
  MainWindow& form = *fixture.form;
  nonterminalsField(form)->setText("S");
  terminalsField(form)->setText("a");
  setRules(form, {{"S", "SS"}, {"S", "a"}});
  listAction(form, "Проверить цепочку…")->trigger();
  ChainExplorer* explorer = chainExplorerOf(form);
  // Thousands of symbols with every split possible, and the check held back
  // until it is cancelled.
  explorer->chainField()->setText(QString(4000, u'a'));
  // The spy has to exist before the check starts, so that the signal is recorded whenever it
  // comes.
  QSignalSpy checked(explorer, &ChainExplorer::checked);
  // Applies to the next job, so it must come before check(). Without it a fast machine could
  // finish before the dialog appears, leaving nothing to cancel.
  holdNextJob();
  explorer->check();
  // Keeps events running while it polls. The pointer is tested first because there may be no
  // dialog yet.
  QTRY_VERIFY_WITH_TIMEOUT(explorer->progressDialog() && explorer->progressDialog()->isVisible(),
                           20000);
  QCOMPARE(explorer->progressDialog()->windowTitle(), QString("Разбор цепочки"));
  // The number that follows depends on how far the check has got, so only the fixed beginning is
  // compared.
  QVERIFY(explorer->progressDialog()->labelText().startsWith("Разобрано символов цепочки: "));
  // The window keeps answering meanwhile.
  QVERIFY(explorer->isChecking());
  QCOMPARE(explorer->verdictLabel()->text(), QString("Идёт разбор…"));
  auto* cancel = explorer->progressDialog()->findChild<QPushButton*>();
  QCOMPARE(cancel->text(), QString("Отмена"));
  cancel->click();
  QVERIFY(checked.wait(10000));
  QVERIFY(!explorer->isChecking());
  QCOMPARE(explorer->verdictLabel()->text(), QString("Разбор отменён"));
  // A cancelled check leaves no partial derivation behind.
  QCOMPARE(explorer->stepsTable()->rowCount(), 0);
}

void ExplorerTest::closingStopsTheCheck() {
  FormFixture fixture;
  MainWindow& form = *fixture.form;
  nonterminalsField(form)->setText("S");
  terminalsField(form)->setText("a");
  setRules(form, {{"S", "SS"}, {"S", "a"}});
  listAction(form, "Проверить цепочку…")->trigger();
  ChainExplorer* explorer = chainExplorerOf(form);
  explorer->chainField()->setText(QString(4000, u'a'));
  explorer->check();
  QVERIFY(explorer->isChecking());
  explorer->close();
  // No events are processed between close() and this line, so closing must itself bring the check
  // to an end and set the verdict before it returns.
  QVERIFY(!explorer->isChecking());
  QCOMPARE(explorer->verdictLabel()->text(), QString("Разбор отменён"));
  // Opened again, it checks as before.
  resultList(form)->findChild<QAction*>("checkChainAction")->trigger();
  QVERIFY(explorer->isVisible());
  explorer->chainField()->setText("aa");
  explorer->check();
  QVERIFY(waitForCheck(*explorer));
  QCOMPARE(explorer->verdictLabel()->text(), QString("Цепочка выводится за 3 шага"));
}

void ExplorerTest::zoomsAndFits() {
  FormFixture fixture;
  ChainExplorer* explorer = exploreAmbiguous(*fixture.form, "aaaaaa");
  QVERIFY(explorer);
  explorer->show();
  QVERIFY(QTest::qWaitForWindowExposed(explorer));
  ParseTreeView& tree = *explorer->treeView();
  // Maps the whole scene into the viewport's pixels and asks whether it fits; the margin of one
  // pixel on each side absorbs rounding.
  const auto wholeTreeVisible = [&tree] {
    const QRect shown = tree.mapFromScene(tree.sceneRect()).boundingRect();
    return tree.viewport()->rect().adjusted(-1, -1, 1, 1).contains(shown);
  };
  QVERIFY(wholeTreeVisible());  // fitted when shown

  const double fitted = tree.zoom();
  // One notch of the wheel, 120 units, with Ctrl held. It is sent to the viewport, where a scroll
  // area receives its wheel events.
  QWheelEvent up(QPointF(20, 20), tree.viewport()->mapToGlobal(QPointF(20, 20)), {}, {0, 120},
                 Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(tree.viewport(), &up);
  QVERIFY(tree.zoom() > fitted);
  for (QToolButton* button : explorer->findChildren<QToolButton*>())
    if (button->text() == "+") button->click();
  const double zoomedIn = tree.zoom();
  QVERIFY(!wholeTreeVisible());
  // Resizing no longer refits once zoomed by hand.
  explorer->resize(explorer->width() + 50, explorer->height() + 50);
  // Gives the resize time to reach the view. Without the wait the zoom would be compared before a
  // refit could have happened.
  QTest::qWait(50);
  QCOMPARE(tree.zoom(), zoomedIn);

  // Ctrl+0 fits the tree again. The key goes to the window, not to the tree, so it must work as a
  // shortcut of the whole explorer.
  QTest::keyClick(explorer, Qt::Key_0, Qt::ControlModifier);
  QVERIFY(wholeTreeVisible());
  QVERIFY(tree.zoom() < zoomedIn);
}

// The longest count line (a chain past the length and the depth limits with
// over a million trees) wraps instead of widening the window past a small
// screen.
void ExplorerTest::longReportsKeepTheWindowsWidth() {
  FormFixture fixture;
  ChainExplorer* explorer = exploreAmbiguous(*fixture.form, "a");
  QVERIFY(explorer);
  QVERIFY(QTest::qWaitForWindowExposed(explorer));
  // The width is measured with the short report for "a", so that growth caused by the long one can
  // be seen.
  const int width = explorer->width();
  // 400 a's take 2 · 400 - 1 = 799 steps, past the depth of 10, and have far more than a million
  // trees, so every part of the count line is present.
  explorer->chainField()->setText(QString(400, u'a'));
  explorer->check();
  QVERIFY(waitForCheck(*explorer));
  QVERIFY(explorer->countLabel()->text().contains("больше глубины рекурсии"));
  QApplication::processEvents();
  QCOMPARE(explorer->width(), width);
  // The current width alone proves little, as a window may be kept narrower than its contents ask
  // for; the layout's own minimum must not have grown either.
  QVERIFY(explorer->minimumSizeHint().width() <= width);
}

// After a new run the explorer says its grammar is the old one, and takes
// the new one on request, checking its chain again.
void ExplorerTest::followsANewRun() {
  FormFixture fixture;
  MainWindow& form = *fixture.form;
  form.show();
  nonterminalsField(form)->setText("S");
  terminalsField(form)->setText("a");
  chainLengthField(form)->setText("4");
  depthField(form)->setText("10");
  setRules(form, {{"S", "SS"}, {"S", "a"}});
  QVERIFY(runWith(form, leftmostButton(form)));
  // The place is worked out anew at each call, because a run replaces the list and a chain may
  // stand in another row afterwards.
  const auto doubleClick = [&form](const QString& chain) {
    const QPoint at = resultList(form)->visualRect(listRow(form, chain)).center();
    QTest::mouseClick(resultList(form)->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(resultList(form)->viewport(), Qt::LeftButton, {}, at);
  };
  doubleClick("aa");
  ChainExplorer* explorer = chainExplorerOf(form);
  QVERIFY(explorer && waitForCheck(*explorer));
  GrammarLine& line = *explorer->grammarLine();
  QCOMPARE(line.text(), QString("Грамматика: S → SS | a; длина 4, глубина 10"));
  QVERIFY(!line.isOutOfDate());
  // isHidden looks at the button's own state, whatever its parents' visibility.
  QVERIFY(line.takeButton()->isHidden());

  terminalsField(form)->setText("ab");
  chainLengthField(form)->setText("6");
  setRules(form, {{"S", "aSb"}, {"S", "ab"}});
  QVERIFY(runWith(form, leftmostButton(form)));
  // Nothing was done to the explorer itself: the run alone must tell it that its grammar is no
  // longer the latest.
  QVERIFY(line.isOutOfDate());
  QVERIFY(!line.takeButton()->isHidden());
  // The old grammar stays named, as the verdict on screen still belongs to it until the new one is
  // taken.
  QCOMPARE(line.text(), QString("Грамматика: S → SS | a; длина 4, глубина 10"));

  line.takeButton()->click();
  QVERIFY(waitForCheck(*explorer));
  QVERIFY(!line.isOutOfDate());
  QCOMPARE(line.text(), QString("Грамматика: S → aSb | ab; длина 6, глубина 10"));
  QCOMPARE(explorer->chainField()->text(), QString("aa"));
  // S → aSb | ab yields as many a's as b's, so "aa", derivable a moment ago, no longer is. This
  // shows that the chain was really checked again and not just kept in the field.
  QVERIFY2(!explorer->verdictLabel()->text().startsWith("Цепочка выводится за"),
           qPrintable(explorer->verdictLabel()->text()));

  // A chain of the new list is checked against the new grammar.
  doubleClick("ab");
  QVERIFY(waitForCheck(*explorer));
  QCOMPARE(explorer->verdictLabel()->text(), QString("Цепочка выводится за 1 шаг"));
}

// Once a file's lines fill the list, nothing there is a chain to explore.
void ExplorerTest::fileLinesAreNotExplored() {
  FormFixture fixture;
  MainWindow& form = *fixture.form;
  form.show();
  QVERIFY(runWith(form, leftmostButton(form)));
  QAction* explore = listAction(form, "Разбор цепочки…");
  resultList(form)->setCurrentIndex(listRow(form, "aa"));
  QVERIFY(explore->isEnabled());

  QTemporaryDir dir;
  const QString path = dir.filePath("grammar.txt");
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  // The only rule is S → a, so the run at the end of the test can list exactly one chain, "a".
  file.write("VN=S\nVT=a\nS0=S\nS=a\n");
  file.close();
  form.loadFile(path);
  QVERIFY(form.listShowsFile());
  QListView* list = resultList(form);
  list->setFocus();
  // A current row is set on purpose: the action must stay disabled because of what the list holds,
  // not because nothing is selected.
  list->setCurrentIndex(form.resultModel()->index(0, 0));
  const QPoint first = list->visualRect(form.resultModel()->index(0, 0)).center();
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, first);
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, first);
  QTest::keyClick(list, Qt::Key_Return);
  // A disabled action ignores trigger(), so this way in must have no effect, like the double-click
  // and Enter before it.
  explore->trigger();
  // No explorer was opened earlier in this test, so null means that none of the attempts got
  // through.
  QVERIFY(!chainExplorerOf(form));
  QVERIFY(!explore->isEnabled());
  QCOMPARE(explore->toolTip(),
           QString("В списке строки загруженного файла, а не цепочки: разбор доступен после "
                   "генерации"));
  QVERIFY(fixture.reporter.empty());

  // A new run (of the grammar loaded) lists chains again.
  QVERIFY(runWith(form, leftmostButton(form)));
  QCOMPARE(listItems(*form.resultModel()), QStringList({"a"}));
  list->setCurrentIndex(form.resultModel()->index(0, 0));
  QVERIFY(explore->isEnabled());
}

// Tab moves from the steps to the tree and the buttons; the arrows move
// between the steps.
void ExplorerTest::tabLeavesTheSteps() {
  FormFixture fixture;
  ChainExplorer* explorer = exploreAmbiguous(*fixture.form, "aaa");
  QVERIFY(explorer);
  explorer->show();
  // Keyboard focus is given only within an active window, so the focus checks below would fail
  // without this and the wait after it.
  explorer->activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(explorer));
  QTableWidget* steps = explorer->stepsTable();
  steps->setFocus();
  steps->setCurrentCell(0, 0);
  QTest::keyClick(steps, Qt::Key_Down);
  QCOMPARE(steps->currentRow(), 1);
  QVERIFY(steps->hasFocus());
  // By default a table uses Tab to go from cell to cell, which would keep the keyboard user inside
  // it; here Tab has to leave at the first press.
  QTest::keyClick(steps, Qt::Key_Tab);
  QVERIFY(!steps->hasFocus());
  QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(explorer->treeView()));
  // On round the window, every button is reached.
  QSet<QString> reached;
  // The presses may go round the window more than once; the set takes repeated buttons without
  // harm.
  for (int press = 0; press < 30; ++press) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    // Buttons with an accessible name are recorded under it, others under their caption. The zoom
    // buttons are thus looked for by words such as "Увеличить", not by a sign.
    if (auto* button = qobject_cast<QAbstractButton*>(QApplication::focusWidget()))
      reached << (button->accessibleName().isEmpty() ? button->text() : button->accessibleName());
  }
  for (const char* name : {"&Сохранить дерево…", "&Копировать вывод", "&Закрыть",
                           "По размеру &окна", "Увеличить", "Уменьшить"})
    QVERIFY2(reached.contains(QString::fromUtf8(name)),
             qPrintable(QStringList(reached.values()).join('|')));
  QTest::keyClick(steps, Qt::Key_Backtab);
  QVERIFY(!steps->hasFocus());
}

// Without a tree the tree's buttons do nothing and "По размеру окна" keeps
// its own width.
void ExplorerTest::noTreeNoTreeButtons() {
  FormFixture fixture;
  MainWindow& form = *fixture.form;
  listAction(form, "Проверить цепочку…")->trigger();
  ChainExplorer* explorer = chainExplorerOf(form);
  QVERIFY(explorer);
  QVERIFY(QTest::qWaitForWindowExposed(explorer));
  QPushButton* fit = explorer->fitButton();
  QVERIFY(!fit->isEnabled());
  // A button stretched by its layout would be wider than its own size hint, so the hint is the
  // upper limit.
  QVERIFY2(
      fit->width() <= fit->sizeHint().width(),
      qPrintable(QString("%1 px, text needs %2").arg(fit->width()).arg(fit->sizeHint().width())));
  explorer->chainField()->setText("aa");
  explorer->check();
  QVERIFY(waitForCheck(*explorer));
  // "aa" can be derived, so there is now a tree to fit.
  QVERIFY(fit->isEnabled());
}

// A long chain's forms scroll sideways, and selecting a step brings its
// marked nonterminal into view.
void ExplorerTest::stepsKeepTheMarkInView() {
  FormFixture fixture;
  MainWindow& form = *fixture.form;
  nonterminalsField(form)->setText("S");
  terminalsField(form)->setText("a");
  // Both limits leave room for the chain: 200 symbols are derived in 200 steps, within the depth
  // of 300.
  chainLengthField(form)->setText("200");
  depthField(form)->setText("300");
  setRules(form, {{"S", "aS"}, {"S", "a"}});
  listAction(form, "Проверить цепочку…")->trigger();
  ChainExplorer* explorer = chainExplorerOf(form);
  explorer->resize(800, 500);
  QVERIFY(QTest::qWaitForWindowExposed(explorer));
  explorer->chainField()->setText(QString(200, u'a'));
  explorer->check();
  QVERIFY(waitForCheck(*explorer));
  QTableWidget* steps = explorer->stepsTable();
  // The scroll bar's range is set when the table is laid out, so pending events are processed
  // before it is read.
  QApplication::processEvents();
  QScrollBar* bar = steps->horizontalScrollBar();
  QVERIFY2(bar->maximum() > 0, "the forms do not scroll sideways");
  const QFontMetrics metrics(steps->font());
  // The order makes the view scroll far right, back to the left and right again, so a table that
  // scrolls in one direction only would fail.
  for (const int row : {190, 3, 120}) {
    steps->selectRow(row);
    QApplication::processEvents();
    // Step row + 1 rewrites the S after `row` a's.
    const int markX =
        steps->columnViewportPosition(2) + 4 + metrics.horizontalAdvance(QString(row, u'a'));
    QVERIFY2(markX >= 0 && markX < steps->viewport()->width(),
             qPrintable(QString("step %1: the mark at %2 of %3 px")
                            .arg(row + 1)
                            .arg(markX)
                            .arg(steps->viewport()->width())));
  }
}

void ExplorerTest::suggestsAFileNameFromTheChain_data() {
  QTest::addColumn<QString>("chain");
  QTest::addColumn<QString>("name");
  QTest::newRow("letters") << "aab"
                           << "дерево-aab.svg";
  // The plus stays, while the star and both brackets become one underscore each, so "*(" turns
  // into two.
  QTest::newRow("operators") << "a+b*(a)"
                             << "дерево-a+b__a_.svg";
  QTest::newRow("a slash and a space") << "a/b c"
                                       << "дерево-a_b_c.svg";
  QTest::newRow("Cyrillic kept") << "абв"
                                 << "дерево-абв.svg";
  // Without a word of its own the empty chain would leave nothing after the hyphen.
  QTest::newRow("the empty chain") << ""
                                   << "дерево-пустая.svg";
  // 100 symbols are cut to 40, not counting the prefix and the suffix.
  QTest::newRow("a long chain, cut")
      << QString(100, u'a') << "дерево-" + QString(40, u'a') + ".svg";
}

void ExplorerTest::suggestsAFileNameFromTheChain() {
  QFETCH(QString, chain);
  QFETCH(QString, name);
  QCOMPARE(suggestedTreeName(chain), name);
}

// However narrow the label, no number of the count line stands alone on a
// line of its own.
void ExplorerTest::countLineKeepsNumbersWithTheirWords() {
  FormFixture fixture;
  ChainExplorer* explorer = exploreAmbiguous(*fixture.form, "aaaa");
  QVERIFY(explorer);
  // The no-break spaces are kept here, unlike in the other tests, because they are what holds a
  // number and its word together.
  const QString text = explorer->countLabel()->text();
  QVERIFY(text.contains("глубины рекурсии"));
  // Tries 59 widths, since a number is stranded only at those where a line happens to break right
  // beside it.
  for (int width = 120; width <= 700; width += 10) {
    QTextLayout layout(text, explorer->countLabel()->font());
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QStringList lines;
    // A line's length is known only after its width has been set, so the text is taken afterwards.
    // An invalid line marks the end of the text.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      line.setLineWidth(width);
      lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    for (const QString& line : lines) {
      bool number = false;
      // The conversion succeeds only if the whole line is a number: "5" sets the flag, "5 шагов"
      // does not. The value itself is not needed.
      line.toInt(&number);
      QVERIFY2(!number, qPrintable(QString("%1 px: %2").arg(width).arg(lines.join(" / "))));
    }
  }
}

// The red nodes are explained while there are two trees to compare.
void ExplorerTest::legendExplainsTheRedNodes() {
  FormFixture fixture;
  ChainExplorer* explorer = exploreAmbiguous(*fixture.form, "aaa");
  QVERIFY(explorer);
  QVERIFY(explorer->legend()->isVisibleTo(explorer));
  QCOMPARE(explorer->legend()->text(),
           QString("красным: узлы, в которых второе дерево отличается"));
  // "a" has a single tree, so the legend must go together with the red nodes it explains.
  explorer->chainField()->setText("a");
  explorer->check();
  QVERIFY(waitForCheck(*explorer));
  QVERIFY(!explorer->legend()->isVisibleTo(explorer));
}

// The entries need no main window: a chain of any source's list opens the
// explorer on that source's last run, follows its grammar, and a list of a
// file's lines opens nothing.
void ExplorerTest::entriesWorkOnAnyGrammarSource() {
  FakeGrammarSource source;
  attachChainExplorer(source);
  auto grammar = source.readGrammarForCheck();
  QVERIFY(grammar);
  // Order matters below: row 0 is "aa" and row 1 is "baa".
  source.listRun(grammar, {"aa", "baa"});
  QListView* list = source.resultList();
  // The signal is sent directly, so the list needs no window, no layout and no mouse position.
  emit list->doubleClicked(source.resultModel()->index(1, 0));
  ChainExplorer* explorer = chainExplorerOf(source.host());
  QVERIFY(explorer);
  QVERIFY(waitForCheck(*explorer));
  QCOMPARE(explorer->chainField()->text(), QStringLiteral("baa"));
  QCOMPARE(explorer->report().check.verdict, chaingen::Verdict::kListed);
  QVERIFY(!explorer->grammarLine()->isOutOfDate());
  // Stands in for a new run: the signal alone must make the explorer's grammar count as out of
  // date.
  emit source.grammarChanged();
  QVERIFY(explorer->grammarLine()->isOutOfDate());

  source.showsFile = true;
  // Row 0 still holds "aa", so had the double-click been acted on, the field would now show it in
  // place of "baa".
  emit list->doubleClicked(source.resultModel()->index(0, 0));
  QCOMPARE(explorer->chainField()->text(), QStringLiteral("baa"));
  QVERIFY(source.faults.isEmpty());
}

// Supplies main(), which creates the application and runs the slots. The moc output is included
// below because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(ExplorerTest)
#include "tst_explorer.moc"
