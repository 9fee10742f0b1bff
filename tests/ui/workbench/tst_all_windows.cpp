// Every window the main window opens, each with what it shows filled in: it
// fits a 1024x768 screen at its least size, a screen reader can read every
// text in it, and asking for its accessible contents gives Qt no reason to
// warn.
#include <QAbstractItemView>
#include <QAccessible>
#include <QComboBox>
#include <QGraphicsView>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

#include "tests/ui/form_test_support.h"
#include "ui/automata/finite_automata_window.h"
#include "ui/common/background_job.h"
#include "ui/common/grammar_line.h"
#include "ui/common/qt_messages.h"
#include "ui/explorer/chain_explorer.h"
#include "ui/explorer/explorer_entries.h"
#include "ui/grading/chain_check_model.h"
#include "ui/grading/chain_check_window.h"
#include "ui/grading/chain_file_check.h"
#include "ui/parsing/automaton_view.h"
#include "ui/parsing/parsing_window.h"
#include "ui/pushdown/pda_window.h"
#include "ui/transform/transform_window.h"
#include "ui/workbench/compare_window.h"
#include "ui/workbench/grammar_analysis_window.h"
#include "ui/workbench/workbench_menu.h"

using namespace chaingen::ui;
using namespace chaingen::ui::testing;

namespace {

// The warnings Qt gives while the test looks at a window.
QStringList& warnings() {
  // Kept in a function because a Qt message handler is a plain function pointer and cannot carry a
  // list of its own. The list outlives each data row, so init() empties it.
  static QStringList seen;
  return seen;
}

void keepWarnings(QtMsgType type, const QMessageLogContext&, const QString& message) {
  // The offscreen platform's own complaints are not the window's.
  if (type != QtDebugMsg && type != QtInfoMsg && !message.contains(QStringLiteral("plugin")))
    warnings() << message;
}

// Name and description joined by a newline. A widget with neither still gives "\n", not an empty
// string, so a caller testing for emptiness has to trim first.
QString accessibleText(QWidget* widget) {
  QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
  if (!iface) return {};
  return iface->text(QAccessible::Name) + u'\n' + iface->text(QAccessible::Description);
}

// What a user reads in `window` and a screen reader does not get: a label
// whose text is not in its accessible name or description, a view or field
// with no name.
QStringList unreadable(QWidget* window) {
  QStringList missing;
  for (QWidget* widget : window->findChildren<QWidget*>()) {
    // Hidden ancestors count too: the pages of a tab widget that are not current are skipped, and
    // only the page in front is checked.
    if (!widget->isVisibleTo(window)) continue;
    if (auto* label = qobject_cast<QLabel*>(widget)) {
      // The ampersand marks a shortcut letter and is not part of the accessible name, so "&Chain"
      // is looked up as "Chain". Comparing the first 40 characters is enough to recognise a long
      // text.
      const QString text = label->text().remove(u'&');
      if (!text.isEmpty() && !accessibleText(label).contains(text.left(40)))
        missing << QStringLiteral("label «%1»").arg(text.left(40));
    } else if (qobject_cast<QAbstractItemView*>(widget) || qobject_cast<QTabWidget*>(widget) ||
               qobject_cast<QPlainTextEdit*>(widget) || qobject_cast<QLineEdit*>(widget) ||
               qobject_cast<QComboBox*>(widget) || qobject_cast<QGraphicsView*>(widget) ||
               qobject_cast<QAbstractButton*>(widget)) {
      // A field inside a box, a header and its corner are read with what holds them.
      if (qobject_cast<QHeaderView*>(widget) || widget->inherits("QTableCornerButton") ||
          widget->objectName() == QStringLiteral("qt_spinbox_lineedit") ||
          (qobject_cast<QLineEdit*>(widget) && qobject_cast<QComboBox*>(widget->parent())))
        continue;
      if (accessibleText(widget).trimmed().isEmpty())
        missing << QStringLiteral("%1 %2").arg(
            QString::fromLatin1(widget->metaObject()->className()), widget->objectName());
    }
  }
  return missing;
}

// Walks the accessible tree as a screen reader does, children by index,
// the first one also when none are counted.
void readAll(QAccessibleInterface* iface, int depth = 0) {
  // Null children end the walk quietly. The depth limit here and the 40 children per level below
  // keep large tables and deep trees from making the test endless.
  if (!iface || depth > 12) return;
  (void)iface->text(QAccessible::Name);
  const int count = iface->childCount();
  // The returned child is dropped; the call matters only for the warnings it may cause in an empty
  // table.
  if (count == 0 && iface->tableInterface()) (void)iface->child(0);
  for (int k = 0; k < std::min(count, 40); ++k) readAll(iface->child(k), depth + 1);
}

}  // namespace

// One object serves all data rows, so the main window, its menu, the reporter and the folder are
// shared between them. What one row changes in the main window is still there for the next.
class AllWindowsTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void eachWindow_data();
  void eachWindow();

 private:
  QWidget* open(const QString& which);
  FormFixture fixture_;
  QTemporaryDir dir_;
};

void AllWindowsTest::init() { warnings().clear(); }

// Each name is both the row's title and the key that open() compares with. A new window needs a
// name here and a branch there, since an unmatched name ends up in the explorer branch.
void AllWindowsTest::eachWindow_data() {
  QTest::addColumn<QString>("which");
  for (const char* which : {"main", "analysis", "comparison", "transformations", "parsing",
                            "pushdown", "chain check", "explorer", "finite automata"})
    QTest::newRow(which) << QString::fromLatin1(which);
}

