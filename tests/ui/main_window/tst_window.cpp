// The main window: start-up state and layout, generation runs in both modes,
// validation messages, the busy guard, cancelling, running out of memory, a
// large result, and closing.

#include <QAbstractButton>
#include <QAccessible>
#include <QListView>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QWindow>
#include <QtTest>

#include "tests/ui/form_test_support.h"
#include "ui/common/ui_texts.h"

using namespace chaingen::ui;
using namespace chaingen::ui::testing;

// Drives a live MainWindow through its fields, buttons and keys, and compares what it shows and
// stores with fixed values. Each test builds its own FormFixture, which holds the form and a
// reporter that records messages, so no test depends on what another left behind. Runs are
// asynchronous: a click only starts one, and the tests wait for runFinished before they read the
// list, the count label or the grammar state. Qt Test calls a slot ending in _data first, then the
// slot of the same name once per row.
class WindowTest : public QObject {
  Q_OBJECT

 private slots:
  void startsWithSampleGrammar();
  void controlsSitWhereDesigned_data();
  void controlsSitWhereDesigned();
  void labelsUseTheirFontsAndColours();
  void opensCentredOnTheDesktop();
  void tabOrderFollowsTheForm();
  void enterPressesAFocusedButton_data();
  void enterPressesAFocusedButton();
  void fieldsAreNamedAfterTheirLabels();
  void sampleRunListsTenChains_data();
  void sampleRunListsTenChains();
  void repeatedRunGivesTheSameList();
  void duplicateChainsAreCountedOnce();
  void validationFaultIsReported_data();
  void validationFaultIsReported();
  void busyRunIgnoresFurtherRequests();
  void cancelLeavesListAndCountAsTheyWere();
  void outOfMemoryEndsTheRunAndTheNextOneWorks();
  void largeResultIsShownByTheList();
  void takingAResultCostsTheSameWhateverItsSize_data();
  void takingAResultCostsTheSameWhateverItsSize();
  void wideChainsScrollSideways();
  void closingDuringARunStopsIt_data();
  void closingDuringARunStopsIt();
  void exitButtonClosesTheWindow();
};

void WindowTest::startsWithSampleGrammar() {
  FormFixture fixture;
  MainWindow& form = *fixture.form;

  QCOMPARE(form.windowTitle(), QString("Лабораторная работа №1"));
  // Each entry pairs a field with its start text and its typing limit; the depth field is the one
  // whose limit reads 0.
  const QList<QPair<LimitedLineEdit*, QPair<QString, int>>> fields = {
      {nonterminalsField(form), {"SA", 8}}, {terminalsField(form), {"ab", 8}},
      {chainLengthField(form), {"5", 3}},   {startSymbolField(form), {"S", 1}},
      {emptySymbolField(form), {"#", 1}},   {depthField(form), {"10", 0}}};
  for (const auto& [edit, expected] : fields) {
    QCOMPARE(edit->text(), expected.first);
    QCOMPARE(edit->typingLimit(), expected.second);
  }
  QCOMPARE(ruleGrid(form)->cell(0, 0), QString("Нетерминал"));
  QCOMPARE(ruleGrid(form)->cell(1, 0), QString(" Вывод"));
  // gridRules joins the two cells of a rule with a slash, so "S/aA" is S in column 0 and aA in
  // column 1.
  QCOMPARE(gridRules(*ruleGrid(form)), QStringList({"S/aA", "S/bS", "A/aA", "A/a"}));
  QCOMPARE(chainCountLabel(form)->text(), QString("0"));
  QCOMPARE(form.resultModel()->count(), 0);
  QVERIFY(!form.resultModel()->isSorted());
  QCOMPARE(resultList(form)->model(), form.resultModel());

  const chaingen::GrammarState& state = form.grammarState();
  QCOMPARE(state.Nonterminals, std::string("SA"));
  QCOMPARE(state.Terminals, std::string("ab"));
  QCOMPARE(state.MaxChainLength, 5);
  QCOMPARE(state.StartSymbol, std::string("S"));
  QCOMPARE(state.EmptySymbol, std::string("#"));
  // The depth field already shows 10, but the state still has 0: a run copies the depth in, and
  // sampleRunListsTenChains sees 10 there afterwards.
  QCOMPARE(state.MaxDepth, 0);
  QCOMPARE(form.chainCount(), std::uint64_t{0});
  QCOMPARE(form.selectedCol(), 0);
  QCOMPARE(form.selectedRow(), 0);
  QVERIFY(!form.isGenerating());
  QVERIFY(fixture.reporter.empty());
}

