/*
 * Builds a window around a list of findings and a chart of chains per length, both filled from
 * outside through setters. The findings are also kept in `held_`, whose order matches the list's
 * rows, so a change of the current row can be turned into the grid rows of that finding and sent
 * out as `rowsSelected`.
 */
#include "ui/grammar_analysis_window.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <utility>

#include "ui/length_chart.h"
#include "ui/ui_texts.h"

namespace chaingen::ui {

GrammarAnalysisWindow::GrammarAnalysisWindow(QWidget* parent)
    : QWidget(parent, Qt::Window), findings_(new QListWidget), chart_(new LengthChart) {
  setObjectName(QStringLiteral("GrammarAnalysisWindow"));
  setWindowTitle(texts::kAnalysisCaption);

  auto* findingsCaption = new QLabel(texts::kAnalysisDiagnostics);
  findingsCaption->setBuddy(findings_);
  findings_->setObjectName(QStringLiteral("findings"));
  findings_->setAccessibleName(texts::kAnalysisDiagnostics);
  findings_->setWordWrap(true);
  // The signal's row argument is dropped; `findingChanged` reads the current row from the list.
  connect(findings_, &QListWidget::currentRowChanged, this, &GrammarAnalysisWindow::findingChanged);

  auto* chartCaption = new QLabel(texts::kAnalysisChart);
  chart_->setObjectName(QStringLiteral("lengthChart"));
  chart_->setEmptyText(texts::kAnalysisNoRun);

  auto* buttons = new QDialogButtonBox;
  QPushButton* close = buttons->addButton(texts::kAnalysisClose, QDialogButtonBox::RejectRole);
  connect(close, &QPushButton::clicked, this, &QWidget::close);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(findingsCaption);
  layout->addWidget(findings_, 1);
  layout->addWidget(chartCaption);
  layout->addWidget(chart_, 1);
  layout->addWidget(buttons);
  // Not wired yet.
  findingsCaption->hide();
  findings_->hide();
  resize(480, 520);
}

void GrammarAnalysisWindow::setFindings(const QList<Finding>& findings) {
  // Stored before the list is cleared, because clearing can change the current row and so call
  // `findingChanged`, which reads `held_`.
  held_ = findings;
  findings_->clear();
  if (held_.isEmpty()) {
    // This placeholder has no entry in `held_`, so selecting it yields no grid rows.
    findings_->addItem(texts::kAnalysisNoDiagnostics);
    return;
  }
  for (const Finding& finding : held_) findings_->addItem(finding.text);
}

void GrammarAnalysisWindow::setLengthCounts(std::vector<std::uint64_t> counts) {
  chart_->setCounts(std::move(counts));
}

void GrammarAnalysisWindow::findingChanged() {
  const int row = findings_->currentRow();
  // With no current row (-1), or on the placeholder (row 0 of 0 findings), an empty list is sent,
  // so a receiver learns that no rows are concerned.
  emit rowsSelected(row >= 0 && row < held_.size() ? held_[row].rows : QList<int>());
}

}  // namespace chaingen::ui
