/*
 * Presents the list to assistive tools as a one-column table whose cells are row objects made on
 * demand. `child` makes a row, registers it with Qt and remembers its id in `rows_`; look-ups by
 * position, focus or cell all end there. A row keeps only its number, so the cached ones are valid
 * just as long as the view's `rowChanges` count stays the same, and `followRows` drops them when
 * it has moved. Questions about how much is selected go through `selectedRanges`, which reduces
 * the selection model's ranges to sorted, disjoint row spans.
 */
#include "ui/common/result_list_accessible.h"

#include <QItemSelectionModel>
#include <QWindow>
#include <algorithm>
#include <utility>

#include "ui/common/result_list_view.h"

namespace chaingen::ui {

namespace {

// One row of the list: its chain as its name, its selection and focus.
class RowAccessible : public QAccessibleInterface, public QAccessibleTableCellInterface {
 public:
  RowAccessible(ResultListView* view, int row) : view_(view), row_(row) {}

  // A tool may keep a row after the view is destroyed (the QPointer is then null) or after the
  // list has shrunk below `row_`. `text`, `rect` and `state` check this before they touch the
  // model.
  bool isValid() const override {
    return view_ && view_->model() && row_ < view_->model()->rowCount(view_->rootIndex());
  }
  // Rows have no QObject behind them, so Qt cannot find their interface through an object; `child`
  // registers them by hand for that reason.
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return view_ ? view_->window()->windowHandle() : nullptr; }
  void* interface_cast(QAccessible::InterfaceType type) override {
    return type == QAccessible::TableCellInterface
               ? static_cast<QAccessibleTableCellInterface*>(this)
               : nullptr;
  }

  QAccessibleInterface* parent() const override {
    return view_ ? QAccessible::queryAccessibleInterface(view_) : nullptr;
  }
  QAccessibleInterface* child(int) const override { return nullptr; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }

  QString text(QAccessible::Text kind) const override {
    if (kind != QAccessible::Name || !isValid()) return {};
    return index().data(Qt::DisplayRole).toString();
  }
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override {
    if (!isValid()) return {};
    // `visualRect` answers in viewport coordinates, while accessibility wants screen coordinates.
    QRect area = view_->visualRect(index());
    area.translate(view_->viewport()->mapToGlobal(QPoint(0, 0)));
    return area;
  }
  QAccessible::Role role() const override { return QAccessible::ListItem; }
  QAccessible::State state() const override {
    QAccessible::State state;
    if (!isValid()) return state;
    const QModelIndex row = index();
    const QRect shown(view_->viewport()->mapToGlobal(QPoint(0, 0)), view_->viewport()->size());
    // A row scrolled out of view still exists for the tool and keeps its name and selection; it is
    // only flagged as off screen.
    if (!shown.intersects(rect())) {
      state.invisible = true;
      state.offscreen = true;
    }
    const QItemSelectionModel* selection = view_->selectionModel();
    state.selected = selection && selection->isSelected(row);
    // The current row counts as focused only while the list itself has the keyboard focus, the
    // same condition `focusChild` uses.
    state.focused = view_->currentIndex() == row && view_->hasFocus();
    const Qt::ItemFlags flags = row.flags();
    if (flags.testFlag(Qt::ItemIsSelectable)) {
      state.selectable = true;
      state.focusable = true;
      state.multiSelectable = view_->selectionMode() == QAbstractItemView::MultiSelection;
      state.extSelectable = view_->selectionMode() == QAbstractItemView::ExtendedSelection;
    }
    return state;
  }

  // QAccessibleTableCellInterface
  bool isSelected() const override { return state().selected; }
  QList<QAccessibleInterface*> columnHeaderCells() const override { return {}; }
  QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
  int columnIndex() const override { return 0; }
  int rowIndex() const override { return row_; }
  int columnExtent() const override { return 1; }
  int rowExtent() const override { return 1; }
  QAccessibleInterface* table() const override { return parent(); }

  int row() const { return row_; }
  const ResultListView* view() const { return view_; }

 private:
  // Needs a live view with a model, so call it only after `isValid`.
  QModelIndex index() const {
    return view_->model()->index(row_, view_->modelColumn(), view_->rootIndex());
  }

  QPointer<ResultListView> view_;
  int row_;
};

}  // namespace

