// The tab "CYK": the conversion, the triangle, the selected cell's ways and
// the step mode.
#include "ui/parsing/cyk_tab.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

#include "grammar/core/saturating.h"
#include "grammar/transform/cyk_grammar.h"
#include "ui/common/background_job.h"
#include "ui/parsing/chart_texts.h"
#include "ui/parsing/cyk_triangle_model.h"

namespace chaingen::ui {

namespace texts = chart_texts;
using chart_tabs::fromStd;

namespace {
// Chains up to this long get columns as wide as their cells.
constexpr std::uint32_t kSizedToContents = 60;
}  // namespace

// What belongs to one grammar. `setGrammar` replaces the whole object, and the completion in
// `fill` compares its address to see whether its grammar is still the current one.
struct CykTab::State {
  std::shared_ptr<const ChartGrammar> grammar;
  // Kept from chain to chain, so later tables skip the conversion. One that ended with an error is
  // kept too, and one that was interrupted is not.
  std::shared_ptr<const CykGrammar> converted;  // made with the first table
  std::shared_ptr<const CykTable> table;
  ParseTree tree;  // of the original grammar when it maps back, else of the normal form
  bool treeOfOriginal = false;
  // Kept apart from the cell count, so each step can rewrite the status line with the same
  // verdict.
  QString verdict;
};

CykTab::CykTab(QWidget* parent)
    : GrammarTab(parent),
      state_(std::make_unique<State>()),
      chain_(new QLineEdit),
      back_(chart_tabs::makeButton(texts::kBack)),
      forward_(chart_tabs::makeButton(texts::kForward)),
      all_(chart_tabs::makeButton(texts::kAll)),
      openTree_(chart_tabs::makeButton(texts::kOpenTree)),
      conversion_(new QPlainTextEdit),
      triangle_(new QTableView),
      model_(new CykTriangleModel(this)),
      ways_(new QListWidget),
      status_(new QLabel) {
  setObjectName("CykTab");
  setFocusProxy(chain_);  // a page shown from the tab bar gives the keyboard to it
  job_ = new BackgroundJob(this, texts::kCykTab, texts::kProgress);
  auto* fill = chart_tabs::makeButton(texts::kFill);
  conversion_->setReadOnly(true);
  conversion_->setAccessibleName(texts::kConversion);
  triangle_->setModel(model_);
  triangle_->setAccessibleName(texts::kTriangle);
  triangle_->setTabKeyNavigation(false);
  triangle_->setSelectionMode(QAbstractItemView::SingleSelection);
  // Sized once per table: sizing to the contents on every change would read
  // every cell of a long chain's triangle each time.
  triangle_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  ways_->setAccessibleName(texts::kCellWays);
  status_->setWordWrap(true);
  status_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  openTree_->setEnabled(false);

  auto* side = new QSplitter(Qt::Vertical);
  side->addWidget(conversion_);
  side->addWidget(ways_);
  auto* split = new QSplitter(Qt::Horizontal);
  split->addWidget(triangle_);
  split->addWidget(side);
  split->setStretchFactor(0, 3);
  split->setStretchFactor(1, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(chart_tabs::chainBar(chain_, {fill, back_, forward_, all_, openTree_}));
  layout->addWidget(split, 1);
  layout->addWidget(status_);

  connect(fill, &QPushButton::clicked, this, &CykTab::fill);
  connect(chain_, &QLineEdit::returnPressed, this, &CykTab::fill);
  connect(back_, &QPushButton::clicked, this, &CykTab::stepBack);
  connect(forward_, &QPushButton::clicked, this, &CykTab::stepForward);
  connect(all_, &QPushButton::clicked, this, &CykTab::showAll);
  connect(openTree_, &QPushButton::clicked, this, &CykTab::openTree);
  // `setModel` gives the view a new selection model, so this connection has to come after it.
  connect(triangle_->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& current) { showCell(current); });
  // Clearing the list can report row -1, which `showWay` ignores.
  connect(ways_, &QListWidget::currentRowChanged, this, &CykTab::showWay);
}

// The work reads the state, so it stops before the state goes.
CykTab::~CykTab() { job_->abandon(); }

// The order matters: the running work holds a plain pointer to the old state, so the job is
// abandoned before that state is destroyed. The chain stays in its field, ready to be tried on the
// new grammar.
void CykTab::setGrammar(std::shared_ptr<const ChartGrammar> grammar) {
  job_->abandon();
  state_ = std::make_unique<State>();
  state_->grammar = std::move(grammar);
  clearTable();
  conversion_->clear();
  status_->clear();
}

// Leaves the grammar and its conversion in place, so the next `fill` only has to build the table.
void CykTab::clearTable() {
  state_->table.reset();
  state_->tree = ParseTree();
  state_->treeOfOriginal = false;
  state_->verdict.clear();
  model_->setTable(nullptr, nullptr);
  ways_->clear();
  openTree_->setEnabled(false);
}

// Works in two stages: the job converts the grammar and builds the table without touching a
// widget, then the completion it returns stores the results and updates the tab. A call while a
// job is busy is ignored.
void CykTab::fill() {
  if (!state_->grammar || job_->busy()) return;
  const State* state = state_.get();
  const QString chainText = chain_->text();
  // The work gets its own copy of the chain, as the field may not be read off the GUI thread.
  const std::string chain = chainText.toStdString();
  // The triangle has a row for each symbol of the chain.
  job_->setProgressText(
      texts::kRowsProgress.arg(QStringLiteral("%1"), QString::number(chainText.toUcs4().size())));
  job_->start([this, state, chain](const RunControl& control) -> BackgroundJob::Completion {
    std::shared_ptr<const CykGrammar> converted = state->converted;
    if (!converted || converted->status != RunStatus::kOk) {
      converted = std::make_shared<CykGrammar>(cykGrammar(state->grammar->workbench, control));
    }
    std::shared_ptr<CykTable> table;
    ParseTree tree;
    if (converted->status == RunStatus::kOk && !converted->error) {
      // The table reports the row it begins; the rows below it are filled.
      RunControl rows = control;
      if (control.progress) {
        // Rows are counted from 1: beginning row 1 reports 0 filled, beginning row 5 reports 4.
        rows.progress = [&control](std::uint64_t row) { control.progress(row - 1); };
      }
      table = std::make_shared<CykTable>(cykTable(converted->grammar, chain, rows));
      tree = originalTree(table->tree, converted->grammar, state->grammar->workbench);
    }
    return [this, state, converted, table, tree = std::move(tree)]() mutable {
      // A result made for an earlier grammar is dropped whole.
      if (state_.get() != state) return;
      State& s = *state_;
      // Returns before `converted` is stored, so the next `fill` converts again.
      if (converted->status != RunStatus::kOk) {
        clearTable();
        status_->setText(texts::kStopped);
        emit filled();
        return;
      }
      s.converted = converted;
      QString text;
      for (const TransformStep& step : converted->steps) text += fromStd(step.text) + '\n';
      // The steps taken up to the error are shown above it. No earlier chain's table can be on
      // screen here: the error belongs to the grammar, and `setGrammar` has cleared the table.
      if (converted->error) {
        conversion_->setPlainText(text + fromStd(*converted->error));
        status_->setText(fromStd(*converted->error));
        emit filled();
        return;
      }
      const CnfGrammar& cnf = converted->grammar;
      for (std::uint32_t r = 0; r < cnf.rules.size(); ++r) text += fromStd(cnf.ruleText(r)) + '\n';
      conversion_->setPlainText(text);
      // The last chain's table is not left under the new chain.
      if (table->status != RunStatus::kOk) {
        clearTable();
        status_->setText(texts::kStopped);
        emit filled();
        return;
      }
      s.table = table;
      // An empty tree means there is none in the original grammar's terms; the normal form's tree
      // then takes its place. That one is copied and not moved, because the model shares the
      // table.
      s.treeOfOriginal = !tree.empty();
      s.tree = s.treeOfOriginal ? std::move(tree) : table->tree;
      // Tested first, so that a chain with an unknown symbol is told which symbol it is and not
      // merely that it is not derived.
      if (table->foreignAt != kNoSymbol) {
        s.verdict = texts::kForeign.arg(fromStd(table->symbols[table->foreignAt]))
                        .arg(table->foreignAt + 1);
      } else if (table->accepted) {
        // The count stops growing at `kSaturated`, so that value means "at least this many" and is
        // worded so.
        s.verdict =
            texts::kDerived.arg(table->trees == kSaturated ? texts::kManyTrees.arg(kSaturated)
                                                           : QString::number(table->trees));
        if (!s.treeOfOriginal) s.verdict += QStringLiteral(". ") + texts::kTreeOfNormalForm;
      } else {
        s.verdict = texts::kNotDerived;
      }
      // The pointer aims at the grammar inside `converted` but shares ownership of `converted`
      // itself: nothing is copied, and the conversion lives as long as the model holds it.
      model_->setTable(std::shared_ptr<const CnfGrammar>(converted, &converted->grammar), table);
      ways_->clear();
      // A chain of 60 symbols still gets fitted columns; one of 61 keeps the widths it has, since
      // fitting reads the cells.
      if (table->length <= kSizedToContents) triangle_->resizeColumnsToContents();
      openTree_->setEnabled(table->accepted);
      showCount();
      // Making a cell current runs `showCell`, which reads `state_->table` and refills the list of
      // ways. So this comes after the table is stored and the list is cleared. A model without
      // rows has no cell to select.
      if (model_->rowCount() > 0) triangle_->setCurrentIndex(model_->index(0, 0));
      emit filled();
    };
  });
}

void CykTab::showCount() {
  status_->setText(texts::kFilled.arg(model_->shown()).arg(model_->cellCount()) +
                   QStringLiteral(". ") + state_->verdict);
}

void CykTab::stepBack() {
  // Nothing is shown any more, so there is no cell to take back.
  if (model_->shown() == 0) return;
  model_->setShown(model_->shown() - 1);
  showCount();
}

void CykTab::stepForward() {
  model_->setShown(model_->shown() + 1);
  showCount();
}

void CykTab::showAll() {
  model_->setShown(model_->cellCount());
  showCount();
}

// Lists the ways of each nonterminal in the cell, then selects the first, which makes `showWay`
// mark the cells it came from. An index that is no cell of the triangle clears the marks.
void CykTab::showCell(const QModelIndex& index) {
  ways_->clear();
  const std::optional<CykTriangleModel::Cell> cell = model_->cellAt(index);
  if (!cell || !state_->table) {
    model_->setHighlight(std::nullopt, {});
    return;
  }
  const CnfGrammar& cnf = state_->converted->grammar;
  for (const CykEntry& e : state_->table->cell(cell->from, cell->to)) {
    for (const CykWay& way : cykWays(cnf, *state_->table, cell->from, cell->to, e.nonterminal)) {
      QString text = fromStd(cnf.ruleText(way.rule));
      // A terminal rule covers one symbol and has no parts to name. For the others, a cell from 0
      // to 3 split at 1 reads "(1, 1) и (2, 3)".
      if (!cnf.rules[way.rule].terminal()) {
        text += QStringLiteral(": ") + texts::kCellName.arg(cell->from + 1).arg(way.split) +
                QStringLiteral(" и ") + texts::kCellName.arg(way.split + 1).arg(cell->to);
      }
      auto* item = new QListWidgetItem(text, ways_);
      // The split and the terminal flag travel with the item, for `showWay` to read back.
      item->setData(Qt::UserRole, way.split);
      item->setData(Qt::UserRole + 1, cnf.rules[way.rule].terminal());
    }
  }
  // Marks the cell alone first, which is what remains when it has no ways.
  model_->setHighlight(cell, {});
  if (ways_->count() > 0) ways_->setCurrentRow(0);
}

// Takes the cell from the triangle's current index, which is already the new one when `showCell`
// gets here through the list's signal.
void CykTab::showWay(int row) {
  const std::optional<CykTriangleModel::Cell> cell = model_->cellAt(triangle_->currentIndex());
  if (!cell || row < 0 || row >= ways_->count()) return;
  const QListWidgetItem* item = ways_->item(row);
  if (item->data(Qt::UserRole + 1).toBool()) {
    model_->setHighlight(cell, {});
    return;
  }
  const auto split = item->data(Qt::UserRole).toUInt();
  // The parts include their start and exclude their end, so both use the same `split`: a cell from
  // 0 to 3 split at 1 gives 0 to 1 and 1 to 3.
  model_->setHighlight(cell, {{cell->from, split}, {split, cell->to}});
}

void CykTab::openTree() {
  if (state_->table && state_->table->accepted) chart_tabs::showTree(this, state_->tree);
}

}  // namespace chaingen::ui