// Opens the window and waits until its contents are there, as an empty one would pass the checks
// without showing much. Null means that a file could not be written or that 30 seconds were not
// enough.
QWidget* AllWindowsTest::open(const QString& which) {
  MainWindow& form = *fixture_.form;
  WorkbenchMenu& menu = *form.findChild<WorkbenchMenu*>();
  if (which == "main") return &form;
  if (which == "analysis") {
    menu.analyzeAction->trigger();
    QWidget* window = menu.analysisWindow();
    return QTest::qWaitFor([&] { return !menu.analysisWindow()->job()->busy(); }, 30000) ? window
                                                                                         : nullptr;
  }
  if (which == "comparison") {
    QFile file(dir_.filePath("grammar.txt"));
    if (!file.open(QIODevice::WriteOnly)) return nullptr;
    file.write("VN=S\nVT=ab\nS0=S\nS=aS\nS=b\n");
    // Closing flushes the text to disk before the comparison reads the file by its name.
    file.close();
    menu.compareWithFile(file.fileName());
    QWidget* window = menu.compareWindow();
    return QTest::qWaitFor([&] { return !menu.compareWindow()->job()->busy(); }, 30000) ? window
                                                                                        : nullptr;
  }
  if (which == "transformations") {
    menu.transformAction->trigger();
    QWidget* window = menu.transformWindow();
    return QTest::qWaitFor([&] { return !menu.transformWindow()->job()->busy(); }, 30000) ? window
                                                                                          : nullptr;
  }
  if (which == "parsing") {
    menu.parsingAction->trigger();
    QWidget* window = menu.parsingWindow();
    // Waits for the picture itself, so that the view is checked with its contents drawn.
    return QTest::qWaitFor([&] { return menu.parsingWindow()->automatonView()->hasPicture(); },
                           30000)
               ? window
               : nullptr;
  }
  if (which == "finite automata") {
    menu.automataAction->trigger();
    QWidget* window = menu.automataWindow();
    return QTest::qWaitFor([&] { return menu.automataWindow()->automatonView()->hasPicture(); },
                           30000)
               ? window
               : nullptr;
  }
  if (which == "pushdown") {
    menu.pdaAction->trigger();
    PdaWindow* window = menu.pdaWindow();
    window->buildFromGrammar(true);
    window->chainEdit()->setText(QStringLiteral("aa"));
    QSignalSpy ran(window, &PdaWindow::runFinished);
    window->run();
    // wait() counts only signals that arrive after it starts, so this relies on run() reporting
    // its end from the event loop.
    return ran.wait(30000) ? window : nullptr;
  }
  if (which == "chain check") {
    QFile file(dir_.filePath("chains.txt"));
    if (!file.open(QIODevice::WriteOnly)) return nullptr;
    file.write("aa\nab\n\nbaa\n");
    file.close();
    checkChainsFromFile(grammarSourceOf(form), &fixture_.reporter, file.fileName());
    ChainCheckWindow* window = chainCheckWindowOf(form);
    // An idle job alone could also mean that no results have come yet, hence the row count. The
    // four rows are aa, ab, the blank line and baa; the final newline adds none.
    const bool done = QTest::qWaitFor(
        [&] { return !window->job()->busy() && window->model()->rowCount() == 4; }, 30000);
    return done ? window : nullptr;
  }
  ChainExplorer* explorer = openChainExplorer(grammarSourceOf(form));
  QSignalSpy checked(explorer, &ChainExplorer::checked);
  explorer->explore(form.currentGrammar(), QStringLiteral("aa"));
  // The check may already have ended inside explore(), in which case waiting for another signal
  // would time out. The spy is therefore looked at first.
  return checked.isEmpty() && !checked.wait(30000) ? nullptr : explorer;
}

void AllWindowsTest::eachWindow() {
  QFETCH(QString, which);
  MainWindow& form = *fixture_.form;
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  // Installed once the main window is up, so only messages from opening and reading the window
  // under test are collected.
  const QtMessageHandler previous = qInstallMessageHandler(keepWarnings);
  filterQtWarnings();
  QWidget* window = open(which);
  QVERIFY(window);
  QVERIFY(QTest::qWaitForWindowExposed(window));
  // After a new run the grammar line's note and button take room too.
  QVERIFY(runWith(form, leftmostButton(form)));
  // Lets pending layout requests from the run take effect before the least size is read.
  QCoreApplication::processEvents();

  const QSize least = window->minimumSizeHint();
  // The height limit works out at 728: a window of 1024x728 passes and one of 1024x729 fails, with
  // its size in the message.
  QVERIFY2(least.width() <= 1024 && least.height() <= 768 - 40,
           qPrintable(QStringLiteral("%1x%2").arg(least.width()).arg(least.height())));
  const QStringList missing = unreadable(window);
  QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QStringLiteral("; "))));
  readAll(QAccessible::queryAccessibleInterface(window));
  // Put back only after the accessible tree has been walked, since that walk is what brings out
  // the warnings checked next.
  qInstallMessageHandler(previous);
  QVERIFY2(warnings().isEmpty(), qPrintable(warnings().join(u'\n')));
  QVERIFY2(fixture_.reporter.empty(), qPrintable(fixture_.reporter.faults.join(u'\n')));
  // The main window stays open because the following rows open their windows from it.
  if (window != &form) window->close();
}

// The generated main() creates the QApplication before the test object, which the fixture member
// needs because it holds widgets.
QTEST_MAIN(AllWindowsTest)
#include "tst_all_windows.moc"
