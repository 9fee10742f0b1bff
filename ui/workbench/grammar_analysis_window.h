// "Анализ грамматики": a window of its own, beside the main window, with the
// findings about the grammar, a bar chart of the chains per length of the
// last run, and the search for ambiguous chains.
//
// The grammar is a copy, read when the analysis was asked for; the analysis
// and the search go off the GUI thread with progress and "Отмена". Selecting
// a finding asks for its rule rows to be highlighted in the grid
// (`rowsSelected`); a click (or Enter) on an ambiguous chain asks for it to
// be explored (`chainChosen`). The window never edits the grammar.
#pragma once

#include <QList>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <vector>

#include "grammar/core/grammar_state.h"
#include "grammar/generation/generation_run.h"

QT_BEGIN_NAMESPACE
class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;
QT_END_NAMESPACE

namespace chaingen {
struct Ambiguity;
struct GrammarAnalysis;
}  // namespace chaingen

namespace chaingen::ui {

class BackgroundJob;
class ErrorReporter;
class GrammarLine;
class LengthChart;

class GrammarAnalysisWindow : public QWidget {
  Q_OBJECT

 public:
  // One finding: its text and the grid rows (1 to 20) it concerns.
  struct Finding {
    QString text;
    QList<int> rows;
  };

  // Errors raised by the work (memory exhausted) go to `reporter`.
  explicit GrammarAnalysisWindow(ErrorReporter* reporter, QWidget* parent = nullptr);
  ~GrammarAnalysisWindow() override;

  // Analyses `grammar`, which passed validation and was read from the grid
  // rows `rows`. Does nothing while an analysis is under way.
  void analyze(const GrammarState& grammar, const std::vector<RuleRow>& rows);
  // Looks for the listed chains of the grammar with two trees within the
  // limits ("Найти неоднозначные цепочки").
  void findAmbiguous();
  // Chains per length of the last run; an empty list says there was none,
  // or with `fileLines` that the main list shows a file's lines instead.
  void setLengthCounts(std::vector<std::uint64_t> counts, bool fileLines = false);
  // Says that the main window holds another grammar than the one analysed.
  void markOutOfDate();

  // The findings, one line each, as the list shows them.
  const QList<Finding>& findings() const { return held_; }
  QListWidget* findingsList() const { return findings_; }
  LengthChart* chart() const { return chart_; }
  QCheckBox* logScaleSwitch() const { return logScale_; }
  GrammarLine* grammarLine() const { return grammarLine_; }
  BackgroundJob* job() const { return job_; }
  QPushButton* findAmbiguousButton() const { return findAmbiguous_; }
  QLabel* ambiguityStatus() const { return ambiguityStatus_; }
  QListWidget* ambiguousList() const { return ambiguous_; }
  // The grammar analysed, null before the first analysis.
  std::shared_ptr<const GrammarState> grammar() const { return grammar_; }

  // The findings of `analysis` as the window lists them; `rows` are the grid
  // rows the grammar was read from.
  static QList<Finding> findingsOf(const GrammarAnalysis& analysis,
                                   const std::vector<RuleRow>& rows);

 signals:
  // The grid rows of the finding just selected (possibly none).
  void rowsSelected(const QList<int>& rows);
  // An analysis or a search has ended, shown or cancelled.
  void analyzed();
  // The ambiguous chain `chain` of the grammar analysed was clicked.
  void chainChosen(const QString& chain);
  // "Взять новую грамматику" was pressed.
  void grammarRequested();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  QLabel* setUpFindings();
  QLabel* setUpChart();
  void setUpAmbiguitySearch();
  void setFindings(const QList<Finding>& findings);
  void showAmbiguity(const Ambiguity& found);
  void findingChanged();

  ErrorReporter* reporter_;
  BackgroundJob* job_;
  GrammarLine* grammarLine_;
  QLabel* status_;
  QListWidget* findings_;
  LengthChart* chart_;
  QCheckBox* logScale_;
  QList<Finding> held_;
  std::shared_ptr<const GrammarState> grammar_;
  QPushButton* findAmbiguous_;
  QLabel* ambiguityStatus_;
  QListWidget* ambiguous_;
};

}  // namespace chaingen::ui
