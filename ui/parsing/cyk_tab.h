// The tab "CYK" of "Синтаксический анализ": the grammar's Chomsky normal
// form with the conversion's steps, and the triangle of a chain drawn as a
// student draws it (the whole chain's cell on top, the single symbols at
// the bottom, the chain under them). The selected cell lists every way each
// of its nonterminals derives its piece; the cell and the two cells of the
// chosen way are shaded, and say so in their accessible description. "Назад"
// and "Вперёд" fill the triangle cell by cell, in the order it is filled
// by hand; "Открыть дерево" shows a tree of the chain.
//
// The conversion and the table are made off the GUI thread, with the
// progress dialog and "Отмена" when they take long.
#pragma once

#include <memory>

#include "ui/parsing/chart_tabs.h"

QT_BEGIN_NAMESPACE
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTableView;
QT_END_NAMESPACE

namespace chaingen::ui {

class BackgroundJob;
class CykTriangleModel;

class CykTab : public GrammarTab {
  Q_OBJECT

 public:
  explicit CykTab(QWidget* parent = nullptr);
  ~CykTab() override;

  void setGrammar(std::shared_ptr<const ChartGrammar> grammar) override;
  // Fills the table of the chain field's chain.
  void fill();
  // One cell fewer or more of the triangle, or all of them.
  void stepBack();
  void stepForward();
  void showAll();
  void openTree();

  QLineEdit* chainField() const { return chain_; }
  QTableView* triangle() const { return triangle_; }
  CykTriangleModel* triangleModel() const { return model_; }
  QListWidget* waysList() const { return ways_; }
  QPlainTextEdit* conversionView() const { return conversion_; }
  QLabel* status() const { return status_; }
  QPushButton* openTreeButton() const { return openTree_; }
  BackgroundJob* job() const { return job_; }

 signals:
  // The table is filled (or the work stopped, or was refused).
  void filled();

 private:
  struct State;
  void showCell(const QModelIndex& index);
  void showWay(int row);
  void showCount();
  // No table, after another grammar or a table that was not made.
  void clearTable();

  std::unique_ptr<State> state_;
  BackgroundJob* job_;
  QLineEdit* chain_;
  QPushButton* back_;
  QPushButton* forward_;
  QPushButton* all_;
  QPushButton* openTree_;
  QPlainTextEdit* conversion_;
  QTableView* triangle_;
  CykTriangleModel* model_;
  QListWidget* ways_;
  QLabel* status_;
};

}  // namespace chaingen::ui
