/*
 * Runs the parsing window: one grammar is lowered into a session, and the pages show its FIRST and
 * FOLLOW sets, LL(1) table, LR automata with their conflicts, and traces of chains. analyze()
 * replaces the model, fills the pages that need no LR parser, hands the grammar to the three chart
 * tabs and asks for the chosen LR kind. LR parsers are made on demand by a background job;
 * withParser() runs the code that needs one when it is ready. The model's address serves as the
 * mark by which late results for an earlier grammar are dropped.
 */
#include "ui/parsing/parsing_window.h"

#include <QBrush>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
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
#include <array>
#include <map>
#include <optional>
#include <utility>

#include "grammar/core/workbench_grammar.h"
#include "grammar/parsing/automaton_text.h"
#include "grammar/parsing/parse_trace.h"
#include "grammar/parsing/parsing_session.h"
#include "ui/common/background_job.h"
#include "ui/common/error_reporting.h"
#include "ui/common/grammar_line.h"
#include "ui/explorer/parse_tree_dialog.h"
#include "ui/explorer/parse_tree_view.h"
#include "ui/parsing/automaton_view.h"
#include "ui/parsing/chart_tabs.h"
#include "ui/parsing/chart_texts.h"
#include "ui/parsing/cyk_tab.h"
#include "ui/parsing/earley_tab.h"
#include "ui/parsing/parsing_texts.h"
#include "ui/parsing/precedence_tab.h"

namespace chaingen::ui {

namespace texts = parsing_texts;

namespace {

// The order is shared by index: the kind box, Model::parser() and shownKind count as here, while
// the parser box of the trace tab has LL(1) in front and so counts one higher. Index 2, LALR(1),
// is the initial choice in both boxes, so a reordering must change those numbers as well.
constexpr std::array<LrKind, 4> kKinds = {LrKind::kLr0, LrKind::kSlr1, LrKind::kLalr1,
                                          LrKind::kLr1};
const QBrush kConflictBrush(QColor(255, 205, 205));

using chart_tabs::cellItem;
using chart_tabs::fromStd;
using chart_tabs::makeButton;
using chart_tabs::makeTable;

// A status line that wraps instead of widening the window.
void makeWrapping(QLabel* label) {
  label->setWordWrap(true);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
}

QString conflictKind(const LrConflict& c) {
  return fromStd(std::string(lrConflictKindText(c.kind)));
}

// A conflict as its cell says it: the kind and the rules it reduces by.
QString conflictText(const ParsingSession& session, const LrConflict& c) {
  return texts::kCellConflict.arg(conflictKind(c), fromStd(session.lrConflictRules(c)));
}

}  // namespace

// What hangs on one grammar. analyze() makes a new one each time, and a job's completion compares
// the address it started with against the current model.
struct ParsingWindow::Model {
  GrammarState state;
  // Its LR parsers are made off the GUI thread (which reads only the
  // lowered grammar) and kept back on it.
  std::optional<ParsingSession> session;
  // The last trace made, or a blank one after a parser with conflicts was refused; openTree()
  // takes its tree from here.
  ParseTrace trace;

