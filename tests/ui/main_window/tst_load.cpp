// Loading a grammar file: the lines go through the result list, so before any
// run they are visited in file order and after a run in sorted order; a bad
// rule line leaves a half-loaded grammar; the file dialog's settings.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QListView>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "tests/ui/form_test_support.h"
#include "ui/workbench/workbench_menu.h"

using namespace chaingen::ui;
using namespace chaingen::ui::testing;

// Loads grammar files into a real main window and checks what reaches the list, the rule grid, the
// fields and the shared grammar state. Files are written by write() into a directory that init()
// renews before each test, and loadFile() is called directly unless the dialog itself is under
// test. The list is part of the loading path, so its sorting after a run changes the order in
// which lines take effect. For the dialog tests a timer has to be armed before the click on the
// load button, because the click returns only when the dialog has closed.
class LoadTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void loadsInListOrder_data();
  void loadsInListOrder();
  void fieldsTakeLoadedValuesWhole();
  void missingKeysComeFromTheSharedState();
  void badRuleLineLeavesHalfLoadedGrammar_data();
  void badRuleLineLeavesHalfLoadedGrammar();
  void onlyTwentyRulesReachTheGrid();
  void unreadableFileChangesNothing();
  void namedPipeIsRefusedAtOnce_data();
  void namedPipeIsRefusedAtOnce();
  void loadedGrammarRuns();
  void dialogAsksForAnExistingTextFile();
  void noFileDialogDuringARun();
  void nothingOfTheDialogOutlivesIt();

 private:
  QString write(const QString& name, const QByteArray& bytes);

  std::unique_ptr<QTemporaryDir> dir_;
};

// The old directory is deleted with its files when the pointer is replaced, so no test sees
// another's files.
void LoadTest::init() {
  dir_ = std::make_unique<QTemporaryDir>();
  QVERIFY(dir_->isValid());
}

QString LoadTest::write(const QString& name, const QByteArray& bytes) {
  QFile file(dir_->filePath(name));
  // A failed open gives an empty path, so the test that asked for the file fails on what it
  // expected to be loaded.
  if (!file.open(QIODevice::WriteOnly)) return {};
  file.write(bytes);
  return file.fileName();
}

// The last line end adds no item: the seven lines give seven entries in the list, with no blank
// one after them.
static const QByteArray kSampleFile = "VN=SA\r\nVT=ab\r\nS0=S\r\nS=bS\r\nS=aA\r\nA=aA\r\nA=a\r\n";

void LoadTest::loadsInListOrder_data() {
  QTest::addColumn<bool>("afterRun");
  QTest::addColumn<QByteArray>("bytes");
  QTest::addColumn<QStringList>("listed");
  QTest::addColumn<QStringList>("rules");

  const QStringList fileOrder = {"VN=SA", "VT=ab", "S0=S", "S=bS", "S=aA", "A=aA", "A=a"};
  // In byte order '0' comes before '=', so "S0=S" sorts ahead of the S rules, and both A rules
  // come before it.
  const QStringList sorted = {"A=a", "A=aA", "S0=S", "S=aA", "S=bS", "VN=SA", "VT=ab"};
  QTest::newRow("before a run: file order")
      << false << kSampleFile << fileOrder << QStringList({"S/bS", "S/aA", "A/aA", "A/a"});
  // Sorting changes the grid too: the rules arrive as A, A, S, S although the file has S, S, A, A.
  QTest::newRow("after a run: sorted order")
      << true << kSampleFile << sorted << QStringList({"A/a", "A/aA", "S/aA", "S/bS"});
  QByteArray loneCr = kSampleFile;
  loneCr.replace("\r\n", "\r");
  QTest::newRow("lone CR line ends")
      << false << loneCr << fileOrder << QStringList({"S/bS", "S/aA", "A/aA", "A/a"});
  // There is no line end after the last line, which must still be read. Without rule lines the
  // grid ends up empty, and the sample rules it opened with are gone.
  QTest::newRow("key lines only") << false << QByteArray("VN=SA\nVT=ab\nS0=S")
                                  << fileOrder.mid(0, 3) << QStringList();
}

