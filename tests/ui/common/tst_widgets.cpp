// The window's building blocks on their own: the typing-limited edit, the
// result list, and the default error handler's caption and text.

#include <QAccessible>
#include <QClipboard>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QtTest>
#include <chrono>
#include <thread>

#include "grammar/generation/generation_run.h"
#include "tests/ui/form_test_support.h"
#include "ui/common/background_job.h"
#include "ui/common/error_reporting.h"
#include "ui/common/grammar_line.h"
#include "ui/common/progress_dialog.h"
#include "ui/common/qt_translation.h"
#include "ui/common/result_list_accessible.h"
#include "ui/common/result_list_view.h"
#include "ui/common/window_placement.h"
#include "ui/main_window/rule_grid.h"

using namespace chaingen::ui;
using namespace chaingen::ui::testing;

class WidgetsTest : public QObject {
  Q_OBJECT

 private slots:
  void typingStopsAtTheLimit_data();
  void typingStopsAtTheLimit();
  void pasteIsCutToFit_data();
  void pasteIsCutToFit();
  void programTextIsNotCut();

  void unsortedListKeepsInsertionOrder();
  void sortedListPlacesEachString();
  void switchingSortedOnSortsWhatIsHeld();
  void loadedLinesFollowTheMode();
  void chainsAreShownWithoutCopies();
  void keyboardSearchFindsChains();
  void hugeTextsAreShownByTheirStart();
  void listAnnouncesTheRowItMovesTo_data();
  void listAnnouncesTheRowItMovesTo();
  void selectingAllWalksNoRows();
  void listRowsFollowTheModel();

  void applicationTitle_data();
  void applicationTitle();
  void defaultHandlerText_data();
  void defaultHandlerText();

  void grammarLineDescribesTheGrammar_data();
  void grammarLineDescribesTheGrammar();
  void grammarLineMarksAndTakes();
  void newWindowsOpenBesideOrBelowTheButtons_data();
  void newWindowsOpenBesideOrBelowTheButtons();
  void aGrownWindowIsKeptOnTheScreen_data();
  void aGrownWindowIsKeptOnTheScreen();
  void aPlacedWindowThatGrowsStaysOnTheScreen();
  void progressDialogShowsItsWholeCaption();
  void heldJobWaitsUntilCancelled();
  void progressTextsWithAndWithoutACount_data();
  void progressTextsWithAndWithoutACount();
  void faultsHaveTheirOwnCaption_data();
  void faultsHaveTheirOwnCaption();
  void qtTextsAreRussian();
};

void WidgetsTest::typingStopsAtTheLimit_data() {
  QTest::addColumn<int>("limit");
  QTest::addColumn<QString>("start");
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QString>("result");

  QTest::newRow("alphabet field") << 8 << ""
                                  << "abcdefghijkl"
                                  << "abcdefgh";
  QTest::newRow("length field") << 3 << ""
                                << "12345"
                                << "123";
  QTest::newRow("symbol field, filled") << 1 << "S"
                                        << "A"
                                        << "S";
  QTest::newRow("symbol field, empty") << 1 << ""
                                       << "AB"
                                       << "A";
  QTest::newRow("no limit") << 0 << ""
                            << "1234567890123"
                            << "1234567890123";
  QTest::newRow("limit reached mid-text") << 4 << "ab"
                                          << "cdef"
                                          << "abcd";
}

void WidgetsTest::typingStopsAtTheLimit() {
  QFETCH(int, limit);
  QFETCH(QString, start);
  QFETCH(QString, typed);
  QFETCH(QString, result);

  LimitedLineEdit edit;
  edit.setTypingLimit(limit);
  edit.setText(start);
  QTest::keyClicks(&edit, typed);
  QCOMPARE(edit.text(), result);
  QCOMPARE(edit.cursorPosition(), result.size());
}

void WidgetsTest::pasteIsCutToFit_data() {
  QTest::addColumn<QString>("start");
  QTest::addColumn<int>("selectFrom");
  QTest::addColumn<int>("selectLength");
  QTest::addColumn<QString>("pasted");
  QTest::addColumn<QString>("result");
  QTest::addColumn<int>("cursor");

  QTest::newRow("into empty") << "" << 0 << 0 << "abcdefghijk"
                              << "abcdefgh" << 8;
  QTest::newRow("at the end") << "abcdefg" << 7 << 0 << "XYZ"
                              << "abcdefgX" << 8;
  QTest::newRow("in the middle") << "abcdef" << 2 << 0 << "XYZ"
                                 << "abXYcdef" << 4;
  QTest::newRow("over a selection") << "abcdefgh" << 2 << 2 << "XYZ"
                                    << "abXYefgh" << 4;
  QTest::newRow("symbols, not UTF-16 units") << "abcdef" << 6 << 0 << "ε😀xyz"
                                             << "abcdefε😀" << 9;
}

