// The tab "Эрли": the sets, the selected set's items with their origins.
#include "ui/parsing/earley_tab.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

#include "grammar/parsing/earley.h"
#include "ui/common/background_job.h"
#include "ui/parsing/chart_texts.h"

namespace chaingen::ui {

namespace texts = chart_texts;
using chart_tabs::fromStd;

// What belongs to one grammar. setGrammar() replaces the object whole, so its address also tells a
// finishing job whether its grammar is still the current one.
struct EarleyTab::State {
  std::shared_ptr<const ChartGrammar> grammar;
  std::shared_ptr<const EarleyChart> chart;
};

EarleyTab::EarleyTab(QWidget* parent)
    : GrammarTab(parent),
      state_(std::make_unique<State>()),
      chain_(new QLineEdit),
      openTree_(chart_tabs::makeButton(texts::kOpenTree)),
      sets_(new QListWidget),
      items_(chart_tabs::makeTable(texts::kItems)),
      status_(new QLabel) {
  setObjectName("EarleyTab");
  setFocusProxy(chain_);  // a page shown from the tab bar gives the keyboard to it
  job_ = new BackgroundJob(this, texts::kEarleyTab, texts::kProgress);
  auto* build = chart_tabs::makeButton(texts::kBuild);
  auto* back = chart_tabs::makeButton(texts::kBack);
  auto* forward = chart_tabs::makeButton(texts::kForward);
  sets_->setAccessibleName(texts::kSets);
  items_->setColumnCount(2);
  items_->setHorizontalHeaderLabels({texts::kItem, texts::kOrigin});
  items_->setSelectionBehavior(QAbstractItemView::SelectRows);
  status_->setWordWrap(true);
  status_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  // Stays disabled until build() has a chart that accepts its chain.
  openTree_->setEnabled(false);

  auto* split = new QSplitter(Qt::Horizontal);
  split->addWidget(sets_);
  split->addWidget(items_);
  split->setStretchFactor(1, 3);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(chart_tabs::chainBar(chain_, {build, back, forward, openTree_}));
  layout->addWidget(split, 1);
  layout->addWidget(status_);

  connect(build, &QPushButton::clicked, this, &EarleyTab::build);
  connect(chain_, &QLineEdit::returnPressed, this, &EarleyTab::build);
  connect(back, &QPushButton::clicked, this, &EarleyTab::stepBack);
  connect(forward, &QPushButton::clicked, this, &EarleyTab::stepForward);
  connect(openTree_, &QPushButton::clicked, this, &EarleyTab::openTree);
  // The items follow the list's current row, so build() and the two step methods just move that
  // row and leave the filling to showSet().
  connect(sets_, &QListWidget::currentRowChanged, this, &EarleyTab::showSet);
}

EarleyTab::~EarleyTab() { job_->abandon(); }

// The job is abandoned first, because its work reads the grammar through a raw pointer to the
// State that the next statement destroys. The lists, the verdict and the tree button are emptied
// with it, as they speak of the old grammar's chart.
void EarleyTab::setGrammar(std::shared_ptr<const ChartGrammar> grammar) {
  job_->abandon();
  state_ = std::make_unique<State>();
  state_->grammar = std::move(grammar);
  sets_->clear();
  items_->setRowCount(0);
  status_->clear();
  openTree_->setEnabled(false);
}

// The chain is copied out of the field before the job starts, so the work touches no widget. It
// returns a completion that puts the chart on show; a call without a grammar or during a running
// job does nothing.
void EarleyTab::build() {
  if (!state_->grammar || job_->busy()) return;
  const State* state = state_.get();
  const std::string chain = chain_->text().toStdString();
  job_->start([this, state, chain](const RunControl& control) -> BackgroundJob::Completion {
    auto chart =
        std::make_shared<const EarleyChart>(earleyChart(state->grammar->pg, chain, control));
    return [this, state, chart] {
      // A result made for a replaced State is dropped without a signal. The addresses are compared
      // and the old one is not read.
      if (state_.get() != state) return;
      // A stopped run changes the status line but leaves the earlier chart and its list in place.
      if (chart->status != RunStatus::kOk) {
        status_->setText(texts::kStopped);
        emit built();
        return;
      }
      // The chart is stored before the list is touched, since a change of the current row calls
      // showSet(), which reads it.
      state_->chart = chart;
      sets_->clear();
      for (std::uint32_t j = 0; j < chart->sets.size(); ++j) {
        const QString name = fromStd(earleySetName(j));
        const auto count = static_cast<qsizetype>(chart->sets[j].size());
        // Set j is the one reached after j symbols, so its line names symbol j - 1; set 0 has no
        // symbol before it.
        sets_->addItem(j == 0
                           ? texts::kSetName.arg(name).arg(count)
                           : texts::kSetAfter.arg(name, fromStd(chart->symbols[j - 1])).arg(count));
      }
      QString verdict = chart->accepted ? texts::kAccepted : texts::kRejected;
      // A symbol foreign to the grammar replaces the plain verdict. Its index counts from zero and
      // is shown counted from one, so index 2 reads as 3.
      if (chart->foreignAt != kNoSymbol) {
        verdict = texts::kForeign.arg(fromStd(chart->symbols[chart->foreignAt]))
                      .arg(chart->foreignAt + 1);
      }
      status_->setText(verdict);
      openTree_->setEnabled(chart->accepted);
      // Selecting the last set, the one after the whole chain, also fills the item table through
      // showSet().
      sets_->setCurrentRow(static_cast<int>(chart->sets.size()) - 1);
      emit built();
    };
  });
}

// The table is emptied before the checks, so a row of -1, which means no current set, or a missing
// chart leaves it blank.
void EarleyTab::showSet(int set) {
  items_->setRowCount(0);
  const EarleyChart* chart = state_->chart.get();
  if (chart == nullptr || set < 0 || set >= static_cast<int>(chart->sets.size())) return;
  const ParsingGrammar& pg = state_->grammar->pg;
  const std::vector<EarleyItem>& items = chart->sets[static_cast<std::size_t>(set)];
  items_->setRowCount(static_cast<int>(items.size()));
  for (std::size_t k = 0; k < items.size(); ++k) {
    const int row = static_cast<int>(k);
    items_->setItem(row, 0, chart_tabs::cellItem(fromStd(earleyItemText(pg, items[k]))));
    items_->setItem(row, 1, chart_tabs::cellItem(fromStd(earleyOriginText(pg, *chart, items[k]))));
  }
}

void EarleyTab::stepBack() {
  if (sets_->currentRow() > 0) sets_->setCurrentRow(sets_->currentRow() - 1);
}

// With no current row, currentRow() is -1 and the step goes to set 0; in an empty list 0 < 0 fails
// and nothing moves.
void EarleyTab::stepForward() {
  if (sets_->currentRow() + 1 < sets_->count()) sets_->setCurrentRow(sets_->currentRow() + 1);
}

// The check is repeated here because the method is public and can be called without the button.
void EarleyTab::openTree() {
  if (state_->chart && state_->chart->accepted) chart_tabs::showTree(this, state_->chart->tree);
}

}  // namespace chaingen::ui