void LoadTest::loadsInListOrder() {
  QFETCH(bool, afterRun);
  QFETCH(QByteArray, bytes);
  QFETCH(QStringList, listed);
  QFETCH(QStringList, rules);

  FormFixture fixture;
  MainWindow& form = *fixture.form;
  if (afterRun) QVERIFY(runWith(form, rightmostButton(form)));
  // These texts match nothing in the file, so the values checked below can only have come from
  // loading.
  nonterminalsField(form)->setText("X");
  terminalsField(form)->setText("y");
  startSymbolField(form)->setText("Z");

  form.loadFile(write("grammar.txt", bytes));
  QVERIFY(fixture.reporter.empty());
  QCOMPARE(listItems(*form.resultModel()), listed);
  QCOMPARE(resultList(form)->model()->rowCount(), listed.size());
  QCOMPARE(gridRules(*ruleGrid(form)), rules);
  QCOMPARE(ruleGrid(form)->cell(0, 0), QString("Нетерминал"));
  QCOMPARE(ruleGrid(form)->cell(1, 0), QString(" Вывод"));
  QCOMPARE(nonterminalsField(form)->text(), QString("SA"));
  QCOMPARE(terminalsField(form)->text(), QString("ab"));
  QCOMPARE(startSymbolField(form)->text(), QString("S"));
  // Loading never touches the empty symbol, the length or the depth.
  QCOMPARE(emptySymbolField(form)->text(), QString("#"));
  QCOMPARE(chainLengthField(form)->text(), QString("5"));
  QCOMPARE(depthField(form)->text(), QString("10"));
  // The label still tells the count of the last run, 10, although the list now holds the lines of
  // the file.
  QCOMPARE(chainCountLabel(form)->text(), QString(afterRun ? "10" : "0"));
}

void LoadTest::fieldsTakeLoadedValuesWhole() {
  FormFixture fixture;
  MainWindow& form = *fixture.form;
  // Typing is limited to 8, 8 and 1 characters in these fields, but loading is not: both alphabets
  // come in with 11 characters and the start symbol with 2. The space after "VT=" belongs to the
  // value and is kept.
  form.loadFile(write("long.txt", "VN=SABCDEFGHIJ\nVT= abcdefghij\nS0=SA\nS=a\n"));
  QVERIFY(fixture.reporter.empty());
  QCOMPARE(nonterminalsField(form)->text(), QString("SABCDEFGHIJ"));
  QCOMPARE(terminalsField(form)->text(), QString(" abcdefghij"));
  QCOMPARE(startSymbolField(form)->text(), QString("SA"));
  // The shared state has the new value already, before any run.
  QCOMPARE(form.grammarState().Nonterminals, std::string("SABCDEFGHIJ"));
}

void LoadTest::missingKeysComeFromTheSharedState() {
  FormFixture fixture;
  MainWindow& form = *fixture.form;
  nonterminalsField(form)->setText("XY");  // typed, but never read by a run
  // With no VN or S0 line in the file, those fields are filled from the shared state, which still
  // says SA and S. The typed XY is overwritten.
  form.loadFile(write("rules.txt", "VT=cd\nS=c\n"));
  QVERIFY(fixture.reporter.empty());
  QCOMPARE(nonterminalsField(form)->text(), QString("SA"));
  QCOMPARE(terminalsField(form)->text(), QString("cd"));
  QCOMPARE(startSymbolField(form)->text(), QString("S"));
}