void WidgetsTest::pasteIsCutToFit() {
  QFETCH(QString, start);
  QFETCH(int, selectFrom);
  QFETCH(int, selectLength);
  QFETCH(QString, pasted);
  QFETCH(QString, result);
  QFETCH(int, cursor);

  LimitedLineEdit edit;
  edit.setTypingLimit(8);
  edit.setText(start);
  edit.setSelection(selectFrom, selectLength);
  if (selectLength == 0) edit.setCursorPosition(selectFrom);
  QGuiApplication::clipboard()->setText(pasted);
  edit.paste();
  QCOMPARE(edit.text(), result);
  QCOMPARE(edit.cursorPosition(), cursor);
}

void WidgetsTest::programTextIsNotCut() {
  LimitedLineEdit edit;
  edit.setTypingLimit(1);
  edit.setText("SABC");
  QCOMPARE(edit.text(), QString("SABC"));

  // An over-long text takes no more typing, but can be shortened.
  edit.end(false);
  QTest::keyClicks(&edit, "x");
  QCOMPARE(edit.text(), QString("SABC"));
  QTest::keyClick(&edit, Qt::Key_Backspace);
  QCOMPARE(edit.text(), QString("SAB"));
  edit.selectAll();
  QTest::keyClicks(&edit, "Q");
  QCOMPARE(edit.text(), QString("Q"));
}

void WidgetsTest::unsortedListKeepsInsertionOrder() {
  ResultListModel list;
  list.add("b");
  list.add("a");
  list.add("c");
  QCOMPARE(listItems(list), QStringList({"b", "a", "c"}));
  QCOMPARE(list.count(), 3);
  QCOMPARE(list.at(1), std::string("a"));
  QCOMPARE(list.at(3), std::string());
  list.removeAt(0);
  QCOMPARE(listItems(list), QStringList({"a", "c"}));
  QCOMPARE(list.rowCount(), 2);
  QCOMPARE(list.index(1).data().toString(), QString("c"));
  list.clear();
  QCOMPARE(list.count(), 0);
}

void WidgetsTest::sortedListPlacesEachString() {
  ResultListModel list;
  list.setSorted(true);
  QSignalSpy inserted(&list, &QAbstractItemModel::rowsInserted);
  for (const char* text : {"b", "aA", "", "a", "ж", "Z", "a", "ε"}) list.add(text);
  // Byte order of UTF-8: code point order, upper case before lower.
  QCOMPARE(listItems(list), QStringList({"", "Z", "a", "a", "aA", "b", "ε", "ж"}));
  QCOMPARE(inserted.count(), 8);
  QCOMPARE(inserted.at(1).at(1).toInt(), 0);  // "aA" went before "b"
}

void WidgetsTest::switchingSortedOnSortsWhatIsHeld() {
  ResultListModel list;
  list.loadLines({"S=bS", "A=a", "VN=SA"});
  QCOMPARE(listItems(list), QStringList({"S=bS", "A=a", "VN=SA"}));
  list.setSorted(true);
  QCOMPARE(listItems(list), QStringList({"A=a", "S=bS", "VN=SA"}));
  QVERIFY(list.isSorted());
}

void WidgetsTest::loadedLinesFollowTheMode() {
  ResultListModel list;
  QSignalSpy reset(&list, &QAbstractItemModel::modelReset);
  const std::vector<std::string> lines = {"VT=ab", "", "S=aA", "A=a", "S=aA"};
  list.loadLines(lines);
  QCOMPARE(list.lines(), lines);
  list.setSorted(true);
  list.loadLines(lines);
  QCOMPARE(listItems(list), QStringList({"", "A=a", "S=aA", "S=aA", "VT=ab"}));
  QVERIFY(reset.count() >= 2);
}

