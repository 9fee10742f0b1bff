/*
 * Checks whether a chain belongs to a grammar and shows the verdict, up to two parse trees and the
 * derivation steps of the tree chosen. The grammar and the chain field feed a background job; its
 * result comes back through `setReport` into `report_`, which the views are redrawn from.
 * `showReport` fills the verdict and the tree choice, then calls `showTree`, which draws the
 * chosen tree and lists its steps in the chosen direction. Selecting a step marks its node in the
 * tree. A new check, a new grammar or closing the window during a check abandons the running job
 * before `report_` is replaced.
 */
#include "ui/explorer/chain_explorer.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QShortcut>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <string>
#include <utility>

#include "grammar/core/messages.h"
#include "grammar/core/text.h"
#include "ui/common/background_job.h"
#include "ui/common/error_reporting.h"
#include "ui/common/grammar_line.h"
#include "ui/common/ui_texts.h"
#include "ui/explorer/explorer_texts.h"
#include "ui/explorer/parse_tree_view.h"

namespace chaingen::ui {

namespace {

// A tree's description for screen readers stops after this many characters.
constexpr qsizetype kMaxDescription = 20000;

// Where the rewritten nonterminal sits in a step's form (symbol index).
constexpr int kMarkRole = Qt::UserRole + 1;

QString fromUtf8(const std::string& text) { return QString::fromStdString(text); }

// Draws a sentential form with the rewritten nonterminal bold, underlined and
// in the link colour.
class MarkedFormDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  // The form is drawn as three runs of text, each starting where the measured width of the one
  // before ends. Form "aSb" with mark 1 gives "a" plain, "S" marked and "b" plain.
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    const QVariant mark = index.data(kMarkRole);
    // The table's last row, the finished chain, carries no mark, since nothing is rewritten in it;
    // it gets the standard painting.
    if (!mark.isValid()) {
      QStyledItemDelegate::paint(painter, option, index);
      return;
    }
    QStyleOptionViewItem plain = option;
    initStyleOption(&plain, index);
    // The mark counts whole symbols, so the form is split as UTF-32. In a QString a symbol outside
    // the basic plane takes two units and would shift every index after it.
    const std::u32string form = decodeUtf8(plain.text.toStdString());
    // With its text emptied, the style draws just the cell's background, selection and focus.
    // Otherwise the plain form would show underneath the three runs drawn below.
    plain.text.clear();
    plain.widget->style()->drawControl(QStyle::CE_ItemViewItem, &plain, painter, plain.widget);

    // A mark past the end is clamped to the form's length, which leaves the marked and last runs
    // empty; `substr` throws when its start lies beyond the end.
    const auto at = std::min(static_cast<std::size_t>(mark.toInt()), form.size());
    const QString before = fromUtf8(encodeUtf8(form.substr(0, at)));
    const QString marked = fromUtf8(encodeUtf8(form.substr(at, 1)));
    const QString after = fromUtf8(encodeUtf8(form.substr(std::min(at + 1, form.size()))));
    const bool selected = option.state & QStyle::State_Selected;
    const QColor text = option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
    // `keepMarkInView` adds the same 4 pixels when it works out where the symbol sits, so the two
    // must change together.
    QRect room = option.rect.adjusted(4, 0, -4, 0);
    painter->save();
    painter->setPen(text);
    painter->setFont(option.font);
    painter->drawText(room, Qt::AlignVCenter | Qt::AlignLeft, before);
    // Each run is measured in the font it was drawn with. Measuring the marked symbol in the
    // regular font further down would let the rest of the form overlap it.
    room.setLeft(room.left() + QFontMetrics(option.font).horizontalAdvance(before));
    QFont bold = option.font;
    bold.setBold(true);
    bold.setUnderline(true);
    painter->setFont(bold);
    // In a selected row the symbol keeps the highlighted text colour, as the link colour is meant
    // for the normal background; bold and underline still set it apart.
    painter->setPen(selected ? text : option.palette.color(QPalette::Link));
    painter->drawText(room, Qt::AlignVCenter | Qt::AlignLeft, marked);
    room.setLeft(room.left() + QFontMetrics(bold).horizontalAdvance(marked));
    painter->setFont(option.font);
    painter->setPen(text);
    painter->drawText(room, Qt::AlignVCenter | Qt::AlignLeft, after);
    painter->restore();
  }
};

