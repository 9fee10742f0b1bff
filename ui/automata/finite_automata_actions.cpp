// The window "Конечные автоматы", continued: a chain run stepped forward and
// back with the current states marked on the drawing, the exact comparison
// with a second description, saving, and a grammar handed to the main
// window.
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QTableWidget>
#include <QVBoxLayout>
#include <memory>

#include "grammar/automata/automaton_dot.h"
#include "grammar/automata/automaton_file.h"
#include "grammar/automata/equivalence.h"
#include "grammar/core/text.h"
#include "grammar_file/grammar_file.h"
#include "ui/automata/automata_texts.h"
#include "ui/automata/finite_automata_model.h"
#include "ui/automata/finite_automata_window.h"
#include "ui/common/background_job.h"
#include "ui/parsing/automaton_view.h"

namespace chaingen::ui {

namespace texts = automata_texts;

namespace {

// Handles what the user does with a finished construction: stepping a chain through it, comparing
// it with a second description, saving it and passing a grammar on. The actions read the result
// held in the model and do nothing, or stay disabled, until there is a usable one. A chain run and
// a comparison go through the window's single job: the work uses copies, and a completion then
// updates the model and the widgets. The position in a run is model_->runStep, which the table,
// the two step buttons and the drawing share through showRunStep.
bool writeFile(const QString& path, const QByteArray& bytes) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  file.write(bytes);
  // QSaveFile writes to a temporary file and replaces the target on commit. An earlier failed
  // write makes commit return false, so this one answer covers both and an existing file survives
  // a failure.
  return file.commit();
}

// Returns an empty string when the dialog is cancelled, which the callers take as nothing to save.
// The suffix is added to a name typed without one, so "graph" with the suffix dot becomes
// "graph.dot".
QString askSavePath(QWidget* parent, const QString& caption, const QString& filter,
                    const QString& suffix) {
  QFileDialog dialog(parent, caption);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setNameFilter(filter);
  dialog.setDefaultSuffix(suffix);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().front();
}

}  // namespace

// Builds the page and fills the members that runChain and showRunStep use later. Both step buttons
// start disabled because there is no run yet.
QWidget* FiniteAutomataWindow::makeRunTab() {
  auto* page = new QWidget;
  chain_ = new QLineEdit;
  chain_->setAccessibleName(texts::kChain);
  auto* run = button(texts::kRun);
  back_ = button(texts::kBack);
  forward_ = button(texts::kForward);
  runTable_ = new QTableWidget;
  runTable_->setAccessibleName(texts::kRunTable);
  runTable_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  runTable_->setSelectionBehavior(QAbstractItemView::SelectRows);
  runTable_->setTabKeyNavigation(false);
  runStatus_ = new QLabel;
  runStatus_->setObjectName(QStringLiteral("runStatus"));
  runStatus_->setWordWrap(true);
  runStatus_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  connect(run, &QPushButton::clicked, this, &FiniteAutomataWindow::runChain);
  connect(chain_, &QLineEdit::returnPressed, this, &FiniteAutomataWindow::runChain);
  connect(back_, &QPushButton::clicked, this, &FiniteAutomataWindow::stepBack);
  connect(forward_, &QPushButton::clicked, this, &FiniteAutomataWindow::stepForward);
  connect(runTable_, &QTableWidget::currentCellChanged, this, [this](int row) {
    // showRunStep selects a row, which raises this signal again; the test against runStep ends
    // that loop. A row of -1 means that no cell is current, and without a run there is no step to
    // show.
    if (!model_->hasRun || row < 0 || row == model_->runStep) return;
    model_->runStep = row;
    showRunStep();
  });
  auto* top = new QHBoxLayout;
  top->addWidget(captionFor(texts::kChain, chain_));
  top->addWidget(chain_, 1);
  top->addWidget(run);
  top->addWidget(back_);
  top->addWidget(forward_);
  auto* layout = new QVBoxLayout(page);
  layout->addLayout(top);
  layout->addWidget(runTable_, 1);
  layout->addWidget(runStatus_);
  back_->setEnabled(false);
  forward_->setEnabled(false);
  return page;
}

// The field takes an expression, while the file button takes an automaton or a grammar file. Both
// ways end in compareWith, which writes its answer to compareStatus_.
QWidget* FiniteAutomataWindow::makeEquivalenceTab() {
  auto* page = new QWidget;
  other_ = new QLineEdit;
  other_->setAccessibleName(texts::kOther);
  other_->setPlaceholderText(texts::kOtherHint);
  auto* file = button(texts::kOtherFile);
  auto* compare = button(texts::kCompare);
  compareStatus_ = new QLabel;
  compareStatus_->setObjectName(QStringLiteral("compareStatus"));
  compareStatus_->setWordWrap(true);
  compareStatus_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  connect(file, &QPushButton::clicked, this, &FiniteAutomataWindow::chooseOtherFile);
  connect(compare, &QPushButton::clicked, this, &FiniteAutomataWindow::compare);
  connect(other_, &QLineEdit::returnPressed, this, &FiniteAutomataWindow::compare);
  auto* top = new QHBoxLayout;
  top->addWidget(captionFor(texts::kOther, other_));
  top->addWidget(other_, 1);
  top->addWidget(file);
  top->addWidget(compare);
  auto* layout = new QVBoxLayout(page);
  layout->addLayout(top);
  layout->addWidget(compareStatus_);
  layout->addStretch(1);
  return page;
}

