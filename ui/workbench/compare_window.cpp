/*
 * Compares two grammars on a background job and shows where their languages differ. `compare`
 * stores copies of both grammars and calls `run`, which reads the options from the controls, hands
 * the work to the job and gets back a function that calls `showComparison` to fill the window.
 * Asking for another comparison does not call `run` directly: it emits `rereadRequested`, and the
 * receiver has to call `compare` with freshly read grammars. The stored grammars are replaced only
 * while no job is busy, since the job and the display of its result both use them.
 */
#include "ui/workbench/compare_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QShortcut>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>
#include <utility>

#include "grammar/analysis/comparison.h"
#include "grammar/grading/chain_checks.h"
#include "grammar/grading/messages.h"
#include "grammar/grading/sampled_comparison.h"
#include "ui/common/background_job.h"
#include "ui/common/error_reporting.h"
#include "ui/common/grammar_line.h"
#include "ui/common/ui_texts.h"
#include "ui/grading/grading_texts.h"

namespace chaingen::ui {

namespace {

// The grammar code's strings are taken as UTF-8, which is what `fromStdString` expects; text in
// another encoding would show garbled.
QString fromUtf8(const std::string& text) { return QString::fromStdString(text); }

// Creates and names a list in one expression, so the constructor's initializer list can use it.
QListWidget* differenceList(const QString& name) {
  auto* list = new QListWidget;
  list->setObjectName(name);
  return list;
}

}  // namespace

// `reporter` is kept as a plain pointer and called without a check, so it must be non-null and
// outlive the window. Most controls are created without a parent and belong to the window only
// once they are placed in its layout.
CompareWindow::CompareWindow(ErrorReporter* reporter, QWidget* parent)
    : QWidget(parent, Qt::Window),
      reporter_(reporter),
      job_(new BackgroundJob(this, texts::kCompareCaption, texts::kJobWorking)),
      grammarLine_(new GrammarLine),
      grammars_(new QLabel),
      verdict_(new QLabel),
      counts_(new QTableWidget(3, 2)),
      onlyFirst_(differenceList(QStringLiteral("onlyFirst"))),
      onlySecond_(differenceList(QStringLiteral("onlySecond"))),
      unbounded_(new QCheckBox(texts::kCompareUnbounded)),
      again_(new QPushButton(texts::kCompareAgain)),
      sample_(new QCheckBox(texts::kCompareSample)),
      sampleLength_(new QSpinBox),
      sampleCount_(new QSpinBox),
      sampling_(new QLabel) {
  setObjectName(QStringLiteral("CompareWindow"));
  setWindowTitle(texts::kCompareCaption);

  // These calls set up controls that already exist. The returned layouts have no parent yet, so
  // each must be added to the window's layout below, or its controls would be neither shown nor
  // owned.
  setUpResults();
  QGridLayout* differences = createDifferenceLists();
  QHBoxLayout* options = createOptions();
  QHBoxLayout* sampleOptions = createSampleOptions();

  auto* buttons = new QDialogButtonBox;
  QPushButton* close = buttons->addButton(texts::kCompareClose, QDialogButtonBox::RejectRole);
  // Enter presses a focused button, as Space does (and as in the main
  // window); Qt's buttons do so by themselves only in dialogs.
  for (QPushButton* button : {again_, close}) button->setAutoDefault(true);
  connect(close, &QPushButton::clicked, this, &QWidget::close);

  connect(grammarLine_, &GrammarLine::takeRequested, this, &CompareWindow::rereadRequested);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(grammarLine_);
  layout->addWidget(grammars_);
  layout->addLayout(options);
  layout->addLayout(sampleOptions);
  layout->addWidget(verdict_);
  layout->addWidget(counts_);
  layout->addWidget(sampling_);
  // The stretch of 1 gives spare height to the difference lists, the part whose length varies.
  layout->addLayout(differences, 1);
  layout->addWidget(buttons);
  resize(520, 480);
  // Escape closes the window, as it closes a dialog.
  auto* escape = new QShortcut(QKeySequence::Cancel, this);
  connect(escape, &QShortcut::activated, this, &QWidget::close);

  connect(job_, &BackgroundJob::failed, this,
          [this](const QString& message) { reporter_->reportRaised(message); });
  // Pairs with `run`, which disables the button when it starts a job.
  connect(job_, &BackgroundJob::finished, this, [this] {
    again_->setEnabled(true);
    emit compared();
  });
}

// The grammars compared, the verdict and the table of counts.
void CompareWindow::setUpResults() {
  grammars_->setWordWrap(true);
  grammars_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  verdict_->setObjectName(QStringLiteral("verdict"));
  // `font()` gives a read-only reference, so a copy is changed and set back.
  QFont bold = verdict_->font();
  bold.setBold(true);
  verdict_->setFont(bold);
  verdict_->setWordWrap(true);

  counts_->setObjectName(QStringLiteral("counts"));
  // Tab moves on to the next control; the arrows move between the cells.
  counts_->setTabKeyNavigation(false);
  counts_->setAccessibleName(texts::kCompareCounts);
  counts_->setHorizontalHeaderLabels({texts::kCompareFirst, texts::kCompareSecond});
  counts_->setVerticalHeaderLabels(
      {texts::kCompareDepth, texts::kCompareChains, texts::kCompareOnlyHere});
  counts_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  counts_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  // The table always has three rows, so it takes the height of its contents and can do without
  // scroll bars.
  counts_->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
  counts_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  counts_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

// The shortest chains each language has alone, side by side.
QGridLayout* CompareWindow::createDifferenceLists() {
  auto* differences = new QGridLayout;
  // The buddy link lets a mnemonic in the caption, if the text has one, move the focus to the list
  // below it.
  const auto caption = [](const QString& text, QWidget* buddy) {
    auto* label = new QLabel(text);
    label->setBuddy(buddy);
    return label;
  };
  onlyFirst_->setAccessibleName(texts::kCompareShortestFirst);
  onlySecond_->setAccessibleName(texts::kCompareShortestSecond);
  differences->addWidget(caption(texts::kCompareShortestFirst, onlyFirst_), 0, 0);
  differences->addWidget(caption(texts::kCompareShortestSecond, onlySecond_), 0, 1);
  differences->addWidget(onlyFirst_, 1, 0);
  differences->addWidget(onlySecond_, 1, 1);
  return differences;
}

// "Без ограничения глубины" and "Сравнить снова".
QHBoxLayout* CompareWindow::createOptions() {
  auto* options = new QHBoxLayout;
  options->addWidget(unbounded_);
  options->addStretch();
  options->addWidget(again_);
  connect(again_, &QPushButton::clicked, this, &CompareWindow::compareAgain);
  return options;
}

// Random chains beyond the lengths compared, and what they found.
QHBoxLayout* CompareWindow::createSampleOptions() {
  sample_->setObjectName(QStringLiteral("sampleBeyond"));
  sampleLength_->setObjectName(QStringLiteral("sampleLength"));
  sampleLength_->setRange(1, 2000);
  sampleLength_->setValue(30);
  // The prefix puts the caption inside the box; `value()` still returns the bare number.
  sampleLength_->setPrefix(texts::kCompareSampleLength + u' ');
  sampleLength_->setAccessibleName(texts::kCompareSampleLength);
  sampleCount_->setObjectName(QStringLiteral("sampleCount"));
  sampleCount_->setRange(1, 100000);
  sampleCount_->setValue(100);
  sampleCount_->setPrefix(texts::kCompareSampleCount + u' ');
  sampleCount_->setSuffix(texts::kCompareSampleCountSuffix);
  sampleCount_->setAccessibleName(texts::kCompareSampleCount + texts::kCompareSampleCountSuffix);
  // `toggled` fires only on a change, so the boxes are disabled here by hand to match the check
  // box, which starts unchecked.
  for (QSpinBox* box : {sampleLength_, sampleCount_}) {
    box->setEnabled(false);
    connect(sample_, &QCheckBox::toggled, box, &QWidget::setEnabled);
  }
  auto* sampleOptions = new QHBoxLayout;
  sampleOptions->addWidget(sample_);
  sampleOptions->addWidget(sampleLength_);
  sampleOptions->addWidget(sampleCount_);
  sampleOptions->addStretch();
  sampling_->setObjectName(QStringLiteral("sampling"));
  sampling_->setAccessibleName(texts::kCompareSampling);
  sampling_->setWordWrap(true);
  sampling_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  return sampleOptions;
}

CompareWindow::~CompareWindow() = default;

// The close button and Escape both go through `close()`, so they end here too, and the job is
// abandoned before the window goes.
void CompareWindow::closeEvent(QCloseEvent* event) {
  job_->abandon();
  QWidget::closeEvent(event);
}

// A call made while a job is busy is dropped whole: the stored grammars, path and captions stay
// those of the running comparison.
void CompareWindow::compare(const GrammarState& first, const GrammarState& second,
                            const QString& path) {
  if (job_->busy()) return;
  first_ = std::make_shared<const GrammarState>(first);
  second_ = std::make_shared<const GrammarState>(second);
  path_ = path;
  // Only the file name is shown, "a.txt" for "/tmp/a.txt"; the whole path stays in `path_` for
  // `filePath`.
  const QString fileName = QFileInfo(path).fileName();
  grammars_->setText(texts::kCompareGrammars.arg(fileName));
  grammarLine_->setLines({GrammarLine::describe(first, texts::kCompareFirstGrammar),
                          GrammarLine::describe(second, texts::kCompareSecondGrammar)});
  run();
}

// Without a first comparison there is nothing to repeat, so the request is ignored.
void CompareWindow::compareAgain() {
  if (!first_ || job_->busy()) return;
  emit rereadRequested();
}

void CompareWindow::markOutOfDate() { grammarLine_->markOutOfDate(); }

void CompareWindow::run() {
  CompareOptions options;
  options.unboundedDepth = unbounded_->isChecked();
  verdict_->setText(texts::kCompareWorking);
  sampling_->clear();
  again_->setEnabled(false);
  const bool sample = sample_->isChecked();
  SampledCompareOptions sampling;
  sampling.maxChainLength = sampleLength_->value();
  // The box's range starts at 1, so the cast to an unsigned type never meets a negative value.
  sampling.samplesPerLength = static_cast<std::uint64_t>(sampleCount_->value());
  // The options are copied and the grammars shared by value, so the work reads no control and
  // keeps its grammars alive by itself.
  job_->start([this, first = first_, second = second_, options, sample,
               sampling](const RunControl& control) {
    auto comparison =
        std::make_shared<GrammarComparison>(compareGrammars(*first, *second, options, control));
    // Sampling past the listed length, when the listings agree.
    std::shared_ptr<SampledComparison> sampled;
    // With listings that agree up to length 8 and a sample length of 30, lengths 9 to 30 are
    // sampled. With a sample length of 8 or less nothing lies beyond the listing, and `sampled`
    // stays null.
    if (sample && comparison->agree() && sampling.maxChainLength > comparison->maxChainLength) {
      sampled = std::make_shared<SampledComparison>();
      sampled->listedLength = comparison->maxChainLength;
      sampled->maxChainLength = sampling.maxChainLength;
      chaingen::sampleBeyond(*first, *second, comparison->maxChainLength + 1,
                             sampling.maxChainLength, sampling, control, *sampled);
    }
    // Widgets are touched only in this returned function, not in the work itself. It holds both
    // results by shared pointer, so they last until it has run.
    return [this, comparison, sampled] { showComparison(*comparison, sampled.get()); };
  });
}

void CompareWindow::showComparison(const GrammarComparison& comparison,
                                   const SampledComparison* sampled) {
  // Cleared before the status is looked at, so a cancelled or failed comparison leaves no rows
  // from the one before. `clearContents` keeps the table's headers.
  onlyFirst_->clear();
  onlySecond_->clear();
  counts_->clearContents();
  switch (comparison.status) {
    case RunStatus::kOk:
      break;
    case RunStatus::kCancelled:
      verdict_->setText(texts::kCompareCancelled);
      return;
    default:
      // Removes the "working" text set by `run`, as the message goes to the reporter instead.
      verdict_->clear();
      reporter_->reportRaised(fromUtf8(comparison.message));
      return;
  }

  const QString length = QString::number(comparison.maxChainLength);
  verdict_->setText(
      (comparison.agree() ? texts::kCompareAgree : texts::kCompareDiffer).arg(length) + u'\n' +
      texts::kCompareInBoth.arg(comparison.inBoth));
  // `k` is both the table column and the index of the grammar: 0 for the first, 1 for the second.
  for (int k = 0; k < 2; ++k) {
    const ComparedGrammar& grammar = comparison.grammars[static_cast<std::size_t>(k)];
    QString depth = QString::number(grammar.depth);
    if (comparison.unboundedDepth) depth = texts::kCompareUnboundedDepth.arg(depth);
    counts_->setItem(0, k, new QTableWidgetItem(depth));
    counts_->setItem(1, k, new QTableWidgetItem(QString::number(grammar.chainCount)));
    counts_->setItem(2, k, new QTableWidgetItem(QString::number(grammar.onlyHere)));
    QListWidget* list = k == 0 ? onlyFirst_ : onlySecond_;
    for (const std::string& chain : grammar.shortestOnlyHere) list->addItem(fromUtf8(chain));
    // The list may hold fewer chains than were counted. With 25 counted and 20 listed, a last row
    // says that 5 more exist.
    if (grammar.onlyHere > grammar.shortestOnlyHere.size())
      list->addItem(texts::kCompareMore.arg(grammar.onlyHere - grammar.shortestOnlyHere.size()));
  }
  // Null when sampling was off, the listings differed or the length was not beyond the listing;
  // the sampling line then stays empty, as `run` cleared it.
  if (!sampled) return;
  if (sampled->status == RunStatus::kCancelled) {
    sampling_->setText(texts::kCompareCancelled);
    return;
  }
  // The listing's verdict and counts stay shown, as they were complete before sampling began.
  if (sampled->status != RunStatus::kOk) {
    reporter_->reportRaised(fromUtf8(sampled->message));
    return;
  }
  QString line =
      fromUtf8(messages::sampledBeyond(sampled->listedLength, sampled->maxChainLength,
                                       sampled->sampled, sampled->difference.has_value()));
  // `difference.grammar` counts from 1, unlike `k` above: 1 puts the chain in the first list, any
  // other value in the second. The table of counts is left alone, since it covers only the listed
  // lengths.
  if (sampled->difference) {
    const ChainDifference& difference = *sampled->difference;
    line += u'\n' +
            fromUtf8(messages::differenceIn(shownChain(difference, *first_, *second_),
                                            difference.grammar, checkText(difference.otherCheck)));
    (difference.grammar == 1 ? onlyFirst_ : onlySecond_)->addItem(fromUtf8(difference.chain));
  }
  sampling_->setText(line);
}

}  // namespace chaingen::ui