void WidgetsTest::chainsAreShownWithoutCopies() {
  chaingen::RunInput input = chaingen::sampleInput();
  chaingen::GrammarState state;
  chaingen::RunResult run = chaingen::runGeneration(input, state);
  QCOMPARE(run.status, chaingen::RunStatus::kOk);

  ResultListModel list;
  list.loadLines({"old"});
  list.setSorted(true);
  QSignalSpy reset(&list, &QAbstractItemModel::modelReset);
  list.setChains(std::move(run.chains));
  QCOMPARE(reset.count(), 1);
  QCOMPARE(listItems(list), sampleChains());
  QCOMPARE(list.index(4).data().toString(), QString("baa"));
  QVERIFY(!list.index(4).data(Qt::EditRole).isValid());

  // Adding to and deleting from a run's chains work as on plain strings.
  list.add("ab");
  QCOMPARE(list.at(4), std::string("ab"));
  list.removeAt(0);
  QCOMPARE(list.count(), 10);
  QCOMPARE(list.at(0), std::string("aaa"));
}

void WidgetsTest::keyboardSearchFindsChains() {
  chaingen::GrammarState state;
  chaingen::RunResult run = chaingen::runGeneration(chaingen::sampleInput(), state);
  ResultListModel list;
  list.setSorted(true);
  list.setChains(std::move(run.chains));

  QCOMPARE(list.match(list.index(0), Qt::DisplayRole, "bb"), QModelIndexList({list.index(7)}));
  QCOMPARE(list.match(list.index(8), Qt::DisplayRole, "BA"), QModelIndexList({list.index(4)}));
  QCOMPARE(list.match(list.index(8), Qt::DisplayRole, "BA", 1,
                      Qt::MatchStartsWith | Qt::MatchWrap | Qt::MatchCaseSensitive),
           QModelIndexList());
  QCOMPARE(list.match(list.index(8), Qt::DisplayRole, "ba", 1, Qt::MatchStartsWith),
           QModelIndexList());
  QCOMPARE(list.match(list.index(0), Qt::DisplayRole, "aaa", -1).size(), 3);
  QCOMPARE(list.match(list.index(0), Qt::DisplayRole, "baa", 1, Qt::MatchExactly),
           QModelIndexList({list.index(4)}));

  QListView view;
  view.setModel(&list);
  view.setCurrentIndex(list.index(0));
  view.keyboardSearch("bbb");
  QCOMPARE(view.currentIndex(), list.index(9));
}

// A loaded line or rule can be megabytes long; laying all of it out at each
// paint froze the window. The list and the grid draw a text's start only,
// and every chain a run can list (999 symbols at most) whole.
void WidgetsTest::hugeTextsAreShownByTheirStart() {
  const auto width = [](QAbstractItemView& view, const QModelIndex& index) {
    QStyleOptionViewItem option;
    option.initFrom(&view);
    return view.itemDelegate()->sizeHint(option, index).width();
  };
  const int shown = ResultListView::kShownCharacters;
  ResultListModel list;
  list.loadLines({std::string(999, 'a'), std::string(shown, 'a'), std::string(1'000'000, 'a')});
  ResultListView view(13);
  view.setModel(&list);
  QVERIFY(width(view, list.index(0)) < width(view, list.index(1)));
  QCOMPARE(width(view, list.index(2)), width(view, list.index(1)));

  RuleGrid grid;
  grid.setCell(1, 1, QString(RuleGrid::kShownCharacters, u'a'));
  grid.setCell(1, 2, QString(1'000'000, u'a'));
  QCOMPARE(width(grid, grid.model()->index(1, 1)), width(grid, grid.model()->index(0, 1)));
  QCOMPARE(grid.cell(1, 2).size(), 1'000'000);  // the text itself is whole
}

namespace {

// What an assistive tool is told: each event with the row it names (-1 for
// the list itself) and that object's name, while the object lives.
struct Announcement {
  QAccessible::Event type;
  int child;
  QString name;
};

// Rows "0", "1", ... that count the look-ups of single rows, which a pass
// over all of them makes.
class CountingModel : public QAbstractListModel {
 public:
  explicit CountingModel(int rows) : rows_(rows) {}
  int rowCount(const QModelIndex& parent = QModelIndex()) const override {
    return parent.isValid() ? 0 : rows_;
  }
  QVariant data(const QModelIndex& index, int role) const override {
    return role == Qt::DisplayRole ? QVariant(QString::number(index.row())) : QVariant();
  }
  QModelIndex index(int row, int column = 0,
                    const QModelIndex& parent = QModelIndex()) const override {
    ++lookups;
    return QAbstractListModel::index(row, column, parent);
  }
  Qt::ItemFlags flags(const QModelIndex& index) const override {
    ++lookups;
    return QAbstractListModel::flags(index);
  }
  mutable qint64 lookups = 0;