void LoadTest::badRuleLineLeavesHalfLoadedGrammar_data() {
  QTest::addColumn<bool>("afterRun");
  QTest::addColumn<QByteArray>("bytes");
  QTest::addColumn<QStringList>("listed");
  QTest::addColumn<QStringList>("rules");
  QTest::addColumn<std::string>("nonterminals");

  // Lines are taken one by one until "SaA" fails. By then VN is in the state and one rule in the
  // grid, while the last line is not reached.
  QTest::newRow("no = in second place")
      << false << QByteArray("VN=XY\nS=aA\nSaA\nA=a\n")
      << QStringList({"VN=XY", "S=aA", "SaA", "A=a"}) << QStringList({"S/aA"}) << std::string("XY");
  // A blank line counts as a bad rule. The VN line after it is not reached, so the state keeps SA.
  QTest::newRow("blank line before a run")
      << false << QByteArray("S=aA\n\nVN=XY\n") << QStringList({"S=aA", "", "VN=XY"})
      << QStringList({"S/aA"}) << std::string("SA");
  // The run has left the list sorted, and the empty line sorts first. Loading stops before it has
  // taken anything, yet the old rules have been cleared from the grid.
  QTest::newRow("blank line after a run stops at once")
      << true << QByteArray("VN=XY\nS=aA\n\nA=a\n") << QStringList({"", "A=a", "S=aA", "VN=XY"})
      << QStringList() << std::string("SA");
}

void LoadTest::badRuleLineLeavesHalfLoadedGrammar() {
  QFETCH(bool, afterRun);
  QFETCH(QByteArray, bytes);
  QFETCH(QStringList, listed);
  QFETCH(QStringList, rules);
  QFETCH(std::string, nonterminals);

  FormFixture fixture;
  MainWindow& form = *fixture.form;
  if (afterRun) QVERIFY(runWith(form, leftmostButton(form)));
  form.loadFile(write("bad.txt", bytes));
  QCOMPARE(fixture.reporter.errors,
           QStringList({"Ошибка в правиле, отсутствует символ = после нетерминального символа"}));
  // The reporter keeps two kinds apart: a bad line goes to errors, while a file that cannot be
  // opened goes to raised.
  QVERIFY(fixture.reporter.raised.isEmpty());
  QCOMPARE(listItems(*form.resultModel()), listed);
  QCOMPARE(gridRules(*ruleGrid(form)), rules);
  QCOMPARE(form.grammarState().Nonterminals, nonterminals);
  // The fields keep their texts: they are what the next run reads.
  QCOMPARE(nonterminalsField(form)->text(), QString("SA"));
  QCOMPARE(terminalsField(form)->text(), QString("ab"));
  QCOMPARE(startSymbolField(form)->text(), QString("S"));
}

void LoadTest::onlyTwentyRulesReachTheGrid() {
  QByteArray bytes = "VN=S\nVT=abcdefghijklmnopqrstuvwxyz\n";
  QStringList expected;
  // The letters a to v make 22 rules. The grid has 20 rows, so the rules for u and v are dropped
  // without a message.
  for (char c = 'a'; c <= 'v'; ++c) {
    bytes += QByteArray("S=") + c + '\n';
    if (expected.size() < 20) expected << QString("S/") + QChar(c);
  }
  FormFixture fixture;
  MainWindow& form = *fixture.form;
  form.loadFile(write("many.txt", bytes));
  QVERIFY(fixture.reporter.empty());
  QCOMPARE(gridRules(*ruleGrid(form)), expected);
  QCOMPARE(ruleGrid(form)->rowCount(), 20);
}

void LoadTest::unreadableFileChangesNothing() {
  FormFixture fixture;
  MainWindow& form = *fixture.form;
  form.loadFile(write("grammar.txt", kSampleFile));
  const QStringList before = listItems(*form.resultModel());
  // The edit makes the grid differ from the file loaded before, so a grid that was cleared or
  // filled again would show.
  ruleGrid(form)->setCell(1, 1, "ab");

  const QString missing = dir_->filePath("missing.txt");
  form.loadFile(missing);
  QCOMPARE(fixture.reporter.raised.size(), 1);
  QVERIFY(fixture.reporter.raised.front().startsWith("Cannot open file "));
  QVERIFY(fixture.reporter.raised.front().contains("missing.txt"));
  QVERIFY(fixture.reporter.errors.isEmpty());
  QCOMPARE(listItems(*form.resultModel()), before);
  QCOMPARE(ruleGrid(form)->cell(1, 1), QString("ab"));
}

