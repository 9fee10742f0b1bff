// The context menus of the rule grid and the result list and what their
// entries do: copying and selecting (without taking the keys from editors),
// saving the chains and the grammar, the analysis window with its chart, and
// the comparison with a grammar file.

#include <QAction>
#include <QClipboard>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <functional>

#include "form_test_support.h"
#include "ui/compare_window.h"
#include "ui/grammar_analysis_window.h"
#include "ui/length_chart.h"
#include "ui/workbench_menu.h"

using namespace chaingen::ui;
using namespace chaingen::ui::testing;

namespace {

WorkbenchMenu& menuOf(TForm1& form) { return *form.findChild<WorkbenchMenu*>(); }

// Once a modal dialog is up, hands it to `answer`.
void answerModal(const std::function<void(QWidget*)>& answer) {
  QTimer::singleShot(0, [answer] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal) {
      answerModal(answer);  // not up yet
      return;
    }
    answer(modal);
  });
}

// Chooses `path` in the next save dialog, as a user types it in; notes the
// dialog's note.
void chooseInSaveDialog(const QString& path, QString* note = nullptr) {
  answerModal([path, note](QWidget* modal) {
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    QVERIFY(dialog);
    QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
    if (note) {
      auto* label = dialog->findChild<QLabel*>("saveNote");
      *note = label ? label->text() : QString();
    }
    dialog->findChild<QLineEdit*>("fileNameEdit")->setText(path);
    static_cast<QDialog*>(dialog)->accept();
  });
}

QByteArray fileBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// The texts of a context menu as the user sees it, "text\tshortcut" each,
// separators as "-".
QStringList menuAsShown(QWidget* widget) {
  QStringList shown;
  QTimer::singleShot(0, [&shown] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu) return;
    for (QAction* action : menu->actions())
      if (action->isVisible())
        shown << (action->isSeparator()
                      ? QStringLiteral("-")
                      : action->text() + u'\t' +
                            action->shortcut().toString(QKeySequence::NativeText));
    menu->close();
  });
  QWidget* target = widget;
  if (auto* view = qobject_cast<QAbstractScrollArea*>(widget)) target = view->viewport();
  QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(5, 5),
                          target->mapToGlobal(QPoint(5, 5)));
  QApplication::sendEvent(target, &event);
  return shown;
}

}  // namespace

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
  void analysisWindowChartsTheLastRun();
  void analysisOfAFaultyGrammarShowsTheRunsMessage();

 private:
  std::unique_ptr<QTemporaryDir> dir_;
};

void WorkbenchTest::init() {
  dir_ = std::make_unique<QTemporaryDir>();
  QVERIFY(dir_->isValid());
  QApplication::clipboard()->clear();
}

void WorkbenchTest::bothMenusShowTheEntriesWithShortcuts() {
  FormFixture fixture;
  TForm1& form = *fixture.form;
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  const QStringList expected = {"Анализ грамматики…\t", "-",
                                "Сохранить цепочки…\t", "-",
                                "Копировать\tCtrl+C",   "Выделить все\tCtrl+A"};
  QCOMPARE(menuAsShown(form.StringGrid1), expected);
  // The list's menu starts with the chain explorer's entries.
  QCOMPARE(menuAsShown(form.ListBox1),
           QStringList({"Разбор цепочки…\t", "Проверить цепочку…\t", "-"}) + expected);
}

void WorkbenchTest::copyAndSelectAllActOnTheChains() {
  FormFixture fixture;
  TForm1& form = *fixture.form;
  form.show();
  QVERIFY(QTest::qWaitForWindowActive(&form));
  QVERIFY(runWith(form, form.Button2));
  form.ListBox1->setFocus();

  // Ctrl+A selects every chain, Ctrl+C copies them in list order.
  QTest::keyClick(form.ListBox1, Qt::Key_A, Qt::ControlModifier);
  QCOMPARE(form.ListBox1->selectionModel()->selectedRows().size(), 10);
  QTest::keyClick(form.ListBox1, Qt::Key_C, Qt::ControlModifier);
  QCOMPARE(QApplication::clipboard()->text(), sampleChains().join('\n') + '\n');

  // A selection of two apart, through the menu entry.
  QItemSelectionModel* selection = form.ListBox1->selectionModel();
  selection->select(form.resultList()->index(7), QItemSelectionModel::ClearAndSelect);
  selection->select(form.resultList()->index(1), QItemSelectionModel::Select);
  menuOf(form).copyChainsAction->trigger();
  QCOMPARE(QApplication::clipboard()->text(), QString("aaa\nbbaa\n"));
}