 private:
  int rows_;
};

// The result list as it is while a screen reader listens (the offscreen
// platform has no tool to switch announcing on), with what it tells.
class ListenedList : public ResultListView {
 public:
  ListenedList() : ResultListView(13) {}

  // The last event of the type, or one with child -2 when none came.
  Announcement last(QAccessible::Event type) const {
    for (qsizetype i = heard.size() - 1; i >= 0; --i)
      if (heard[i].type == type) return heard[i];
    return {type, -2, {}};
  }
  QList<Announcement> heard;

 protected:
  bool announcing() const override { return true; }
  void announce(QAccessibleEvent& event) override {
    QAccessibleInterface* object = event.accessibleInterface();
    heard.append(
        {event.type(), event.child(), object ? object->text(QAccessible::Name) : QString()});
  }
};

// The list shown, active and focused, as the window's is.
void showFocused(ResultListView& view) {
  view.resize(200, 13 * 10);
  view.show();
  view.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&view));
  view.setFocus();
  QVERIFY(view.hasFocus());
}

}  // namespace

// A screen reader speaks the row a key moves to: the focus and selection
// events name that row, whose interface gives its chain, for every key.
// (Looked up in a layout this list never makes, the row was -1, the list
// itself, and a screen reader heard nothing of the chain.)
void WidgetsTest::listAnnouncesTheRowItMovesTo_data() {
  QTest::addColumn<int>("key");
  QTest::addColumn<int>("row");
  QTest::newRow("Down") << int(Qt::Key_Down) << 1;
  QTest::newRow("End") << int(Qt::Key_End) << 99;
  QTest::newRow("Page Down") << int(Qt::Key_PageDown) << -1;  // a page down
}

void WidgetsTest::listAnnouncesTheRowItMovesTo() {
  QFETCH(int, key);
  QFETCH(int, row);
  ResultListModel list;
  std::vector<std::string> lines;
  for (int i = 0; i < 100; ++i) lines.push_back("a" + std::to_string(i));
  list.loadLines(lines);
  ListenedList view;
  view.setModel(&list);
  showFocused(view);
  view.setCurrentIndex(list.index(0));
  if (row < 0) row = view.viewport()->height() / view.rowHeight();
  view.heard.clear();
  QTest::keyClick(&view, static_cast<Qt::Key>(key));

  QCOMPARE(view.currentIndex().row(), row);
  const QString chain = QString::fromStdString(lines[static_cast<std::size_t>(row)]);
  const Announcement focus = view.last(QAccessible::Focus);
  QCOMPARE(focus.child, row);
  QCOMPARE(focus.name, chain);
  const Announcement added = view.last(QAccessible::SelectionAdd);
  QCOMPARE(added.child, row);
  QCOMPARE(view.last(QAccessible::SelectionRemove).child, 0);

  // What a screen reader asks next about that row and its list.
  QAccessibleInterface* listInterface = QAccessible::queryAccessibleInterface(&view);
  QAccessibleInterface* rowInterface = listInterface->child(row);
  QCOMPARE(rowInterface->role(), QAccessible::ListItem);
  QCOMPARE(listInterface->indexOfChild(rowInterface), row);
  QCOMPARE(listInterface->childCount(), 100);
  QCOMPARE(listInterface->focusChild(), rowInterface);
  QVERIFY(rowInterface->state().focused);
  QVERIFY(rowInterface->state().selected);
  QCOMPARE(rowInterface->parent(), listInterface);
  QCOMPARE(listInterface->tableInterface()->selectedRows(), QList<int>{row});
}

