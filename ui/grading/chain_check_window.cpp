/*
 * Checks a text file line by line in a background job and shows the outcome in a table that can be
 * sorted and filtered. `checkFile` empties the table and starts the job; the worker reads the
 * file, runs `checkLines` and returns a closure that fills the model, the counts and the current
 * row. The view sits on the filter proxy, so current indexes are the proxy's, while the counts
 * come from the model itself. The grammar of the last check stays in `grammar_`, so a chosen chain
 * is explored against the grammar that judged it.
 */
#include "ui/grading/chain_check_window.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <string_view>

#include "grammar/core/text.h"
#include "grammar/grading/chain_checks.h"
#include "ui/common/background_job.h"
#include "ui/common/enter_key_filter.h"
#include "ui/common/error_reporting.h"
#include "ui/common/grammar_line.h"
#include "ui/grading/chain_check_model.h"
#include "ui/grading/grading_texts.h"

namespace chaingen::ui {
namespace {

CheckKind kindOf(const ChainCheck& check) {
  // The verdict is read only after a check that ended in `kOk`. Any other status counts as out of
  // memory, which holds because `checkLines` returns on `kCancelled` before it calls this.
  if (check.status != RunStatus::kOk) return CheckKind::kOutOfMemory;
  switch (check.verdict) {
    case Verdict::kListed:
      return CheckKind::kListed;
    case Verdict::kTooLong:
      return CheckKind::kTooLong;
    case Verdict::kTooDeep:
      return CheckKind::kTooDeep;
    case Verdict::kForeignSymbol:
      return CheckKind::kForeign;
    case Verdict::kNotDerivable:
      return CheckKind::kNotDerivable;
  }
  return CheckKind::kNotDerivable;
}

// Shows the rows of one kind, or all of them (kind -1).
class KindFilter : public QSortFilterProxyModel {
 public:
  using QSortFilterProxyModel::QSortFilterProxyModel;
  // `invalidateFilter` makes the proxy ask `filterAcceptsRow` again; setting `kind_` alone would
  // leave the old rows showing.
  void setKind(int kind) {
    kind_ = kind;
    invalidateFilter();
  }

 protected:
  bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
    if (kind_ < 0) return true;
    // Column 0 serves for any row, since the model returns the same kind for every column.
    return sourceModel()->index(row, 0, parent).data(ChainCheckModel::kKindRole).toInt() == kind_;
  }

 private:
  int kind_ = -1;
};

// What a row holds in memory, besides its fixed part.
std::uint64_t rowBytes(const CheckedChain& row) {
  // QString stores two bytes per UTF-16 unit: a chain of 10 and a verdict of 20 add 60 bytes to
  // the struct's own size.
  return sizeof(CheckedChain) +
         2 * static_cast<std::uint64_t>(row.chain.size() + row.verdict.size());
}

}  // namespace