void WindowTest::controlsSitWhereDesigned_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QRect>("designed");
  QTest::addColumn<QString>("caption");
  QTest::addColumn<bool>("label");  // labels may grow to the right

  // The row name doubles as the object name, which the test passes to findChild; renaming a widget
  // on the form therefore breaks its row.
  const auto row = [](const char* name, QRect rect, const QString& caption, bool label) {
    QTest::newRow(name) << QString(name) << rect << caption << label;
  };
  row("Label4", {171, 8, 196, 20}, "Генерация цепочек языка", true);
  row("Label1", {8, 34, 208, 20}, "Нетерминальный алфавит", true);
  row("Label11", {256, 64, 237, 20}, "Выполнил Тревамил", true);
  row("Label2", {8, 84, 187, 20}, "Терминальный алфавит", true);
  row("Label6", {9, 137, 115, 20}, "Длина цепочек", true);
  row("Label3", {8, 161, 127, 20}, "Целевой символ", true);
  row("Label10", {7, 189, 114, 20}, "Пустой символ", true);
  row("Label7", {269, 210, 65, 20}, "Цепочек", true);
  row("Label9", {7, 221, 134, 20}, "Глубина рекурсии", true);
  row("Label5", {57, 258, 67, 20}, "Правила", true);
  row("Edit1", {8, 58, 181, 21}, "SA", false);
  row("Edit2", {6, 110, 183, 21}, "ab", false);
  row("Edit3", {158, 137, 34, 21}, "5", false);
  row("Edit4", {158, 166, 31, 21}, "S", false);
  row("Edit5", {158, 195, 31, 21}, "#", false);
  row("Edit6", {156, 221, 33, 21}, "10", false);
  row("Button1", {231, 124, 137, 26}, "Загрузить язык", false);
  row("Button4", {384, 124, 137, 25}, "Выход", false);
  row("Button3", {231, 166, 137, 26}, "Правосторонний вывод", false);
  row("Button2", {383, 164, 137, 27}, "Левосторонний вывод", false);
  // The list and the grid carry a null caption because the test reads text only from labels, line
  // edits and push buttons.
  row("ListBox1", {246, 230, 222, 332}, QString(), false);
  row("StringGrid1", {12, 278, 197, 275}, QString(), false);
}

void WindowTest::controlsSitWhereDesigned() {
  QFETCH(QString, name);
  QFETCH(QRect, designed);
  QFETCH(QString, caption);
  QFETCH(bool, label);

  FormFixture fixture;
  // Looks the widget up by object name; the check after it ends the row before a null pointer
  // could be used.
  auto* control = fixture.form->findChild<QWidget*>(name);
  QVERIFY(control);
  // Positions are relative to the parent, so the designed coordinates mean something only if the
  // form itself is the parent.
  QCOMPARE(control->parentWidget(), fixture.form.get());
  // The width of a label's text depends on the font, so only its corner and height are exact.
  // Label1 must sit at (8, 34) and be 20 high, but may be wider than 208.
  if (label) {
    QCOMPARE(control->pos(), designed.topLeft());
    QCOMPARE(control->height(), designed.height());
    QVERIFY(control->width() >= designed.width());
  } else {
    QCOMPARE(control->geometry(), designed);
  }
  // The three casts pick the check that suits the widget's type; a widget that matches none of
  // them has only its geometry compared.
  if (auto* text = qobject_cast<QLabel*>(control)) QCOMPARE(text->text(), caption);
  if (auto* edit = qobject_cast<QLineEdit*>(control)) QCOMPARE(edit->text(), caption);
  if (auto* button = qobject_cast<QPushButton*>(control)) QCOMPARE(button->text(), caption);
}

void WindowTest::labelsUseTheirFontsAndColours() {
  FormFixture fixture;
  MainWindow& form = *fixture.form;
  const QColor maroon(0x80, 0, 0);
  // The author and count labels are left out here because they differ in colour or weight; they
  // are checked separately below.
  for (QLabel* label : {nonterminalsLabel(form), terminalsLabel(form), startSymbolLabel(form),
                        titleLabel(form), rulesLabel(form), chainLengthLabel(form),
                        chainCountCaption(form), depthLabel(form), emptySymbolLabel(form)}) {
    QCOMPARE(label->font().pixelSize(), 16);
    QVERIFY(!label->font().bold());
    QCOMPARE(label->palette().color(QPalette::WindowText), maroon);
  }
  QCOMPARE(authorLabel(form)->palette().color(QPalette::WindowText), QColor(0, 0, 0xFF));
  QVERIFY(authorLabel(form)->font().bold());
  QCOMPARE(chainCountLabel(form)->font().pixelSize(), 16);
  // The count label keeps the form's own text colour, so it is compared with the palette and not
  // with a fixed value.
  QCOMPARE(chainCountLabel(form)->palette().color(QPalette::WindowText),
           form.palette().color(QPalette::WindowText));
  // The element type is spelled out because the pointers have different classes, from which a bare
  // braced list could not deduce a common one.
  for (QWidget* control : std::initializer_list<QWidget*>{
           nonterminalsField(form), loadButton(form), leftmostButton(form), rightmostButton(form),
           exitButton(form), ruleGrid(form), resultList(form)})
    QCOMPARE(control->font().pixelSize(), 11);
}

