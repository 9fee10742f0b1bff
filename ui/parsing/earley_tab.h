// The tab "Эрли" of "Синтаксический анализ": the item sets S₀ … Sₙ of a
// chain as a list, and the selected set's items, each with how it arose and
// from which items; the verdict, and "Открыть дерево" for a chain in the
// language. "Назад" and "Вперёд" step through the sets. The chart is built
// off the GUI thread, with the progress dialog and "Отмена" when it takes
// long.
#pragma once

#include <memory>

#include "ui/parsing/chart_tabs.h"

QT_BEGIN_NAMESPACE
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableWidget;
QT_END_NAMESPACE

namespace chaingen::ui {

class BackgroundJob;

class EarleyTab : public GrammarTab {
  Q_OBJECT

 public:
  explicit EarleyTab(QWidget* parent = nullptr);
  ~EarleyTab() override;

  void setGrammar(std::shared_ptr<const ChartGrammar> grammar) override;
  // Builds the chart of the chain field's chain.
  void build();
  void stepBack();
  void stepForward();
  void openTree();

  QLineEdit* chainField() const { return chain_; }
  QListWidget* setList() const { return sets_; }
  QTableWidget* itemTable() const { return items_; }
  QLabel* status() const { return status_; }
  QPushButton* openTreeButton() const { return openTree_; }
  BackgroundJob* job() const { return job_; }

 signals:
  // The chart is built (or the work stopped).
  void built();

 private:
  struct State;
  void showSet(int set);

  std::unique_ptr<State> state_;
  BackgroundJob* job_;
  QLineEdit* chain_;
  QPushButton* openTree_;
  QListWidget* sets_;
  QTableWidget* items_;
  QLabel* status_;
};

}  // namespace chaingen::ui
