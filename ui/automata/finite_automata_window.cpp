// The window "Конечные автоматы": its controls, the source and the
// construction, and the result shown in the drawing, the transition table
// and the steps. The chain run, the comparison and saving are in
// finite_automata_actions.cpp.
#include "ui/automata/finite_automata_window.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <memory>
#include <utility>

#include "grammar/automata/automaton_dot.h"
#include "grammar_file/grammar_file.h"
#include "ui/automata/automata_texts.h"
#include "ui/automata/finite_automata_model.h"
#include "ui/common/background_job.h"
#include "ui/common/error_reporting.h"
#include "ui/common/grammar_line.h"
#include "ui/parsing/automaton_view.h"

namespace chaingen::ui {

namespace texts = automata_texts;

namespace {

// Builds the window and carries a source through to the shown result. showGrammar, showRegex and
// openFile store a source in the model, set the chooser to match and call build, which runs
// construct in the job on copies and leaves the model and the widgets to the completion.
// showResult then refreshes the drawing, the tables and the step list from model_->result. The
// chooser's index and the source's kind must agree before build will start, and the entries of
// both combo boxes must keep the order the code expects.
QTableWidget* readOnlyTable(const QString& name) {
  auto* table = new QTableWidget;
  table->setAccessibleName(name);
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->setTabKeyNavigation(false);  // Tab leaves the table
  table->verticalHeader()->setVisible(false);
  table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  return table;
}

// The text can be selected by mouse and keyboard, so a message can be copied. The object name lets
// a label be found from outside.
QLabel* wrappedLabel(const QString& name) {
  auto* label = new QLabel;
  label->setObjectName(name);
  label->setWordWrap(true);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  return label;
}

}  // namespace

// Replaces the whole content, so an empty StepTable leaves no columns and no rows; showResult uses
// that to blank a table.
void fillTable(QTableWidget* table, const StepTable& content) {
  table->clear();
  table->setColumnCount(static_cast<int>(content.header.size()));
  QStringList header;
  for (const std::string& cell : content.header) header << fromStd(cell);
  table->setHorizontalHeaderLabels(header);
  table->setRowCount(static_cast<int>(content.rows.size()));
  for (int r = 0; r < table->rowCount(); ++r) {
    const auto& row = content.rows[static_cast<std::size_t>(r)];
    // A row may differ in length from the header. Under 3 headings a row of 5 cells is cut to 3,
    // and a row of 2 leaves the third cell without an item.
    for (int c = 0; c < static_cast<int>(row.size()) && c < table->columnCount(); ++c) {
      auto* item = new QTableWidgetItem(fromStd(row[static_cast<std::size_t>(c)]));
      item->setData(Qt::AccessibleTextRole, item->text());
      // The table takes ownership of the item, and the next clear deletes it.
      table->setItem(r, c, item);
    }
  }
}

// The widgets made in the initializer list have no parent at first; the layout and the tabs adopt
// them below. Qt::Window keeps this a window of its own even when a parent is given.
FiniteAutomataWindow::FiniteAutomataWindow(ErrorReporter* reporter, QWidget* parent)
    : QWidget(parent, Qt::Window),
      reporter_(reporter),
      model_(std::make_unique<Model>()),
      job_(new BackgroundJob(this, texts::kTitle, texts::kBuilding)),
      grammarLine_(new GrammarLine),
      status_(wrappedLabel(QStringLiteral("automatonStatus"))),
      result_(new QPlainTextEdit),
      tabs_(new QTabWidget) {
  setWindowTitle(texts::kTitle);
  setObjectName(QStringLiteral("FiniteAutomataWindow"));
  result_->setReadOnly(true);
  result_->setAccessibleName(texts::kResult);
  result_->setMaximumHeight(fontMetrics().lineSpacing() * 5);
  // Shown by showResult only when a construction gives text.
  result_->setVisible(false);
  tabs_->setAccessibleName(texts::kTitle);
  // This page has to be made before makeButtons: it assigns drawingButtons_, and makeButtons
  // appends to that list.
  tabs_->addTab(makeGraphTab(), texts::kGraphTab);
  table_ = readOnlyTable(texts::kTableTab);
  tabs_->addTab(table_, texts::kTableTab);
  tabs_->addTab(makeStepsTab(), texts::kStepsTab);
  tabs_->addTab(makeRunTab(), texts::kRunTab);
  tabs_->addTab(makeEquivalenceTab(), texts::kEquivalenceTab);

  // The window has no grammar of its own to take, so the request is passed outward and answered by
  // a call to showGrammar.
  connect(grammarLine_, &GrammarLine::takeRequested, this, &FiniteAutomataWindow::grammarRequested);
  // Raised when the work itself fails, apart from faults that construct returns as a status. The
  // reporter may be null, and then a message box on this window is used.
  connect(job_, &BackgroundJob::failed, this, [this](const QString& message) {
    if (reporter_) {
      reporter_->reportRaised(message);
    } else {
      MessageBoxReporter(this).reportRaised(message);
    }
  });
  // Escape closes the window, as it closes a dialog.
  connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this,
          &QWidget::close);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(grammarLine_);
  layout->addWidget(makeSourceRow());
  layout->addWidget(status_);
  layout->addWidget(result_);
  layout->addWidget(tabs_, 1);
  layout->addWidget(makeButtons());
  // Needs toMain_, which makeButtons has just created.
  updateButtons();
  resize(960, 680);
}