void FiniteAutomataWindow::runChain() {
  // An empty chain is let through, since the automaton may accept it. While the job is busy the
  // request is dropped, not queued.
  if (!model_->hasResult || !model_->result.ok() || job_->busy()) return;
  const FiniteAutomaton automaton = model_->result.automaton;
  const std::string chain = chain_->text().toStdString();
  const Model* m = model_.get();
  job_->start([this, m, automaton, chain](const RunControl&) {
    // The namespace is written out because the member function of the same name would otherwise be
    // found first.
    auto run = std::make_shared<ChainRun>(chaingen::runChain(automaton, chain));
    return BackgroundJob::Completion([this, m, run, chain] {
      if (model_.get() != m) return;
      model_->run = std::move(*run);
      model_->runChain = chain;
      model_->runStep = 0;
      // The run's fields are set before the table is filled, as showRunStep and the table's signal
      // handler both read them.
      model_->hasRun = true;
      const FiniteAutomaton& a = model_->result.automaton;
      // Positions count symbols, not bytes, so the chain is decoded before it is cut.
      const std::u32string symbols = decodeUtf8(chain);
      runTable_->clear();
      runTable_->setColumnCount(3);
      runTable_->setHorizontalHeaderLabels({texts::kRead, texts::kSymbol, texts::kStates});
      runTable_->setRowCount(static_cast<int>(model_->run.steps.size()));
      for (int r = 0; r < runTable_->rowCount(); ++r) {
        const ChainRunStep& step = model_->run.steps[static_cast<std::size_t>(r)];
        // The position is held to the chain's length so that the cuts below stay in range. For
        // "abc", a step at position 2 shows "ab" as read and "b" as the symbol; at position 0 both
        // cells are blank.
        const std::size_t read = std::min(step.position, symbols.size());
        QString states;
        for (const std::uint32_t q : step.states) {
          if (!states.isEmpty()) states += QStringLiteral(", ");
          states += fromStd(a.states[q]);
        }
        const QString symbol =
            read == 0 ? QString() : fromStd(encodeUtf8(symbols.substr(read - 1, 1)));
        const QString cells[] = {fromStd(encodeUtf8(symbols.substr(0, read))), symbol,
                                 states.isEmpty() ? QStringLiteral("∅") : states};
        for (int c = 0; c < 3; ++c) runTable_->setItem(r, c, new QTableWidgetItem(cells[c]));
      }
      runStatus_->setText((model_->run.accepted ? texts::kAccepted : texts::kRejected)
                              .arg(fromStd(model_->run.reason)));
      runStatus_->setAccessibleName(runStatus_->text());
      showRunStep();
      emit ran();
    });
  });
}

// Brings the buttons, the selected row and the drawing into line with runStep; whoever changes
// runStep calls this afterwards. With 3 steps the last index is 2: step 0 allows only forward,
// step 1 both ways and step 2 only back.
void FiniteAutomataWindow::showRunStep() {
  const auto& steps = model_->run.steps;
  const int last = static_cast<int>(steps.size()) - 1;
  back_->setEnabled(model_->runStep > 0);
  forward_->setEnabled(model_->runStep < last);
  // Without steps, last is -1 and both buttons are now disabled; going on would index an empty
  // list.
  if (steps.empty()) return;
  runTable_->selectRow(model_->runStep);
  const FiniteAutomaton& a = model_->result.automaton;
  // The same limit as in showResult: an automaton too large to draw still moves through the
  // table's rows.
  if (a.transitions.size() <= kLargestDrawn) {
    draw(QByteArray::fromStdString(
        markedDot(a, steps[static_cast<std::size_t>(model_->runStep)].states)));
  }
}

void FiniteAutomataWindow::stepForward() {
  // Checked here as well as by the button's state, since a new construction clears hasRun. With 3
  // steps, runStep 2 gives 3 >= 3 and stays where it is.
  if (!model_->hasRun || model_->runStep + 1 >= static_cast<int>(model_->run.steps.size())) return;
  ++model_->runStep;
  showRunStep();
}

void FiniteAutomataWindow::stepBack() {
  if (!model_->hasRun || model_->runStep == 0) return;
  --model_->runStep;
  showRunStep();
}