// Starting from the view's present count means the first `followRows` finds nothing to drop.
ResultListAccessible::ResultListAccessible(ResultListView* view)
    : QAccessibleWidget(view, QAccessible::List), rowChanges_(view->rowChanges()) {}

ResultListAccessible::~ResultListAccessible() { dropRows(); }

// Qt asks factories for the object's own class name first and then for those of its base classes.
// The name check makes this answer only at the ResultListView step, so a subclass is still served,
// by the later call with the base name.
QAccessibleInterface* ResultListAccessible::create(const QString& className, QObject* object) {
  auto* view = qobject_cast<ResultListView*>(object);
  if (!view || className != QLatin1String(ResultListView::staticMetaObject.className()))
    return nullptr;
  return new ResultListAccessible(view);
}

ResultListView* ResultListAccessible::view() const {
  return static_cast<ResultListView*>(widget());
}

void* ResultListAccessible::interface_cast(QAccessible::InterfaceType type) {
  if (type == QAccessible::TableInterface) return static_cast<QAccessibleTableInterface*>(this);
  return QAccessibleWidget::interface_cast(type);
}

int ResultListAccessible::childCount() const { return rowCount(); }

// Returns the same object for a row until the rows are renumbered. `followRows` must come before
// the look-up, or a cached interface could stand for a row that has since moved. Registering hands
// the new object to Qt's registry, which keeps it until `dropRows` deletes it by id.
QAccessibleInterface* ResultListAccessible::child(int index) const {
  if (index < 0 || index >= rowCount()) return nullptr;
  followRows();
  const auto found = rows_.constFind(index);
  if (found != rows_.constEnd()) return QAccessible::accessibleInterface(found.value());
  auto* row = new RowAccessible(view(), index);
  rows_.insert(index, QAccessible::registerAccessibleInterface(row));
  return row;
}

int ResultListAccessible::indexOfChild(const QAccessibleInterface* child) const {
  const auto* row = dynamic_cast<const RowAccessible*>(child);
  if (!row || row->view() != view()) return -1;
  followRows();
  const auto found = rows_.constFind(row->row());
  return found != rows_.constEnd() && QAccessible::accessibleInterface(found.value()) == child
             ? row->row()
             : -1;
}

QAccessibleInterface* ResultListAccessible::childAt(int x, int y) const {
  // The point comes in screen coordinates; blank space below the last row gives an invalid index
  // and so no child.
  const QModelIndex index = view()->indexAt(view()->viewport()->mapFromGlobal(QPoint(x, y)));
  return index.isValid() ? child(index.row()) : nullptr;
}

QAccessibleInterface* ResultListAccessible::focusChild() const {
  const QModelIndex current = view()->currentIndex();
  if (!view()->hasFocus() || !current.isValid()) return nullptr;
  return child(current.row());
}

QAccessibleInterface* ResultListAccessible::cellAt(int row, int column) const {
  return column == 0 ? child(row) : nullptr;
}

int ResultListAccessible::rowCount() const {
  const QAbstractItemModel* model = view()->model();
  return model ? model->rowCount(view()->rootIndex()) : 0;
}

int ResultListAccessible::columnCount() const { return rowCount() > 0 ? 1 : 0; }

QList<std::pair<int, int>> ResultListAccessible::selectedRanges() const {
  QList<std::pair<int, int>> ranges;
  const QItemSelectionModel* selection = view()->selectionModel();
  if (!selection) return ranges;
  for (const QItemSelectionRange& range : selection->selection()) {
    // Skips ranges under another parent and those that miss the column the list shows; what they
    // select is not a row of this list.
    if (range.parent() != view()->rootIndex() || range.left() > view()->modelColumn() ||
        range.right() < view()->modelColumn())
      continue;
    ranges.append({range.top(), range.bottom()});
  }
  // Pairs sort by first row, which the merge relies on: it compares each range only with the last
  // one merged.
  std::sort(ranges.begin(), ranges.end());
  // Ranges may overlap or touch: merge them.
  QList<std::pair<int, int>> merged;
  // The `+ 1` joins neighbours as well: [0, 4], [3, 6], [7, 9], [12, 12] become [0, 9], [12, 12].
  for (const auto& range : ranges) {
    if (!merged.isEmpty() && range.first <= merged.back().second + 1)
      merged.back().second = std::max(merged.back().second, range.second);
    else
      merged.append(range);
  }
  return merged;
}

