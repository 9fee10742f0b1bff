/*
 * Applies the ticked grammar transformations to a copy of the grammar and shows the original and
 * the result side by side, with the class of each, the steps taken and a verdict on whether the
 * two languages agree. A grammar comes in through transform(), which stores it and calls apply();
 * apply() does the reading, transforming, classifying and comparing in a background job. The job
 * fills an Outcome, and showOutcome() alone turns that into text and button states. resultInput_
 * holds the result for opening, saving and copying, and is empty whenever there is none. One job
 * runs at a time, and requests made meanwhile are ignored.
 */
#include "ui/transform/transform_window.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "grammar/core/messages.h"
#include "grammar/core/workbench_grammar.h"
#include "grammar/transform/classification.h"
#include "grammar_file/grammar_writer.h"
#include "ui/common/background_job.h"
#include "ui/common/error_reporting.h"
#include "ui/common/grammar_line.h"
#include "ui/common/grammar_source.h"
#include "ui/common/save_dialog.h"
#include "ui/transform/transform_texts.h"

namespace chaingen::ui {

namespace {

QString fromUtf8(const std::string& text) { return QString::fromStdString(text); }

// Puts newlines between the lines but none after the last, so the label gets no blank row at its
// end.
QString joinLines(const std::vector<std::string>& lines) {
  QStringList joined;
  for (const std::string& line : lines) joined << fromUtf8(line);
  return joined.join(u'\n');
}

// The file text of a grammar, or the writer's reason when it has none.
QString fileText(const RunInput& input) {
  const GrammarFileText file = grammarFileText(input);
  return fromUtf8(file.error ? *file.error : file.text);
}

QPlainTextEdit* grammarView(const QString& name, const QString& accessibleName) {
  auto* view = new QPlainTextEdit;
  view->setObjectName(name);
  view->setAccessibleName(accessibleName);
  view->setReadOnly(true);
  view->setLineWrapMode(QPlainTextEdit::NoWrap);
  // Tab leaves the view instead of being typed, so the window is keyboard-reachable.
  view->setTabChangesFocus(true);
  // Comes after setReadOnly, which sets interaction flags of its own. Keyboard selection lets the
  // text be walked through and copied without a mouse while it stays read-only.
  view->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
  return view;
}

// Rows as tall as their text wrapped at the column's width: a tree view asks
// its delegate for heights without a width, so by itself it never wraps.
class WrappingDelegate : public QStyledItemDelegate {
 public:
  // The view is also the delegate's parent and so deletes it. Row heights depend on the column's
  // width, so each change of that width makes the view lay its items out again.
  explicit WrappingDelegate(QTreeView* view) : QStyledItemDelegate(view), view_(view) {
    connect(view->header(), &QHeaderView::sectionResized, view, [view] { view->doItemsLayout(); });
  }

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyleOptionViewItem wrapped = option;
    int depth = 0;
    for (QModelIndex up = index.parent(); up.isValid(); up = up.parent()) ++depth;
    // A row loses one indentation for each ancestor and one more for its own branch mark. With a
    // column of 500 and an indentation of 20, a step wraps at 480 and a rule below it at 460. The
    // floor of 40 used next keeps the width positive in a very narrow window.
    const int width = view_->columnWidth(index.column()) - view_->indentation() * (depth + 1);
    // The style wraps only within a valid rectangle; its height is what is asked.
    wrapped.rect = QRect(0, 0, std::max(width, 40), 1);
    return QStyledItemDelegate::sizeHint(wrapped, index);
  }

