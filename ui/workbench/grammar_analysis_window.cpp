/*
 * Runs the analysis of a grammar and the search for its ambiguous chains as background work, and
 * shows the results in one window. analyze() keeps a shared copy of the grammar, and
 * findAmbiguous() later searches that same copy, so it does nothing before the first analyze().
 * Both go through the one job_: they hand it a function that computes and returns a second
 * function, which fills the widgets. findingsOf() turns diagnostics into texts with grid rows,
 * setFindings() lists them, and selecting one emits its rows. The chart takes no part in this
 * work; its counts come from outside through setLengthCounts().
 */
#include "ui/workbench/grammar_analysis_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>
#include <utility>

#include "grammar/analysis/ambiguity.h"
#include "grammar/analysis/diagnostics.h"
#include "grammar/core/messages.h"
#include "ui/common/background_job.h"
#include "ui/common/error_reporting.h"
#include "ui/common/grammar_line.h"
#include "ui/common/ui_texts.h"
#include "ui/workbench/length_chart.h"

namespace chaingen::ui {

namespace {

// Tells findingsOf() whether to match a finding's symbols against the left sides of the rules. A
// kind not named here counts as being about nonterminals, so a new kind that is not must be added
// to the list.
bool aboutNonterminals(DiagnosticKind kind) {
  switch (kind) {
    case DiagnosticKind::kUnusedTerminals:
    case DiagnosticKind::kLanguageFinite:
    case DiagnosticKind::kLanguageInfinite:
      return false;
    default:
      return true;
  }
}

}  // namespace

GrammarAnalysisWindow::GrammarAnalysisWindow(ErrorReporter* reporter, QWidget* parent)
    : QWidget(parent, Qt::Window),
      reporter_(reporter),
      job_(new BackgroundJob(this, texts::kAnalysisCaption, texts::kJobWorking)),
      grammarLine_(new GrammarLine),
      status_(new QLabel),
      findings_(new QListWidget),
      chart_(new LengthChart),
      logScale_(new QCheckBox(texts::kChartLogSwitch)),
      findAmbiguous_(new QPushButton(texts::kAnalysisFindAmbiguous)),
      ambiguityStatus_(new QLabel),
      ambiguous_(new QListWidget) {
  setObjectName(QStringLiteral("GrammarAnalysisWindow"));
  setWindowTitle(texts::kAnalysisCaption);

  QLabel* findingsCaption = setUpFindings();
  QLabel* chartCaption = setUpChart();
  connect(grammarLine_, &GrammarLine::takeRequested, this,
          &GrammarAnalysisWindow::grammarRequested);
  setUpAmbiguitySearch();

  auto* buttons = new QDialogButtonBox;
  QPushButton* close = buttons->addButton(texts::kAnalysisClose, QDialogButtonBox::RejectRole);
  close->setAutoDefault(true);
  // Connected to the button itself: this window is a plain QWidget, with no dialog's reject() for
  // the box to be wired to.
  connect(close, &QPushButton::clicked, this, &QWidget::close);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(grammarLine_);
  layout->addWidget(findingsCaption);
  // The findings, the chart and the ambiguous chains have the same stretch of 1, so they share the
  // spare height.
  layout->addWidget(findings_, 1);
  layout->addWidget(status_);
  auto* chartRow = new QHBoxLayout;
  chartRow->addWidget(chartCaption, 1);
  chartRow->addWidget(logScale_);
  layout->addLayout(chartRow);
  layout->addWidget(chart_, 1);
  auto* search = new QHBoxLayout;
  search->addWidget(findAmbiguous_);
  search->addWidget(ambiguityStatus_, 1);
  layout->addLayout(search);
  layout->addWidget(ambiguous_, 1);
  layout->addWidget(buttons);
  resize(520, 700);
  // Escape closes the window, as it closes a dialog.
  auto* escape = new QShortcut(QKeySequence::Cancel, this);
  connect(escape, &QShortcut::activated, this, &QWidget::close);

  connect(job_, &BackgroundJob::failed, this,
          [this](const QString& message) { reporter_->reportRaised(message); });
  // Passed on after a search as well as after an analysis, since both run on job_.
  connect(job_, &BackgroundJob::finished, this, &GrammarAnalysisWindow::analyzed);
}

// The findings and the line of status below them; gives their caption.
QLabel* GrammarAnalysisWindow::setUpFindings() {
  auto* findingsCaption = new QLabel(texts::kAnalysisDiagnostics);
  findingsCaption->setBuddy(findings_);
  findings_->setObjectName(QStringLiteral("findings"));
  findings_->setAccessibleName(texts::kAnalysisDiagnostics);
  findings_->setWordWrap(true);
  connect(findings_, &QListWidget::currentRowChanged, this, &GrammarAnalysisWindow::findingChanged);
  status_->setObjectName(QStringLiteral("status"));
  status_->setWordWrap(true);
  return findingsCaption;
}

// The chart of chains per length and its scale; gives its caption.
QLabel* GrammarAnalysisWindow::setUpChart() {
  auto* chartCaption = new QLabel(texts::kAnalysisChart);
  chart_->setObjectName(QStringLiteral("lengthChart"));
  chart_->setEmptyText(texts::kAnalysisNoRun);
  logScale_->setObjectName(QStringLiteral("logScale"));
  logScale_->setEnabled(false);
  // The switch and the chart follow each other. This does not loop, because setChecked() emits
  // toggled only when the state really changes.
  connect(logScale_, &QCheckBox::toggled, chart_, &LengthChart::setLogScale);
  connect(chart_, &LengthChart::logScaleChanged, logScale_, &QCheckBox::setChecked);
  return chartCaption;
}

// "Найти неоднозначные цепочки", its status and the chains it finds.
void GrammarAnalysisWindow::setUpAmbiguitySearch() {
  findAmbiguous_->setObjectName(QStringLiteral("findAmbiguous"));
  // Enter presses a focused button, as Space does (and as in the main
  // window); Qt's buttons do so by themselves only in dialogs.
  findAmbiguous_->setAutoDefault(true);
  // Off until analyze() has set grammar_, which the search reads.
  findAmbiguous_->setEnabled(false);
  connect(findAmbiguous_, &QPushButton::clicked, this, &GrammarAnalysisWindow::findAmbiguous);
  ambiguityStatus_->setObjectName(QStringLiteral("ambiguityStatus"));
  ambiguityStatus_->setWordWrap(true);
  ambiguous_->setObjectName(QStringLiteral("ambiguous"));
  ambiguous_->setAccessibleName(texts::kAnalysisAmbiguous);
  const auto choose = [this](QListWidgetItem* item) {
    // The visible line holds more than the chain, so the bare chain is read from the item's data.
    // An empty chain is still a valid QVariant and is emitted too.
    const QVariant chain = item->data(Qt::UserRole);
    if (chain.isValid()) emit chainChosen(chain.toString());
  };
  connect(ambiguous_, &QListWidget::itemClicked, this, choose);
  connect(ambiguous_, &QListWidget::itemActivated, this, choose);
}

GrammarAnalysisWindow::~GrammarAnalysisWindow() = default;

void GrammarAnalysisWindow::closeEvent(QCloseEvent* event) {
  // The work captures `this`, and the menu opens this window with WA_DeleteOnClose, so the work is
  // given up before the close goes on.
  job_->abandon();
  QWidget::closeEvent(event);
}

// A new grammar stops whatever the window is still doing for the last one.
void GrammarAnalysisWindow::analyze(const GrammarState& grammar, const std::vector<RuleRow>& rows) {
  job_->abandon();
  status_->setText(texts::kAnalysisWorking);
  // The work holds this pointer by value, so a later analyze() can replace grammar_ while the old
  // copy lives on for whoever still uses it.
  auto held = std::make_shared<const GrammarState>(grammar);
  grammar_ = held;
  grammarLine_->setGrammar(grammar);
  // It stays enabled from now on, so the focus stays on it while it works; a
  // click meanwhile does nothing.
  findAmbiguous_->setEnabled(true);
  ambiguityStatus_->clear();
  ambiguous_->clear();
  job_->start([this, held, rows](const RunControl& control) {
    auto analysis = std::make_shared<GrammarAnalysis>(analyzeGrammar(*held, rows, control));
    // Read as soon as the analysis returns, so a stop that comes later does not label it
    // cancelled. Without a stop flag the analysis counts as complete.
    const bool stopped = control.stop && control.stop->load();
    return [this, analysis, rows, stopped] {
      status_->setText(stopped ? texts::kAnalysisCancelled : QString());
      // Done after a stop too: what the analysis returned is listed under the cancelled status.
      setFindings(findingsOf(*analysis, rows));
    };
  });
}

void GrammarAnalysisWindow::findAmbiguous() {
  // busy() covers the analysis as well, so a search does not cut it short, whereas analyze()
  // abandons a running search.
  if (!grammar_ || job_->busy()) return;
  ambiguityStatus_->setText(texts::kAmbiguousWorking);
  ambiguous_->clear();
  job_->start([this, held = grammar_](const RunControl& control) {
    auto found =
        std::make_shared<Ambiguity>(findAmbiguousChains(*held, kAmbiguousChainsShown, control));
    return [this, found] { showAmbiguity(*found); };
  });
}

// findAmbiguous() has already emptied the list, so the early returns leave it empty. Any status
// but kOk and kCancelled is reported as memory exhausted.
void GrammarAnalysisWindow::showAmbiguity(const Ambiguity& found) {
  switch (found.status) {
    case RunStatus::kOk:
      break;
    case RunStatus::kCancelled:
      ambiguityStatus_->setText(texts::kAmbiguousCancelled);
      return;
    default:
      ambiguityStatus_->clear();
      reporter_->reportRaised(QString::fromUtf8(
          messages::kOutOfMemory.data(), static_cast<qsizetype>(messages::kOutOfMemory.size())));
      return;
  }
  if (found.total == 0) {
    ambiguityStatus_->setText(texts::kAmbiguousNone);
    return;
  }
  // The total may exceed the chains handed over: with a total of 12 and 5 chains, the status gives
  // 12 and then adds the phrase with 5.
  QString status = texts::kAmbiguousFound.arg(found.total);
  if (found.total > found.chains.size())
    status += u' ' + texts::kAmbiguousFirst.arg(found.chains.size());
  ambiguityStatus_->setText(status);
  for (const AmbiguousChain& chain : found.chains) {
    const QString text = QString::fromStdString(chain.chain);
    auto* item = new QListWidgetItem(
        texts::kAmbiguousChain.arg(text)
            .arg(chain.steps)
            .arg(QString::fromStdString(messages::stepsPhrase(std::to_string(chain.secondSteps)))),
        ambiguous_);
    item->setData(Qt::UserRole, text);
  }
}

// Grid rows count from 1 and are taken from positions in `rows`: index 0 is row 1. The caller must
// therefore pass the rows in grid order with none left out, or the wrong rows are highlighted.
QList<GrammarAnalysisWindow::Finding> GrammarAnalysisWindow::findingsOf(
    const GrammarAnalysis& analysis, const std::vector<RuleRow>& rows) {
  QList<Finding> findings;
  for (const Diagnostic& diagnostic : analysis.diagnostics) {
    Finding finding{QString::fromStdString(describe(diagnostic, analysis)), {}};
    for (const FindingRule& rule : diagnostic.rules)
      if (rule.gridRow >= 1) finding.rows.append(rule.gridRow);
    // A finding about nonterminals concerns the rows that rewrite them.
    if (aboutNonterminals(diagnostic.kind))
      for (std::size_t row = 0; row < rows.size(); ++row)
        if (std::find(diagnostic.symbols.begin(), diagnostic.symbols.end(), rows[row].left) !=
            diagnostic.symbols.end())
          finding.rows.append(static_cast<int>(row) + 1);
    // A row can come in both by its rule and by its left side, and std::unique drops only
    // neighbours, so sorting goes first: 3, 1, 3 becomes 1, 3, 3 and then 1, 3. The menu scrolls
    // to the first entry, which is thus the topmost row.
    std::sort(finding.rows.begin(), finding.rows.end());
    finding.rows.erase(std::unique(finding.rows.begin(), finding.rows.end()), finding.rows.end());
    findings.append(std::move(finding));
  }
  return findings;
}

void GrammarAnalysisWindow::setFindings(const QList<Finding>& findings) {
  held_ = findings;
  // Clearing drops the current row, so findingChanged() runs with -1 if a finding was current and
  // emits an empty list, which removes the highlight in the grid.
  findings_->clear();
  if (held_.isEmpty()) {
    findings_->addItem(texts::kAnalysisNoDiagnostics);
    return;
  }
  for (const Finding& finding : held_) findings_->addItem(finding.text);
}

void GrammarAnalysisWindow::setLengthCounts(std::vector<std::uint64_t> counts, bool fileLines) {
  chart_->setEmptyText(fileLines ? texts::kAnalysisFileLines : texts::kAnalysisNoRun);
  // Must come before the next line, which moves `counts` away.
  logScale_->setEnabled(!counts.empty());
  chart_->setCounts(std::move(counts));
}

void GrammarAnalysisWindow::markOutOfDate() { grammarLine_->markOutOfDate(); }

void GrammarAnalysisWindow::findingChanged() {
  // The row is -1 when nothing is current. The line saying there are no findings is row 0 while
  // held_ is empty, so the upper bound catches it and no rows are emitted.
  const int row = findings_->currentRow();
  emit rowsSelected(row >= 0 && row < held_.size() ? held_[row].rows : QList<int>());
}

}  // namespace chaingen::ui