// "Выделить все" on millions of rows, then the keys and the questions a
// screen reader asks after each: none looks rows up one by one (the item
// view's own select-all asked each row whether it was hidden, its selection
// events and Qt's accessible list enumerated the selected rows).
void WidgetsTest::selectingAllWalksNoRows() {
  constexpr int kRows = 3'000'000;
  CountingModel model(kRows);
  ListenedList view;
  view.setModel(&model);
  view.setSelectionMode(QAbstractItemView::ExtendedSelection);
  showFocused(view);
  view.setCurrentIndex(model.index(5));
  view.heard.clear();
  QAccessibleTableInterface* table = QAccessible::queryAccessibleInterface(&view)->tableInterface();
  QVERIFY(table);

  constexpr qint64 kFew = 1000;  // rows looked up one at a time
  model.lookups = 0;
  view.selectAll();
  QVERIFY2(model.lookups < kFew, qPrintable(QString::number(model.lookups)));
  QCOMPARE(view.last(QAccessible::SelectionAdd).child, 0);

  model.lookups = 0;
  QCOMPARE(table->selectedRowCount(), kRows);
  QCOMPARE(table->selectedCellCount(), kRows);
  QVERIFY(table->isRowSelected(kRows - 1));
  QVERIFY(table->isColumnSelected(0));
  QVERIFY(model.lookups < kFew);
  QCOMPARE(table->selectedRows().size(), ResultListAccessible::kListedSelection);
  QCOMPARE(table->selectedRows().back(), ResultListAccessible::kListedSelection - 1);

  model.lookups = 0;
  QTest::keyClick(&view, Qt::Key_Down);
  QCOMPARE(table->selectedRowCount(), 1);
  QCOMPARE(table->selectedRows(), QList<int>{6});
  QVERIFY2(model.lookups < kFew, qPrintable(QString::number(model.lookups)));
  QCOMPARE(view.last(QAccessible::Focus).child, 6);
  QCOMPARE(view.last(QAccessible::SelectionRemove).child, 0);

  // Two ranges that overlap count their rows once.
  QItemSelection two(model.index(10), model.index(19));
  two.select(model.index(15), model.index(24));
  view.selectionModel()->select(two, QItemSelectionModel::ClearAndSelect);
  QCOMPARE(table->selectedRowCount(), 15);
}

// A row's interface names the row by number: once the list holds other
// lines, it gives the new line, and the rows beyond the end are gone.
void WidgetsTest::listRowsFollowTheModel() {
  ResultListModel list;
  list.loadLines({"a", "b", "c"});
  ResultListView view(13);
  view.setModel(&list);
  QAccessibleInterface* listInterface = QAccessible::queryAccessibleInterface(&view);
  QCOMPARE(listInterface->child(2)->text(QAccessible::Name), QString("c"));
  list.loadLines({"x", "y"});
  QCOMPARE(listInterface->childCount(), 2);
  QCOMPARE(listInterface->child(1)->text(QAccessible::Name), QString("y"));
  QCOMPARE(listInterface->child(2), nullptr);
  list.removeAt(0);
  QCOMPARE(listInterface->child(0)->text(QAccessible::Name), QString("y"));
}

void WidgetsTest::applicationTitle_data() {
  QTest::addColumn<QString>("path");
  QTest::addColumn<QString>("title");
  QTest::newRow("plain") << "/usr/bin/chaingen"
                         << "chaingen";
  QTest::newRow("upper case") << "/opt/ChainGen"
                              << "Chaingen";
  QTest::newRow("extension") << "C:/Lab/PROJECT1.EXE"
                             << "Project1";
  QTest::newRow("several dots") << "/x/my.tool.bin"
                                << "my";
  QTest::newRow("first character kept") << "/x/aBC"
                                        << "abc";
}

void WidgetsTest::applicationTitle() {
  QFETCH(QString, path);
  QFETCH(QString, title);
  QCOMPARE(chaingen::ui::applicationTitle(path), title);
}

void WidgetsTest::defaultHandlerText_data() {
  QTest::addColumn<QString>("message");
  QTest::addColumn<QString>("shown");
  QTest::newRow("letter") << "Out of memory"
                          << "Out of memory.";
  QTest::newRow("file name") << "Cannot open file a.txt"
                             << "Cannot open file a.txt.";
  QTest::newRow("digit") << "Error 5"
                         << "Error 5.";
  QTest::newRow("full stop") << "Done."
                             << "Done.";
  QTest::newRow("bang sorts before the full stop") << "Stop!"
                                                   << "Stop!";
  QTest::newRow("closing parenthesis") << "Failed (x)"
                                       << "Failed (x)";
  QTest::newRow("empty") << ""
                         << "";
  QTest::newRow("Cyrillic") << "Ошибка"
                            << "Ошибка.";
}

void WidgetsTest::defaultHandlerText() {
  QFETCH(QString, message);
  QFETCH(QString, shown);
  QCOMPARE(chaingen::ui::defaultHandlerText(message), shown);
}