 private:
  QTreeView* view_;
};

// A label that scrolls when its lines do not fit the height it is given.
QScrollArea* scrolled(QLabel* label) {
  auto* area = new QScrollArea;
  area->setWidget(label);
  // Lets the label take the area's width. The Ignored vertical policy below drops the area's size
  // hint, so long text does not push the row taller: the grid's stretch factors decide.
  area->setWidgetResizable(true);
  area->setFrameShape(QFrame::NoFrame);
  area->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
  return area;
}

QLabel* captionFor(const QString& text, QWidget* buddy) {
  auto* label = new QLabel(text);
  label->setBuddy(buddy);
  return label;
}

// A screen reader reads the label's text as its name, and the caption as
// its description.
QLabel* kindLabel(const QString& name, const QString& caption) {
  auto* label = new QLabel;
  label->setObjectName(name);
  label->setAccessibleDescription(caption);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  // A plain label is skipped by Tab; this puts it in the focus chain so that its text can be
  // reached from the keyboard. It follows setTextInteractionFlags, which changes the focus policy
  // itself.
  label->setFocusPolicy(Qt::StrongFocus);
  label->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  return label;
}

}  // namespace

// What the job gives the window: the original and the result, or why there
// is none.
struct TransformWindow::Outcome {
  // Stays empty when the grammar could not be read. showOutcome tells that case from a refused
  // transformation by its lack of nonterminals.
  RunInput original;
  GrammarClassification originalKind;
  std::vector<std::string> originalKindLines;
  std::optional<std::string> error;  // the grammar's fault or the refusal
  // This and the members below are meaningful only while `error` is empty; the job fills them in
  // the order they are declared.
  TransformResult result;
  RunInput resultInput;
  std::vector<std::string> resultKindLines;
  GrammarComparison check;
};

// The source's host is the parent, so it owns this window, while Qt::Window keeps it a top-level
// one. The widgets are created without parents and are adopted when layOut installs the layouts.
TransformWindow::TransformWindow(ErrorReporter* reporter, GrammarSource& source)
    : QWidget(&source.host(), Qt::Window),
      reporter_(reporter),
      source_(&source),
      job_(new BackgroundJob(this, texts::kTransformCaption, texts::kTransformWorking)),
      grammarLine_(new GrammarLine),
      list_(new QListWidget),
      apply_(new QPushButton(texts::kTransformApply)),
      original_(grammarView(QStringLiteral("originalGrammar"), texts::kTransformOriginal)),
      result_(grammarView(QStringLiteral("resultGrammar"), texts::kTransformResult)),
      steps_(new QTreeWidget),
      verdict_(new QLabel),
      misfit_(new QLabel),
      originalKind_(kindLabel(QStringLiteral("originalKind"), texts::kTransformOriginalKind)),
      resultKind_(kindLabel(QStringLiteral("resultKind"), texts::kTransformResultKind)),
      open_(new QPushButton(texts::kTransformOpen)),
      save_(new QPushButton(texts::kTransformSave)),
      copy_(new QPushButton(texts::kTransformCopy)) {
  setObjectName(QStringLiteral("TransformWindow"));
  setWindowTitle(texts::kTransformCaption);

  setUpChooser();
  setUpSteps();
  setUpResultButtons();
  QHBoxLayout* top = createTop();
  QDialogButtonBox* buttons = createButtons();

  connect(grammarLine_, &GrammarLine::takeRequested, this, &TransformWindow::grammarRequested);

  layOut(top, buttons);

  // apply() disables its button before starting the job, so both ways a job can end, here and in
  // the next connection, have to enable it again.
  connect(job_, &BackgroundJob::failed, this, [this](const QString& message) {
    apply_->setEnabled(true);
    reporter_->reportRaised(message);
  });
  connect(job_, &BackgroundJob::finished, this, [this] {
    apply_->setEnabled(true);
    emit applied();
  });
}

// The transformations to choose from, the reduced grammar's checked.
void TransformWindow::setUpChooser() {
  list_->setObjectName(QStringLiteral("transformations"));
  list_->setAccessibleName(texts::kTransformList);
  for (Transformation t : allTransformations()) {
    auto* item = new QListWidgetItem(fromUtf8(std::string(transformationTitle(t))) + " (" +
                                     fromUtf8(std::string(transformationName(t))) + ")");
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(t == Transformation::kReduce ? Qt::Checked : Qt::Unchecked);
    // The row carries the transformation's value, and choose() and apply() read it back from
    // there. The rows may be reordered or retitled without changing either.
    item->setData(Qt::UserRole, static_cast<int>(t));
    list_->addItem(item);
  }
  list_->setCurrentRow(0);
  apply_->setObjectName(QStringLiteral("applyButton"));
  connect(apply_, &QPushButton::clicked, this, &TransformWindow::apply);
}

