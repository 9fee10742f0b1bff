// The pushdown automaton window (pda_window.h): its three tabs, the
// conversions, the file and the run stepped through.
#include "ui/pushdown/pda_window.h"

#include <QAction>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSaveFile>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "grammar/automata/pda_acceptance.h"
#include "grammar/automata/pda_determinism.h"
#include "grammar/automata/pda_dot.h"
#include "grammar/automata/pda_file.h"
#include "grammar/automata/pda_from_grammar.h"
#include "grammar/core/text.h"
#include "grammar/core/workbench_grammar.h"
#include "ui/common/background_job.h"
#include "ui/common/error_reporting.h"
#include "ui/common/grammar_line.h"
#include "ui/parsing/automaton_view.h"
#include "ui/pushdown/pda_texts.h"

namespace chaingen::ui {

namespace texts = pda_texts;

namespace {

QString fromStd(const std::string& text) { return QString::fromStdString(text); }

// Goes through UTF-8 rather than a single QChar, which could not hold a code point above U+FFFF;
// such a symbol becomes a surrogate pair in the QString.
QString symbolText(char32_t symbol) {
  std::string text;
  appendUtf8(text, symbol);
  return fromStd(text);
}

QPushButton* button(const QString& text, const char* name, QWidget* parent) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(QString::fromLatin1(name));
  return b;
}

}  // namespace

// The grammar in two forms: `state` is what the grammar line is given, `workbench` is what both
// constructions read. setGrammar fills the two together, so they describe the same grammar.
struct PdaWindow::Grammar {
  GrammarState state;
  WorkbenchGrammar workbench;
};

// Builds the widgets first, then the layouts and connections. The three make…Tab calls set member
// pointers that showAutomaton uses without checking, so they have to run before it.
PdaWindow::PdaWindow(ErrorReporter* reporter, QWidget* parent)
    : QWidget(parent, Qt::Window), reporter_(reporter) {
  setWindowTitle(texts::kTitle);
  setObjectName(QStringLiteral("pdaWindow"));
  grammarLine_ = new GrammarLine(this);
  topDown_ = button(texts::kTopDown, "topDownButton", this);
  bottomUp_ = button(texts::kBottomUp, "bottomUpButton", this);
  auto* open = button(texts::kOpen, "openButton", this);
  save_ = button(texts::kSave, "saveButton", this);
  // The shortcut belongs to the button, so it does nothing while showAutomaton keeps the button
  // disabled for want of an automaton.
  save_->setShortcut(QKeySequence::Save);
  toEmptyStack_ = button(texts::kToEmptyStack, "toEmptyStackButton", this);
  toFinalState_ = button(texts::kToFinalState, "toFinalStateButton", this);
  summary_ = new QLabel(texts::kNoAutomaton, this);
  summary_->setObjectName(QStringLiteral("summaryLabel"));
  summary_->setWordWrap(true);
  tabs_ = new QTabWidget(this);
  tabs_->setObjectName(QStringLiteral("pdaTabs"));
  tabs_->setAccessibleName(texts::kTitle);
  tabs_->addTab(makeTableTab(), texts::kTransitionsTab);
  tabs_->addTab(makeGraphTab(), texts::kGraphTab);
  tabs_->addTab(makeRunTab(), texts::kRunTab);
  job_ = new BackgroundJob(this, texts::kTitle, texts::kRunning);

  auto* buttons = new QHBoxLayout;
  // `open` stays a local because its state never changes: a file can be opened with or without a
  // grammar or an automaton.
  for (QPushButton* b : {topDown_, bottomUp_, open, save_}) buttons->addWidget(b);
  buttons->addStretch();
  auto* modes = new QHBoxLayout;
  modes->addWidget(toEmptyStack_);
  modes->addWidget(toFinalState_);
  modes->addStretch();
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(grammarLine_);
  layout->addLayout(buttons);
  layout->addLayout(modes);
  layout->addWidget(summary_);
  layout->addWidget(tabs_, 1);

  connect(topDown_, &QPushButton::clicked, this, [this] { buildFromGrammar(true); });
  connect(bottomUp_, &QPushButton::clicked, this, [this] { buildFromGrammar(false); });
  connect(open, &QPushButton::clicked, this, &PdaWindow::askOpen);
  connect(save_, &QPushButton::clicked, this, &PdaWindow::askSave);
  connect(toEmptyStack_, &QPushButton::clicked, this, &PdaWindow::convertToEmptyStack);
  connect(toFinalState_, &QPushButton::clicked, this, &PdaWindow::convertToFinalState);
  connect(grammarLine_, &GrammarLine::takeRequested, this, &PdaWindow::grammarRequested);
  connect(job_, &BackgroundJob::failed, this, &PdaWindow::report);
  resize(900, 640);
  // There is neither a grammar nor an automaton yet, so this disables the build, save, conversion
  // and run buttons and leaves the "no automaton" text.
  showAutomaton();
}