// The work reads the model, so it stops before the model goes.
FiniteAutomataWindow::~FiniteAutomataWindow() { job_->abandon(); }

QWidget* FiniteAutomataWindow::makeSourceRow() {
  auto* row = new QWidget;
  source_ = new QComboBox;
  // The positions are used as numbers elsewhere: 0 is the grammar, 1 the expression and 2 the
  // file. A change of order here has to be followed in build and in the functions that set the
  // source.
  source_->addItems({texts::kSourceGrammar, texts::kSourceRegex, texts::kSourceFile});
  source_->setAccessibleName(texts::kSource);
  regex_ = new QLineEdit;
  regex_->setAccessibleName(texts::kRegex);
  regex_->setPlaceholderText(texts::kRegexHint);
  openFile_ = button(texts::kOpenFile);
  fileName_ = wrappedLabel(QStringLiteral("automatonFileName"));
  fileName_->setText(texts::kNoFile);
  construction_ = new QComboBox;
  // build casts the chosen index to Construction, so these names must follow the enumeration:
  // index 2, for example, has to be the name for kSubsets.
  for (const QString& name : texts::kConstructions) construction_->addItem(name);
  construction_->setAccessibleName(texts::kConstruction);
  build_ = button(texts::kBuild);
  build_->setDefault(true);

  connect(openFile_, &QPushButton::clicked, this, &FiniteAutomataWindow::chooseFile);
  connect(build_, &QPushButton::clicked, this, &FiniteAutomataWindow::build);
  // Enter takes the expression afresh and builds even when the text has not changed.
  connect(regex_, &QLineEdit::returnPressed, this, [this] { showRegex(regex_->text()); });
  // Typing an expression makes it the source.
  connect(regex_, &QLineEdit::textEdited, this, [this] { source_->setCurrentIndex(1); });
  // activated comes from the user's choice, not from a change made by code, and also when the same
  // entry is picked again. Before a source has been taken a choice builds nothing.
  connect(construction_, &QComboBox::activated, this, [this] {
    if (model_->hasSource) build();
  });

  auto* grid = new QGridLayout(row);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->addWidget(captionFor(texts::kSource, source_), 0, 0);
  grid->addWidget(source_, 0, 1);
  grid->addWidget(captionFor(texts::kRegex, regex_), 0, 2);
  grid->addWidget(regex_, 0, 3);
  grid->addWidget(openFile_, 0, 4);
  grid->addWidget(captionFor(texts::kConstruction, construction_), 1, 0);
  grid->addWidget(construction_, 1, 1, 1, 2);
  grid->addWidget(fileName_, 1, 3);
  grid->addWidget(build_, 1, 4);
  grid->setColumnStretch(3, 1);
  return row;
}

QWidget* FiniteAutomataWindow::makeGraphTab() {
  auto* page = new QWidget;
  view_ = new AutomatonView;
  view_->setAccessibleName(texts::kAutomaton);
  drawNote_ = wrappedLabel(QStringLiteral("drawNote"));
  auto* zoomIn = button(texts::kZoomIn);
  auto* zoomOut = button(texts::kZoomOut);
  auto* fit = button(texts::kFit);
  connect(zoomIn, &QPushButton::clicked, view_, &AutomatonView::zoomIn);
  connect(zoomOut, &QPushButton::clicked, view_, &AutomatonView::zoomOut);
  connect(fit, &QPushButton::clicked, view_, &AutomatonView::fitToWindow);
  // Assigned, not appended, so this list starts here. draw enables and disables its buttons
  // together.
  drawingButtons_ = {zoomIn, zoomOut, fit};
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(zoomIn);
  buttons->addWidget(zoomOut);
  buttons->addWidget(fit);
  buttons->addWidget(drawNote_, 1);
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(view_, 1);
  layout->addLayout(buttons);
  return page;
}