// The steps, wrapped to the window's width, the verdict and the note on a
// result that does not fit the main window.
void TransformWindow::setUpSteps() {
  steps_->setObjectName(QStringLiteral("steps"));
  steps_->setAccessibleName(texts::kTransformSteps);
  steps_->setHeaderHidden(true);
  steps_->setColumnCount(1);
  // A long step wraps within the window's width instead of being cut short
  // or scrolling sideways.
  steps_->header()->setSectionResizeMode(QHeaderView::Stretch);
  steps_->header()->setStretchLastSection(true);
  steps_->setWordWrap(true);
  // With uniform heights the view would measure one row and use its height for the rest, cutting
  // off steps that wrap to more lines.
  steps_->setUniformRowHeights(false);
  steps_->setTextElideMode(Qt::ElideNone);
  steps_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // setItemDelegate does not take ownership; the delegate lives as long as the tree because its
  // constructor makes the tree its parent.
  steps_->setItemDelegate(new WrappingDelegate(steps_));

  verdict_->setObjectName(QStringLiteral("verdict"));
  verdict_->setWordWrap(true);
  verdict_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  QFont bold = verdict_->font();
  bold.setBold(true);
  verdict_->setFont(bold);
  misfit_->setObjectName(QStringLiteral("misfitNote"));
  misfit_->setWordWrap(true);
  misfit_->hide();
}

// "Открыть в главном окне", "Сохранить…", "Копировать": once there is a result.
void TransformWindow::setUpResultButtons() {
  open_->setObjectName(QStringLiteral("openButton"));
  save_->setObjectName(QStringLiteral("saveButton"));
  copy_->setObjectName(QStringLiteral("copyButton"));
  // showOutcome is the only place that enables these, after it has stored a result for them to act
  // on.
  for (QPushButton* button : {open_, save_, copy_}) button->setEnabled(false);
  connect(open_, &QPushButton::clicked, this, &TransformWindow::openInMainWindow);
  connect(save_, &QPushButton::clicked, this, &TransformWindow::save);
  connect(copy_, &QPushButton::clicked, this, &TransformWindow::copyResult);
}

// The chooser beside the original and the result with their kinds.
QHBoxLayout* TransformWindow::createTop() {
  auto* chooser = new QVBoxLayout;
  chooser->addWidget(captionFor(texts::kTransformList, list_));
  chooser->addWidget(list_, 1);
  chooser->addWidget(apply_);

  auto* grammars = new QGridLayout;
  grammars->addWidget(captionFor(texts::kTransformOriginal, original_), 0, 0);
  grammars->addWidget(captionFor(texts::kTransformResult, result_), 0, 1);
  grammars->addWidget(original_, 1, 0);
  grammars->addWidget(result_, 1, 1);
  grammars->addWidget(captionFor(texts::kTransformOriginalKind, originalKind_), 2, 0);
  grammars->addWidget(captionFor(texts::kTransformResultKind, resultKind_), 2, 1);
  grammars->addWidget(scrolled(originalKind_), 3, 0);
  grammars->addWidget(scrolled(resultKind_), 3, 1);
  // The grammars take most of the height there is, the kinds the rest.
  for (QPlainTextEdit* box : {original_, result_})
    box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
  // Height is shared 3 to 2 between the texts and the kinds. The boxes in both rows ignore their
  // vertical hints, so 500 spare pixels split into about 300 and 200 however long the grammars
  // are.
  grammars->setRowStretch(1, 3);
  grammars->setRowStretch(3, 2);

  auto* top = new QHBoxLayout;
  top->addLayout(chooser, 2);
  top->addLayout(grammars, 3);
  return top;
}