void WidgetsTest::grammarLineDescribesTheGrammar_data() {
  QTest::addColumn<QString>("nonterminals");
  QTest::addColumn<QStringList>("rules");
  QTest::addColumn<QString>("line");
  QTest::newRow("one nonterminal")
      << "S" << QStringList({"S=SS", "S=a"}) << "Грамматика: S → SS | a; длина 4, глубина 10";
  QTest::newRow("in alphabet order, whatever the grid's")
      << "SA" << QStringList({"A=a", "S=aA", "S=bS", "A=aA"})
      << "Грамматика: S → aA | bS, A → a | aA; длина 4, глубина 10";
  QTest::newRow("the empty chain by its symbol")
      << "S" << QStringList({"S=aSb", "S=#"}) << "Грамматика: S → aSb | #; длина 4, глубина 10";
  QTest::newRow("a long grammar, cut")
      << "S" << QStringList({"S=" + QString(400, u'a')})
      << "Грамматика: S → " + QString(GrammarLine::kMaxShown - 4, u'a') + "…; длина 4, глубина 10";
}

// The line names the rules and limits as the grammar holds them after
// validation.
void WidgetsTest::grammarLineDescribesTheGrammar() {
  QFETCH(QString, nonterminals);
  QFETCH(QStringList, rules);
  QFETCH(QString, line);
  chaingen::RunInput input = chaingen::sampleInput();
  input.nonterminals = nonterminals.toStdString();
  input.terminals = "ab";
  input.chainLength = "4";
  input.depth = "10";
  input.rules.clear();
  for (const QString& rule : rules) {
    const QStringList sides = rule.split(u'=');
    input.rules.push_back({sides[0].toStdString(), sides[1].toStdString()});
  }
  chaingen::GrammarState grammar;
  QVERIFY(!chaingen::readGrammar(input, grammar));
  QCOMPARE(GrammarLine::describe(grammar, "Грамматика"), line);
}

void WidgetsTest::grammarLineMarksAndTakes() {
  GrammarLine line;
  QVERIFY(line.isHidden());
  line.markOutOfDate();  // no grammar yet: nothing to mark
  QVERIFY(!line.isOutOfDate());
  chaingen::GrammarState grammar;
  QVERIFY(!chaingen::readGrammar(chaingen::sampleInput(), grammar));
  line.setGrammar(grammar);
  QVERIFY(!line.isHidden());
  QVERIFY(line.takeButton()->isHidden());
  line.markOutOfDate();
  QVERIFY(line.isOutOfDate());
  QVERIFY(!line.takeButton()->isHidden());
  QCOMPARE(line.note()->text(),
           QString("В главном окне теперь другая грамматика; здесь показана прежняя."));
  QSignalSpy take(&line, &GrammarLine::takeRequested);
  line.takeButton()->click();
  QCOMPARE(take.size(), 1);
  line.setGrammar(grammar);
  QVERIFY(!line.isOutOfDate());
}

void WidgetsTest::newWindowsOpenBesideOrBelowTheButtons_data() {
  QTest::addColumn<QRect>("screen");
  QTest::addColumn<QList<QRect>>("taken");
  QTest::addColumn<QSize>("size");
  QTest::addColumn<QSize>("minimum");
  QTest::addColumn<QRect>("expected");
  // The main window's frame, centred at 1024x768, and on a wide screen, and its
  // buttons' area.
  const QRect small(0, 0, 1024, 768);
  const QRect wide(0, 0, 2560, 1440);
  QTest::newRow("wide: to the right")
      << wide << QList<QRect>() << QSize(960, 640) << QSize(200, 200) << QRect(1253, 232, 960, 640);
  QTest::newRow("wide, the right taken: to the left")
      << wide << QList<QRect>({QRect(1253, 232, 600, 640)}) << QSize(600, 640) << QSize(200, 200)
      << QRect(667 - 8 - 600, 232, 600, 640);
  QTest::newRow("1024x768: below the buttons")
      << small << QList<QRect>() << QSize(960, 640) << QSize(200, 200) << QRect(0, 306, 960, 462);
  QTest::newRow("1024x768, one there: a step further")
      << small << QList<QRect>({QRect(0, 306, 960, 462)}) << QSize(520, 700) << QSize(200, 200)
      << QRect(28, 334, 520, 434);
}

void WidgetsTest::newWindowsOpenBesideOrBelowTheButtons() {
  QFETCH(QRect, screen);
  QFETCH(QList<QRect>, taken);
  QFETCH(QSize, size);
  QFETCH(QSize, minimum);
  QFETCH(QRect, expected);
  const QRect owner = screen.width() > 1024 ? QRect(667, 232, 578, 615) : QRect(227, 76, 578, 615);
  // The buttons sit from 124 to 192 px below the owner's client top (30 px
  // of title bar).
  const QRect buttons(owner.left() + 231, owner.top() + 30 + 124, 290, 68);
  const QRect frame = chooseBeside(size, minimum, owner, screen, buttons, taken);
  QCOMPARE(frame, expected);
  if (minimum.height() <= screen.height()) QVERIFY(screen.contains(frame));
  if (frame.height() > minimum.height()) QVERIFY(!frame.intersects(buttons));
}