// The flags leave out `Qt::ItemIsEditable`, which a new item has by default. The caller owns the
// item until `setItem` hands it to the table.
QTableWidgetItem* readOnlyItem(const QString& text) {
  auto* item = new QTableWidgetItem(text);
  item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
  return item;
}

}  // namespace

// The job exists before the controls are built. Its failures are turned into an otherwise empty
// report whose verdict is the error message, so they take the same way to the screen as a result.
ChainExplorer::ChainExplorer(QWidget* parent)
    : QWidget(parent, Qt::Window),
      job_(new BackgroundJob(this, texts::kExplorerCaption, texts::kCheckProgress)) {
  setObjectName(QStringLiteral("ChainExplorer"));
  setWindowTitle(texts::kExplorerCaption);
  createControls();
  resize(960, 640);
  connect(job_, &BackgroundJob::failed, this, [this](const QString& message) {
    ChainReport failed;
    failed.verdictText = message.toStdString();
    setReport(std::move(failed));
  });
  connect(job_, &BackgroundJob::finished, this, &ChainExplorer::checked);
}

// The completion made in `check` captures `this`, so a running job is given up before the window's
// fields go.
ChainExplorer::~ChainExplorer() { job_->abandon(); }

bool ChainExplorer::isChecking() const { return job_->busy(); }

// Closing during a check leaves the "cancelled" verdict behind, so a window shown again does not
// still claim to be checking. With no check running, the report is kept as it is.
void ChainExplorer::closeEvent(QCloseEvent* event) {
  if (isChecking()) {
    job_->abandon();
    report_ = {};
    report_.verdictText = texts::kCheckCancelled.toStdString();
    showReport();
  }
  QWidget::closeEvent(event);
}

QProgressDialog* ChainExplorer::progressDialog() const { return job_->progressDialog(); }

// The order of the calls matters: `createVerdict` makes the count label and tree buttons that
// `createTreeRow` lays out, and the splitter needs both `steps_` and `tree_`.
void ChainExplorer::createControls() {
  grammarLine_ = new GrammarLine(this);
  QHBoxLayout* chainRow = createChainRow();
  createVerdict();
  createSteps();
  QHBoxLayout* treeRow = createTreeRow();
  QHBoxLayout* buttonRow = createButtonRow();
  // The derivation's steps beside the tree.
  auto* splitter = new QSplitter(Qt::Horizontal, this);
  splitter->addWidget(steps_);
  splitter->addWidget(tree_);
  splitter->setStretchFactor(0, 2);
  splitter->setStretchFactor(1, 3);
  splitter->setChildrenCollapsible(false);
  splitter->setSizes({360, 600});

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(grammarLine_);
  layout->addLayout(chainRow);
  layout->addWidget(verdict_);
  layout->addLayout(treeRow);
  layout->addWidget(legend_);
  layout->addWidget(splitter, 1);
  layout->addLayout(buttonRow);

  // Signals are connected once all the widgets exist, since the connections use nearly all of
  // them, and the slots reach `steps_` and `tree_`.
  connectControls();
  QWidget::setTabOrder(chainField_, checkButton_);
  // Draws the empty report, which hides the count, the tree choice and the legend and disables the
  // buttons that need a tree.
  showReport();
}

// The chain, "Проверить" and the derivation's direction.
QHBoxLayout* ChainExplorer::createChainRow() {
  auto* chainLabel = new QLabel(texts::kChainLabel, this);
  chainField_ = new QLineEdit(this);
  chainField_->setObjectName(QStringLiteral("chainField"));
  chainLabel->setBuddy(chainField_);
  checkButton_ = new QPushButton(texts::kCheckButton, this);
  checkButton_->setAutoDefault(false);
  leftmost_ = new QRadioButton(texts::kLeftmost, this);
  rightmost_ = new QRadioButton(texts::kRightmost, this);
  leftmost_->setChecked(true);
  // Qt makes radio buttons with the same parent exclusive, and both pairs here have this window as
  // parent. A group for each pair keeps the choice of a tree from clearing the choice of
  // direction.
  auto* modes = new QButtonGroup(this);
  modes->addButton(leftmost_);
  modes->addButton(rightmost_);

  auto* chainRow = new QHBoxLayout;
  chainRow->addWidget(chainLabel);
  chainRow->addWidget(chainField_, 1);
  chainRow->addWidget(checkButton_);
  chainRow->addSpacing(12);
  chainRow->addWidget(leftmost_);
  chainRow->addWidget(rightmost_);
  return chainRow;
}