// A named pipe whose writer never writes would keep the window waiting for
// good: only regular files are read. The writer here gives up after a few
// seconds, so a window that waits fails the test instead of hanging it.
void LoadTest::namedPipeIsRefusedAtOnce_data() {
  QTest::addColumn<bool>("compare");
  QTest::newRow("loading") << false;
  QTest::newRow("comparing with a grammar file") << true;
}

void LoadTest::namedPipeIsRefusedAtOnce() {
  QFETCH(bool, compare);
  const QString pipe = dir_->filePath("pipe.txt");
  const QByteArray pipeName = QFile::encodeName(pipe);
  QCOMPARE(::mkfifo(pipeName.constData(), 0600), 0);
  // On Linux, opening a pipe for both reading and writing does not block, though no reader exists
  // yet. While this end stays open, a reader can open the pipe but gets neither data nor end of
  // file.
  const int writer = ::open(pipeName.constData(), O_RDWR | O_CLOEXEC);
  QVERIFY(writer >= 0);
  std::atomic<bool> done{false};
  std::thread givesUp([writer, &done] {
    // Thirty waits of 100 ms keep the writer for about 3 seconds, longer than the 2 seconds
    // allowed below. Closing it then gives a waiting reader its end of file.
    for (int tenth = 0; tenth < 30 && !done.load(); ++tenth)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ::close(writer);
  });

  FormFixture fixture;
  MainWindow& form = *fixture.form;
  ruleGrid(form)->setCell(1, 1, "ab");
  QElapsedTimer clock;
  clock.start();
  if (compare)
    form.findChild<WorkbenchMenu*>()->compareWithFile(pipe);
  else
    form.loadFile(pipe);
  const qint64 waited = clock.elapsed();
  // The thread is stopped and joined before the next check. A failing check returns from the
  // function, and destroying a thread that is still joinable ends the whole program.
  done.store(true);
  givesUp.join();
  QVERIFY2(waited < 2000, qPrintable(QString("waited %1 ms").arg(waited)));
  // The main window's own message, or the comparison's, with the file's name in «».
  QCOMPARE(compare ? fixture.reporter.faults : fixture.reporter.raised,
           QStringList({compare ? QString("Грамматику можно загрузить только из обычного файла: "
                                          "«%1»")
                                      .arg(QFileInfo(pipe).fileName())
                                : "Грамматику можно загрузить только из обычного файла: " + pipe}));
  QCOMPARE(ruleGrid(form)->cell(1, 1), QString("ab"));
  // The refusal comes before the list is touched.
  QCOMPARE(form.resultModel()->count(), 0);
}

void LoadTest::loadedGrammarRuns() {
  FormFixture fixture;
  MainWindow& form = *fixture.form;
  form.loadFile(write("anbn.txt", "VN=S\nVT=ab\nS0=S\nS=aSb\nS=#\n"));
  QVERIFY(fixture.reporter.empty());
  QVERIFY(runWith(form, leftmostButton(form)));
  QVERIFY(fixture.reporter.empty());
  // Length 5 admits the empty chain, shown as "#", then "ab" and "aabb". The next one, "aaabbb",
  // has 6 symbols. '#' sorts before the letters, and "aabb" before "ab".
  QCOMPARE(listItems(*form.resultModel()), QStringList({"#", "aabb", "ab"}));
  QCOMPARE(chainCountLabel(form)->text(), QString("3"));
}

