// "Анализ грамматики": a window of its own, beside the main window, with the
// findings about the grammar, a bar chart of the chains per length of the
// last run, and the search for ambiguous chains.
//
// Selecting a finding asks for its rule rows to be highlighted in the grid
// (`rowsSelected`); the window never edits the grammar.
#pragma once

#include <QList>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <vector>

QT_BEGIN_NAMESPACE
class QLabel;
class QListWidget;
class QPushButton;
QT_END_NAMESPACE

namespace chaingen::ui {

class LengthChart;

class GrammarAnalysisWindow : public QWidget {
  Q_OBJECT

 public:
  // One finding: its text and the grid rows (1 to 20) it concerns.
  struct Finding {
    QString text;
    QList<int> rows;
  };

  explicit GrammarAnalysisWindow(QWidget* parent = nullptr);

  void setFindings(const QList<Finding>& findings);
  // Chains per length of the last run; an empty list says there was none.
  void setLengthCounts(std::vector<std::uint64_t> counts);

  QListWidget* findingsList() const { return findings_; }
  LengthChart* chart() const { return chart_; }

 signals:
  // The grid rows of the finding just selected (possibly none).
  void rowsSelected(const QList<int>& rows);

 private:
  void findingChanged();

  QListWidget* findings_;
  LengthChart* chart_;
  QList<Finding> held_;
};

}  // namespace chaingen::ui