// The verdict, the count of trees and the choice between two of them.
void ChainExplorer::createVerdict() {
  verdict_ = new QLabel(this);
  verdict_->setObjectName(QStringLiteral("verdict"));
  // A screen reader reads the verdict itself as the label's name.
  verdict_->setAccessibleDescription(texts::kVerdictName);
  verdict_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  verdict_->setWordWrap(true);
  QFont verdictFont = verdict_->font();
  verdictFont.setBold(true);
  verdict_->setFont(verdictFont);

  count_ = new QLabel(this);
  count_->setObjectName(QStringLiteral("treeCount"));
  // The longest counts wrap rather than widen the window past a small screen.
  count_->setWordWrap(true);
  firstTree_ = new QRadioButton(texts::kFirstTree, this);
  secondTree_ = new QRadioButton(texts::kSecondTree, this);
  firstTree_->setChecked(true);
  auto* trees = new QButtonGroup(this);
  trees->addButton(firstTree_);
  trees->addButton(secondTree_);
}

// The derivation's steps, one sentential form a row.
void ChainExplorer::createSteps() {
  // The columns are the step number, the rule and the form; `showTree`, the delegate and
  // `keepMarkInView` refer to them by the indexes 0, 1 and 2.
  steps_ = new QTableWidget(0, 3, this);
  steps_->setObjectName(QStringLiteral("steps"));
  steps_->setAccessibleName(texts::kStepsName);
  steps_->setHorizontalHeaderLabels({texts::kStepNumber, texts::kStepRule, texts::kStepForm});
  steps_->setSelectionBehavior(QAbstractItemView::SelectRows);
  steps_->setSelectionMode(QAbstractItemView::SingleSelection);
  steps_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  steps_->verticalHeader()->hide();
  steps_->verticalHeader()->setDefaultSectionSize(steps_->fontMetrics().height() + 8);
  // The forms keep their width: a long one scrolls sideways.
  steps_->horizontalHeader()->setStretchLastSection(false);
  steps_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  // Tab moves on to the next control; the arrows move between the steps.
  steps_->setTabKeyNavigation(false);
  // A view does not take ownership of its delegate, so the table is made its parent to have it
  // deleted along with the table.
  steps_->setItemDelegateForColumn(2, new MarkedFormDelegate(steps_));
  steps_->setWordWrap(false);
}

// The tree's view with its zoom and the row above it.
QHBoxLayout* ChainExplorer::createTreeRow() {
  tree_ = new ParseTreeView(this);
  tree_->setObjectName(QStringLiteral("tree"));
  tree_->setAccessibleName(texts::kTreeName);
  auto* zoomIn = zoomIn_ = new QToolButton(this);
  zoomIn->setText(QStringLiteral("+"));
  zoomIn->setToolTip(texts::kZoomIn + QStringLiteral(" (Ctrl++)"));
  zoomIn->setAccessibleName(texts::kZoomIn);
  auto* zoomOut = zoomOut_ = new QToolButton(this);
  zoomOut->setText(QStringLiteral("−"));
  zoomOut->setToolTip(texts::kZoomOut + QStringLiteral(" (Ctrl+−)"));
  zoomOut->setAccessibleName(texts::kZoomOut);
  auto* fit = fitButton_ = new QPushButton(texts::kFitToWindow, this);
  fit->setObjectName(QStringLiteral("fitToWindow"));
  fit->setAutoDefault(false);
  // As wide as its text, whatever else the row holds.
  fit->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  legend_ = new QLabel(texts::kDifferingLegend, this);
  legend_->setObjectName(QStringLiteral("legend"));
  QPalette red = legend_->palette();
  red.setColor(QPalette::WindowText, QColor(0xB0, 0x00, 0x00));
  legend_->setPalette(red);

  auto* treeRow = new QHBoxLayout;
  // The count takes the room left, so it wraps only when the window is narrow.
  treeRow->addWidget(count_, 1);
  treeRow->addWidget(firstTree_);
  treeRow->addWidget(secondTree_);
  treeRow->addSpacing(12);
  treeRow->addWidget(zoomOut);
  treeRow->addWidget(zoomIn);
  treeRow->addWidget(fit);
  // Keeps the buttons at the right when the count is hidden.
  treeRow->insertStretch(1, 0);
  return treeRow;
}