// What the file dialog showed when it came up.
struct DialogSeen {
  bool shown = false;
  // This default and the next differ from what the test expects, so a dialog that was not looked
  // at cannot pass for a correct one.
  QFileDialog::FileMode fileMode = QFileDialog::AnyFile;
  QFileDialog::AcceptMode acceptMode = QFileDialog::AcceptSave;
  QStringList nameFilters;
  QString directory;
  QString nameBox;
  QStringList selectedFiles;
};

// Once `Load` shows its file dialog, notes what it shows and either chooses
// `choose` or cancels.
static void answerFileDialog(DialogSeen& seen, const QString& choose = {}) {
  // The timer fires inside the dialog's own event loop, while the click that opened it is still
  // waiting. `seen` is held by reference and must live until then, but `choose` is copied.
  QTimer::singleShot(0, [&seen, choose] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!dialog) {
      // Starts a new timer and returns, so the event loop gets its turn to bring the dialog up
      // between two tries.
      answerFileDialog(seen, choose);  // not up yet
      return;
    }
    seen.shown = true;
    seen.fileMode = dialog->fileMode();
    seen.acceptMode = dialog->acceptMode();
    seen.nameFilters = dialog->nameFilters();
    // The temporary directory may be reached through a symbolic link, so both sides are compared
    // as canonical paths.
    seen.directory = dialog->directory().canonicalPath();
    // "fileNameEdit" is the object name Qt gives the name box in its own, non-native file dialog.
    if (auto* name = dialog->findChild<QLineEdit*>("fileNameEdit")) seen.nameBox = name->text();
    seen.selectedFiles = dialog->selectedFiles();
    if (choose.isEmpty()) {
      dialog->reject();
    } else {
      // As a user types it into the name box.
      if (auto* name = dialog->findChild<QLineEdit*>("fileNameEdit")) name->setText(choose);
      // accept() is protected in QFileDialog but public in QDialog. The call is virtual, so the
      // file dialog's own checks of the name still run.
      static_cast<QDialog*>(dialog)->accept();
    }
  });
}

void LoadTest::dialogAsksForAnExistingTextFile() {
  const QString oldCurrent = QDir::currentPath();
  // The first dialog is expected to open in the working directory, so it is moved to where the
  // sample file lies.
  QVERIFY(QDir::setCurrent(dir_->path()));
  const QString path = write("sample.txt", kSampleFile);

  FormFixture fixture;
  MainWindow& form = *fixture.form;
  form.show();
  ruleGrid(form)->setCell(1, 1, "ab");

  // Cancel changes nothing.
  DialogSeen first;
  answerFileDialog(first);
  loadButton(form)->click();
  QVERIFY(first.shown);
  QCOMPARE(first.fileMode, QFileDialog::ExistingFile);
  QCOMPARE(first.acceptMode, QFileDialog::AcceptOpen);
  QCOMPARE(first.nameFilters, QStringList({"Text files (*.txt)"}));
  QCOMPARE(first.directory, QDir(dir_->path()).canonicalPath());
  QCOMPARE(form.resultModel()->count(), 0);
  QCOMPARE(ruleGrid(form)->cell(1, 1), QString("ab"));

  // A chosen file is loaded.
  DialogSeen second;
  answerFileDialog(second, path);
  loadButton(form)->click();
  QVERIFY(second.shown);
  QCOMPARE(gridRules(*ruleGrid(form)), QStringList({"S/bS", "S/aA", "A/aA", "A/a"}));
  // The list gets all seven lines of the file, the grid only the four rules.
  QCOMPARE(form.resultModel()->count(), 7);

  // The next time the dialog holds the file chosen before.
  DialogSeen third;
  answerFileDialog(third);
  loadButton(form)->click();
  QVERIFY(third.shown);
  QCOMPARE(third.nameBox, QString("sample.txt"));
  QCOMPARE(third.selectedFiles, QStringList({path}));
  // Cancelling the third dialog leaves the list loaded the second time.
  QCOMPARE(form.resultModel()->count(), 7);
  QVERIFY(fixture.reporter.empty());
  // The working directory belongs to the whole process, so it is put back for the tests that
  // follow.
  QDir::setCurrent(oldCurrent);
}