// The completion of a run writes to this window through its captured `this`, so the job is given
// up before the members are destroyed. Defined here, where Grammar is a complete type, as its
// unique_ptr needs for deletion.
PdaWindow::~PdaWindow() { job_->abandon(); }

// The table is made without a parent; addTab takes it over. The six headers must stay in the order
// of the `cells` array in showAutomaton.
QWidget* PdaWindow::makeTableTab() {
  table_ = new QTableWidget(0, 6);
  table_->setObjectName(QStringLiteral("transitionTable"));
  table_->setAccessibleName(texts::kTransitionsTab);
  table_->setHorizontalHeaderLabels(
      {texts::kFrom, texts::kRead, texts::kPop, texts::kTo, texts::kPush, texts::kOrigin});
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->horizontalHeader()->setStretchLastSection(true);
  table_->verticalHeader()->setVisible(false);
  return table_;
}

QWidget* PdaWindow::makeGraphTab() {
  auto* page = new QWidget;
  view_ = new AutomatonView(page);
  view_->setAccessibleName(texts::kGraphTab);
  graphStatus_ = new QLabel(page);
  graphStatus_->setObjectName(QStringLiteral("graphStatus"));
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(graphStatus_);
  layout->addWidget(view_, 1);
  return page;
}

QWidget* PdaWindow::makeRunTab() {
  auto* page = new QWidget;
  auto* chainLabel = new QLabel(texts::kChain, page);
  chain_ = new QLineEdit(page);
  chain_->setObjectName(QStringLiteral("chainEdit"));
  chain_->setAccessibleName(texts::kChain);
  chainLabel->setBuddy(chain_);
  runButton_ = button(texts::kRun, "runButton", page);
  back_ = button(texts::kBack, "backButton", page);
  forward_ = button(texts::kForward, "forwardButton", page);
  // Alt+← and Alt+→ step anywhere in the window, as the buttons' tooltips say.
  for (auto [key, target] : {std::pair{Qt::Key_Left, back_}, std::pair{Qt::Key_Right, forward_}}) {
    auto* action = new QAction(this);
    action->setShortcut(QKeySequence(Qt::ALT | key));
    action->setShortcutContext(Qt::WindowShortcut);
    addAction(action);
    target->setToolTip(action->shortcut().toString(QKeySequence::NativeText));
    // QPushButton::click does nothing on a disabled button, so the keys stop at the first and the
    // last step exactly as the mouse does.
    connect(action, &QAction::triggered, target, &QPushButton::click);
  }
  step_ = new QLabel(page);
  step_->setObjectName(QStringLiteral("stepLabel"));
  input_ = new QLabel(page);
  input_->setObjectName(QStringLiteral("inputLabel"));
  verdict_ = new QLabel(page);
  verdict_->setObjectName(QStringLiteral("verdictLabel"));
  verdict_->setWordWrap(true);
  configurations_ = new QListWidget(page);
  configurations_->setObjectName(QStringLiteral("configurationList"));
  configurations_->setAccessibleName(texts::kRunTab);
  auto* stackCaption = new QLabel(texts::kStack, page);
  stack_ = new QListWidget(page);
  stack_->setObjectName(QStringLiteral("stackList"));
  stack_->setAccessibleName(texts::kStack);
  stack_->setMaximumWidth(160);
  stackCaption->setBuddy(stack_);

  auto* controls = new QHBoxLayout;
  controls->addWidget(chainLabel);
  controls->addWidget(chain_, 1);
  for (QPushButton* b : {runButton_, back_, forward_}) controls->addWidget(b);
  auto* stackColumn = new QVBoxLayout;
  stackColumn->addWidget(stackCaption);
  stackColumn->addWidget(stack_, 1);
  auto* body = new QHBoxLayout;
  body->addWidget(configurations_, 1);
  body->addLayout(stackColumn);
  auto* layout = new QVBoxLayout(page);
  layout->addLayout(controls);
  layout->addWidget(step_);
  layout->addWidget(input_);
  layout->addLayout(body, 1);
  layout->addWidget(verdict_);

  connect(runButton_, &QPushButton::clicked, this, &PdaWindow::run);
  connect(chain_, &QLineEdit::returnPressed, this, &PdaWindow::run);
  connect(back_, &QPushButton::clicked, this, &PdaWindow::stepBack);
  connect(forward_, &QPushButton::clicked, this, &PdaWindow::stepForward);
  // The row is -1 when the list is cleared, and it equals current_ when showStep itself has moved
  // the selection. Skipping both leaves the rows the user picks and keeps showStep from calling
  // itself again.
  connect(configurations_, &QListWidget::currentRowChanged, this, [this](int row) {
    if (row >= 0 && row != current_) showStep(row);
  });
  return page;
}