// "Сохранить дерево…", "Копировать вывод" and "Закрыть".
QHBoxLayout* ChainExplorer::createButtonRow() {
  saveButton_ = new QPushButton(texts::kSaveTree, this);
  saveButton_->setAutoDefault(false);
  copyButton_ = new QPushButton(texts::kCopyDerivation, this);
  copyButton_->setAutoDefault(false);
  auto* close = new QPushButton(texts::kClose, this);
  close->setAutoDefault(false);

  auto* buttonRow = new QHBoxLayout;
  buttonRow->addWidget(saveButton_);
  buttonRow->addWidget(copyButton_);
  buttonRow->addStretch(1);
  buttonRow->addWidget(close);
  connect(close, &QPushButton::clicked, this, &QWidget::close);
  return buttonRow;
}

// In each exclusive pair just one button is connected. It toggles whichever way the choice goes,
// so connecting its partner too would redraw the tree twice for one click.
void ChainExplorer::connectControls() {
  connect(grammarLine_, &GrammarLine::takeRequested, this, &ChainExplorer::grammarRequested);
  connect(chainField_, &QLineEdit::returnPressed, this, &ChainExplorer::check);
  connect(checkButton_, &QPushButton::clicked, this, &ChainExplorer::check);
  connect(rightmost_, &QRadioButton::toggled, this, &ChainExplorer::showTree);
  connect(secondTree_, &QRadioButton::toggled, this, &ChainExplorer::showTree);
  connect(steps_, &QTableWidget::itemSelectionChanged, this, &ChainExplorer::markStep);
  connect(zoomIn_, &QToolButton::clicked, tree_, &ParseTreeView::zoomIn);
  connect(zoomOut_, &QToolButton::clicked, tree_, &ParseTreeView::zoomOut);
  connect(fitButton_, &QPushButton::clicked, tree_, &ParseTreeView::fitToWindow);
  connect(saveButton_, &QPushButton::clicked, this, &ChainExplorer::askAndSaveTree);
  connect(copyButton_, &QPushButton::clicked, this, &ChainExplorer::copyDerivation);
  // On many keyboards "+" is typed with Shift on the "=" key; the second sequence lets Ctrl with
  // that key zoom in without Shift.
  for (const auto& key :
       {QKeySequence(QKeySequence::ZoomIn), QKeySequence(Qt::CTRL | Qt::Key_Equal)})
    connect(new QShortcut(key, this), &QShortcut::activated, tree_, &ParseTreeView::zoomIn);
  connect(new QShortcut(QKeySequence::ZoomOut, this), &QShortcut::activated, tree_,
          &ParseTreeView::zoomOut);
  connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_0), this), &QShortcut::activated, tree_,
          &ParseTreeView::fitToWindow);
  // A plain QWidget, unlike a QDialog, does not react to Escape by itself. Going through `close`
  // also runs `closeEvent`, which gives up a running check.
  connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this,
          &QWidget::close);
}

// The chain is set after `exploreAny`, which clears the field. With a null grammar the chain is
// shown but `check` returns without starting anything.
void ChainExplorer::explore(std::shared_ptr<const GrammarState> grammar, const QString& chain) {
  exploreAny(std::move(grammar));
  chainField_->setText(chain);
  check();
}

// Starts afresh with a grammar and no chain, in the direction the grammar's `RightmostMode` asks
// for. A null grammar is accepted: the grammar line keeps its content, leftmost is chosen, and
// `check` does nothing until a grammar is set.
void ChainExplorer::exploreAny(std::shared_ptr<const GrammarState> grammar) {
  job_->abandon();
  grammar_ = std::move(grammar);
  if (grammar_) grammarLine_->setGrammar(*grammar_);
  (grammar_ && grammar_->RightmostMode ? rightmost_ : leftmost_)->setChecked(true);
  chainField_->clear();
  chainField_->setFocus();
  // Choosing the direction above can already have redrawn the earlier report through `showTree`,
  // so the report is emptied and shown again here.
  report_ = {};
  showReport();
}