// The list drives the other two widgets: a change of its current row calls showStep, which fills
// the text and the table on the right.
QWidget* FiniteAutomataWindow::makeStepsTab() {
  steps_ = new QListWidget;
  steps_->setAccessibleName(texts::kStepList);
  stepText_ = new QPlainTextEdit;
  stepText_->setReadOnly(true);
  stepText_->setAccessibleName(texts::kStepText);
  stepTable_ = readOnlyTable(texts::kStepTable);
  connect(steps_, &QListWidget::currentRowChanged, this, &FiniteAutomataWindow::showStep);
  auto* right = new QSplitter(Qt::Vertical);
  right->addWidget(stepText_);
  right->addWidget(stepTable_);
  right->setStretchFactor(1, 2);
  right->setSizes({120, 360});
  // Each step's first line wraps, so the list reads without scrolling.
  steps_->setWordWrap(true);
  steps_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  steps_->setSpacing(2);
  auto* split = new QSplitter;
  split->addWidget(steps_);
  split->addWidget(right);
  split->setStretchFactor(0, 2);
  split->setStretchFactor(1, 3);
  return split;
}

// Creates toMain_, whose state updateButtons keeps. The automaton and DOT buttons stay outside
// drawingButtons_, because those files can be written for an automaton too large to draw.
QWidget* FiniteAutomataWindow::makeButtons() {
  auto* row = new QWidget;
  auto* saveAutomaton = button(texts::kSaveAutomaton);
  auto* saveDot = button(texts::kSaveDot);
  auto* saveSvg = button(texts::kSaveSvg);
  auto* savePng = button(texts::kSavePng);
  toMain_ = button(texts::kToMainWindow);
  auto* close = button(texts::kClose);
  // Saving a picture needs a drawing, so these two join the zoom buttons that draw switches.
  drawingButtons_ << saveSvg << savePng;
  connect(saveAutomaton, &QPushButton::clicked, this, &FiniteAutomataWindow::saveAutomaton);
  connect(saveDot, &QPushButton::clicked, this, &FiniteAutomataWindow::saveDot);
  connect(saveSvg, &QPushButton::clicked, this, &FiniteAutomataWindow::saveSvg);
  connect(savePng, &QPushButton::clicked, this, &FiniteAutomataWindow::savePng);
  connect(toMain_, &QPushButton::clicked, this, &FiniteAutomataWindow::openInMainWindow);
  connect(close, &QPushButton::clicked, this, &QWidget::close);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  for (QPushButton* b : {saveAutomaton, saveDot, saveSvg, savePng}) layout->addWidget(b);
  layout->addStretch(1);
  layout->addWidget(toMain_);
  layout->addWidget(close);
  return row;
}

// Takes the grammar as the source and builds at once. The model keeps the input as it was given;
// allRules is set on a copy used for the line above the controls.
void FiniteAutomataWindow::showGrammar(const RunInput& input) {
  GrammarState state;
  RunInput all = input;
  all.allRules = true;
  // An empty answer means that the grammar was read. On a fault the line keeps its former text,
  // and the message reaches the user through the build's status.
  if (!readGrammar(all, state)) grammarLine_->setGrammar(state);
  // Starting from an empty source drops the text, the file name and the alphabet of the one
  // before.
  model_->source = {};
  model_->source.kind = AutomatonSourceKind::kGrammar;
  model_->source.grammar = input;
  model_->source.emptySymbol = input.emptySymbol;
  model_->hasSource = true;
  // Has to come before build: with the chooser still at 1, build would turn to the expression
  // field instead of this grammar.
  source_->setCurrentIndex(0);
  construction_->setFocus();
  build();
}