void WindowTest::opensCentredOnTheDesktop() {
  FormFixture fixture;
  MainWindow& form = *fixture.form;
  form.show();
  // The frame's size and position are settled only once the window system has shown the window, so
  // they are read after this wait.
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  QCOMPARE(form.frameGeometry().size(), QSize(570, 615));
  // The virtual geometry spans all screens of the desktop, so with several monitors the centre is
  // that of the whole area. At 1920 by 1080 from the origin the corner is (675, 232), as 465 / 2
  // rounds down. On a desktop smaller than the window, max(0, ...) keeps the corner at the
  // desktop's own.
  const QRect desktop = form.screen()->virtualGeometry();
  QCOMPARE(form.frameGeometry().topLeft(),
           QPoint(desktop.x() + std::max(0, (desktop.width() - 570) / 2),
                  desktop.y() + std::max(0, (desktop.height() - 615) / 2)));
}

void WindowTest::tabOrderFollowsTheForm() {
  FormFixture fixture;
  MainWindow& form = *fixture.form;
  form.show();
  QApplication::setActiveWindow(&form);
  QVERIFY(QTest::qWaitForWindowActive(&form));
  // The focus starts in the terminals field, which fixes where the walk below begins.
  QCOMPARE(QApplication::focusWidget(), terminalsField(form));

  // The order starts with the widget after the terminals field and ends with that field, so twelve
  // presses of Tab close the circle.
  const QList<QWidget*> order = {
      leftmostButton(form), nonterminalsField(form), startSymbolField(form),
      resultList(form),     emptySymbolField(form),  loadButton(form),
      ruleGrid(form),       chainLengthField(form),  rightmostButton(form),
      depthField(form),     exitButton(form),        terminalsField(form)};
  for (QWidget* next : order) {
    // The key goes to whichever widget has the focus now, so the grid and the list must pass Tab
    // on and not keep it for themselves.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), next);
  }
}

void WindowTest::enterPressesAFocusedButton_data() {
  QTest::addColumn<QString>("button");
  // The key travels as an int and is cast back to Qt::Key in the test.
  QTest::addColumn<int>("key");
  // Return and the keypad's Enter are different key codes, so each has a row. A QPushButton
  // outside a dialog answers Space by default but not these two, unless it is made to.
  QTest::newRow("Return on Левосторонний вывод") << "Button2" << int(Qt::Key_Return);
  QTest::newRow("keypad Enter on Правосторонний вывод") << "Button3" << int(Qt::Key_Enter);
  QTest::newRow("Space, as before") << "Button2" << int(Qt::Key_Space);
}

void WindowTest::enterPressesAFocusedButton() {
  QFETCH(QString, button);
  QFETCH(int, key);
  FormFixture fixture;
  MainWindow& form = *fixture.form;
  form.show();
  QApplication::setActiveWindow(&form);
  QVERIFY(QTest::qWaitForWindowActive(&form));
  auto* pressed = form.findChild<QPushButton*>(button);
  pressed->setFocus();
  // The spy must exist before the key is pressed; a run that ended quickly would otherwise signal
  // unseen and the wait would time out.
  QSignalSpy finished(&form, &MainWindow::runFinished);
  QTest::keyClick(pressed, Qt::Key(key));
  QVERIFY(finished.wait(20000));
  QCOMPARE(chainCountLabel(form)->text(), QString("10"));
  // The mode shows which button was really pressed: Button3 must leave RightmostMode true, Button2
  // false.
  QCOMPARE(form.grammarState().RightmostMode, button == "Button3");

  // "Выход" too.
  exitButton(form)->setFocus();
  // The same key is tried on the exit button, which must hide the window.
  QTest::keyClick(exitButton(form), Qt::Key(key));
  QVERIFY(!form.isVisible());
}

// Checks the names that assistive software such as a screen reader gets for the fields, through
// Qt's accessibility interface; an edit has no caption of its own to offer.
void WindowTest::fieldsAreNamedAfterTheirLabels() {
  FormFixture fixture;
  MainWindow& form = *fixture.form;
  const QList<QPair<QLineEdit*, QString>> fields = {
      {nonterminalsField(form), "Нетерминальный алфавит"},
      {terminalsField(form), "Терминальный алфавит"},
      {chainLengthField(form), "Длина цепочек"},
      {startSymbolField(form), "Целевой символ"},
      {emptySymbolField(form), "Пустой символ"},
      {depthField(form), "Глубина рекурсии"}};
  for (const auto& [edit, name] : fields) {
    QAccessibleInterface* field = QAccessible::queryAccessibleInterface(edit);
    QVERIFY(field);
    QCOMPARE(field->role(), QAccessible::EditableText);
    QCOMPARE(field->text(QAccessible::Name), name);
  }
}