// Swaps the grammar but keeps the chain typed in. A null grammar changes nothing.
void ChainExplorer::takeGrammar(std::shared_ptr<const GrammarState> grammar) {
  if (!grammar) return;
  const QString chain = chainField_->text();
  // Read before `exploreAny` empties the report. Any verdict text counts, including "checking" and
  // "cancelled", so a check interrupted by the new grammar is started again with it.
  const bool checked = !report_.verdictText.empty();
  exploreAny(std::move(grammar));
  chainField_->setText(chain);
  if (checked) check();
}

void ChainExplorer::markOutOfDate() { grammarLine_->markOutOfDate(); }

// Puts the "checking" text in place of the old result before the job starts, so no tree of an
// earlier chain stays visible meanwhile. An empty field is not refused: it is analysed as the
// empty chain.
void ChainExplorer::check() {
  if (!grammar_) return;
  job_->abandon();
  report_ = {};
  report_.verdictText = texts::kChecking.toStdString();
  showReport();
  // The task works on its own copies of the grammar pointer and the chain, so typing in the field
  // or switching the grammar does not affect it. It uses `this` just to pass it to the completion;
  // the widgets are touched in `setReport`, not during the analysis.
  job_->start([this, grammar = grammar_, chain = chainField_->text().toStdString()](
                  const RunControl& control) -> BackgroundJob::Completion {
    auto report = std::make_shared<ChainReport>(analyseChain(*grammar, chain, control));
    return [this, report] { setReport(std::move(*report)); };
  });
}

// A report set while a check is still running wins: the check is abandoned, so its result does not
// replace this one.
void ChainExplorer::setReport(ChainReport report) {
  if (isChecking()) job_->abandon();
  report_ = std::move(report);
  // A cancelled run or one out of memory may hold partial data, so the whole report is dropped and
  // only a message is left. An invalid grammar keeps its report, with whatever verdict the
  // analysis gave.
  switch (report_.status) {
    case RunStatus::kOk:
    case RunStatus::kInvalidGrammar:
      break;
    case RunStatus::kCancelled:
      report_ = {};
      report_.verdictText = texts::kCheckCancelled.toStdString();
      break;
    case RunStatus::kOutOfMemory:
      report_ = {};
      report_.verdictText = std::string(messages::kOutOfMemory);
      break;
  }
  showReport();
}

void ChainExplorer::showReport() {
  verdict_->setText(fromUtf8(report_.verdictText));
  QString count = fromUtf8(report_.countText);
  // A second tree is what makes the choice of tree and the legend for differing nodes meaningful;
  // with one tree or none they are hidden.
  const bool two = !report_.second.empty();
  if (two) {
    const ChainCheck& check = report_.check;
    count += (check.secondWithinDepth ? texts::kSecondTreeWithin : texts::kSecondTreeBeyond)
                 .arg(fromUtf8(messages::stepsPhrase(std::to_string(check.secondSteps))))
                 .arg(check.maxDepth);
  }
  // The count label wraps, so numbers are tied to their neighbouring words here, after the
  // sentence about the second tree has been added.
  count_->setText(keepNumbersWithWords(count));
  count_->setVisible(!count.isEmpty());
  firstTree_->setVisible(two);
  secondTree_->setVisible(two);
  legend_->setVisible(two);
  // Without this a hidden "second tree" button could stay checked, and the next report with two
  // trees would open on its second. If it was checked, the toggle already calls `showTree`; by
  // then `report_` is complete, so both calls draw the same thing.
  if (!two) firstTree_->setChecked(true);
  showTree();
}

// Falls back to the first tree when there is no second, even if its button is checked. The result
// may be an empty tree, which callers test with `empty()`. It refers into `report_`, so it must
// not be kept across an assignment to that field.
const ExplorerTree& ChainExplorer::shownTree() const {
  return secondTree_->isChecked() && !report_.second.empty() ? report_.second : report_.first;
}