void WidgetsTest::aGrownWindowIsKeptOnTheScreen_data() {
  QTest::addColumn<QRect>("frame");
  QTest::addColumn<QSize>("minimum");
  QTest::addColumn<QRect>("expected");
  QTest::newRow("inside: as it is")
      << QRect(10, 300, 600, 400) << QSize(300, 200) << QRect(10, 300, 600, 400);
  QTest::newRow("grown past the bottom: moved up")
      << QRect(10, 500, 600, 400) << QSize(300, 200) << QRect(10, 368, 600, 400);
  QTest::newRow("grown past the right: moved left")
      << QRect(700, 0, 600, 400) << QSize(300, 200) << QRect(424, 0, 600, 400);
  QTest::newRow("taller than the screen: as tall as it")
      << QRect(0, 100, 600, 900) << QSize(300, 200) << QRect(0, 0, 600, 768);
  QTest::newRow("least size taller than the screen: its top in sight")
      << QRect(0, 100, 600, 900) << QSize(300, 800) << QRect(0, 0, 600, 800);
}

void WidgetsTest::aGrownWindowIsKeptOnTheScreen() {
  QFETCH(QRect, frame);
  QFETCH(QSize, minimum);
  QFETCH(QRect, expected);
  QCOMPARE(keptInside(frame, QRect(0, 0, 1024, 768), minimum), expected);
}

// A window placed beside the main window and grown past the screen's bottom
// (a note appears, say) is moved back up, so its buttons stay in sight.
void WidgetsTest::aPlacedWindowThatGrowsStaysOnTheScreen() {
  QWidget owner;
  owner.resize(300, 200);
  owner.show();
  QVERIFY(QTest::qWaitForWindowExposed(&owner));
  QWidget window(&owner, Qt::Window);
  window.resize(300, 200);
  placeBeside(window, owner, QRect());
  window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&window));
  const QRect screen = window.screen()->availableGeometry();
  window.move(window.x(), screen.bottom() - 250);
  window.resize(300, 400);
  QTRY_VERIFY(screen.contains(window.frameGeometry()));
  window.resize(300, screen.height() + 100);
  QTRY_COMPARE(window.frameGeometry().height(), screen.height());
  QCOMPARE(window.frameGeometry().top(), screen.top());
}

void WidgetsTest::progressTextsWithAndWithoutACount_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("shown");
  QTest::newRow("with a count") << "Найдено цепочек: %1"
                                << "Найдено цепочек: 7";
  QTest::newRow("without one") << "Преобразование и проверка языка…"
                               << "Преобразование и проверка языка…";
}

// The progress dialog shows the count where the text has a place for it,
// and the text as it is otherwise, with no warning from Qt either way.
void WidgetsTest::progressTextsWithAndWithoutACount() {
  QFETCH(QString, text);
  QFETCH(QString, shown);
  static QStringList warnings;
  warnings.clear();
  const QtMessageHandler previous =
      qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (type == QtWarningMsg && message.startsWith(QStringLiteral("QString::arg")))
          warnings << message;
      });
  QWidget owner;
  BackgroundJob job(&owner, QStringLiteral("Работа"), text);
  QSignalSpy finished(&job, &BackgroundJob::finished);
  // Runs until it is cancelled, having found 7.
  QVERIFY(job.start([](const chaingen::RunControl& control) -> BackgroundJob::Completion {
    while (!control.stop->load()) {
      control.progress(7);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return {};
  }));
  QTRY_VERIFY_WITH_TIMEOUT(job.progressDialog() != nullptr, 10000);
  QTRY_COMPARE(job.progressDialog()->labelText(), shown);
  job.cancel();
  QVERIFY(finished.wait());
  qInstallMessageHandler(previous);
  QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(u'\n')));
}

// The caption fits the dialog's title bar whole.
void WidgetsTest::progressDialogShowsItsWholeCaption() {
  QWidget owner;
  const QString caption = "Генерация цепочек";
  JobProgressDialog dialog(caption, "Найдено цепочек: %1", &owner);
  dialog.show();
  QFont bold = QApplication::font("QMdiSubWindowTitleBar");
  bold.setBold(true);
  QVERIFY(dialog.width() >= QFontMetrics(bold).horizontalAdvance(caption) + 100);
}

