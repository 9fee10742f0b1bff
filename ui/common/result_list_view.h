// The result list's view: one line of text per row, every row the same
// height, so where a row sits is arithmetic, not a layout.
//
// QListView lays its items out with a pass over every row whenever the model
// is reset, even with uniform item sizes: after a run of millions of chains
// the window was busy for seconds. This view asks the model only for the
// rows it shows, so taking a new result costs the same whatever the row
// count. It scrolls by whole rows vertically and by pixels horizontally; the
// horizontal range is the widest row shown so far (measuring every row would
// again be a pass over all of them), so a scroll bar appears as soon as a
// row wider than the list comes into view. Left and Right scroll sideways.
// A row shows (and is measured by) its first `kShownCharacters` UTF-16 units
// only: a loaded file's line can be megabytes long, and laying out all of it
// froze the window for seconds each time the row was drawn.
//
// For assistive tools the list is `ResultListAccessible`, and a move of the
// current row or of the selection is announced for that row, found by its
// number (QListView looks it up in a layout this view never makes, and
// enumerates the selection's rows to find the first).
#pragma once

#include <QAccessible>
#include <QListView>

namespace chaingen::ui {

class ResultListView : public QListView {
  Q_OBJECT

 public:
  // More than the longest chain a run can list (999 symbols).
  static constexpr int kShownCharacters = 4096;

  explicit ResultListView(int rowHeight, QWidget* parent = nullptr);

  int rowHeight() const { return rowHeight_; }
  // The widest row measured so far, in pixels.
  int contentWidth() const { return contentWidth_; }

  // Counts the changes that renumber rows (a new model, a reset, rows
  // inserted or removed); the accessible rows name rows by number.
  quint64 rowChanges() const { return rowChanges_; }

  void setModel(QAbstractItemModel* model) override;
  QRect visualRect(const QModelIndex& index) const override;
  QModelIndex indexAt(const QPoint& point) const override;
  void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
  void doItemsLayout() override;
  // All rows as one range, in the modes that select more than one row (the
  // item view's own asks every row whether it is hidden; this view hides
  // none).
  void selectAll() override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void updateGeometries() override;
  void scrollContentsBy(int dx, int dy) override;
  QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
  int horizontalOffset() const override;
  int verticalOffset() const override;
  void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
  QRegion visualRegionForSelection(const QItemSelection& selection) const override;
  QSize viewportSizeHint() const override;
  void reset() override;
  void rowsInserted(const QModelIndex& parent, int start, int end) override;
  void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;
  // Whether to tell assistive tools of moves (while one listens), and the
  // telling.
  virtual bool announcing() const { return QAccessible::isActive(); }
  virtual void announce(QAccessibleEvent& event) { QAccessible::updateAccessibility(&event); }
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
  void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;

 private:
  int rows() const;
  int firstShownRow() const;
  // Rows that fit the viewport whole (at least 1).
  int rowsPerPage() const;
  // The rows at least partly in the viewport: [first, last], or last < first.
  std::pair<int, int> shownRows() const;
  // Widens the content to the shown rows' widest; true when it grew.
  bool measureShownRows();
  void updateScrollRanges();

  int rowHeight_;
  int contentWidth_ = 0;
  quint64 rowChanges_ = 0;
};

}  // namespace chaingen::ui