void WorkbenchTest::copyAndSelectAllActOnTheRules() {
  FormFixture fixture;
  TForm1& form = *fixture.form;
  form.show();
  QVERIFY(QTest::qWaitForWindowActive(&form));
  form.StringGrid1->setFocus();

  QTest::keyClick(form.StringGrid1, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(form.StringGrid1, Qt::Key_C, Qt::ControlModifier);
  QCOMPARE(QApplication::clipboard()->text(), QString("S=aA\nS=bS\nA=aA\nA=a\n"));

  // One column alone gives the cells' texts.
  QItemSelectionModel* selection = form.StringGrid1->selectionModel();
  selection->select(QItemSelection(form.StringGrid1->model()->index(1, 1),
                                   form.StringGrid1->model()->index(3, 1)),
                    QItemSelectionModel::ClearAndSelect);
  menuOf(form).copyRulesAction->trigger();
  QCOMPARE(QApplication::clipboard()->text(), QString("bS\naA\na\n"));
  // Neither key moved the grid's current cell.
  QCOMPARE(form.grammarState().SelectedRow, 0);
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
  TForm1& form = *fixture.form;
  form.show();
  QVERIFY(QTest::qWaitForWindowActive(&form));
  QVERIFY(runWith(form, form.Button2));

  QLineEdit* editor = form.Edit1;
  if (inGrid) {
    form.StringGrid1->setFocus();
    form.StringGrid1->setCurrentCell(1, 1);  // row 2, right side "bS"
    QTest::keyClick(form.StringGrid1, Qt::Key_F2);
    editor = qobject_cast<QLineEdit*>(form.StringGrid1->cellEditor());
    QVERIFY(editor);
  }
  editor->setFocus();
  editor->deselect();
  QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
  QCOMPARE(editor->selectedText(), inGrid ? QString("bS") : QString("SA"));
  QTest::keyClick(editor, Qt::Key_C, Qt::ControlModifier);
  QCOMPARE(QApplication::clipboard()->text(), inGrid ? QString("bS") : QString("SA"));
  QVERIFY(form.ListBox1->selectionModel()->selectedRows().isEmpty());
}

void WorkbenchTest::saveChainsWritesOneChainALine() {
  FormFixture fixture;
  TForm1& form = *fixture.form;
  form.show();
  form.Edit1->setText("SА");  // a Cyrillic А
  form.Edit2->setText("aж");
  setRules(form, {{"S", "жА"}, {"А", "a"}, {"А", "#"}});
  QVERIFY(runWith(form, form.Button2));

  const QString path = dir_->filePath("chains.txt");
  chooseInSaveDialog(path);
  menuOf(form).saveChainsAction->trigger();
  QCOMPARE(fileBytes(path), QString("ж\nжa\n").toUtf8());
  QVERIFY(fixture.reporter.empty());
}

void WorkbenchTest::savingToAnUnwritablePlaceSaysSo() {
  FormFixture fixture;
  TForm1& form = *fixture.form;
  QVERIFY(runWith(form, form.Button2));
  // A folder that is a file cannot hold one.
  const QString blocker = dir_->filePath("plain");
  QFile(blocker).open(QIODevice::WriteOnly);
  const QString path = blocker + "/chains.txt";
  QVERIFY(!menuOf(form).saveChainsTo(path));
  QCOMPARE(fixture.reporter.errors.size(), 1);
  QVERIFY2(fixture.reporter.errors.front().startsWith(
               QString("Не удалось сохранить файл «%1»: ").arg(path)),
           qPrintable(fixture.reporter.errors.front()));
  QCOMPARE(form.resultList()->count(), 10);  // nothing lost
}

void WorkbenchTest::analysisWindowChartsTheLastRun() {
  FormFixture fixture;
  TForm1& form = *fixture.form;
  form.show();
  WorkbenchMenu& menu = menuOf(form);

  menu.analyzeAction->trigger();
  GrammarAnalysisWindow* window = menu.analysisWindow();
  QVERIFY(window);
  QVERIFY(window->isVisible());
  QVERIFY(!window->isModal());
  QVERIFY(window->chart()->counts().empty());  // no run yet

  // The chart follows each run while the window is open.
  QVERIFY(runWith(form, form.Button2));
  QCOMPARE(window->chart()->counts(), (std::vector<std::uint64_t>{0, 0, 1, 2, 3, 4}));
  form.Edit3->setText("3");
  QVERIFY(runWith(form, form.Button3));
  QCOMPARE(window->chart()->counts(), (std::vector<std::uint64_t>{0, 0, 1, 2}));

  // The bars are drawn: the tallest one (length 3) fills most of the chart's
  // height in the highlight colour.
  QVERIFY(QTest::qWaitForWindowExposed(window));
  const QImage image = window->chart()->grab().toImage();
  const QColor bar = window->chart()->palette().color(QPalette::Highlight);
  int columns = 0;
  for (int x = 0; x < image.width(); ++x) {
    int filled = 0;
    for (int y = 0; y < image.height(); ++y) filled += image.pixelColor(x, y) == bar;
    columns += filled > image.height() / 2;
  }
  QVERIFY2(columns > 10, qPrintable(QString::number(columns)));
}

void WorkbenchTest::analysisOfAFaultyGrammarShowsTheRunsMessage() {
  FormFixture fixture;
  TForm1& form = *fixture.form;
  form.Edit4->setText("B");
  menuOf(form).analyzeAction->trigger();
  QCOMPARE(fixture.reporter.errors, QStringList({"Неверно задан целевой символ"}));
  QVERIFY(!menuOf(form).analysisWindow());
}

QTEST_MAIN(WorkbenchTest)
#include "tst_workbench.moc"