void WindowTest::sampleRunListsTenChains_data() {
  QTest::addColumn<bool>("rightmost");
  QTest::newRow("leftmost (Button2)") << false;
  QTest::newRow("rightmost (Button3)") << true;
}

void WindowTest::sampleRunListsTenChains() {
  QFETCH(bool, rightmost);
  FormFixture fixture;
  MainWindow& form = *fixture.form;
  // The two modes differ in the order of derivation, not in the language, so both rows share one
  // set of results.
  QVERIFY(runWith(form, rightmost ? rightmostButton(form) : leftmostButton(form)));

  QVERIFY(fixture.reporter.empty());
  // The sample rules derive some b's followed by at least two a's. Up to length 5 that gives 4
  // chains with two a's, 3 with three, 2 with four and 1 with five: ten in all.
  QCOMPARE(listItems(*form.resultModel()), sampleChains());
  QCOMPARE(chainCountLabel(form)->text(), QString("10"));
  QCOMPARE(form.chainCount(), std::uint64_t{10});
  QCOMPARE(form.grammarState().RightmostMode, rightmost);
  QCOMPARE(form.grammarState().MaxDepth, 10);
  QVERIFY(!form.isGenerating());
  QVERIFY(form.resultModel()->isSorted());
  // The view shows what the list holds.
  QCOMPARE(resultList(form)->model()->rowCount(), 10);
  // Row 9 is the last of the sorted list: bbbaa has the most leading b's that still leave room for
  // two a's.
  QCOMPARE(resultList(form)->model()->index(9, 0).data().toString(), QString("bbbaa"));
  // The count label fits its text, its left edge fixed.
  QCOMPARE(chainCountLabel(form)->x(), 360);
  QCOMPARE(chainCountLabel(form)->width(), chainCountLabel(form)->sizeHint().width());
}

// A run replaces the list and does not add to it: after three runs in alternating modes there are
// still ten chains, not thirty.
void WindowTest::repeatedRunGivesTheSameList() {
  FormFixture fixture;
  MainWindow& form = *fixture.form;
  QVERIFY(runWith(form, leftmostButton(form)));
  QVERIFY(runWith(form, rightmostButton(form)));
  QVERIFY(runWith(form, leftmostButton(form)));
  QCOMPARE(listItems(*form.resultModel()), sampleChains());
  QCOMPARE(chainCountLabel(form)->text(), QString("10"));
}

void WindowTest::duplicateChainsAreCountedOnce() {
  FormFixture fixture;
  MainWindow& form = *fixture.form;
  nonterminalsField(form)->setText("SAB");
  terminalsField(form)->setText("a");
  // The chain a has two derivations, S to A to a and S to B to a, yet must appear and be counted
  // once.
  setRules(form, {{"S", "A"}, {"S", "B"}, {"A", "a"}, {"B", "a"}});
  QVERIFY(runWith(form, leftmostButton(form)));
  QCOMPARE(listItems(*form.resultModel()), QStringList({"a"}));
  QCOMPARE(chainCountLabel(form)->text(), QString("1"));

  // The empty chain is listed as the empty symbol.
  nonterminalsField(form)->setText("S");
  terminalsField(form)->setText("ab");
  setRules(form, {{"S", "aSb"}, {"S", "#"}});
  QVERIFY(runWith(form, rightmostButton(form)));
  // The length limit is still the sample's 5, so aaabbb with its 6 symbols is left out. In
  // character order # precedes the letters, and aabb precedes ab.
  QCOMPARE(listItems(*form.resultModel()), QStringList({"#", "aabb", "ab"}));
  QCOMPARE(chainCountLabel(form)->text(), QString("3"));
}