// The run's state comes back when it ends, and a progress dialog must not
// come up over the file dialog: loading waits for the run.
void LoadTest::noFileDialogDuringARun() {
  FormFixture fixture;
  MainWindow& form = *fixture.form;
  form.show();
  startEndlessRun(form);
  QVERIFY(form.isGenerating());
  bool shownDuringRun = false;
  // Armed before the click. Should a dialog come up, the click would not return by itself; the
  // timer closes it and notes that it was there.
  QTimer::singleShot(200, [&shownDuringRun] {
    if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
      shownDuringRun = true;
      dialog->reject();
    }
  });
  loadButton(form)->click();
  // Waits past the 200 ms of the timer, so the flag is read only after the timer has looked.
  QTest::qWait(300);
  QVERIFY(!shownDuringRun);

  // Connected before the cancel, so the end of the run cannot be missed.
  QSignalSpy finished(&form, &MainWindow::runFinished);
  form.cancelRun();
  QVERIFY(finished.wait(20000));
  DialogSeen seen;
  answerFileDialog(seen);
  loadButton(form)->click();
  // The same button works again once the run has ended, so it was the run that held the dialog
  // back.
  QVERIFY(seen.shown);
  QVERIFY(fixture.reporter.empty());
}

// Typing a name and pressing Enter at once: the name box's completion popup,
// which comes up as soon as the directory has been read, must go with the
// dialog, or it stays over the window and swallows the next click.
void LoadTest::nothingOfTheDialogOutlivesIt() {
  const QString oldCurrent = QDir::currentPath();
  QVERIFY(QDir::setCurrent(dir_->path()));
  // Three names with a common beginning give the completion popup something to offer while
  // "sample.txt" is typed.
  for (const char* name : {"sample.txt", "sample2.txt", "samples.txt"}) write(name, kSampleFile);

  FormFixture fixture;
  MainWindow& form = *fixture.form;
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  bool accepted = false;
  // The function holds itself by reference to be able to start again. That works because the click
  // below does not return before the dialog has closed, so the local is still alive.
  std::function<void()> typeName = [&accepted, &typeName] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    auto* name = dialog ? dialog->findChild<QLineEdit*>("fileNameEdit") : nullptr;
    if (!name) {
      QTimer::singleShot(0, typeName);
      return;
    }
    connect(dialog, &QDialog::accepted, [&accepted] { accepted = true; });
    QTest::keyClicks(name, "sample.txt");
    QTest::keyClick(name, Qt::Key_Return);
    // Should Enter not have chosen the file, fail instead of waiting.
    QTimer::singleShot(5000, dialog, &QDialog::reject);
  };
  // Must come before the click, which blocks while the dialog is open.
  QTimer::singleShot(0, typeName);
  loadButton(form)->click();
  QVERIFY(accepted);
  QCOMPARE(gridRules(*ruleGrid(form)), QStringList({"S/bS", "S/aA", "A/aA", "A/a"}));
  // A popup that comes up late, after the directory has been read, gets a second to appear before
  // the checks.
  QTest::qWait(1000);
  QVERIFY(!QApplication::activePopupWidget());
  // Catches any other window left on the screen as well, and names it in the failure.
  for (QWidget* window : QApplication::topLevelWidgets())
    QVERIFY2(window == &form || !window->isVisible(), qPrintable(window->objectName()));
  // The dialog is not merely hidden: the form no longer has it as a child.
  QVERIFY(!form.findChild<QFileDialog*>(QStringLiteral("OpenDialog1")));
  QVERIFY(fixture.reporter.empty());
  QDir::setCurrent(oldCurrent);
}

QTEST_MAIN(LoadTest)
#include "tst_load.moc"
