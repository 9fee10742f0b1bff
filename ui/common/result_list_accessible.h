// What assistive tools (a screen reader, through AT-SPI) see of the result
// list: a list of rows, one per chain, with its selection.
//
// Qt's own interface for item views answers the selection's questions (how
// many rows are selected, which) by listing every selected row, so after
// "Выделить все" on millions of chains each question took seconds, and a
// screen reader asks them on every key. This one answers from the
// selection's ranges: counts and look-ups cost the number of ranges, not of
// rows. A row's interface is made when a tool asks for it and dropped once
// the rows are renumbered (a reset, rows inserted or removed).
#pragma once

#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>

namespace chaingen::ui {

class ResultListView;

class ResultListAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
 public:
  // The list of selected rows (or cells) a tool gets names this many at most;
  // their count is always exact.
  static constexpr int kListedSelection = 1000;

  explicit ResultListAccessible(ResultListView* view);
  ~ResultListAccessible() override;

  // The factory for QAccessible::installFactory: this interface for a
  // ResultListView, none for anything else.
  static QAccessibleInterface* create(const QString& className, QObject* object);

  // QAccessibleInterface
  void* interface_cast(QAccessible::InterfaceType type) override;
  int childCount() const override;
  QAccessibleInterface* child(int index) const override;
  int indexOfChild(const QAccessibleInterface* child) const override;
  QAccessibleInterface* childAt(int x, int y) const override;
  QAccessibleInterface* focusChild() const override;

  // QAccessibleTableInterface: one column, a row per chain.
  QAccessibleInterface* caption() const override { return nullptr; }
  QAccessibleInterface* summary() const override { return nullptr; }
  QAccessibleInterface* cellAt(int row, int column) const override;
  int selectedCellCount() const override { return selectedRowCount(); }
  QList<QAccessibleInterface*> selectedCells() const override;
  QString columnDescription(int) const override { return {}; }
  QString rowDescription(int) const override { return {}; }
  int selectedColumnCount() const override;
  int selectedRowCount() const override;
  int columnCount() const override;
  int rowCount() const override;
  QList<int> selectedColumns() const override;
  QList<int> selectedRows() const override;
  bool isColumnSelected(int column) const override;
  bool isRowSelected(int row) const override;
  bool selectRow(int row) override;
  bool selectColumn(int) override { return false; }
  bool unselectRow(int row) override;
  bool unselectColumn(int) override { return false; }
  void modelChange(QAccessibleTableModelChangeEvent* event) override;

 private:
  ResultListView* view() const;
  // The selected rows as sorted, disjoint [first, last] ranges.
  QList<std::pair<int, int>> selectedRanges() const;
  // Drops the rows' interfaces if the rows have been renumbered since.
  void followRows() const;
  void dropRows() const;

  mutable QHash<int, QAccessible::Id> rows_;  // the rows' interfaces made so far
  mutable quint64 rowChanges_;                // the view's count when they were made
};

}  // namespace chaingen::ui