void WindowTest::validationFaultIsReported_data() {
  QTest::addColumn<QString>("field");  // object name of the edit to change, or empty
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("ruleRow");  // grid row to change, or 0
  QTest::addColumn<QString>("left");
  QTest::addColumn<QString>("right");
  QTest::addColumn<QString>("message");

  // Five rows share this message: zero, negative, not a number, empty, and zero together with a
  // bad rule.
  const QString length = "Длина цепочек должна быть больше 0";
  QTest::newRow("length 0") << "Edit3"
                            << "0" << 0 << ""
                            << "" << length;
  QTest::newRow("length negative") << "Edit3"
                                   << "-3" << 0 << ""
                                   << "" << length;
  QTest::newRow("length not a number") << "Edit3"
                                       << "x" << 0 << ""
                                       << "" << length;
  QTest::newRow("length empty") << "Edit3"
                                << "" << 0 << ""
                                << "" << length;
  // Two faults at once: the length is 0 and rule 2 uses the unknown B and C. Only the length is
  // reported, which pins the order of the checks.
  QTest::newRow("length before a bad rule") << "Edit3"
                                            << "0" << 2 << "B"
                                            << "aC" << length;
  QTest::newRow("no nonterminals") << "Edit1"
                                   << "" << 0 << ""
                                   << ""
                                   << "Не заданы нетерминальные символы";
  QTest::newRow("no terminals") << "Edit2"
                                << "" << 0 << ""
                                << ""
                                << "Не заданы терминальные символы";
  // The field's typing limit is 1, but setText must still put both symbols in; cut down to S, the
  // text would be valid and no message would come.
  QTest::newRow("start symbol of two") << "Edit4"
                                       << "SA" << 0 << ""
                                       << ""
                                       << "Неверно задан целевой символ";
  QTest::newRow("start symbol a terminal") << "Edit4"
                                           << "a" << 0 << ""
                                           << ""
                                           << "Неверно задан целевой символ";
  QTest::newRow("start symbol empty") << "Edit4"
                                      << "" << 0 << ""
                                      << ""
                                      << "Неверно задан целевой символ";
  QTest::newRow("depth empty") << "Edit6"
                               << "" << 0 << ""
                               << ""
                               << "Глубина рекурсии должна быть больше 0";
  QTest::newRow("depth 0") << "Edit6"
                           << "0" << 0 << ""
                           << ""
                           << "Глубина рекурсии должна быть больше 0";
  QTest::newRow("unknown nonterminal") << ""
                                       << "" << 3 << "B"
                                       << "a"
                                       << "Не задан нетерминальный символ \"B\"";
  // The message quotes the whole left cell, AS, although A and S are each known nonterminals.
  QTest::newRow("unknown nonterminal, two symbols") << ""
                                                    << "" << 1 << "AS"
                                                    << "a"
                                                    << "Не задан нетерминальный символ \"AS\"";
  QTest::newRow("empty symbol with others")
      << ""
      << "" << 2 << "S"
      << "a#"
      << "Пустой символ должен быть единственным символом в правиле";
  // In aC the a is a known terminal, so the message names just the C.
  QTest::newRow("unknown symbol") << ""
                                  << "" << 4 << "A"
                                  << "aC"
                                  << "Не задан символ \"C\"";
}

void WindowTest::validationFaultIsReported() {
  QFETCH(QString, field);
  QFETCH(QString, text);
  QFETCH(int, ruleRow);
  QFETCH(QString, left);
  QFETCH(QString, right);
  QFETCH(QString, message);

  FormFixture fixture;
  MainWindow& form = *fixture.form;
  QVERIFY(runWith(form, leftmostButton(form)));  // a list and a count to keep
  if (!field.isEmpty()) form.findChild<QLineEdit*>(field)->setText(text);
  // Row 0 of the grid holds the headings and rules start at row 1, so 0 can stand for "change no
  // rule".
  if (ruleRow > 0) {
    ruleGrid(form)->setCell(0, ruleRow, left);
    ruleGrid(form)->setCell(1, ruleRow, right);
  }

  for (QPushButton* button : {leftmostButton(form), rightmostButton(form)}) {
    // Clearing between the two buttons lets the comparison below demand exactly one message from
    // each run.
    fixture.reporter.clear();
    // Reading and validating happen on the worker: the click returns first,
    // and the message comes as the run ends.
    QSignalSpy finished(&form, &MainWindow::runFinished);
    button->click();
    QVERIFY(form.isGenerating());
    QVERIFY(fixture.reporter.empty());
    QVERIFY(finished.wait(20000));
    QCOMPARE(fixture.reporter.errors, QStringList({message}));
    // Faults in the input go to errors; raised is the separate list where running out of memory is
    // recorded.
    QVERIFY(fixture.reporter.raised.isEmpty());
    QVERIFY(!form.isGenerating());
    QVERIFY(!form.progressDialog());
    QVERIFY(!QApplication::overrideCursor());
  }
  // A rejected run keeps the earlier list and its label, while chainCount() is already back to 0.
  // A cancelled run differs: there chainCount() stays at 10.
  QCOMPARE(listItems(*form.resultModel()), sampleChains());
  QCOMPARE(chainCountLabel(form)->text(), QString("10"));
  QCOMPARE(form.chainCount(), std::uint64_t{0});
  // The state holds the fields as the run read them.
  QCOMPARE(QString::fromStdString(form.grammarState().Nonterminals),
           nonterminalsField(form)->text());
}