LinesChecked checkLines(std::string_view text, const ChainChecker& checker,
                        const RunControl& control, std::vector<CheckedChain>& rows) {
  // A limit of 0 stands for the default limit, not for no memory at all.
  const std::uint64_t budget =
      control.memoryLimit != 0 ? control.memoryLimit : defaultMemoryLimit();
  // The text itself is held while the lines are checked.
  std::uint64_t used = text.size();
  // Each line's check has what is left; its own count of symbols is not the
  // window's count of lines.
  RunControl lineControl;
  // Sharing the stop flag lets a cancel reach into the check of a single long line. `progress`
  // stays unset here.
  lineControl.stop = control.stop;
  std::size_t start = 0;
  int line = 0;
  // A final newline adds no row: "a\n\nb\n" gives the rows "a", empty and "b", and then `start`
  // equals the size. Empty text gives no rows.
  while (start < text.size()) {
    if (control.stop != nullptr && control.stop->load()) return {RunStatus::kCancelled};
    // Tested before each line, so the rows already in `rows` stay there for the caller. If only
    // the last line passes the budget, the loop ends and the result is still `kOk`.
    if (used >= budget) return {RunStatus::kOutOfMemory};
    std::size_t end = text.find('\n', start);
    // A last line without a newline runs to the end of the text; `start` then becomes size + 1,
    // which ends the loop.
    if (end == std::string_view::npos) end = text.size();
    std::string_view chain = text.substr(start, end - start);
    // Takes off one '\r' only, so a blank line with a Windows ending becomes the empty chain.
    if (!chain.empty() && chain.back() == '\r') chain.remove_suffix(1);
    start = end + 1;
    CheckedChain row;
    row.line = ++line;
    row.chain = QString::fromUtf8(chain.data(), static_cast<qsizetype>(chain.size()));
    // `fromUtf8` has put replacement characters where bytes were malformed, so the row's chain is
    // not what the file holds. The raw bytes are tested instead, and such a line gets its own kind
    // without reaching the checker.
    if (!isValidUtf8(chain)) {
      row.kind = CheckKind::kNotUtf8;
      row.verdict = texts::kCheckFileNotUtf8;
    } else {
      // `used` is below `budget` here, so the unsigned subtraction cannot wrap: 1000 with 400 used
      // leaves 600. The result must not be 0, which this function itself takes to mean the default
      // limit.
      lineControl.memoryLimit = std::max<std::uint64_t>(budget - used, 1);
      const ChainCheck check = checker.check(chain, lineControl);
      if (check.status == RunStatus::kCancelled) return {RunStatus::kCancelled};
      // A line whose own check runs out of memory becomes a row of that kind, and the loop goes on
      // to the next line.
      row.kind = kindOf(check);
      row.verdict = QString::fromStdString(checkText(check));
    }
    used += rowBytes(row);
    rows.push_back(std::move(row));
    if (control.progress) control.progress(static_cast<std::uint64_t>(line));
  }
  return {RunStatus::kOk};
}

// Widgets made here without a parent get one when the layouts and the button box take them in;
// `model_`, `proxy_` and `job_` are given this window directly.
ChainCheckWindow::ChainCheckWindow(ErrorReporter* reporter, QWidget* parent)
    : QWidget(parent, Qt::Window),
      reporter_(reporter),
      job_(new BackgroundJob(this, texts::kCheckFileCaption, texts::kCheckFileWorking)),
      grammarLine_(new GrammarLine),
      model_(new ChainCheckModel(this)),
      proxy_(new KindFilter(this)),
      file_(new QLabel),
      filter_(new QComboBox),
      table_(new QTableView),
      counts_(new QLabel),
      explore_(new QPushButton(texts::kCheckFileExplore)) {
  setObjectName(QStringLiteral("ChainCheckWindow"));
  setWindowTitle(texts::kCheckFileCaption);

  file_->setObjectName(QStringLiteral("file"));
  file_->setWordWrap(true);
  file_->setTextInteractionFlags(Qt::TextSelectableByMouse);

  QHBoxLayout* top = createFilterRow();
  // The table shows the rows through the verdict filter.
  proxy_->setSourceModel(model_);
  // Sorting uses the model's raw values, not the displayed text, which may be cut short.
  proxy_->setSortRole(Qt::UserRole);
  table_->setModel(proxy_);
  // Must follow `setModel`: the header sections it configures and the selection model it connects
  // to exist only once the view has its model.
  setUpTable();

  counts_->setObjectName(QStringLiteral("counts"));
  // Read by its text; the caption describes it.
  counts_->setAccessibleDescription(texts::kCheckFileCounts);
  counts_->setWordWrap(true);
  counts_->setTextInteractionFlags(Qt::TextSelectableByMouse);

  auto* buttons = new QDialogButtonBox;
  buttons->addButton(explore_, QDialogButtonBox::ActionRole);
  QPushButton* close = buttons->addButton(texts::kCheckFileClose, QDialogButtonBox::RejectRole);
  // Outside a QDialog, auto-default is off and Enter does not press a focused button, so it is
  // switched on by hand.
  for (QPushButton* button : {explore_, close}) button->setAutoDefault(true);
  explore_->setObjectName(QStringLiteral("explore"));
  connect(explore_, &QPushButton::clicked, this, &ChainCheckWindow::exploreCurrent);
  connect(close, &QPushButton::clicked, this, &QWidget::close);

  connect(grammarLine_, &GrammarLine::takeRequested, this, &ChainCheckWindow::recheckRequested);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(grammarLine_);
  layout->addWidget(file_);
  layout->addLayout(top);
  layout->addWidget(table_, 1);
  layout->addWidget(counts_);
  layout->addWidget(buttons);
  resize(640, 480);
  // A plain QWidget, unlike a QDialog, does not close on Escape by itself.
  auto* escape = new QShortcut(QKeySequence::Cancel, this);
  connect(escape, &QShortcut::activated, this, &QWidget::close);

  connect(job_, &BackgroundJob::failed, this,
          [this](const QString& message) { reporter_->reportFault(message); });
  connect(job_, &BackgroundJob::finished, this, [this] { emit checked(); });
  showCounts();
}