// Works on a local object and replaces grammar_ only after the input has been read without a
// fault; on a fault the earlier grammar, its line and the buttons stay as they were. The automaton
// shown is not rebuilt.
void PdaWindow::setGrammar(const RunInput& input) {
  auto grammar = std::make_unique<Grammar>();
  if (readGrammar(input, grammar->state)) return;
  grammar->workbench = lowerGrammar(grammar->state, &input);
  // Has to come before the move below, which leaves the local pointer null.
  grammarLine_->setGrammar(grammar->state);
  grammar_ = std::move(grammar);
  showAutomaton();
}

void PdaWindow::markOutOfDate() { grammarLine_->markOutOfDate(); }

void PdaWindow::buildFromGrammar(bool topDown) {
  if (!grammar_) return;
  setAutomaton(topDown ? topDownAutomaton(grammar_->workbench)
                       : bottomUpAutomaton(grammar_->workbench));
}

// The one way a new automaton gets into the window, whether built, converted or opened. The moves
// of a run are indices into the transitions of the automaton it ran on, so the running job is
// abandoned and the old result dropped together with the old automaton.
void PdaWindow::setAutomaton(PushdownAutomaton automaton) {
  job_->abandon();
  automaton_ = std::make_unique<PushdownAutomaton>(std::move(automaton));
  runResult_ = {};
  // Goes with the emptied result: drawGraph uses any current_ of 0 or more as an index into the
  // computation.
  current_ = -1;
  showAutomaton();
}

// Refills the window from grammar_ and automaton_. The run's widgets are emptied and the step
// buttons disabled in either case; without an automaton it stops after that, before anything
// dereferences the pointer.
void PdaWindow::showAutomaton() {
  const bool has = automaton_ != nullptr;
  topDown_->setEnabled(grammar_ != nullptr);
  bottomUp_->setEnabled(grammar_ != nullptr);
  for (QWidget* w : {static_cast<QWidget*>(save_), static_cast<QWidget*>(toEmptyStack_),
                     static_cast<QWidget*>(toFinalState_), static_cast<QWidget*>(runButton_)}) {
    w->setEnabled(has);
  }
  configurations_->clear();
  stack_->clear();
  step_->clear();
  input_->clear();
  verdict_->clear();
  back_->setEnabled(false);
  forward_->setEnabled(false);
  table_->setRowCount(0);
  if (!has) {
    summary_->setText(texts::kNoAutomaton);
    graphStatus_->clear();
    return;
  }
  const PushdownAutomaton& a = *automaton_;
  const std::vector<PdaConflict> conflicts = determinismConflicts(a);
  // The summary has room for one line, so it takes the first of the determinism description, which
  // must therefore not be empty.
  summary_->setText(texts::kSummary.arg(a.states.size())
                        .arg(a.transitions.size())
                        .arg(a.acceptance == PdaAcceptance::kEmptyStack ? texts::kByEmptyStack
                                                                        : texts::kByFinalState)
                        .arg(fromStd(describeDeterminism(a, conflicts).front())));
  table_->setRowCount(static_cast<int>(a.transitions.size()));
  for (int row = 0; row < table_->rowCount(); ++row) {
    const PdaTransition& t = a.transitions[static_cast<std::size_t>(row)];
    // One row in header order. A move that reads no input has no value in `input` and is shown
    // with the automaton's own empty symbol instead of a blank cell.
    const QString cells[] = {
        fromStd(a.states[t.from]), symbolText(t.input.value_or(a.empty)), symbolText(t.pop),
        fromStd(a.states[t.to]),   fromStd(a.symbolsText(t.push)),        fromStd(t.origin)};
    for (int column = 0; column < 6; ++column) {
      table_->setItem(row, column, new QTableWidgetItem(cells[column]));
    }
  }
  drawGraph();
}