QDialogButtonBox* TransformWindow::createButtons() {
  auto* buttons = new QDialogButtonBox;
  buttons->addButton(open_, QDialogButtonBox::ActionRole);
  buttons->addButton(save_, QDialogButtonBox::ActionRole);
  buttons->addButton(copy_, QDialogButtonBox::ActionRole);
  // The reject role only places the button here: a plain QWidget has no reject() to connect the
  // box to, so the click is connected to close() below.
  QPushButton* close = buttons->addButton(texts::kTransformClose, QDialogButtonBox::RejectRole);
  // Enter presses a focused button, as Space does (and as in the main window).
  for (QPushButton* button : {apply_, open_, save_, copy_, close}) button->setAutoDefault(true);
  connect(close, &QPushButton::clicked, this, &QWidget::close);
  return buttons;
}

void TransformWindow::layOut(QHBoxLayout* top, QDialogButtonBox* buttons) {
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(grammarLine_);
  // The grammars above, the verdict and the steps below, the line between
  // them where the user drags it; the grammars first get the most.
  auto* upper = new QWidget;
  upper->setLayout(top);
  top->setContentsMargins(0, 0, 0, 0);
  auto* lower = new QWidget;
  auto* below = new QVBoxLayout(lower);
  below->setContentsMargins(0, 0, 0, 0);
  below->addWidget(verdict_);
  below->addWidget(captionFor(texts::kTransformSteps, steps_));
  below->addWidget(steps_, 1);
  // Minimum heights are counted in text lines, so four lines stay visible at any font size. With
  // collapsing turned off below, the splitter cannot be dragged past them.
  const int line = fontMetrics().lineSpacing();
  steps_->setMinimumHeight(4 * line);
  for (QPlainTextEdit* box : {original_, result_}) box->setMinimumHeight(4 * line);
  auto* split = new QSplitter(Qt::Vertical);
  split->addWidget(upper);
  split->addWidget(lower);
  split->setChildrenCollapsible(false);
  // The stretch factors govern how later changes of the window's height are shared, 2 to 1;
  // setSizes gives the first division, 650 to 350, scaled to the height there is.
  split->setStretchFactor(0, 2);
  split->setStretchFactor(1, 1);
  split->setSizes({650, 350});
  layout->addWidget(split, 1);
  layout->addWidget(misfit_);
  layout->addWidget(buttons);
  resize(900, 700);
  // Unlike QDialog, a plain QWidget does not close on Esc by itself.
  auto* escape = new QShortcut(QKeySequence::Cancel, this);
  connect(escape, &QShortcut::activated, this, &QWidget::close);
}

TransformWindow::~TransformWindow() = default;

// The close button and Esc both call close() and so arrive here. A running job is abandoned, as
// its outcome is meant for a window that is no longer open.
void TransformWindow::closeEvent(QCloseEvent* event) {
  job_->abandon();
  QWidget::closeEvent(event);
}

// Takes a copy of the grammar and at once applies whatever is ticked. While a job runs the call is
// dropped and the earlier input kept.
void TransformWindow::transform(const RunInput& input) {
  if (job_->busy()) return;
  input_ = input;
  // Set on the window's copy alone; the caller's input is not changed.
  input_->allRules = true;
  GrammarState grammar;
  // A fault is not reported at this point: the job reads the same input again and passes the fault
  // to showOutcome. Until then the grammar line keeps what it showed before.
  if (!readGrammar(*input_, grammar)) grammarLine_->setGrammar(grammar);
  apply();
}

// Makes the ticks match `chosen` exactly, clearing those not named in it. It starts nothing;
// apply() has to be called for that. Duplicates and order in `chosen` make no difference.
void TransformWindow::choose(const std::vector<Transformation>& chosen) {
  for (int row = 0; row < list_->count(); ++row) {
    QListWidgetItem* item = list_->item(row);
    const auto t = static_cast<Transformation>(item->data(Qt::UserRole).toInt());
    const bool on = std::find(chosen.begin(), chosen.end(), t) != chosen.end();
    item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
  }
}