const TreeDerivation& ChainExplorer::shownDerivation() const {
  return shownTree().derivation(rightmost());
}

bool ChainExplorer::rightmost() const { return rightmost_->isChecked(); }

// The tree chosen, with the nodes it does not share with the other tree, and
// its steps in the chosen direction.
void ChainExplorer::showTree() {
  const ExplorerTree& shown = shownTree();
  const TreeDerivation& derivation = shownDerivation();
  tree_->setTree(shown.tree, shown.differing);
  // Runs on each redraw, so switching the tree or the direction also drops the zoom the user had
  // set.
  tree_->fitToWindow();

  steps_->clearContents();
  const auto stepCount = static_cast<int>(derivation.steps.size());
  // One row more than there are steps: each step's row shows the form it is applied to, and the
  // last row the finished chain. Three steps give four rows, numbered 1 to 3 and then blank; an
  // empty tree gives none.
  const int rows = shown.empty() ? 0 : stepCount + 1;
  steps_->setRowCount(rows);
  for (int row = 0; row < stepCount; ++row) {
    const DerivationStep& step = derivation.steps[static_cast<std::size_t>(row)];
    const std::string& before = formBefore(derivation, static_cast<std::size_t>(row));
    const QString form = fromUtf8(before);
    steps_->setItem(row, 0, readOnlyItem(QString::number(row + 1)));
    steps_->setItem(row, 1, readOnlyItem(fromUtf8(ruleText(shown.tree.nodes[step.node]))));
    auto* formItem = readOnlyItem(form);
    formItem->setData(kMarkRole, static_cast<int>(step.position));
    // A screen reader cannot convey bold or underline, so the text names the rewritten symbol and
    // its place, counted from one: position 0 is read as 1.
    formItem->setData(Qt::AccessibleTextRole,
                      texts::kStepMarked.arg(form, fromUtf8(shown.tree.nodes[step.node].symbol))
                          .arg(step.position + 1));
    steps_->setItem(row, 2, formItem);
  }
  if (rows > 0) {
    // A tree without steps still gets its one row, which then shows the starting form.
    const QString chain =
        fromUtf8(derivation.steps.empty() ? derivation.start : derivation.steps.back().form);
    steps_->setItem(rows - 1, 0, readOnlyItem(QString()));
    steps_->setItem(rows - 1, 1, readOnlyItem(QString()));
    steps_->setItem(rows - 1, 2, readOnlyItem(chain));
    // The tree is a drawing, so its description spells out the derivation instead: the lines of
    // the copied text, joined by the "derives to" sign. Empty lines add no form.
    const QStringList forms = derivationText().split(u'\n', Qt::SkipEmptyParts);
    QString description = (rightmost() ? texts::kRightmostDerivation : texts::kLeftmostDerivation)
                              .arg(forms.join(texts::kDerivesTo));
    if (description.size() > kMaxDescription)
      description = description.left(kMaxDescription) + QStringLiteral("…");
    tree_->setAccessibleDescription(description);
  } else {
    tree_->setAccessibleDescription(QString());
  }
  steps_->resizeColumnToContents(0);
  steps_->resizeColumnToContents(1);
  steps_->resizeColumnToContents(2);
  // There is nothing to save, copy or zoom while no tree is shown, as during a check or after a
  // failed one.
  for (QWidget* needsTree :
       std::initializer_list<QWidget*>{saveButton_, copyButton_, fitButton_, zoomIn_, zoomOut_})
    needsTree->setEnabled(!shown.empty());
}

// Marks the node rewritten in the selected step. The last row has no step of its own: with three
// steps, row 3 passes -1 to the view, as does an empty selection.
void ChainExplorer::markStep() {
  const QList<QTableWidgetItem*> chosen = steps_->selectedItems();
  const int row = chosen.isEmpty() ? -1 : chosen.front()->row();
  const std::vector<DerivationStep>& steps = shownDerivation().steps;
  tree_->markNode(row >= 0 && row < static_cast<int>(steps.size())
                      ? static_cast<int>(steps[static_cast<std::size_t>(row)].node)
                      : -1);
  // After the view has scrolled to the current cell itself.
  if (row >= 0)
    QMetaObject::invokeMethod(
        this, [this, row] { keepMarkInView(row); }, Qt::QueuedConnection);
}

