// Typing into the rule grid: a nonterminal cell keeps only the last character
// typed once the user has moved to it, a right-hand side cell edits freely,
// Enter commits and Escape cancels without either reaching a cell.

#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QtTest>

#include "tests/ui/form_test_support.h"

using namespace chaingen::ui;
using namespace chaingen::ui::testing;

// Plays a user at the rule grid with mouse clicks and key presses and checks which text ends up in
// the cells. init() shows and activates a new form for each test, because type() sends its keys to
// whatever has the focus, be it the grid or the editor open in it. clickCell() makes the move that
// switches a nonterminal cell to keeping one character. cleanup() demands that the reporter stayed
// empty, so a test here also fails on an unexpected message.
class RuleGridTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();
  void typedKeysLeaveTheCell_data();
  void typedKeysLeaveTheCell();
  void firstCellBeforeAnyMoveTakesAllTyping();
  void selectionIsReportedOnMovesOnly();
  void tabLeavesTheGridKeepingTheText();
  void editedRuleRuns();
  void headerRowIsNeverCurrent();

 private:
  void clickCell(int col, int row);
  void type(const QString& keys);

  std::unique_ptr<FormFixture> fixture_;
  // Points into fixture_ and is valid only between init() and cleanup().
  MainWindow* form_ = nullptr;
};

void RuleGridTest::init() {
  fixture_ = std::make_unique<FormFixture>();
  form_ = fixture_->form.get();
  form_->show();
  QApplication::setActiveWindow(form_);
  QVERIFY(QTest::qWaitForWindowActive(form_));
}

void RuleGridTest::cleanup() {
  // Checked before the fixture is destroyed, since the reporter is part of it.
  QVERIFY(fixture_->reporter.empty());
  fixture_.reset();
  form_ = nullptr;
}

void RuleGridTest::clickCell(int col, int row) {
  RuleGrid* grid = ruleGrid(*form_);
  // Cells count row 0 as the header, but the model holds only the rules, so cell row 2 is model
  // row 1.
  const QRect cell = grid->visualRect(grid->model()->index(row - 1, col));
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
}

// Types `keys` into whatever has the focus, as the keyboard would: "\n" is
// Enter, "\x1b" Escape, "\b" Backspace and "\t" Tab.
void RuleGridTest::type(const QString& keys) {
  for (const QChar key : keys) {
    // The focus is looked up again for each key: the first character opens an editor that takes
    // it, and Enter or Escape gives it back to the grid.
    QWidget* target = QApplication::focusWidget();
    QVERIFY(target);
    switch (key.unicode()) {
      case u'\n':
        QTest::keyClick(target, Qt::Key_Return);
        break;
      case 0x1b:
        QTest::keyClick(target, Qt::Key_Escape);
        break;
      case u'\b':
        QTest::keyClick(target, Qt::Key_Backspace);
        break;
      case u'\t':
        QTest::keyClick(target, Qt::Key_Tab);
        break;
      default:
        if (key.unicode() < 0x80) {
          QTest::keyClicks(target, QString(key));
        } else {  // as a keyboard layout delivers it: a key code and its text
          QTest::sendKeyEvent(QTest::Click, target, Qt::Key(key.toUpper().unicode()), QString(key),
                              Qt::NoModifier);
        }
        break;
    }
  }
}

void RuleGridTest::typedKeysLeaveTheCell_data() {
  QTest::addColumn<int>("col");
  QTest::addColumn<int>("row");
  QTest::addColumn<QString>("keys");
  QTest::addColumn<QString>("cell");

  QTest::newRow("nonterminal, empty cell: last character") << 0 << 3 << "AB\n"
                                                           << "B";
  QTest::newRow("nonterminal, filled cell: last character") << 0 << 2 << "ABS\n"
                                                            << "S";
  QTest::newRow("nonterminal, Cyrillic") << 0 << 6 << "ЖЩ\n"
                                         << "Щ";
  QTest::newRow("nonterminal, backspace empties") << 0 << 2 << "A\b\n"
                                                  << "";
  // Backspace pressed on the cell itself opens the editor with the old text already gone, so Enter
  // commits an empty cell.
  QTest::newRow("nonterminal, backspace before editing empties") << 0 << 2 << "\b\n"
                                                                 << "";
  QTest::newRow("nonterminal, backspace then a symbol") << 0 << 2 << "\bA\n"
                                                        << "A";
  QTest::newRow("nonterminal, escape restores") << 0 << 2 << "AB\x1b"
                                                << "S";
  QTest::newRow("nonterminal, escape on empty cell") << 0 << 5 << "A\x1b"
                                                     << "";
  QTest::newRow("right side accumulates") << 1 << 3 << "aA\n"
                                          << "aA";
  QTest::newRow("right side replaces the old text") << 1 << 2 << "ab\n"
                                                    << "ab";
  QTest::newRow("right side backspace") << 1 << 5 << "abc\b\n"
                                        << "ab";
  QTest::newRow("right side backspace before editing empties") << 1 << 2 << "\b\n"
                                                               << "";
  QTest::newRow("right side escape restores") << 1 << 2 << "xyz\x1b"
                                              << "bS";
  // The second Enter goes to the grid after the editor has closed, and must neither change the
  // text nor move the focus.
  QTest::newRow("enter twice") << 1 << 5 << "a\n\n"
                               << "a";
}