// "Показать:" and the verdicts to show.
QHBoxLayout* ChainCheckWindow::createFilterRow() {
  filter_->setObjectName(QStringLiteral("verdictFilter"));
  // `remove` edits in place and the text is const, so `mid(0)` supplies a copy. The accessible
  // name becomes "Показать:" without the mnemonic mark.
  filter_->setAccessibleName(texts::kCheckFileFilterLabel.mid(0).remove(u'&'));
  // The item data, not the item's position, is the kind: -1 lets every row through, and
  // `kTooLong`, kind 1, sits at index 2.
  filter_->addItem(texts::kCheckFileAll, -1);
  for (int kind = 0; kind < kCheckKinds; ++kind) {
    filter_->addItem(kindName(static_cast<CheckKind>(kind)), kind);
  }
  auto* filterLabel = new QLabel(texts::kCheckFileFilterLabel);
  filterLabel->setBuddy(filter_);
  connect(filter_, &QComboBox::currentIndexChanged, this, [this](int index) {
    // `proxy_` is declared by its base class because `KindFilter` is local to this file; the cast
    // holds as long as the constructor creates a `KindFilter`.
    static_cast<KindFilter*>(proxy_)->setKind(filter_->itemData(index).toInt());
  });

  auto* top = new QHBoxLayout;
  top->addWidget(filterLabel);
  top->addWidget(filter_);
  top->addStretch();
  return top;
}

// The table of lines, chains and verdicts, sorted by line at first.
void ChainCheckWindow::setUpTable() {
  table_->setObjectName(QStringLiteral("chains"));
  table_->setAccessibleName(texts::kCheckFileTable);
  table_->setSortingEnabled(true);
  table_->sortByColumn(0, Qt::AscendingOrder);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setSelectionMode(QAbstractItemView::SingleSelection);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setWordWrap(false);
  table_->setTabKeyNavigation(false);  // Tab leaves the table, as in the other windows
  table_->setTextElideMode(Qt::ElideRight);
  table_->verticalHeader()->hide();
  table_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
  table_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Interactive);
  table_->horizontalHeader()->setStretchLastSection(true);
  table_->setColumnWidth(1, 200);
  table_->installEventFilter(new EnterKeyFilter(table_, [this] { exploreCurrent(); }));
  connect(table_, &QAbstractItemView::doubleClicked, this, [this] { exploreCurrent(); });
  // This connection belongs to the present selection model. Another `setModel` would install a new
  // one, and the button would stop following the current row.
  connect(table_->selectionModel(), &QItemSelectionModel::currentChanged, this,
          &ChainCheckWindow::updateExplore);
}

ChainCheckWindow::~ChainCheckWindow() = default;

void ChainCheckWindow::closeEvent(QCloseEvent* event) {
  job_->abandon();
  QWidget::closeEvent(event);
}