// A held job keeps its progress dialog up until it is cancelled and then
// runs with the stop flag raised; only the next job is held.
void WidgetsTest::heldJobWaitsUntilCancelled() {
  QWidget owner;
  BackgroundJob job(&owner, "Генерация цепочек", "Найдено цепочек: %1");
  QSignalSpy finished(&job, &BackgroundJob::finished);
  bool stopSeen = false;  // written by the work, read once it has finished
  const auto work = [&stopSeen](const chaingen::RunControl& control) -> BackgroundJob::Completion {
    stopSeen = chaingen::stopRequested(control.stop);
    return {};
  };
  BackgroundJob::holdNextJobs(1);
  QVERIFY(job.start(work));
  QTRY_VERIFY_WITH_TIMEOUT(job.progressDialog() && job.progressDialog()->isVisible(), 20000);
  QVERIFY(job.busy());
  QCOMPARE(finished.size(), 0);
  job.cancel();
  QVERIFY(finished.wait(20000));
  QVERIFY(stopSeen);
  QVERIFY(!job.progressDialog());

  QVERIFY(job.start(work));
  QVERIFY(finished.wait(20000));
  QVERIFY(!stopSeen);
}

void WidgetsTest::faultsHaveTheirOwnCaption_data() {
  QTest::addColumn<int>("kind");
  QTest::addColumn<QString>("caption");
  QTest::addColumn<QString>("text");
  QTest::newRow("the main window's fault") << 0 << "Error"
                                           << "Не удалось";
  // Empty: the application's title.
  QTest::newRow("a raised error") << 1 << ""
                                  << "Не удалось.";
  QTest::newRow("a fault of the other windows") << 2 << "Ошибка"
                                                << "Не удалось";
}

// The main window's boxes are as they were; the other windows' faults have
// a caption of their own and their text as it is.
void WidgetsTest::faultsHaveTheirOwnCaption() {
  QFETCH(int, kind);
  QFETCH(QString, caption);
  QFETCH(QString, text);
  QWidget owner;
  MessageBoxReporter reporter(&owner);
  QString shownCaption;
  QString shownText;
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    shownCaption = box->windowTitle();
    shownText = box->text();
    box->accept();
  });
  if (kind == 0) reporter.reportError("Не удалось");
  if (kind == 1) reporter.reportRaised("Не удалось");
  if (kind == 2) reporter.reportFault("Не удалось");
  if (caption.isEmpty())
    caption = chaingen::ui::applicationTitle(QCoreApplication::applicationFilePath());
  QCOMPARE(shownCaption, caption);
  QCOMPARE(shownText, text);
}

// Qt's own texts in the file dialogs and the text fields' menu come in
// Russian; "OK" stays as it is.
void WidgetsTest::qtTextsAreRussian() {
  QVERIFY(installQtTranslation(*QCoreApplication::instance()));
  QFileDialog dialog;
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("lookInLabel"))->text(),
           QStringLiteral("Перейти к:"));
  QLineEdit field;
  std::unique_ptr<QMenu> menu(field.createStandardContextMenu());
  QStringList entries;
  for (const QAction* action : menu->actions()) entries << action->text().section(u'\t', 0, 0);
  QVERIFY2(entries.contains(QStringLiteral("Выделить всё")), qPrintable(entries.join(u',')));
  QMessageBox box(QMessageBox::Critical, QStringLiteral("Error"), QStringLiteral("Не удалось"),
                  QMessageBox::Ok | QMessageBox::Cancel);
  QCOMPARE(box.button(QMessageBox::Cancel)->text(), QStringLiteral("Отмена"));
  QCOMPARE(box.button(QMessageBox::Ok)->text(), QStringLiteral("OK"));
  // The main window's file dialog keeps the platform's English texts.
  {
    const PlatformTextsInEnglish english;
    QFileDialog platform;
    platform.setOption(QFileDialog::DontUseNativeDialog);
    QCOMPARE(platform.findChild<QLabel*>(QStringLiteral("lookInLabel"))->text(),
             QStringLiteral("Look in:"));
  }
  QFileDialog after;
  after.setOption(QFileDialog::DontUseNativeDialog);
  QCOMPARE(after.findChild<QLabel*>(QStringLiteral("lookInLabel"))->text(),
           QStringLiteral("Перейти к:"));
}

QTEST_MAIN(WidgetsTest)
#include "tst_widgets.moc"