// build calls this when the field and the held source differ. Afterwards kind, text and chooser
// agree, so the call to build at the end goes on to the work and does not come back here. The
// empty symbol returns to its default.
void FiniteAutomataWindow::showRegex(const QString& text) {
  model_->source = {};
  model_->source.kind = AutomatonSourceKind::kRegex;
  model_->source.text = text.toStdString();
  model_->hasSource = true;
  // Setting the text from code does not raise textEdited, so the handler that moves the chooser
  // stays out of it.
  regex_->setText(text);
  source_->setCurrentIndex(1);
  grammarLine_->setLines({texts::kRegex + QLatin1Char(' ') + text});
  build();
}

// True means that the file was read and became the source. Text that is no valid automaton still
// gives true, and its fault appears in the status after the build. A file that cannot be read
// leaves the held source alone.
bool FiniteAutomataWindow::openFile(const QString& path) {
  const FileText file =
      readGrammarText(QFile::encodeName(path).toStdString(), FileKinds::kRegularOnly);
  if (file.error) {
    reportFault(texts::kCannotRead.arg(path));
    return false;
  }
  model_->source = {};
  model_->source.kind = AutomatonSourceKind::kFile;
  model_->source.text = file.text;
  model_->source.fileName = QFileInfo(path).fileName().toStdString();
  model_->hasSource = true;
  source_->setCurrentIndex(2);
  fileName_->setText(texts::kFileName.arg(QFileInfo(path).fileName()));
  grammarLine_->setLines({texts::kFileName.arg(QFileInfo(path).fileName())});
  build();
  return true;
}

void FiniteAutomataWindow::chooseFile() {
  const QString path =
      QFileDialog::getOpenFileName(this, texts::kOpenCaption, QString(), QStringLiteral("*.txt"),
                                   nullptr, QFileDialog::DontUseNativeDialog);
  if (!path.isEmpty()) openFile(path);
}

// First makes the held source agree with the chooser, then starts the job. When they differ, it
// hands over to showRegex, the grammar request or chooseFile and returns; once these have stored a
// source they lead to another call of build.
void FiniteAutomataWindow::build() {
  // The chooser's source replaces the held one when the user switched to an
  // expression; a grammar or a file is taken by its own action.
  if (source_->currentIndex() == 1 && (model_->source.kind != AutomatonSourceKind::kRegex ||
                                       model_->source.text != regex_->text().toStdString())) {
    showRegex(regex_->text());
    return;
  }
  // Nothing is built until showGrammar is called in answer.
  if (source_->currentIndex() == 0 && model_->source.kind != AutomatonSourceKind::kGrammar) {
    emit grammarRequested();
    return;
  }
  // Cancelling the file dialog keeps the held source and the result on show.
  if (source_->currentIndex() == 2 && model_->source.kind != AutomatonSourceKind::kFile) {
    chooseFile();
    return;
  }
  // A fresh model has the kind kGrammar, which passes the tests above with the chooser at 0; this
  // stops a build from an empty source.
  if (!model_->hasSource) return;
  if (job_->busy()) {
    // The newest choice wins: the work under way stops, and this one
    // follows it.
    rebuild_ = true;
    job_->cancel();
    return;
  }
  // Copied so that the work does not depend on the model, which may take another source meanwhile.
  const AutomatonSource source = model_->source;
  const auto construction = static_cast<Construction>(construction_->currentIndex());
  const Model* m = model_.get();
  job_->start([this, m, source, construction](const RunControl& control) {
    auto result = std::make_shared<PipelineResult>(construct(source, construction, control));
    return BackgroundJob::Completion([this, m, result] {
      if (model_.get() != m) return;
      // The flag is cleared before build is called, so one repeat follows however often the choice
      // changed. The finished result is dropped unseen, and the new build reads the choosers as
      // they stand now.
      if (std::exchange(rebuild_, false)) {
        build();
        return;
      }
      model_->result = std::move(*result);
      model_->hasResult = true;
      // The old run belongs to the former automaton. This comes before showResult, so that draw
      // fits the new drawing to the window and the emptied run table sets off no step.
      model_->hasRun = false;
      showResult();
      emit built();
    });
  });
}