void ChainCheckWindow::checkFile(std::shared_ptr<const GrammarState> grammar, const QString& path) {
  // Returns before touching any member, so `grammar_`, `path_` and the table keep describing the
  // check under way.
  if (job_->busy()) return;
  grammar_ = std::move(grammar);
  path_ = path;
  grammarLine_->setGrammar(*grammar_);
  file_->setText(texts::kCheckFileOf.arg(QFileInfo(path).fileName()));
  // A new file is shown whole, whatever the last one was filtered by.
  filter_->setCurrentIndex(0);
  model_->setEmptySymbol(QString::fromStdString(grammar_->EmptySymbol));
  // The old rows must go now that `grammar_` is the new grammar, or they could be explored against
  // it. The table also stays empty if the file cannot be read or the check is cancelled.
  model_->setRows({});
  showCounts();
  // A named pipe or a device could keep the worker waiting for its writer.
  if (!QFileInfo(path).isFile()) {
    reporter_->reportFault(texts::kCheckFileNotRegular.arg(path));
    // The job is not started on this path, so its `finished` signal cannot announce the end.
    emit checked();
    return;
  }
  // The worker gets its own grammar pointer and copy of the path, and leaves the members alone;
  // `this` is only passed on to the closure that updates the widgets.
  job_->start([this, grammar = grammar_, path](const RunControl& control) {
    auto rows = std::make_shared<std::vector<CheckedChain>>();
    auto fault = std::make_shared<QString>();
    auto cancelled = std::make_shared<bool>(false);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
      *fault = texts::kCheckFileCannotOpen.arg(path);
    } else {
      const QByteArray bytes = file.readAll();
      // A view into `bytes`, which must outlive `checkLines`. The rows hold their own strings, so
      // nothing points into the buffer afterwards.
      const std::string_view text(bytes.constData(), static_cast<std::size_t>(bytes.size()));
      const LinesChecked checked = checkLines(text, ChainChecker(*grammar), control, *rows);
      *cancelled = checked.status == RunStatus::kCancelled;
      if (checked.status == RunStatus::kOutOfMemory) *fault = texts::kCheckFileOutOfMemory;
    }
    return [this, rows, fault, cancelled] {
      if (*cancelled) {
        // Rows finished before the cancel are dropped. `showCounts` is not called, as it would
        // overwrite this message.
        counts_->setText(texts::kCheckFileCancelled);
        return;
      }
      // The lines checked before memory ran out are shown, then the fault.
      model_->setRows(std::move(*rows));
      showCounts();
      // The reset left no current row, so the first shown one is chosen for the keyboard and the
      // explorer. The proxy is asked because the filter may have been changed during the check and
      // hide every row.
      if (proxy_->rowCount() > 0) table_->setCurrentIndex(proxy_->index(0, 1));
      if (!fault->isEmpty()) reporter_->reportFault(*fault);
    };
  });
}

void ChainCheckWindow::showCounts() {
  // Counted over the model, so the filter does not change the totals. Five lines, three listed and
  // two not derivable, read "Всего цепочек: 5 · входят в список: 3 · не выводятся: 2".
  const std::array<int, kCheckKinds> counts = model_->counts();
  QStringList parts{texts::kCheckFileTotal.arg(model_->rowCount())};
  for (int kind = 0; kind < kCheckKinds; ++kind) {
    const int count = counts[static_cast<std::size_t>(kind)];
    if (count > 0)
      parts << kindName(static_cast<CheckKind>(kind)) + QStringLiteral(": ") +
                   QString::number(count);
  }
  counts_->setText(parts.join(QStringLiteral(" · ")));
  // A model reset clears the current index without `currentChanged`, so the button has to be
  // refreshed here.
  updateExplore();
}

// "Разбор цепочки…" needs a row whose chain can be parsed.
void ChainCheckWindow::updateExplore() {
  const QModelIndex current = table_->currentIndex();
  const bool notUtf8 = current.isValid() && current.data(ChainCheckModel::kKindRole).toInt() ==
                                                static_cast<int>(CheckKind::kNotUtf8);
  explore_->setEnabled(model_->rowCount() > 0 && !notUtf8);
  // Says why the button is off; an empty text clears the reason once another row is current.
  explore_->setToolTip(notUtf8 ? texts::kCheckFileExploreNotUtf8 : QString());
  explore_->setAccessibleDescription(explore_->toolTip());
}

void ChainCheckWindow::markOutOfDate() { grammarLine_->markOutOfDate(); }

void ChainCheckWindow::exploreCurrent() {
  const QModelIndex current = table_->currentIndex();
  if (!current.isValid() || !grammar_) return;
  // Enter and a double click come here without the button, so its disabled state does not stop
  // them and the kind is tested again.
  if (current.data(ChainCheckModel::kKindRole).toInt() == static_cast<int>(CheckKind::kNotUtf8)) {
    return;
  }
  emit chainChosen(grammar_, current.data(ChainCheckModel::kChainRole).toString());
}

}  // namespace chaingen::ui
