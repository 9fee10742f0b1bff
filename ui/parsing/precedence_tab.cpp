// The tab "Предшествование": sets, matrix, functions and trace of the
// chosen kind.
#include "ui/parsing/precedence_tab.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

#include "grammar/parsing/first_follow.h"
#include "grammar/parsing/operator_precedence.h"
#include "grammar/parsing/precedence_functions.h"
#include "grammar/parsing/simple_precedence.h"
#include "ui/common/background_job.h"
#include "ui/parsing/chart_texts.h"

namespace chaingen::ui {

namespace texts = chart_texts;
using chart_tabs::cellItem;
using chart_tabs::fromStd;

// Everything the tab knows about one grammar, replaced as a whole by setGrammar(). `simple` and
// `op` stay null until the analysis job has finished successfully, and they are then set together,
// so a test of `simple` alone also covers `op`. `trace` holds the last trace made, which
// openTree() reads.
struct PrecedenceTab::State {
  std::shared_ptr<const ChartGrammar> grammar;
  std::shared_ptr<const SimplePrecedence> simple;
  std::shared_ptr<const OperatorPrecedence> op;
  ParseTrace trace;

  // Kind is the chooser's index: 0 is simple precedence, anything else operator precedence. Both
  // accessors dereference the analysis result, so they may be called only once `simple` and `op`
  // are set.
  const PrecedenceMatrix& matrix(int kind) const { return kind == 0 ? simple->matrix : op->matrix; }
  const std::vector<PrecedenceConflict>& conflicts(int kind) const {
    return kind == 0 ? simple->conflicts : op->conflicts;
  }
};

// Builds the widgets and their connections only; the tables stay empty until setGrammar() supplies
// a grammar and its job completes.
PrecedenceTab::PrecedenceTab(QWidget* parent)
    : GrammarTab(parent),
      state_(std::make_unique<State>()),
      kind_(new QComboBox),
      sets_(chart_tabs::makeTable(texts::kSetsTable)),
      matrix_(chart_tabs::makeTable(texts::kMatrix)),
      functions_(chart_tabs::makeTable(texts::kFunctions)),
      status_(new QLabel),
      chain_(new QLineEdit),
      trace_(chart_tabs::makeTable(texts::kTrace)),
      traceStatus_(new QLabel),
      openTree_(chart_tabs::makeButton(texts::kOpenTree)) {
  setObjectName("PrecedenceTab");
  setFocusProxy(kind_);  // a page shown from the tab bar gives the keyboard to it
  job_ = new BackgroundJob(this, texts::kPrecedenceTab, texts::kProgress);
  kind_->addItems({texts::kSimple, texts::kOperator});
  kind_->setAccessibleName(texts::kKind);
  auto* kindLabel = new QLabel(texts::kKind);
  kindLabel->setBuddy(kind_);
  auto* parse = chart_tabs::makeButton(texts::kParse);
  auto* back = chart_tabs::makeButton(texts::kBack);
  auto* forward = chart_tabs::makeButton(texts::kForward);
  status_->setWordWrap(true);
  status_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  // The four columns follow the order in which trace() fills them: stack, relation, input, action.
  trace_->setColumnCount(4);
  trace_->setHorizontalHeaderLabels(
      {texts::kStack, texts::kRelation, texts::kInput, texts::kAction});
  trace_->setSelectionBehavior(QAbstractItemView::SelectRows);
  openTree_->setEnabled(false);

  auto* bar = new QHBoxLayout;
  bar->addWidget(kindLabel);
  bar->addWidget(kind_);
  bar->addStretch();
  // The status text gets a line for each conflict and fault, so it can grow long; the scroll area
  // keeps it from stretching the tab, and the resizable setting lets the label wrap to the area's
  // width.
  auto* statusArea = new QScrollArea;
  statusArea->setWidget(status_);
  statusArea->setWidgetResizable(true);
  status_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  auto* sideBox = new QWidget;
  auto* side = new QVBoxLayout(sideBox);
  side->setContentsMargins(0, 0, 0, 0);
  side->addWidget(sets_, 2);
  side->addWidget(functions_, 1);
  side->addWidget(statusArea, 2);
  auto* top = new QSplitter(Qt::Horizontal);
  top->addWidget(matrix_);
  top->addWidget(sideBox);
  top->setStretchFactor(0, 3);
  top->setStretchFactor(1, 2);
  auto* traceBox = new QWidget;
  auto* traceLayout = new QVBoxLayout(traceBox);
  traceLayout->setContentsMargins(0, 0, 0, 0);
  traceLayout->addLayout(chart_tabs::chainBar(chain_, {parse, back, forward, openTree_}));
  traceLayout->addWidget(trace_, 1);
  traceLayout->addWidget(traceStatus_);
  auto* whole = new QSplitter(Qt::Vertical);
  whole->addWidget(top);
  whole->addWidget(traceBox);
  // The widgets above were created without a parent; installing this layout on the tab puts the
  // whole tree under it, which then owns and deletes them.
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(bar);
  layout->addWidget(whole, 1);

  // Connected after addItems(), which already moves the index from -1 to 0, so filling the chooser
  // does not call showKind().
  connect(kind_, &QComboBox::currentIndexChanged, this, &PrecedenceTab::showKind);
  connect(parse, &QPushButton::clicked, this, &PrecedenceTab::trace);
  connect(chain_, &QLineEdit::returnPressed, this, &PrecedenceTab::trace);
  connect(back, &QPushButton::clicked, this, &PrecedenceTab::stepBack);
  connect(forward, &QPushButton::clicked, this, &PrecedenceTab::stepForward);
  connect(openTree_, &QPushButton::clicked, this, &PrecedenceTab::openTree);
}

// The work reads through a raw pointer to the State, and members are destroyed after this body, so
// the job has to be abandoned while `state_` still exists.
PrecedenceTab::~PrecedenceTab() { job_->abandon(); }

// Drops all results of the previous grammar, then analyses the new one for both kinds in one job,
// so that switching the kind later needs no new computation.
void PrecedenceTab::setGrammar(std::shared_ptr<const ChartGrammar> grammar) {
  // Has to precede the replacement of `state_`: work still under way holds a raw pointer to the
  // old State, which the next line frees.
  job_->abandon();
  state_ = std::make_unique<State>();
  state_->grammar = std::move(grammar);
  matrix_->setRowCount(0);
  sets_->setRowCount(0);
  functions_->setRowCount(0);
  status_->clear();
  trace_->setRowCount(0);
  traceStatus_->clear();
  openTree_->setEnabled(false);
  const State* state = state_.get();
  // The work only reads the grammar and keeps its results in its own shared pointers; the
  // completion it returns stores them in `state_` and updates the widgets, which Qt allows only on
  // the GUI thread.
  job_->start([this, state](const RunControl& control) -> BackgroundJob::Completion {
    auto simple =
        std::make_shared<const SimplePrecedence>(simplePrecedence(state->grammar->pg, control));
    auto op =
        std::make_shared<const OperatorPrecedence>(operatorPrecedence(state->grammar->pg, control));
    return [this, state, simple, op] {
      // A completion that belongs to a replaced State leaves the tab untouched and emits nothing.
      if (state_.get() != state) return;
      // If either analysis did not finish, neither result is stored. `simple` then stays null, so
      // showKind() and trace() show nothing more until setGrammar() is called again. analysed() is
      // emitted in this case too.
      if (simple->status != RunStatus::kOk || op->status != RunStatus::kOk) {
        status_->setText(texts::kStopped);
        emit analysed();
        return;
      }
      state_->simple = simple;
      state_->op = op;
      showMatrix();
      emit analysed();
    };
  });
}

// The argument is ignored because showMatrix() reads the chooser itself. The trace on view was
// made with the other kind's parser, so it is cleared even when there is no matrix to show yet.
void PrecedenceTab::showKind(int) {
  trace_->setRowCount(0);
  traceStatus_->clear();
  openTree_->setEnabled(false);
  if (state_->simple) showMatrix();
}

namespace {

// The reasons of a cell, one a line.
QString reasonsOf(const PrecedenceMatrix& m, std::uint32_t x, std::uint32_t y) {
  QString text;
  for (const Relation r : m.relations(x, y)) {
    text += (text.isEmpty() ? QString() : QStringLiteral("\n")) + fromStd(m.reason(x, y, r));
  }
  return text;
}

void fillMatrix(QTableWidget* table, const PrecedenceMatrix& m) {
  table->clear();
  const int n = static_cast<int>(m.size());
  table->setRowCount(n);
  // Column 0 holds the row's symbol name, so symbol y sits in column y + 1. With 3 symbols the
  // table is 3 by 4, and the relation of symbols 1 and 2 goes to row 1, column 3.
  table->setColumnCount(n + 1);
  QStringList header{QString()};
  for (std::uint32_t s = 0; s < m.size(); ++s) header << fromStd(m.name(s));
  table->setHorizontalHeaderLabels(header);
  for (std::uint32_t x = 0; x < m.size(); ++x) {
    const int row = static_cast<int>(x);
    table->setItem(row, 0, cellItem(fromStd(m.name(x))));
    for (std::uint32_t y = 0; y < m.size(); ++y) {
      QTableWidgetItem* item = cellItem(fromStd(m.cellText(x, y)));
      const QString reasons = reasonsOf(m, x, y);
      // Two or more relations between the same pair of symbols are a conflict, and the cell is
      // coloured for it.
      if (m.relations(x, y).size() > 1) item->setBackground(chart_tabs::conflictBrush());
      if (!reasons.isEmpty()) {
        item->setToolTip(reasons);
        item->setData(Qt::AccessibleDescriptionRole, reasons);
      }
      table->setItem(row, static_cast<int>(y) + 1, item);
    }
  }
}

}  // namespace

// Fills the matrix, sets, functions and status from stored results for the chooser's current kind.
// Callers must make sure the analysis has succeeded, since the results are dereferenced unchecked.
void PrecedenceTab::showMatrix() {
  const State& s = *state_;
  const int kind = kind_->currentIndex();
  const ParsingGrammar& pg = s.grammar->pg;
  const PrecedenceMatrix& m = s.matrix(kind);
  fillMatrix(matrix_, m);

  sets_->clear();
  sets_->setColumnCount(3);
  sets_->setHorizontalHeaderLabels(
      {texts::kNonterminal, kind == 0 ? QStringLiteral("FIRST⁺") : QStringLiteral("LEADING"),
       kind == 0 ? QStringLiteral("LAST⁺") : QStringLiteral("TRAILING")});
  // The augmented start's id serves as the row count, so the rows cover the ids below it and leave
  // the augmented start out: an id of 3 gives rows for 0, 1 and 2.
  const int nonterminals = static_cast<int>(pg.augmentedStart());
  sets_->setRowCount(nonterminals);
  for (int a = 0; a < nonterminals; ++a) {
    const auto id = static_cast<std::size_t>(a);
    sets_->setItem(a, 0, cellItem(fromStd(pg.nonterminalNames[id])));
    sets_->setItem(a, 1,
                   cellItem(fromStd(kind == 0 ? symbolSetText(m, s.simple->heads[id])
                                              : columnsText(pg, s.op->leading[id]))));
    sets_->setItem(a, 2,
                   cellItem(fromStd(kind == 0 ? symbolSetText(m, s.simple->tails[id])
                                              : columnsText(pg, s.op->trailing[id]))));
  }

  // Precedence functions need not exist for a matrix. Without them the table is emptied and
  // hidden, and the status text gives the cycle instead. Otherwise row 0 is f and row 1 is g, with
  // symbol x in column x + 1, as in the matrix.
  const PrecedenceFunctions fg = precedenceFunctions(m);
  functions_->clear();
  functions_->setVisible(fg.exist);
  functions_->setRowCount(fg.exist ? 2 : 0);
  functions_->setColumnCount(fg.exist ? static_cast<int>(m.size()) + 1 : 0);
  if (fg.exist) {
    QStringList header{QString()};
    for (std::uint32_t x = 0; x < m.size(); ++x) header << fromStd(m.name(x));
    functions_->setHorizontalHeaderLabels(header);
    functions_->setItem(0, 0, cellItem(QStringLiteral("f")));
    functions_->setItem(1, 0, cellItem(QStringLiteral("g")));
    for (std::uint32_t x = 0; x < m.size(); ++x) {
      functions_->setItem(0, static_cast<int>(x) + 1, cellItem(QString::number(fg.f[x])));
      functions_->setItem(1, static_cast<int>(x) + 1, cellItem(QString::number(fg.g[x])));
    }
  }

  const std::vector<PrecedenceConflict>& conflicts = s.conflicts(kind);
  QString text =
      conflicts.empty() ? texts::kNoConflicts : texts::kConflictsCount.arg(conflicts.size());
  for (const PrecedenceConflict& c : conflicts) {
    // The three-argument arg() replaces all places in one pass, so a symbol name that itself
    // contains something like %2 is not expanded.
    text += QStringLiteral("\n(%1, %2): %3")
                .arg(fromStd(m.name(c.row)), fromStd(m.name(c.column)), fromStd(c.reason));
  }
  if (!fg.exist) text += '\n' + texts::kNoFunctions.arg(fromStd(cycleText(m, fg)));
  if (kind == 0) {
    text += '\n' + (s.simple->simplePrecedence() ? texts::kIsSimple : texts::kNotSimple);
    if (!s.simple->simplePrecedence()) {
      for (const std::string& fault : s.simple->faults)
        text += QStringLiteral("\n  ") + fromStd(fault);
    }
  } else {
    if (s.op->notOperator)
      text += '\n' + texts::kNotOperatorGrammar.arg(fromStd(*s.op->notOperator));
    text += '\n' + (s.op->operatorPrecedence() ? texts::kIsOperator : texts::kNotOperator);
  }
  status_->setText(text);
}

// Does nothing, and emits nothing, before the analysis has succeeded or while a job is running.
// Otherwise the chain is parsed in the job and the completion fills the table.
void PrecedenceTab::trace() {
  if (!state_->simple || job_->busy()) return;
  const int kind = kind_->currentIndex();
  trace_->setRowCount(0);
  openTree_->setEnabled(false);
  const State* state = state_.get();
  // A grammar that fails the chosen kind's test is refused before any job starts; traced() is
  // still emitted, so a listener hears of the refusal as well.
  if (kind == 0 ? !state->simple->simplePrecedence() : !state->op->operatorPrecedence()) {
    traceStatus_->setText(texts::kCannotTrace);
    emit traced();
    return;
  }
  // Copied out of the field here because the work must not touch widgets.
  const std::string chain = chain_->text().toStdString();
  job_->start([this, state, kind, chain](const RunControl& control) -> BackgroundJob::Completion {
    const ParsingGrammar& pg = state->grammar->pg;
    // Not const, unlike the analysis results, so that the completion can move the trace into
    // `state_`, where openTree() finds it.
    auto result = std::make_shared<ParseTrace>(
        kind == 0 ? traceSimplePrecedence(pg, *state->simple, chain, control)
                  : traceOperatorPrecedence(pg, *state->op, chain, control));
    return [this, state, result] {
      if (state_.get() != state) return;
      state_->trace = std::move(*result);
      const ParseTrace& t = state_->trace;
      if (t.status != RunStatus::kOk) {
        traceStatus_->setText(texts::kStopped);
        emit traced();
        return;
      }
      trace_->setRowCount(static_cast<int>(t.steps.size()));
      for (std::size_t k = 0; k < t.steps.size(); ++k) {
        const TraceStep& step = t.steps[k];
        const int row = static_cast<int>(k);
        trace_->setItem(row, 0, cellItem(fromStd(step.stack)));
        trace_->setItem(row, 1, cellItem(fromStd(step.relation)));
        trace_->setItem(row, 2, cellItem(fromStd(step.input)));
        trace_->setItem(row, 3, cellItem(fromStd(step.action)));
      }
      // Makes the first step current, the position from which stepBack() and stepForward() move.
      trace_->selectRow(0);
      traceStatus_->setText(t.accepted ? texts::kAccepted : texts::kRejected);
      // The tree button needs both an accepted chain and a tree that is not empty.
      openTree_->setEnabled(t.accepted && !t.tree.empty());
      emit traced();
    };
  });
}

void PrecedenceTab::stepBack() {
  // With no current row currentRow() is -1, so neither this nor the first row moves.
  if (trace_->currentRow() > 0) trace_->selectRow(trace_->currentRow() - 1);
}

void PrecedenceTab::stepForward() {
  // Stops at the last row: with 5 rows and row 4 current, 5 < 5 fails. In an empty table -1 + 1 <
  // 0 fails too.
  if (trace_->currentRow() + 1 < trace_->rowCount()) trace_->selectRow(trace_->currentRow() + 1);
}

void PrecedenceTab::openTree() {
  // Repeats the button's condition, so a call that does not come from the button opens nothing
  // without an accepted trace.
  if (state_->trace.accepted && !state_->trace.tree.empty()) {
    chart_tabs::showTree(this, state_->trace.tree);
  }
}

}  // namespace chaingen::ui