// Collects the ticked rows from top to bottom, so the transformations are passed on in list order,
// whatever order they were ticked in. Does nothing before the first grammar has arrived.
void TransformWindow::apply() {
  if (!input_ || job_->busy()) return;
  std::vector<Transformation> chosen;
  for (int row = 0; row < list_->count(); ++row) {
    const QListWidgetItem* item = list_->item(row);
    if (item->checkState() == Qt::Checked) {
      chosen.push_back(static_cast<Transformation>(item->data(Qt::UserRole).toInt()));
    }
  }
  // Starts no job, so a result already shown stays, and with it the state of its buttons; only the
  // verdict text is replaced.
  if (chosen.empty()) {
    verdict_->setText(texts::kTransformNoneChosen);
    return;
  }
  // Removes the red that showOutcome sets when the languages differ, which would otherwise colour
  // the verdicts that follow.
  verdict_->setStyleSheet(QString());
  verdict_->setText(texts::kTransformWorking);
  apply_->setEnabled(false);
  // Input and choice are captured by value, so new ticks or a new grammar cannot change the work
  // under way. `this` is only passed on to the returned function, which updates the widgets.
  job_->start([this, input = *input_, chosen](const RunControl& control) {
    // Filled by the job and read by the completion; the shared pointer hands it from one to the
    // other without copying the grammars.
    auto outcome = std::make_shared<Outcome>();
    GrammarState state;
    if (std::optional<std::string> fault = readGrammar(input, state)) {
      outcome->error = fault;
    } else {
      const WorkbenchGrammar lowered = lowerGrammar(state, &input);
      const TransformGrammar original = fromWorkbench(lowered);
      // The original goes through the same conversion as the result below, so the two texts are
      // written alike and can be compared line by line.
      outcome->original = toRunInput(original, input);
      outcome->originalKindLines =
          describeClassification(original, classifyGrammar(original, &lowered));
      // The memory budget holds the transformation; the stop flag is the
      // check's, so that "Отмена" keeps a result that is already there.
      RunControl budgetOnly;
      budgetOnly.memoryLimit = control.memoryLimit;
      outcome->result = applyTransformations(original, chosen, budgetOnly);
      // No stop flag was handed over, so any status other than kOk is shown as running out of
      // memory. A refusal arrives separately, in the result's own error.
      if (outcome->result.status != RunStatus::kOk) {
        outcome->error = std::string(messages::kOutOfMemory);
      } else if (outcome->result.error) {
        outcome->error = outcome->result.error;
      } else {
        const TransformGrammar& result = outcome->result.grammar;
        outcome->resultInput = toRunInput(result, input);
        outcome->resultKindLines = describeClassification(result, classifyGrammar(result));
        // Placed last on purpose: by the time the check is cancelled or fails, the result and its
        // kinds are already in the outcome and can still be shown.
        outcome->check = checkLanguage(input, result, 0, control);
      }
    }
    return [this, outcome] { showOutcome(*outcome); };
  });
}