// Text typed in the field is taken as an expression, and an empty field starts nothing.
void FiniteAutomataWindow::compare() {
  if (!other_->text().isEmpty()) compareWith(other_->text().toStdString(), true);
}

// A file that cannot be read is reported and the last answer stays. Passing false lets
// otherAutomaton tell an automaton from a grammar by the content.
void FiniteAutomataWindow::compareWithFile(const QString& path) {
  const FileText file =
      readGrammarText(QFile::encodeName(path).toStdString(), FileKinds::kRegularOnly);
  if (file.error) {
    reportFault(texts::kCannotRead.arg(path));
    return;
  }
  compareWith(file.text, false);
}

// Compares with the automaton now shown, not with the source: after a complement, for instance,
// the second description is held against the complement.
void FiniteAutomataWindow::compareWith(std::string text, bool isRegex) {
  if (!model_->hasResult || !model_->result.ok() || job_->busy()) return;
  const FiniteAutomaton first = model_->result.automaton;
  // showGrammar copies the symbol from the grammar's input, where it may be empty; the fallback
  // gives both the reader and the description a symbol to use.
  const std::string empty = model_->source.emptySymbol.empty() ? "#" : model_->source.emptySymbol;
  job_->start([this, first, text = std::move(text), isRegex, empty](const RunControl& control) {
    PipelineResult other = otherAutomaton(text, isRegex, empty, control);
    auto answer = std::make_shared<QString>();
    // A fault in the second description becomes the answer's text, so it appears in the tab
    // instead of a message box.
    if (!other.ok()) {
      *answer = texts::kError + QStringLiteral(": ") + fromStd(other.message);
    } else {
      const EquivalenceResult result = compareAutomata(first, other.automaton, control);
      *answer = result.ok() ? fromStd(describe(result, empty)) : fromStd(result.message);
    }
    return BackgroundJob::Completion([this, answer] {
      compareStatus_->setText(*answer);
      compareStatus_->setAccessibleName(*answer);
      emit compared();
    });
  });
}

void FiniteAutomataWindow::chooseOtherFile() {
  const QString path =
      QFileDialog::getOpenFileName(this, texts::kOtherCaption, QString(), QStringLiteral("*.txt"),
                                   nullptr, QFileDialog::DontUseNativeDialog);
  if (!path.isEmpty()) compareWithFile(path);
}

// False stands for two cases: no usable result, which is silent, and a failed write, which is
// reported here. A caller need not report it again.
bool FiniteAutomataWindow::saveAutomatonTo(const QString& path) {
  if (!model_->hasResult || !model_->result.ok()) return false;
  const bool written =
      writeFile(path, QByteArray::fromStdString(writeAutomatonText(model_->result.automaton)));
  if (!written) reportFault(texts::kCannotWrite.arg(path));
  return written;
}

// The DOT is generated anew from the automaton, so the marks of a chain run are not in the file.
bool FiniteAutomataWindow::saveDotTo(const QString& path) {
  if (!model_->hasResult || !model_->result.ok()) return false;
  const bool written =
      writeFile(path, QByteArray::fromStdString(automatonDot(model_->result.automaton)));
  if (!written) reportFault(texts::kCannotWrite.arg(path));
  return written;
}

void FiniteAutomataWindow::saveAutomaton() {
  const QString path = askSavePath(this, texts::kSaveAutomatonCaption, QStringLiteral("*.txt"),
                                   QStringLiteral("txt"));
  if (!path.isEmpty()) saveAutomatonTo(path);
}

void FiniteAutomataWindow::saveDot() {
  const QString path =
      askSavePath(this, texts::kSaveDot, QStringLiteral("*.dot"), QStringLiteral("dot"));
  if (!path.isEmpty()) saveDotTo(path);
}

// The view writes this file itself. There is no test for a result here; the button is among
// drawingButtons_, which draw disables while nothing is drawn.
void FiniteAutomataWindow::saveSvg() {
  const QString path =
      askSavePath(this, texts::kSaveSvg, QStringLiteral("*.svg"), QStringLiteral("svg"));
  if (!path.isEmpty() && !view_->saveSvg(path)) reportFault(texts::kCannotWrite.arg(path));
}

void FiniteAutomataWindow::savePng() {
  const QString path =
      askSavePath(this, texts::kSavePng, QStringLiteral("*.png"), QStringLiteral("png"));
  if (!path.isEmpty() && !view_->savePng(path)) reportFault(texts::kCannotWrite.arg(path));
}

void FiniteAutomataWindow::openInMainWindow() {
  // The grammar is set only by the two grammar constructions, so other results emit nothing.
  if (!model_->hasResult || !model_->result.grammar) return;
  emit openGrammarRequested(*model_->result.grammar);
}

}  // namespace chaingen::ui