void RuleGridTest::typedKeysLeaveTheCell() {
  QFETCH(int, col);
  QFETCH(int, row);
  QFETCH(QString, keys);
  QFETCH(QString, cell);

  // 1 - col is the other column of the same rule. Its text is compared again at the end, so a key
  // that strays into it is noticed.
  const QString neighbour = ruleGrid(*form_)->cell(1 - col, row);
  clickCell(col, row);
  QCOMPARE(form_->selectedCol(), col);
  QCOMPARE(form_->selectedRow(), row);
  type(keys);
  QCOMPARE(ruleGrid(*form_)->cell(col, row), cell);
  QCOMPARE(QApplication::focusWidget(), ruleGrid(*form_));
  QCOMPARE(ruleGrid(*form_)->cell(1 - col, row), neighbour);
}

void RuleGridTest::firstCellBeforeAnyMoveTakesAllTyping() {
  ruleGrid(*form_)->setFocus();
  // The grid starts on its first rule with no move made. The form has not been told of a
  // selection, which is why selectedRow() stays 0 below.
  QCOMPARE(ruleGrid(*form_)->currentRow(), 0);
  QCOMPARE(ruleGrid(*form_)->currentColumn(), 0);
  // Without a move the limit to one character is not in force, so both letters stay.
  type("AB\n");
  QCOMPARE(ruleGrid(*form_)->cell(0, 1), QString("AB"));
  QCOMPARE(form_->selectedRow(), 0);

  // After moving away and back, the cell keeps only the last character.
  clickCell(0, 2);
  clickCell(0, 1);
  type("SA\n");
  QCOMPARE(ruleGrid(*form_)->cell(0, 1), QString("A"));
}

void RuleGridTest::selectionIsReportedOnMovesOnly() {
  ruleGrid(*form_)->setFocus();
  QTest::keyClick(ruleGrid(*form_), Qt::Key_Down);
  QCOMPARE(form_->selectedRow(), 2);
  QTest::keyClick(ruleGrid(*form_), Qt::Key_Right);
  QCOMPARE(form_->selectedCol(), 1);
  QCOMPARE(form_->selectedRow(), 2);
  QTest::keyClick(ruleGrid(*form_), Qt::Key_Up);
  // From rule row 2 the first Up reaches row 1, and this one has nowhere to go.
  QTest::keyClick(ruleGrid(*form_), Qt::Key_Up);  // stops at the first rule row
  QCOMPARE(form_->selectedRow(), 1);
  QTest::keyClick(ruleGrid(*form_), Qt::Key_End);
  QCOMPARE(ruleGrid(*form_)->currentColumn(), 1);

  // Typing into the right-hand side after a move there leaves the
  // nonterminal column alone.
  type("x\n");
  QCOMPARE(ruleGrid(*form_)->cell(1, 1), QString("x"));
  // The S of the first sample rule is still there, though the right side beside it has been
  // replaced.
  QCOMPARE(ruleGrid(*form_)->cell(0, 1), QString("S"));
}

void RuleGridTest::tabLeavesTheGridKeepingTheText() {
  clickCell(1, 6);
  type("ab\t");
  QCOMPARE(ruleGrid(*form_)->cell(1, 6), QString("ab"));
  // Tab both commits the edit and moves on to the field after the grid in the form's tab order.
  QCOMPARE(QApplication::focusWidget(), chainLengthField(*form_));
  QVERIFY(!ruleGrid(*form_)->cellEditor() || !ruleGrid(*form_)->cellEditor()->isVisible());
}

// A rule typed into the grid and committed with Enter is what the next run
// reads: no control character is left in a cell.
void RuleGridTest::editedRuleRuns() {
  clickCell(0, 5);
  // Only S survives of "XS", so the rule committed here is S=bb.
  type("XS\n");
  clickCell(1, 5);
  type("bb\n");
  QCOMPARE(ruleGrid(*form_)->cell(0, 5), QString("S"));
  QCOMPARE(ruleGrid(*form_)->cell(1, 5), QString("bb"));
  // An abandoned edit leaves nothing behind either.
  clickCell(0, 6);
  type("A\x1b");
  QVERIFY(runWith(*form_, leftmostButton(*form_)));
  // The sample grammar gives ten chains, some b followed by at least two a. The new rule adds
  // chains of b alone, from "bb" to "bbbbb", which makes 14.
  QCOMPARE(listItems(*form_->resultModel()),
           QStringList({"aa", "aaa", "aaaa", "aaaaa", "baa", "baaa", "baaaa", "bb", "bbaa", "bbaaa",
                        "bbb", "bbbaa", "bbbb", "bbbbb"}));
}

void RuleGridTest::headerRowIsNeverCurrent() {
  RuleGrid* grid = ruleGrid(*form_);
  QTest::mouseClick(grid->horizontalHeader()->viewport(), Qt::LeftButton, Qt::NoModifier,
                    QPoint(10, 5));
  // A click on the header neither moves the current cell nor reports a selection: row 0 here is
  // the first rule in the grid and "nothing reported" in the form.
  QCOMPARE(grid->currentRow(), 0);
  QCOMPARE(form_->selectedRow(), 0);
  QCOMPARE(grid->cell(0, 0), QString("Нетерминал"));
}

QTEST_MAIN(RuleGridTest)
#include "tst_rule_grid.moc"