// The ranges are disjoint, so no row is counted twice: [0, 9] and [12, 12] give 10 + 1 = 11. The
// cost follows the number of ranges, even with every row selected.
int ResultListAccessible::selectedRowCount() const {
  qint64 count = 0;
  for (const auto& [first, last] : selectedRanges()) count += last - first + 1;
  return static_cast<int>(count);
}

QList<int> ResultListAccessible::selectedRows() const {
  QList<int> rows;
  for (const auto& [first, last] : selectedRanges()) {
    for (int row = first; row <= last; ++row) {
      // Tested before each append, so the list stops at exactly `kListedSelection` rows, the
      // topmost ones, without walking the rest of a huge range.
      if (rows.size() >= kListedSelection) return rows;
      rows.append(row);
    }
  }
  return rows;
}

// Each cell makes and registers a row interface, so the cap in `selectedRows` also bounds how many
// objects one question creates.
QList<QAccessibleInterface*> ResultListAccessible::selectedCells() const {
  QList<QAccessibleInterface*> cells;
  for (int row : selectedRows()) cells.append(child(row));
  return cells;
}

int ResultListAccessible::selectedColumnCount() const { return isColumnSelected(0) ? 1 : 0; }

QList<int> ResultListAccessible::selectedColumns() const {
  return isColumnSelected(0) ? QList<int>{0} : QList<int>();
}

// The column counts as selected when every row is. An empty list is excluded explicitly, since 0
// selected of 0 rows would otherwise match.
bool ResultListAccessible::isColumnSelected(int column) const {
  const int rows = rowCount();
  return column == 0 && rows > 0 && selectedRowCount() == rows;
}

bool ResultListAccessible::isRowSelected(int row) const {
  const QItemSelectionModel* selection = view()->selectionModel();
  const QAbstractItemModel* model = view()->model();
  if (!selection || !model || row < 0 || row >= rowCount()) return false;
  return selection->isSelected(model->index(row, view()->modelColumn(), view()->rootIndex()));
}

bool ResultListAccessible::selectRow(int row) {
  QItemSelectionModel* selection = view()->selectionModel();
  if (!selection || row < 0 || row >= rowCount()) return false;
  const QModelIndex index = view()->model()->index(row, view()->modelColumn(), view()->rootIndex());
  // Single selection replaces the old row, while the default branch adds to what is selected.
  // `select` leaves the current index alone, so the focused row does not move.
  switch (view()->selectionMode()) {
    case QAbstractItemView::NoSelection:
      return false;
    case QAbstractItemView::SingleSelection:
      selection->select(index, QItemSelectionModel::ClearAndSelect);
      return true;
    default:
      selection->select(index, QItemSelectionModel::Select);
      return true;
  }
}

// True means the request was carried out, also when the row was not selected to begin with.
bool ResultListAccessible::unselectRow(int row) {
  QItemSelectionModel* selection = view()->selectionModel();
  if (!selection || row < 0 || row >= rowCount() ||
      view()->selectionMode() == QAbstractItemView::NoSelection)
    return false;
  selection->select(view()->model()->index(row, view()->modelColumn(), view()->rootIndex()),
                    QItemSelectionModel::Deselect);
  return true;
}

// The view counts the changes that renumber rows, whether or not a tool
// listens (the item view sends this only while one does).
void ResultListAccessible::modelChange(QAccessibleTableModelChangeEvent*) { followRows(); }

// Comparing counts is cheap enough to do on each look-up. The new count is stored only after the
// old rows are gone, so `rowChanges_` describes whatever `rows_` holds.
void ResultListAccessible::followRows() const {
  if (view()->rowChanges() == rowChanges_) return;
  dropRows();
  rowChanges_ = view()->rowChanges();
}

// Empties `rows_` before deleting, so no id in the cache refers to an interface already being
// destroyed. Pointers that `child` handed out earlier end here. It does not touch the view, which
// lets the destructor use it too.
void ResultListAccessible::dropRows() const {
  const QHash<int, QAccessible::Id> rows = std::exchange(rows_, {});
  for (const QAccessible::Id id : rows) QAccessible::deleteAccessibleInterface(id);
}

}  // namespace chaingen::ui