// Cancels the run in progress by way of its progress dialog and waits for the end. The caller must
// have shown the form and started a run that leaves S in the nonterminals field, as that text is
// compared below. A failed check returns from this helper only, not from the calling test.
static void cancelThroughTheDialog(MainWindow& form) {
  // The dialog may appear some time after the run starts, so its presence is polled for up to 20
  // seconds.
  QTRY_VERIFY_WITH_TIMEOUT(form.progressDialog() && form.progressDialog()->isVisible(), 20000);
  QProgressDialog* dialog = form.progressDialog();
  // The form takes no input while the dialog is up ("Выход" does nothing),
  // yet nothing is modal to the window system, which would keep the form's
  // close box from reaching it.
  QVERIFY(!QGuiApplication::modalWindow());
  // Both a click on the exit button and a typed letter must be swallowed; the checks after them
  // see the window still open and the field still S.
  QTest::mouseClick(exitButton(form), Qt::LeftButton);
  QTest::keyClick(nonterminalsField(form), Qt::Key_X);
  QVERIFY(form.isVisible());
  QCOMPARE(nonterminalsField(form)->text(), QString("S"));
  QVERIFY(dialog->labelText().startsWith("Найдено цепочек: "));
  // No object name is given, so this finds a push button of the dialog by type; its caption is
  // then compared to make sure of it.
  auto* cancel = dialog->findChild<QPushButton*>();
  QVERIFY(cancel);
  QCOMPARE(cancel->text(), QString("Отмена"));
  QSignalSpy finished(&form, &MainWindow::runFinished);
  // The click only asks the worker to stop, so the spy is set up before it and the end is awaited
  // below.
  cancel->click();
  // Until the worker has really ended, the window is still busy and shows it.
  QVERIFY(form.isGenerating());
  QVERIFY(QApplication::overrideCursor());
  QCOMPARE(QApplication::overrideCursor()->shape(), Qt::BusyCursor);
  QVERIFY(finished.wait(20000));
  QVERIFY(!form.isGenerating());
  QVERIFY(!QApplication::overrideCursor());
}

void WindowTest::busyRunIgnoresFurtherRequests() {
  FormFixture fixture;
  MainWindow& form = *fixture.form;
  form.show();
  startEndlessRun(form);
  QVERIFY(form.isGenerating());

  // A request during the run returns at once: not even a field that would
  // fail validation is looked at.
  chainLengthField(form)->setText("0");
  // Both buttons are tried because either could start a run of its own; with the length now 0, a
  // run started here would end in a validation message.
  leftmostButton(form)->click();
  rightmostButton(form)->click();
  QVERIFY(fixture.reporter.empty());
  QVERIFY(form.isGenerating());

  cancelThroughTheDialog(form);
  QVERIFY(!form.isGenerating());
  QVERIFY(fixture.reporter.empty());
  // The state holds what the first request read.
  QCOMPARE(form.grammarState().MaxChainLength, 40);
}

void WindowTest::cancelLeavesListAndCountAsTheyWere() {
  FormFixture fixture;
  MainWindow& form = *fixture.form;
  form.show();
  // Gives the window a list and a count of ten first, so that there is something for the cancelled
  // run to leave alone.
  QVERIFY(runWith(form, leftmostButton(form)));

  startEndlessRun(form);
  cancelThroughTheDialog(form);
  QVERIFY(!form.isGenerating());
  QVERIFY(fixture.reporter.empty());
  QCOMPARE(listItems(*form.resultModel()), sampleChains());
  QCOMPARE(chainCountLabel(form)->text(), QString("10"));
  QCOMPARE(form.chainCount(), std::uint64_t{10});
  // Polled and not checked at once, because the dialog may go only after further events are
  // handled.
  QTRY_VERIFY(!form.progressDialog());

  // The next run works.
  chainLengthField(form)->setText("5");
  // The endless run changed the fields, so the sample grammar is put back piece by piece before
  // the next run.
  depthField(form)->setText("10");
  nonterminalsField(form)->setText("SA");
  setRules(form, {{"S", "aA"}, {"S", "bS"}, {"A", "aA"}, {"A", "a"}});
  QVERIFY(runWith(form, rightmostButton(form)));
  QCOMPARE(listItems(*form.resultModel()), sampleChains());
}