  // kind is an index into kKinds, not an LrKind value. Callers get here through withParser() or
  // after checking built().
  const LrParser& parser(int kind) const { return session->lr(kKinds[kind]); }
  bool built(int kind) const { return session->built(kKinds[kind]); }
  // The kind whose states are in the list, so that showState() reads the right automaton even when
  // the box already stands on another kind that is still being made.
  int shownKind = 2;
};

// The two page makers create widgets that later lines use: automaton_ must exist before its drawn
// signal is connected.
ParsingWindow::ParsingWindow(ErrorReporter* reporter, QWidget* parent)
    : QWidget(parent, Qt::Window),
      reporter_(reporter),
      grammarLine_(new GrammarLine),
      tabs_(new QTabWidget),
      firstFollow_(makeTable(texts::kFirstFollowTab)),
      ll1_(makeTable(texts::kLl1Tab)),
      ll1Status_(new QLabel) {
  job_ = new BackgroundJob(this, texts::kTitle, texts::kBuilding);
  setWindowTitle(texts::kTitle);
  setObjectName("ParsingWindow");
  auto* ll1Page = new QWidget;
  auto* ll1Layout = new QVBoxLayout(ll1Page);
  ll1Layout->addWidget(ll1_);
  ll1Layout->addWidget(ll1Status_);
  makeWrapping(ll1Status_);
  tabs_->setAccessibleName(texts::kTabs);
  tabs_->addTab(firstFollow_, texts::kFirstFollowTab);
  tabs_->addTab(ll1Page, texts::kLl1Tab);
  tabs_->addTab(makeLrTab(), texts::kLrTab);
  tabs_->addTab(makeTraceTab(), texts::kTraceTab);
  // The order here is the order of the captions below, which pick the tabs by index.
  grammarTabs_ = {new CykTab, new EarleyTab, new PrecedenceTab};
  for (GrammarTab* tab : grammarTabs_) tab->setParent(this);
  tabs_->addTab(grammarTabs_[0], chart_texts::kCykTab);
  tabs_->addTab(grammarTabs_[1], chart_texts::kEarleyTab);
  tabs_->addTab(grammarTabs_[2], chart_texts::kPrecedenceTab);
  connect(grammarLine_, &GrammarLine::takeRequested, this, &ParsingWindow::grammarRequested);
  // An error raised in the job goes to the given reporter, or to a message box when the window was
  // made without one.
  connect(job_, &BackgroundJob::failed, this, [this](const QString& message) {
    if (reporter_) {
      reporter_->reportRaised(message);
    } else {
      MessageBoxReporter(this).reportRaised(message);
    }
  });
  connect(automaton_, &AutomatonView::drawn, this,
          [this](AutomatonView::Outcome outcome) { drawingOver(static_cast<int>(outcome)); });
  auto* buttons = new QDialogButtonBox;
  QPushButton* close = buttons->addButton(texts::kClose, QDialogButtonBox::RejectRole);
  close->setAutoDefault(true);
  connect(close, &QPushButton::clicked, this, &QWidget::close);
  // A plain QWidget, unlike a QDialog, does not close on Escape by itself.
  connect(new QShortcut(QKeySequence::Cancel, this), &QShortcut::activated, this, &QWidget::close);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(grammarLine_);
  layout->addWidget(tabs_, 1);
  layout->addWidget(buttons);
  resize(1100, 760);
}

// The work reads the model, so it stops before the model goes.
ParsingWindow::~ParsingWindow() { job_->abandon(); }

// Builds the page and wires it so that two signals drive it: a new kind in the box calls
// showKind(), and a new current row in the state list calls showState().
QWidget* ParsingWindow::makeLrTab() {
  auto* page = new QWidget;
  kind_ = new QComboBox;
  kind_->setAccessibleName(texts::kKind);
  for (const LrKind kind : kKinds) kind_->addItem(fromStd(std::string(lrKindTitle(kind))));
  // Set before the box is connected, so choosing the initial kind starts no work.
  kind_->setCurrentIndex(2);
  automaton_ = new AutomatonView;
  automaton_->setAccessibleName(texts::kAutomaton);
  states_ = new QListWidget;
  states_->setAccessibleName(texts::kStates);
  items_ = new QPlainTextEdit;
  items_->setReadOnly(true);
  items_->setAccessibleName(texts::kItems);
  actions_ = makeTable(texts::kActionGoto);
  conflicts_ = new QListWidget;
  conflicts_->setAccessibleName(texts::kConflicts);
  lrStatus_ = new QLabel;
  lrStatus_->setObjectName(QStringLiteral("lrStatus"));
  makeWrapping(lrStatus_);

  auto* kindLabel = new QLabel(texts::kKind);
  kindLabel->setBuddy(kind_);
  auto* zoomIn = makeButton(texts::kZoomIn);
  auto* zoomOut = makeButton(texts::kZoomOut);
  auto* fit = makeButton(texts::kFit);
  auto* saveSvg = makeButton(texts::kSaveSvg);
  auto* savePng = makeButton(texts::kSavePng);
  auto* bar = new QHBoxLayout;
  for (QWidget* w :
       std::initializer_list<QWidget*>{kindLabel, kind_, zoomIn, zoomOut, fit, saveSvg, savePng}) {
    bar->addWidget(w);
  }
  bar->addStretch();
  // These buttons need a finished picture, so setDrawingButtons() switches them together; the kind
  // box stays usable during a drawing.
  drawingButtons_ = {zoomIn, zoomOut, fit, saveSvg, savePng};
  setDrawingButtons(texts::kNotDrawnYet);

  auto* side = new QSplitter(Qt::Vertical);
  side->addWidget(states_);
  side->addWidget(items_);
  auto* top = new QSplitter(Qt::Horizontal);
  top->addWidget(automaton_);
  top->addWidget(side);
  top->setStretchFactor(0, 3);
  auto* bottom = new QSplitter(Qt::Horizontal);
  bottom->addWidget(actions_);
  bottom->addWidget(conflicts_);
  auto* whole = new QSplitter(Qt::Vertical);
  whole->addWidget(top);
  whole->addWidget(bottom);
  // Extra height is shared 3 to 2 between the automaton with its states and the tables below.
  whole->setStretchFactor(0, 3);
  whole->setStretchFactor(1, 2);
  auto* layout = new QVBoxLayout(page);
  layout->addLayout(bar);
  layout->addWidget(lrStatus_);
  layout->addWidget(whole, 1);

  connect(kind_, &QComboBox::currentIndexChanged, this, &ParsingWindow::showKind);
  connect(zoomIn, &QPushButton::clicked, automaton_, &AutomatonView::zoomIn);
  connect(zoomOut, &QPushButton::clicked, automaton_, &AutomatonView::zoomOut);
  connect(fit, &QPushButton::clicked, automaton_, &AutomatonView::fitToWindow);
  connect(saveSvg, &QPushButton::clicked, this, &ParsingWindow::saveSvg);
  connect(savePng, &QPushButton::clicked, this, &ParsingWindow::savePng);
  connect(states_, &QListWidget::currentRowChanged, this, &ParsingWindow::showState);
  return page;
}

QWidget* ParsingWindow::makeTraceTab() {
  auto* page = new QWidget;
  chain_ = new QLineEdit;
  chart_tabs::takeLongChains(chain_);
  chain_->setAccessibleName(texts::kChain);
  parser_ = new QComboBox;
  parser_->setAccessibleName(texts::kParser);
  parser_->addItem(QStringLiteral("LL(1)"));
  for (const LrKind kind : kKinds) parser_->addItem(fromStd(std::string(lrKindTitle(kind))));
  // Entry 0 is LL(1), so entry 3 is kKinds[2], LALR(1), the same kind the LR tab starts with.
  parser_->setCurrentIndex(3);
  auto* parse = makeButton(texts::kParse);
  back_ = makeButton(texts::kBack);
  forward_ = makeButton(texts::kForward);
  openTree_ = makeButton(texts::kOpenTree);
  openTree_->setEnabled(false);
  trace_ = makeTable(texts::kTraceTab);
  trace_->setColumnCount(3);
  trace_->setHorizontalHeaderLabels({texts::kStack, texts::kInput, texts::kAction});
  trace_->setSelectionBehavior(QAbstractItemView::SelectRows);
  traceStatus_ = new QLabel;
  makeWrapping(traceStatus_);
  auto* chainLabel = new QLabel(texts::kChain);
  chainLabel->setBuddy(chain_);
  auto* parserLabel = new QLabel(texts::kParser);
  parserLabel->setBuddy(parser_);
  auto* bar = new QHBoxLayout;
  for (QWidget* w : std::initializer_list<QWidget*>{chainLabel, chain_, parserLabel, parser_, parse,
                                                    back_, forward_, openTree_}) {
    bar->addWidget(w);
  }
  auto* layout = new QVBoxLayout(page);
  layout->addLayout(bar);
  layout->addWidget(trace_);
  layout->addWidget(traceStatus_);
  connect(parse, &QPushButton::clicked, this, &ParsingWindow::trace);
  connect(chain_, &QLineEdit::returnPressed, this, &ParsingWindow::trace);
  connect(back_, &QPushButton::clicked, this, &ParsingWindow::stepBack);
  connect(forward_, &QPushButton::clicked, this, &ParsingWindow::stepForward);
  connect(openTree_, &QPushButton::clicked, this, &ParsingWindow::openTree);
  return page;
}

void ParsingWindow::analyze(const RunInput& input) {
  // The job goes first, since its work reads the model that is replaced below. The waiting request
  // is dropped as well: it was made for the earlier grammar.
  job_->abandon();
  pending_ = nullptr;
  automaton_->clear();
  setDrawingButtons(texts::kNotDrawnYet);
  model_ = std::make_unique<Model>();
  Model& m = *model_;
  if (readGrammar(input, m.state)) return;
  grammarLine_->setGrammar(m.state);
  m.session.emplace(lowerGrammar(m.state, &input));
  showFirstFollow();
  showLl1();
  // The three tabs share one constant copy of the grammar, so it lives as long as any of them
  // holds it, whatever happens to the session.
  const auto charts = std::make_shared<const ChartGrammar>(
      ChartGrammar{m.session->workbench(), m.session->grammar()});
  for (GrammarTab* tab : grammarTabs_) tab->setGrammar(charts);
  // Comes last because it may start the job; the sets and the LL(1) table above are already on
  // show while the automaton is being built.
  showKind(kind_->currentIndex());
}

void ParsingWindow::showFirstFollow() {
  const ParsingSession& session = *model_->session;
  const ParsingGrammar& pg = session.grammar();
  const FirstFollow& ff = session.firstFollow();
  // The grammar's own nonterminals are numbered below the augmented start, so its index doubles as
  // their count and the added start symbol gets no row.
  const int nonterminals = static_cast<int>(pg.augmentedStart());
  // clear() removes the items and headers but keeps the size. The labels come after the column
  // count because they are set just for columns that exist.
  firstFollow_->clear();
  firstFollow_->setColumnCount(4);
  firstFollow_->setRowCount(nonterminals);
  firstFollow_->setHorizontalHeaderLabels(
      {texts::kNonterminal, texts::kNullable, QStringLiteral("FIRST"), QStringLiteral("FOLLOW")});
  for (int a = 0; a < nonterminals; ++a) {
    firstFollow_->setItem(a, 0, cellItem(fromStd(pg.nonterminalNames[a])));
    firstFollow_->setItem(a, 1, cellItem(ff.nullable[a] ? texts::kYes : texts::kNo));
    firstFollow_->setItem(a, 2, cellItem(fromStd(columnsText(pg, ff.first[a]))));
    firstFollow_->setItem(a, 3, cellItem(fromStd(columnsText(pg, ff.follow[a]))));
  }
}

// Row a is a nonterminal and column 0 its name, so the grammar's column c stands in table column c
// + 1. Cells are written first, then the conflicts are marked on them.
void ParsingWindow::showLl1() {
  ParsingSession& session = *model_->session;
  const ParsingGrammar& pg = session.grammar();
  const Ll1Table& table = session.ll1();
  const int nonterminals = static_cast<int>(pg.augmentedStart());
  ll1_->clear();
  ll1_->setRowCount(nonterminals);
  ll1_->setColumnCount(static_cast<int>(pg.columnCount()) + 1);
  QStringList header{QString()};
  for (std::uint32_t c = 0; c < pg.columnCount(); ++c) header << fromStd(pg.columnName(c));
  ll1_->setHorizontalHeaderLabels(header);
  for (int a = 0; a < nonterminals; ++a) {
    ll1_->setItem(a, 0, cellItem(fromStd(pg.nonterminalNames[a])));
    for (std::uint32_t c = 0; c < pg.columnCount(); ++c) {
      // A null cell means no rule applies there, and an item with empty text is still made. A cell
      // with several rules shows them joined by a bar.
      const Ll1Cell* cell = table.find(static_cast<std::uint32_t>(a), c);
      QString text;
      if (cell != nullptr) {
        for (const std::uint32_t r : cell->rules) {
          text += (text.isEmpty() ? QString() : QStringLiteral(" | ")) + fromStd(pg.ruleText(r));
        }
      }
      ll1_->setItem(a, static_cast<int>(c) + 1, cellItem(text));
    }
  }
  QString conflictsText;
  for (const Ll1Conflict& conflict : table.conflicts) {
    // The item exists because the loop above made one for every cell. A conflict of nonterminal 2
    // in column 3 is the item at row 2, column 4.
    QTableWidgetItem* item = ll1_->item(static_cast<int>(conflict.cell.nonterminal),
                                        static_cast<int>(conflict.cell.column) + 1);
    const QString reason = fromStd(session.ll1ConflictReason(conflict));
    item->setBackground(kConflictBrush);
    item->setToolTip(reason);
    // The reason is given to assistive tools too, so the conflict does not rest on colour alone.
    item->setData(Qt::AccessibleDescriptionRole, reason);
    conflictsText +=
        QStringLiteral("\n%1: %2").arg(fromStd(session.ll1ConflictCell(conflict)), reason);
  }
  ll1Status_->setText(table.ll1()
                          ? texts::kIsLl1
                          : texts::kLl1Conflicts.arg(table.conflicts.size()) + conflictsText);
}

// Runs `then` at once if the parser exists, otherwise after the job has made it. If the job is
// busy, the request waits in pending_. A kind of -1, an empty box, is ignored. `then` is not
// called when the build is stopped or the model has been replaced.
void ParsingWindow::withParser(int kind, std::function<void()> then) {
  if (!model_ || kind < 0) return;
  if (model_->built(kind)) {
    then();
    return;
  }
  if (job_->busy()) {
    // There is room for one waiting request, so a later one takes the place of an earlier one. It
    // goes through withParser() again, because the running job may be making the very parser it
    // wants.
    pending_ = [this, kind, then] { withParser(kind, then); };
    return;
  }
  const Model* m = model_.get();
  job_->start([this, m, kind, then](const RunControl& control) -> BackgroundJob::Completion {
    // The work builds a parser of its own and leaves the session unchanged; the shared pointer
    // carries the result to the completion.
    auto parser = std::make_shared<LrParser>(m->session->makeLr(kKinds[kind], control));
    return [this, m, kind, then, parser] {
      // Another grammar came in the meantime, so neither the parser nor `then` has anything to do
      // with the present model.
      if (model_.get() != m) return;
      if (parser->automaton.status != RunStatus::kOk) {
        lrStatus_->setText(texts::kCancelled);
        return;
      }
      // Stored before `then` runs, as `then` reads the parser back from the session.
      model_->session->keepLr(std::move(*parser));
      then();
      // The slot is emptied before the call, since the request goes back into withParser() and may
      // fill it anew.
      if (pending_) std::exchange(pending_, nullptr)();
    };
  });
}

void ParsingWindow::showKind(int kind) {
  withParser(kind, [this, kind] { showBuiltKind(kind); });
}

void ParsingWindow::showBuiltKind(int kind) {
  // Set before the list is refilled: the row changes below reach showState(), which looks up this
  // kind.
  model_->shownKind = kind;
  drawAutomaton(kind);
  states_->clear();
  const std::size_t stateCount = model_->parser(kind).automaton.states.size();
  for (std::size_t s = 0; s < stateCount; ++s) states_->addItem(texts::kState.arg(s));
  showActionTable(kind);
  showConflicts(kind);
  // Selecting the first state fills the item view through the list's signal.
  states_->setCurrentRow(0);
  // While a drawing runs, the signal is left to drawingOver(), so a listener hears it when the
  // picture is settled too.
  if (!automaton_->isDrawing()) emit kindShown();
}

// The summary line, and the drawing when the automaton is not too large.
void ParsingWindow::drawAutomaton(int kind) {
  const LrParser& parser = model_->parser(kind);
  const LrAutomaton& automaton = parser.automaton;
  std::size_t transitions = 0;
  for (const LrState& state : automaton.states) transitions += state.transitions.size();
  // Kept apart from the label so that drawingOver() can add its outcome to the bare summary and
  // never to an earlier outcome.
  lrSummary_ = texts::kStateCount.arg(kind_->itemText(kind))
                   .arg(automaton.states.size())
                   .arg(parser.table.conflicts.size());
  lrStatus_->setText(lrSummary_);
  // Two limits apply to the transition count: up to kLargestFullLayout the layout is full, above
  // it and up to kLargestDrawn it is quick, and beyond that nothing is drawn.
  if (transitions <= static_cast<std::size_t>(kLargestDrawn)) {
    // The buttons are off from here until the drawing ends, and their tooltip says why.
    setDrawingButtons(texts::kNotDrawnYet);
    automaton_->draw(QByteArray::fromStdString(model_->session->automatonDot(kKinds[kind])),
                     transitions <= static_cast<std::size_t>(kLargestFullLayout)
                         ? GraphLayout::kFull
                         : GraphLayout::kQuick);
  } else {
    // Without this the picture of the kind shown before would stay under the new summary.
    automaton_->clear();
    const QString why = texts::kTooLargeToDraw.arg(transitions);
    setDrawingButtons(why);
    lrStatus_->setText(lrSummary_ + QStringLiteral("; ") + why);
  }
}

// ACTION and GOTO, each conflicting cell marked and saying its conflicts.
void ParsingWindow::showActionTable(int kind) {
  const ParsingSession& session = *model_->session;
  const ParsingGrammar& pg = session.grammar();
  const LrParser& parser = model_->parser(kind);
  const LrAutomaton& automaton = parser.automaton;
  // Each state's conflicts in words, by column (kNoSymbol: the whole state).
  std::map<std::pair<std::uint32_t, std::uint32_t>, QString> clashes;
  for (const LrConflict& c : parser.table.conflicts) {
    // The first conflict of a cell creates an empty text, and further ones are added after a
    // semicolon.
    QString& text = clashes[{c.state, c.column}];
    text += (text.isEmpty() ? QString() : QStringLiteral("; ")) + conflictText(session, c);
  }
  const int columns = static_cast<int>(pg.columnCount());
  const int nonterminals = static_cast<int>(pg.augmentedStart());
  actions_->clear();
  actions_->setRowCount(static_cast<int>(automaton.states.size()));
  // Column 0 is the state, then come the ACTION columns, then GOTO. With 3 ACTION columns,
  // nonterminal 1 stands in column 1 + 3 + 1 = 5.
  actions_->setColumnCount(1 + columns + nonterminals);
  QStringList header{QString()};
  for (int c = 0; c < columns; ++c) header << fromStd(pg.columnName(static_cast<std::uint32_t>(c)));
  for (int a = 0; a < nonterminals; ++a) header << fromStd(pg.nonterminalNames[a]);
  actions_->setHorizontalHeaderLabels(header);
  for (std::uint32_t s = 0; s < automaton.states.size(); ++s) {
    const int row = static_cast<int>(s);
    actions_->setItem(row, 0, cellItem(QString::number(s)));
    // Actions are collected by column first, because a state may have several in one column; these
    // are joined by a slash into one cell.
    std::vector<QString> cells(static_cast<std::size_t>(columns));
    for (const LrAction& action : parser.table.actions[s]) {
      QString& cell = cells[action.column];
      cell += (cell.isEmpty() ? QString() : QStringLiteral("/")) + fromStd(actionText(action));
    }
    for (int c = 0; c < columns; ++c) {
      QTableWidgetItem* item = cellItem(cells[static_cast<std::size_t>(c)]);
      auto clash = clashes.find({s, static_cast<std::uint32_t>(c)});
      // A conflict of the cell's own column comes first. Failing that, a conflict of the whole
      // state marks the cells that hold an action, and its empty cells stay unmarked.
      if (clash == clashes.end() && !cells[static_cast<std::size_t>(c)].isEmpty())
        clash = clashes.find({s, kNoSymbol});
      if (clash != clashes.end()) {
        item->setBackground(kConflictBrush);
        item->setData(Qt::AccessibleDescriptionRole, clash->second);
        item->setToolTip(clash->second);
      }
      actions_->setItem(row, 1 + c, item);
    }
    for (int a = 0; a < nonterminals; ++a) {
      // kNoSymbol means the state has no transition on this nonterminal, so the cell is blank.
      const std::uint32_t to = automaton.target(s, pg.symbolOf(static_cast<std::uint32_t>(a)));
      actions_->setItem(row, 1 + columns + a,
                        cellItem(to == kNoSymbol ? QString() : QString::number(to)));
    }
  }
}

// Every conflict in a line: where, its kind and rules, the path to its state
// and the chain that reaches it.
void ParsingWindow::showConflicts(int kind) {
  ParsingSession& session = *model_->session;
  const ParsingGrammar& pg = session.grammar();
  const LrKind lrKind = kKinds[kind];
  const LrParser& parser = session.lr(lrKind);
  conflicts_->clear();
  if (parser.table.conflicts.empty()) conflicts_->addItem(texts::kNoConflicts);
  for (const LrConflict& c : parser.table.conflicts) {
    // Three endings are possible: the chain that was found, a note that no chain has this
    // lookahead, or nothing. The text brings its own comma, so in the last case the line simply
    // ends after the path.
    const std::optional<LookaheadChain> reaching = session.lrConflictChain(lrKind, c);
    QString chain;
    if (reaching && reaching->kind == LookaheadChain::Kind::kFound) {
      chain = QStringLiteral(", цепочка «%1»").arg(fromStd(session.chainText(reaching->chain)));
    } else if (reaching && reaching->kind == LookaheadChain::Kind::kNone) {
      chain = QStringLiteral(", ") + fromStd(std::string(kNoChainWithLookahead)) +
              QStringLiteral("«%1»").arg(fromStd(pg.columnName(c.column)));
    }
    // Passing all five texts in one call fills the markers in a single pass, so a percent sign
    // with a digit in a symbol's name is not taken for a marker.
    conflicts_->addItem(texts::kConflictLine.arg(
        fromStd(session.lrConflictPlace(c)), conflictKind(c), fromStd(session.lrConflictRules(c)),
        fromStd(session.lrConflictPath(lrKind, c)), chain));
  }
}

// An empty reason switches the buttons on and wipes the old explanation; any other text switches
// them off and becomes their tooltip and accessible description.
void ParsingWindow::setDrawingButtons(const QString& whyNot) {
  for (QPushButton* button : drawingButtons_) {
    button->setEnabled(whyNot.isEmpty());
    button->setToolTip(whyNot);
    button->setAccessibleDescription(whyNot);
  }
}

// The drawing of the shown kind is over: the kind is shown whole.
void ParsingWindow::drawingOver(int outcome) {
  switch (static_cast<AutomatonView::Outcome>(outcome)) {
    case AutomatonView::Outcome::kDrawn:
      setDrawingButtons({});
      break;
    case AutomatonView::Outcome::kFailed:
      setDrawingButtons(texts::kLayoutFailed);
      // The buttons' reason is repeated in the status line, where it can be read without hovering.
      lrStatus_->setText(lrSummary_ + QStringLiteral("; ") + texts::kLayoutFailed);
      break;
    case AutomatonView::Outcome::kCancelled:
      setDrawingButtons(texts::kDrawingCancelled);
      lrStatus_->setText(lrSummary_ + QStringLiteral("; ") + texts::kDrawingCancelled);
      break;
  }
  // Sent for all three outcomes, so a failed or cancelled drawing also ends the wait for the kind.
  emit kindShown();
}

void ParsingWindow::showState(int state) {
  // After analyze() the list can still hold the earlier grammar's states while the new parser is
  // being made. built() turns such a row change away, and -1 means no current row.
  if (!model_ || state < 0 || !model_->built(model_->shownKind)) return;
  Model& m = *model_;
  const LrParser& parser = m.parser(m.shownKind);
  if (state >= static_cast<int>(parser.automaton.states.size())) return;
  QString text;
  for (const std::string& line :
       m.session->stateItems(kKinds[m.shownKind], static_cast<std::uint32_t>(state))) {
    text += fromStd(line) + QLatin1Char('\n');
  }
  items_->setPlainText(text);
}

// LL(1) needs no LR parser and is traced at once. Other entries lose 1 to become an index into
// kKinds: entry 4 is kKinds[3], LR(1). Their trace waits in withParser() until the parser is made.
void ParsingWindow::trace() {
  if (!model_) return;
  const int chosen = parser_->currentIndex();
  if (chosen == 0) {
    traceWith(chosen);
  } else {
    withParser(chosen - 1, [this, chosen] { traceWith(chosen); });
  }
}

void ParsingWindow::traceWith(int chosen) {
  Model& m = *model_;
  const std::string chain = chain_->text().toStdString();
  // The old rows, tree button and trace go before any check, so a refused parser leaves no earlier
  // tree to open.
  trace_->setRowCount(0);
  openTree_->setEnabled(false);
  m.trace = ParseTrace();
  if (chosen == 0) {
    const Ll1Table& table = m.session->ll1();
    // A table with conflicts offers more than one move somewhere, so no trace is made and the
    // status says why. The LR branch below does the same, and both still emit traced().
    if (!table.ll1()) {
      traceStatus_->setText(texts::kHasConflicts.arg(QStringLiteral("LL(1)")));
      emit traced();
      return;
    }
    m.trace = traceLl1(m.session->grammar(), table, chain);
  } else {
    const LrParser& parser = m.parser(chosen - 1);
    if (!parser.table.deterministic()) {
      traceStatus_->setText(texts::kHasConflicts.arg(parser_->currentText()));
      emit traced();
      return;
    }
    m.trace = traceLr(m.session->grammar(), parser, chain);
  }
  // Step k is row k, so moving through the trace is nothing but moving the selected row.
  trace_->setRowCount(static_cast<int>(m.trace.steps.size()));
  for (std::size_t k = 0; k < m.trace.steps.size(); ++k) {
    const TraceStep& step = m.trace.steps[k];
    const int row = static_cast<int>(k);
    trace_->setItem(row, 0, cellItem(fromStd(step.stack)));
    trace_->setItem(row, 1, cellItem(fromStd(step.input)));
    trace_->setItem(row, 2, cellItem(fromStd(step.action)));
  }
  // Gives stepForward() its starting point at the first step.
  trace_->selectRow(0);
  traceStatus_->setText(m.trace.accepted ? texts::kAccepted : texts::kRejected);
  openTree_->setEnabled(m.trace.accepted);
  emit traced();
}

// With no current row, currentRow() is -1 and the step selects row 0; on the last row, or in an
// empty table, nothing happens.
void ParsingWindow::stepForward() {
  const int row = trace_->currentRow();
  if (row + 1 < trace_->rowCount()) trace_->selectRow(row + 1);
}

void ParsingWindow::stepBack() {
  const int row = trace_->currentRow();
  if (row > 0) trace_->selectRow(row - 1);
}

void ParsingWindow::openTree() {
  if (!model_ || !model_->trace.accepted) return;
  auto* dialog = new ParseTreeDialog(model_->trace.tree, texts::kTreeTitle, chain_->text(), this);
  // The dialog is not modal and nobody keeps a pointer to it, so it deletes itself on closing.
  // Several trees can be open side by side.
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->show();
  // Comes after show(), when the view has the size the tree is to be fitted to.
  dialog->view()->fitToWindow();
}

void ParsingWindow::markOutOfDate() { grammarLine_->markOutOfDate(); }

// For failures found in the window's own code, such as a file that could not be written. Without a
// reporter the message is shown over this window.
void ParsingWindow::reportFault(const QString& message) {
  if (reporter_) {
    reporter_->reportFault(message);
  } else {
    showFault(this, message);
  }
}

void ParsingWindow::saveSvg() {
  // The check does not rely on the button being disabled, as there may be no picture when this is
  // called.
  if (!automaton_->hasPicture()) return;
  const QString path =
      QFileDialog::getSaveFileName(this, texts::kSaveSvg, {}, QStringLiteral("SVG (*.svg)"));
  // An empty path means the user cancelled the dialog, which is no error; a failed write is
  // reported with the path. savePng() follows the same steps.
  if (!path.isEmpty() && !automaton_->saveSvg(path)) reportFault(texts::kCannotSave.arg(path));
}

void ParsingWindow::savePng() {
  if (!automaton_->hasPicture()) return;
  const QString path =
      QFileDialog::getSaveFileName(this, texts::kSavePng, {}, QStringLiteral("PNG (*.png)"));
  if (!path.isEmpty() && !automaton_->savePng(path)) reportFault(texts::kCannotSave.arg(path));
}

}  // namespace chaingen::ui