// Clears the previous result first, so each early return leaves the result side empty and its
// buttons disabled. There are three endings: an unreadable grammar, a refusal with only the
// original shown, and a result with its verdict.
void TransformWindow::showOutcome(const Outcome& outcome) {
  steps_->clear();
  result_->clear();
  resultKind_->clear();
  resultInput_.reset();
  for (QPushButton* button : {open_, save_, copy_}) button->setEnabled(false);
  misfit_->hide();
  // Nothing was read, so there is no original to show either: the fault goes to the reporter, and
  // the text of the last original stays in its box.
  if (outcome.error && outcome.original.nonterminals.empty()) {
    verdict_->clear();
    reporter_->reportError(fromUtf8(*outcome.error));
    return;
  }
  original_->setPlainText(fileText(outcome.original));
  originalKind_->setText(joinLines(outcome.originalKindLines));
  if (outcome.error) {
    verdict_->setText(fromUtf8(*outcome.error));
    return;
  }

  for (const TransformStep& step : outcome.result.steps) {
    // Giving the tree as parent adds the step as a top-level row; the rules it removed and then
    // those it added become its children. The tooltip repeats the full text of the step.
    auto* item = new QTreeWidgetItem(steps_, {fromUtf8(step.transform + ": " + step.text)});
    item->setToolTip(0, item->text(0));
    for (const TextRule& rule : step.removed) {
      new QTreeWidgetItem(item,
                          {texts::kTransformRemoved.arg(fromUtf8(rule.left + "→" + rule.right))});
    }
    for (const TextRule& rule : step.added) {
      new QTreeWidgetItem(item,
                          {texts::kTransformAdded.arg(fromUtf8(rule.left + "→" + rule.right))});
    }
  }
  // From here on the result can be copied and saved, even if it does not fit the main window or
  // the check below finds a difference.
  resultInput_ = outcome.resultInput;
  result_->setPlainText(fileText(outcome.resultInput));
  resultKind_->setText(joinLines(outcome.resultKindLines));
  save_->setEnabled(true);
  copy_->setEnabled(true);
  const QString misfit = source_ ? source_->grammarMisfit(outcome.resultInput) : QString();
  // Opening needs a source that is still there and a result without a misfit. When there is no
  // source the misfit is empty too, so both conditions are tested.
  open_->setEnabled(source_ && misfit.isEmpty());
  if (!misfit.isEmpty()) {
    misfit_->setText(texts::kTransformMisfit.arg(misfit));
    misfit_->show();
  }

  const GrammarComparison& check = outcome.check;
  const QString length = QString::number(check.maxChainLength);
  // Agreement is asked first, then the reasons the check stopped early. The last branch is left
  // for a check that ran to its end and found a difference.
  if (check.agree()) {
    verdict_->setText(texts::kTransformAgree.arg(length));
  } else if (check.status == RunStatus::kCancelled) {
    verdict_->setText(texts::kTransformCancelled);
  } else if (check.status != RunStatus::kOk) {
    // The comparison itself failed, so there is no verdict to give, but the result above remains
    // available.
    verdict_->clear();
    reporter_->reportRaised(fromUtf8(check.message));
  } else {
    // Never expected: a transformation is correct by construction.
    const auto chains = [](const ComparedGrammar& g) {
      QStringList shown;
      for (const std::string& chain : g.shortestOnlyHere) shown << fromUtf8(chain);
      return shown.join(QStringLiteral(", "));
    };
    verdict_->setStyleSheet(QStringLiteral("color: #b00000;"));
    // Index 0 holds the chains found in the original alone, index 1 those in the result alone, in
    // the order the two grammars were given to the check.
    verdict_->setText(texts::kTransformDiffer.arg(length) + u'\n' +
                      texts::kTransformOnlyOriginal.arg(chains(check.grammars[0])) + u'\n' +
                      texts::kTransformOnlyResult.arg(chains(check.grammars[1])));
  }
}

QString TransformWindow::resultText() const {
  return resultInput_ ? fileText(*resultInput_) : QString();
}

// Asks for the misfit again rather than trusting the button, because the main window may have
// changed since showOutcome ran.
void TransformWindow::openInMainWindow() {
  if (!resultInput_ || !source_ || !source_->grammarMisfit(*resultInput_).isEmpty()) return;
  source_->putGrammar(*resultInput_);
}

// Returns true only if the file was written; without a result it returns false and reports
// nothing. encodeName turns the path into the file system's own encoding, which need not be UTF-8.
bool TransformWindow::saveTo(const QString& path) {
  if (!resultInput_) return false;
  const auto fault = saveGrammarFile(QFile::encodeName(path).toStdString(), *resultInput_);
  if (fault) reporter_->reportFault(saveFaultText(*fault, path));
  return !fault;
}

void TransformWindow::save() {
  const QString path =
      askSaveFileName(this, texts::kTransformSaveCaption, texts::kTransformSaveNote);
  if (!path.isEmpty()) saveTo(path);
}

void TransformWindow::markOutOfDate() { grammarLine_->markOutOfDate(); }

// Without a result the text is empty and the clipboard keeps what it held. If the grammar has no
// file form, what gets copied is the writer's reason, the same text the result box shows.
void TransformWindow::copyResult() {
  const QString text = resultText();
  if (!text.isEmpty()) QApplication::clipboard()->setText(text);
}

}  // namespace chaingen::ui