void WindowTest::outOfMemoryEndsTheRunAndTheNextOneWorks() {
  FormFixture fixture;
  MainWindow& form = *fixture.form;
  QVERIFY(runWith(form, leftmostButton(form)));

  // The limit of 1,048,576 is far too small for the next grammar, whose strings of a and b up to
  // length 20 number 2,097,150.
  form.setMemoryLimit(1 << 20);
  setAllChainsGrammar(form, 20);
  QVERIFY(runWith(form, leftmostButton(form)));
  QCOMPARE(fixture.reporter.raised, QStringList({"Out of memory"}));
  QVERIFY(fixture.reporter.errors.isEmpty());
  QVERIFY(!form.isGenerating());
  // Unlike a cancelled run, this one leaves the list empty and sorted, while the label still shows
  // the ten of the run before.
  QCOMPARE(form.resultModel()->count(), 0);
  QVERIFY(form.resultModel()->isSorted());
  QCOMPARE(chainCountLabel(form)->text(), QString("10"));

  fixture.reporter.clear();
  form.setMemoryLimit(0);
  // All strings of a and b up to length 3 are 2 + 4 + 8 = 14, the count checked below.
  setAllChainsGrammar(form, 3);
  QVERIFY(runWith(form, rightmostButton(form)));
  QVERIFY(fixture.reporter.empty());
  QCOMPARE(chainCountLabel(form)->text(), QString("14"));
}

void WindowTest::largeResultIsShownByTheList() {
  FormFixture fixture;
  MainWindow& form = *fixture.form;
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  setAllChainsGrammar(form, 20);
  // This run lists over two million chains, so it gets ten minutes.
  QVERIFY(runWith(form, leftmostButton(form), 600000));

  // The sum 2 + 4 + ... + 2^20 is 2^21 - 2 = 2,097,150 chains.
  const int total = (1 << 21) - 2;
  QVERIFY(fixture.reporter.empty());
  QCOMPARE(chainCountLabel(form)->text(), QString::number(total));
  QCOMPARE(form.chainCount(), static_cast<std::uint64_t>(total));
  QAbstractItemModel* model = resultList(form)->model();
  QCOMPARE(model->rowCount(), total);
  // Sorted order puts a prefix before its extensions, so a and aa come first and twenty b's come
  // last.
  QCOMPARE(model->index(0, 0).data().toString(), QString("a"));
  QCOMPARE(model->index(1, 0).data().toString(), QString("aa"));
  QCOMPARE(model->index(total - 1, 0).data().toString(), QString(20, u'b'));

  // The view reaches the last chain.
  resultList(form)->scrollToBottom();
  // Lets the view finish its layout and scrolling before the rectangle of the last row is read.
  QCoreApplication::processEvents();
  const QModelIndex last = model->index(total - 1, 0);
  const QRect lastRect = resultList(form)->visualRect(last);
  QCOMPARE(lastRect.height(), 13);
  QVERIFY(resultList(form)->viewport()->rect().contains(lastRect));
  QCOMPARE(resultList(form)->indexAt(lastRect.center()), last);
  QVERIFY(!resultList(form)->grab().isNull());

  // Typing into the list finds the first chain that starts with the text.
  resultList(form)->setCurrentIndex(model->index(0, 0));
  resultList(form)->keyboardSearch("bb");
  // Some row that starts with bb is not enough: the row before it must not. Here 1,048,575 chains
  // start with a, then come b itself and 524,287 that start with ba, so bb is row 1,572,863.
  const int found = resultList(form)->currentIndex().row();
  QVERIFY(model->index(found, 0).data().toString().startsWith("bb"));
  QVERIFY(!model->index(found - 1, 0).data().toString().startsWith("bb"));
}

// Generated lines; counts how often a view asks for an index or a row's data.
class CountingModel : public QAbstractListModel {
 public:
  // A valid parent has no children, which keeps the model a flat list, as Qt requires of list
  // models.
  int rowCount(const QModelIndex& parent = QModelIndex()) const override {
    return parent.isValid() ? 0 : rows_;
  }
  QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override {
    ++asked;
    return QAbstractListModel::index(row, column, parent);
  }
  QVariant data(const QModelIndex& index, int role) const override {
    // Counts a request for any role, so styling queries such as font or colour weigh as much as
    // text.
    ++asked;
    return role == Qt::DisplayRole ? QVariant(QString("ab%1").arg(index.row())) : QVariant();
  }
  // The reset tells the view that all rows have changed, which is how a new result is imitated
  // here.
  void setRows(int rows) {
    beginResetModel();
    rows_ = rows;
    endResetModel();
  }

  // Mutable because index() and data() are const, yet have to count their calls.
  mutable qint64 asked = 0;

 private:
  int rows_ = 0;
};

void WindowTest::takingAResultCostsTheSameWhateverItsSize_data() {
  QTest::addColumn<int>("rows");
  QTest::newRow("a hundred rows") << 100;
  QTest::newRow("five million rows") << 5'000'000;
}

