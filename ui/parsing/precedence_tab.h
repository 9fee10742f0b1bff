// The tab "Предшествование" of "Синтаксический анализ": simple (Wirth–Weber)
// or operator precedence, as the chooser says. The head and tail sets
// (FIRST⁺ and LAST⁺, or LEADING and TRAILING), the matrix as a grid whose
// conflicting cells are shaded with their reasons on hover and in the
// accessible description (every other filled cell describes its reason
// too), whether the grammar is a precedence grammar of that kind and why
// not, the precedence functions or the cycle that forbids them, and the
// trace of a chain stepping forward and back, with "Открыть дерево" after a
// simple precedence parse accepted.
//
// The sets and matrices (time and memory in the square of the grammar's
// symbols) and the traces are made off the GUI thread.
#pragma once

#include <memory>

#include "ui/parsing/chart_tabs.h"

QT_BEGIN_NAMESPACE
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
QT_END_NAMESPACE

namespace chaingen::ui {

class BackgroundJob;

class PrecedenceTab : public GrammarTab {
  Q_OBJECT

 public:
  explicit PrecedenceTab(QWidget* parent = nullptr);
  ~PrecedenceTab() override;

  void setGrammar(std::shared_ptr<const ChartGrammar> grammar) override;
  // 0: simple precedence, 1: operator precedence.
  void showKind(int kind);
  // Traces the chain field's chain by the shown kind.
  void trace();
  void stepBack();
  void stepForward();
  void openTree();

  QComboBox* kindChooser() const { return kind_; }
  QTableWidget* setsTable() const { return sets_; }
  QTableWidget* matrix() const { return matrix_; }
  QTableWidget* functionsTable() const { return functions_; }
  QLabel* status() const { return status_; }
  QLineEdit* chainField() const { return chain_; }
  QTableWidget* traceTable() const { return trace_; }
  QLabel* traceStatus() const { return traceStatus_; }
  QPushButton* openTreeButton() const { return openTree_; }
  BackgroundJob* job() const { return job_; }

 signals:
  // The sets, matrices and functions of a new grammar are shown (or the work stopped).
  void analysed();
  // A trace has been made (or refused).
  void traced();

 private:
  struct State;
  void showMatrix();

  std::unique_ptr<State> state_;
  BackgroundJob* job_;
  QComboBox* kind_;
  QTableWidget* sets_;
  QTableWidget* matrix_;
  QTableWidget* functions_;
  QLabel* status_;
  QLineEdit* chain_;
  QTableWidget* trace_;
  QLabel* traceStatus_;
  QPushButton* openTree_;
};

}  // namespace chaingen::ui