// Needs an automaton. Called after each change of automaton and on every step, since the filled
// state is part of the DOT text and moving it means a new layout.
void PdaWindow::drawGraph() {
  const PushdownAutomaton& a = *automaton_;
  // The limit is inclusive: 150 transitions are still laid out, 151 give only the message with
  // their number.
  if (a.transitions.size() > static_cast<std::size_t>(kLargestDrawn)) {
    graphStatus_->setText(texts::kTooLargeToDraw.arg(a.transitions.size()));
    return;
  }
  // Stays empty while no step is shown, and then no state is passed on to be marked.
  std::optional<std::uint32_t> marked;
  if (current_ >= 0) marked = runResult_.computation[static_cast<std::size_t>(current_)].state;
  if (!view_->setDot(QByteArray::fromStdString(pdaDot(a, marked)))) {
    graphStatus_->setText(texts::kLayoutFailed);
    return;
  }
  graphStatus_->clear();
}

// Starts the search and returns; the widgets change later, in the completion. A call made during
// another run is ignored, not queued.
void PdaWindow::run() {
  if (!automaton_ || job_->busy()) return;
  std::u32string chain = decodeUtf8(chain_->text().toStdString());
  // The empty chain may be typed as the automaton's empty symbol. If that symbol is "ε", the text
  // "ε" runs as a chain of length 0, while "aε" is passed on unchanged.
  if (chain == std::u32string(1, automaton_->empty)) chain.clear();
  // The search works on a copy, because the window's automaton may be replaced while it runs.
  const PushdownAutomaton automaton = *automaton_;
  // Two stages: the outer function searches using only its copies and the control, and the
  // function it returns carries the result into the members and widgets. Nothing of the window may
  // be touched in the outer part, which runs off the GUI thread.
  job_->start([this, automaton, chain](const RunControl& control) -> BackgroundJob::Completion {
    PdaRun result = runPda(automaton, chain, kDefaultMaxSteps, control);
    return [this, result = std::move(result), chain]() mutable {
      runResult_ = std::move(result);
      runChain_ = chain;
      current_ = -1;
      // Index 2 is the run tab, by the order of the addTab calls in the constructor.
      tabs_->setCurrentIndex(2);
      configurations_->clear();
      const PushdownAutomaton& a = *automaton_;
      const std::vector<std::string> lines = runLines(a, runChain_, runResult_);
      // The last line is the verdict, the ones before it are configurations: of 4 lines, rows 0 to
      // 2 get the first three and the verdict label the fourth. Writing i + 1 < size also keeps an
      // empty vector from wrapping the unsigned size below zero.
      for (std::size_t i = 0; i + 1 < lines.size(); ++i)
        configurations_->addItem(fromStd(lines[i]));
      verdict_->setText(runResult_.verdict == PdaVerdict::kCancelled ? texts::kCancelled
                                                                     : fromStd(lines.back()));
      // Without a computation there is no step to show, so what an earlier run left in the stack,
      // the labels and the buttons is cleared here.
      if (!runResult_.computation.empty()) {
        showStep(0);
      } else {
        stack_->clear();
        step_->clear();
        input_->clear();
        back_->setEnabled(false);
        forward_->setEnabled(false);
      }
      emit runFinished();
    };
  });
}