// The list asks only for the rows it shows, however many there are: no pass
// over every row when a result arrives.
void WindowTest::takingAResultCostsTheSameWhateverItsSize() {
  QFETCH(int, rows);
  FormFixture fixture;
  MainWindow& form = *fixture.form;
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  CountingModel model;
  resultList(form)->setModel(&model);
  QCoreApplication::processEvents();
  // Zeroed after the empty model has been laid out, so only the cost of taking the new rows is
  // measured.
  model.asked = 0;
  model.setRows(rows);
  QCoreApplication::processEvents();
  resultList(form)->repaint();
  // The same bound holds for both row counts; one pass over five million rows would go far beyond
  // it. The calls to index() below also count, so they come after this check.
  QVERIFY2(model.asked < 2000, qPrintable(QString::number(model.asked)));
  const QModelIndex first = model.index(0, 0);
  QCOMPARE(resultList(form)->indexAt(resultList(form)->visualRect(first).center()), first);
  // The counting model is a local declared after the fixture and is destroyed first, so the list
  // is given back the form's own model.
  resultList(form)->setModel(form.resultModel());
}

void WindowTest::wideChainsScrollSideways() {
  FormFixture fixture;
  MainWindow& form = *fixture.form;
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  QScrollBar* sideways = resultList(form)->horizontalScrollBar();
  form.resultModel()->loadLines({"S=a", "VN=S"});
  // A scroll bar that has not appeared yet looks the same as one that never will, so the layout
  // gets time before the check.
  QTest::qWait(50);
  QVERIFY(!sideways->isVisible());

  form.resultModel()->loadLines({"S=" + std::string(300, 'a'), "VN=S"});
  QTRY_VERIFY(sideways->isVisible());
  QVERIFY(sideways->maximum() > 0);
  resultList(form)->setFocus();
  QTest::keyClick(resultList(form), Qt::Key_Right);
  // The distance of one step depends on the view, so any move to the right counts; one step left
  // must then lead exactly back to 0.
  QVERIFY(sideways->value() > 0);
  QTest::keyClick(resultList(form), Qt::Key_Left);
  QCOMPARE(sideways->value(), 0);
  // The whole width scrolls into view.
  sideways->setValue(sideways->maximum());
  const QRect row = resultList(form)->visualRect(form.resultModel()->index(0));
  // QRect::right() is left + width - 1, so a row that ends flush with the viewport has its right
  // edge at width - 1.
  QCOMPARE(row.right(), resultList(form)->viewport()->width() - 1);
}

void WindowTest::closingDuringARunStopsIt_data() {
  QTest::addColumn<bool>("dialogUp");
  QTest::addColumn<bool>("byWindowSystem");  // the close box, WM_DELETE_WINDOW
  QTest::newRow("by the program") << false << false;
  QTest::newRow("close box before the progress dialog") << false << true;
  QTest::newRow("close box over the progress dialog") << true << true;
}

void WindowTest::closingDuringARunStopsIt() {
  QFETCH(bool, dialogUp);
  QFETCH(bool, byWindowSystem);
  FormFixture fixture;
  MainWindow& form = *fixture.form;
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  // Supplies the ten chains that must still be listed after the endless run is broken off.
  QVERIFY(runWith(form, leftmostButton(form)));
  startEndlessRun(form);
  QVERIFY(form.isGenerating());
  // Only the last row waits for the dialog; the other two close the window straight after the run
  // has started.
  if (dialogUp) QTRY_VERIFY_WITH_TIMEOUT(form.progressDialog(), 20000);
  // Watches for a late signal: the abandoned run must not report its end, even once pending events
  // are handled below.
  QSignalSpy finished(&form, &MainWindow::runFinished);
  // Closing the QWindow takes the route of a request from the window system, while close() on the
  // widget is the program's own and also tells whether it was accepted.
  if (byWindowSystem)
    form.windowHandle()->close();  // as the window manager asks
  else
    QVERIFY(form.close());
  QVERIFY(!form.isVisible());
  // Checked with no wait in between: by the time the close returns, the run has to be over and its
  // dialog gone.
  QVERIFY(!form.isGenerating());
  QVERIFY(!form.isGenerating());
  QVERIFY(!form.progressDialog());
  QCoreApplication::processEvents();
  QCOMPARE(finished.count(), 0);
  QCOMPARE(listItems(*form.resultModel()), sampleChains());
  QVERIFY(fixture.reporter.empty());
}

void WindowTest::exitButtonClosesTheWindow() {
  FormFixture fixture;
  MainWindow& form = *fixture.form;
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  exitButton(form)->click();
  QVERIFY(!form.isVisible());
  QVERIFY(fixture.reporter.empty());
  // No modal widget may be left open, so leaving asks for no confirmation.
  QVERIFY(!QApplication::activeModalWidget());
}

// Expands to a main() that creates the QApplication and runs the slots. The moc output is included
// after it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(WindowTest)
#include "tst_window.moc"