// Scrolls the steps sideways so the marked nonterminal of `row` is in view.
void ChainExplorer::keepMarkInView(int row) {
  const QTableWidgetItem* item = steps_->item(row, 2);
  // This call is queued, so the table may have been refilled since the selection changed: the row
  // can be gone, or now be the last one, which has no mark.
  if (!item) return;
  const QVariant mark = item->data(kMarkRole);
  if (!mark.isValid()) return;
  steps_->scrollToItem(item);  // the row in view; the column is placed below
  const std::u32string form = decodeUtf8(item->text().toStdString());
  const auto at = std::min(static_cast<std::size_t>(mark.toInt()), form.size());
  const QFontMetrics metrics(steps_->font());
  const int before = metrics.horizontalAdvance(fromUtf8(encodeUtf8(form.substr(0, at))));
  // The width is taken in the table's regular font while the delegate draws the symbol bold; 8
  // pixels are added on top.
  const int symbol = metrics.horizontalAdvance(fromUtf8(encodeUtf8(form.substr(at, 1)))) + 8;
  QScrollBar* bar = steps_->horizontalScrollBar();
  // The mark's place in the table's whole width, and the part in view.
  const int x = steps_->columnViewportPosition(2) + bar->value() + 4 + before;
  const int width = steps_->viewport()->width();
  // The symbol is kept this far from either edge, at most a quarter of the view. With a view 400
  // wide the margin is 40; at scroll value 0, a symbol 18 wide at x 500 ends at 518, past 360, so
  // the bar goes to 158 and the symbol ends at 360 in the view.
  const int margin = std::min(width / 4, 40);
  if (x < bar->value() + margin)
    bar->setValue(std::max(0, x - margin));
  else if (x + symbol > bar->value() + width - margin)
    bar->setValue(x + symbol - width + margin);
}

// The `ui::` is needed: inside the class the plain name finds this member, which hides the free
// function. The text follows the tree and direction now chosen, for copying as well as for the
// tree's description.
QString ChainExplorer::derivationText() const {
  return fromUtf8(ui::derivationText(shownDerivation()));
}

// Returns nothing on success and the message to show on failure. The suffix alone decides the
// format, in any letter case: "tree.PNG" is saved as PNG, while any other suffix, or none, gives
// SVG.
std::optional<QString> ChainExplorer::saveTree(const QString& path) const {
  const bool png =
      QFileInfo(path).suffix().compare(QStringLiteral("png"), Qt::CaseInsensitive) == 0;
  const bool saved = png ? tree_->savePng(path) : tree_->saveSvg(path, texts::kTreeName);
  if (saved) return std::nullopt;
  return texts::kSaveTreeFailed.arg(path);
}

void ChainExplorer::askAndSaveTree() {
  QString filter;
  QString path = QFileDialog::getSaveFileName(this, texts::kSaveTreeCaption,
                                              suggestedTreeName(chainField_->text()),
                                              texts::kSaveTreeFilters, &filter);
  if (path.isEmpty()) return;
  // A name typed without a suffix takes it from the chosen filter, because `saveTree` sees just
  // the path: "tree" under a filter containing "png" becomes "tree.png".
  if (QFileInfo(path).suffix().isEmpty())
    path +=
        filter.contains(QStringLiteral("png")) ? QStringLiteral(".png") : QStringLiteral(".svg");
  if (const auto fault = saveTree(path)) showFault(this, *fault);
}

void ChainExplorer::copyDerivation() { QApplication::clipboard()->setText(derivationText()); }

// Turns each space next to a digit into a no-break space, so a line does not end between a number
// and its word. In "up to 12 steps" the spaces around 12 change and the one in "up to" stays. One
// character replaces one, so the indexes hold during the loop; the bounds checks cover a space at
// either end.
QString keepNumbersWithWords(QString text) {
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] != u' ') continue;
    const bool afterDigit = i > 0 && text[i - 1].isDigit();
    const bool beforeDigit = i + 1 < text.size() && text[i + 1].isDigit();
    if (afterDigit || beforeDigit) text[i] = QChar(0x00A0);
  }
  return text;
}

}  // namespace chaingen::ui