void FiniteAutomataWindow::showResult() {
  const PipelineResult& r = model_->result;
  // Tested first because a cancelled result is not ok either and would otherwise be shown as an
  // error.
  if (r.status == RunStatus::kCancelled) {
    status_->setText(texts::kCancelled);
  } else if (!r.ok()) {
    status_->setText(texts::kError + QStringLiteral(": ") + fromStd(r.message));
  } else {
    const FiniteAutomaton& a = r.automaton;
    status_->setText(
        texts::kSummary.arg(construction_->currentText())
            .arg(a.stateCount())
            .arg(a.transitions.size())
            .arg(a.deterministic() ? texts::kDeterministic : texts::kNondeterministic));
  }
  result_->setPlainText(fromStd(r.resultText));
  result_->setVisible(!r.resultText.empty());
  // The drawing's text alternative is the summary; the table lists it all.
  view_->setAccessibleDescription(status_->text());
  // A failed result is not drawn, even if it still holds the automaton of an earlier stage.
  const bool small = r.ok() && r.automaton.transitions.size() <= kLargestDrawn;
  if (small) {
    draw(QByteArray::fromStdString(automatonDot(r.automaton)));
  } else {
    draw({});
    drawNote_->setText(r.ok() ? texts::kNotDrawn.arg(r.automaton.transitions.size()) : QString());
  }
  if (r.ok()) {
    // The table is filled whatever the automaton's size, so it covers what is too large to draw.
    fillTable(table_, chaingen::transitionTable(r.automaton));
  } else {
    fillTable(table_, {});
  }
  steps_->clear();
  // The steps are listed after a failure too, as the pipeline keeps those completed before it.
  for (const ConstructionStep& step : r.steps) {
    // The list shows the first line and the tooltip the whole text: "A\nB" is listed as A.
    QString first = fromStd(step.text).section(QLatin1Char('\n'), 0, 0);
    auto* item = new QListWidgetItem(first, steps_);
    item->setToolTip(fromStd(step.text));
    item->setData(Qt::AccessibleTextRole, first);
  }
  if (steps_->count() > 0) {
    // Selecting the row raises currentRowChanged, and showStep fills the details from the result
    // stored before this call.
    steps_->setCurrentRow(0);
  } else {
    // With no steps, as for an automaton read from a file and shown as it is, showStep has no row
    // to act on, so the last details are removed here.
    stepText_->clear();
    fillTable(stepTable_, {});
  }
  runTable_->setRowCount(0);
  runStatus_->clear();
  updateButtons();
}

// The row is an index into the steps of the held result, so the list and the result must be
// refreshed together. It is -1 when the list has no current row.
void FiniteAutomataWindow::showStep(int row) {
  const auto& steps = model_->result.steps;
  if (row < 0 || row >= static_cast<int>(steps.size())) return;
  const ConstructionStep& step = steps[static_cast<std::size_t>(row)];
  stepText_->setPlainText(fromStd(step.text));
  fillTable(stepTable_, step.table);
  stepTable_->setVisible(!step.table.empty());
}

// Empty DOT clears the view. A successful drawing removes the note; otherwise the note is left for
// the caller to set. The zoom and picture buttons follow the outcome, with a tooltip that tells
// why they are disabled.
void FiniteAutomataWindow::draw(const QByteArray& dot) {
  const bool drawn = !dot.isEmpty() && view_->setDot(dot);
  if (dot.isEmpty()) view_->setDot({});
  // Stepping through a chain draws again at each step; leaving the zoom alone then keeps the
  // user's view in place.
  if (drawn && !model_->hasRun) view_->fitToWindow();
  drawNote_->setText(drawn ? QString() : drawNote_->text());
  for (QPushButton* b : drawingButtons_) {
    b->setEnabled(drawn);
    b->setToolTip(drawn ? QString() : texts::kNeedsDrawing);
  }
}

// Follows the stored result: a grammar disappears as soon as another construction replaces it, and
// the button is disabled again with its hint. The constructor calls this before there is a result.
void FiniteAutomataWindow::updateButtons() {
  const bool grammar = model_->hasResult && model_->result.grammar.has_value();
  toMain_->setEnabled(grammar);
  toMain_->setToolTip(grammar ? QString() : texts::kToMainWindowTip);
}

// Marks just the line above the controls; the source and the shown result stay as they are. An
// expression or a file does not depend on the main window's grammar, so nothing is marked for
// them.
void FiniteAutomataWindow::markOutOfDate() {
  if (model_->source.kind == AutomatonSourceKind::kGrammar) grammarLine_->markOutOfDate();
}

// The window also works without a reporter, falling back to a message box of its own.
void FiniteAutomataWindow::reportFault(const QString& message) {
  if (reporter_) {
    reporter_->reportFault(message);
  } else {
    MessageBoxReporter(this).reportFault(message);
  }
}

}  // namespace chaingen::ui