// Shows configuration `step` of the computation. Moves lie between configurations, so the move
// that led here is number step - 1: with 4 configurations `last` is 3, and step 2 names moves[1].
void PdaWindow::showStep(int step) {
  const int last = static_cast<int>(runResult_.computation.size()) - 1;
  // An empty computation makes `last` -1, so every step is refused. stepBack and stepForward rely
  // on this check and make none of their own.
  if (step < 0 || step > last) return;
  // Must be set before setCurrentRow below, whose signal handler compares the new row with it.
  current_ = step;
  const PushdownAutomaton& a = *automaton_;
  const PdaConfiguration& c = runResult_.computation[static_cast<std::size_t>(step)];
  if (step == 0) {
    step_->setText(texts::kStep.arg(0).arg(last));
  } else {
    const PdaTransition& t = a.transitions[runResult_.moves[static_cast<std::size_t>(step - 1)]];
    QString move = fromStd(a.transitionText(t));
    if (!t.origin.empty()) move += QStringLiteral(" [") + fromStd(t.origin) + QStringLiteral("]");
    step_->setText(texts::kStepMove.arg(step).arg(last).arg(move));
  }
  // The position counts code points of the UTF-32 chain, so each half is encoded after the cut and
  // no character is split. It may equal the length, which leaves the second half empty.
  input_->setText(texts::kInput.arg(fromStd(encodeUtf8(runChain_.substr(0, c.position))),
                                    fromStd(encodeUtf8(runChain_.substr(c.position)))));
  stack_->clear();
  // The configuration's symbols are listed in their stored order, the first one in the top row,
  // where the caption puts the top of the stack.
  for (char32_t symbol : c.stack) stack_->addItem(symbolText(symbol));
  configurations_->setCurrentRow(step);
  back_->setEnabled(step > 0);
  forward_->setEnabled(step < last);
  drawGraph();
}

void PdaWindow::stepForward() { showStep(current_ + 1); }

void PdaWindow::stepBack() { showStep(current_ - 1); }

// The converted automaton is complete before setAutomaton replaces the one it was made from. Like
// any new automaton it discards the run on display.
void PdaWindow::convertToEmptyStack() {
  if (automaton_) setAutomaton(toEmptyStack(*automaton_).automaton);
}

void PdaWindow::convertToFinalState() {
  if (automaton_) setAutomaton(toFinalState(*automaton_).automaton);
}

// Only a file that was read in full replaces the automaton; on either failure the reason is
// reported and the window keeps what it had.
bool PdaWindow::openFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    report(texts::kCannotOpen.arg(path));
    return false;
  }
  const QByteArray bytes = file.readAll();
  // The string_view points into `bytes` without copying, so the array has to outlive this call.
  PdaReadResult read =
      readPda(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
  if (!read.automaton) {
    report(path + QStringLiteral(": ") + fromStd(read.error));
    return false;
  }
  setAutomaton(std::move(*read.automaton));
  return true;
}

bool PdaWindow::saveFile(const QString& path) {
  if (!automaton_) return false;
  // QSaveFile writes to a temporary file and puts it in place on commit, so a failed write leaves
  // an existing file with its old content.
  QSaveFile file(path);
  const std::string text = writePda(*automaton_);
  // The conditions run left to right and stop at the first failure: commit is reached only after
  // the byte count written equals the size of the text.
  if (!file.open(QIODevice::WriteOnly) ||
      file.write(text.data(), static_cast<qint64>(text.size())) !=
          static_cast<qint64>(text.size()) ||
      !file.commit()) {
    report(texts::kCannotSave.arg(path));
    return false;
  }
  return true;
}

void PdaWindow::askOpen() {
  const QString path =
      QFileDialog::getOpenFileName(this, texts::kOpen, QString(), texts::kFileFilter);
  // A cancelled dialog returns an empty path, which is not an error and is passed over in silence.
  if (!path.isEmpty()) openFile(path);
}

void PdaWindow::askSave() {
  if (!automaton_) return;
  const QString path =
      QFileDialog::getSaveFileName(this, texts::kSave, QString(), texts::kFileFilter);
  if (!path.isEmpty()) saveFile(path);
}

// The reporter is optional; without one the message goes to a modal box, so a failure is shown
// either way.
void PdaWindow::report(const QString& message) {
  if (reporter_ != nullptr) {
    reporter_->reportFault(message);
  } else {
    QMessageBox::critical(this, texts::kTitle, message);
  }
}

}  // namespace chaingen::ui
