/*
 * Shows a one-column list whose row positions are computed from a fixed row height and the
 * vertical scroll bar, whose value is the number of the first shown row. Painting, hit testing,
 * selection and width measuring all start from that number and visit shown rows only. The widest
 * text measured so far sets the horizontal range, so measuring has to come before the ranges are
 * updated. Products of row number and height are computed in 64 bits and limited before they
 * become int. Changes to the model's rows raise a counter by which others can tell that row
 * numbers are out of date.
 */
#include "ui/common/result_list_view.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <algorithm>
#include <limits>

#include "ui/common/result_list_accessible.h"

namespace chaingen::ui {

namespace {

// Draws and measures a row's first characters only.
class ShownTextDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

 protected:
  // The base call fills in the row's full text, so the cut must follow it. The styled delegate
  // uses this option for both painting and size hints, which keeps the measured width equal to
  // what is drawn.
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    option->text.truncate(ResultListView::kShownCharacters);
  }
};

}  // namespace

// The height is at least 1 because it is a divisor throughout the class.
ResultListView::ResultListView(int rowHeight, QWidget* parent)
    : QListView(parent), rowHeight_(std::max(1, rowHeight)) {
  // A view does not own its delegate; the parent given here deletes it.
  setItemDelegate(new ShownTextDelegate(this));
  setUniformItemSizes(true);
  setVerticalScrollMode(ScrollPerItem);
  setHorizontalScrollMode(ScrollPerPixel);
  setTextElideMode(Qt::ElideNone);
  setWordWrap(false);
  // The static's initializer runs once per process, so further views do not install the factory
  // again.
  static const bool accessible = [] {
    QAccessible::installFactory(&ResultListAccessible::create);
    return true;
  }();
  (void)accessible;
}

int ResultListView::rows() const { return model() ? model()->rowCount(rootIndex()) : 0; }

int ResultListView::firstShownRow() const { return verticalScrollBar()->value(); }

int ResultListView::rowsPerPage() const { return std::max(1, viewport()->height() / rowHeight_); }

std::pair<int, int> ResultListView::shownRows() const {
  const int first = firstShownRow();
  // Rounds up where `rowsPerPage` rounds down: a 100 pixel viewport with 30 pixel rows fits 3
  // whole rows but shows 4.
  const int partly = (viewport()->height() + rowHeight_ - 1) / rowHeight_;
  // With no rows the last is -1, below the first, and loops over the range do nothing.
  const int last = std::min(rows() - 1, first + std::max(0, partly - 1));
  return {first, last};
}

QRect ResultListView::visualRect(const QModelIndex& index) const {
  if (!index.isValid() || index.parent() != rootIndex() || !model()) return {};
  const qint64 top = (static_cast<qint64>(index.row()) - firstShownRow()) * rowHeight_;
  // Rows far outside the viewport are placed just beyond it: their exact
  // place does not fit an int, and nothing there is drawn.
  const qint64 limit = std::numeric_limits<int>::max() / 2;
  const int y = static_cast<int>(std::clamp<qint64>(top, -limit, limit));
  // At least as wide as the viewport, so a short row is still painted and selected across the full
  // width.
  return {-horizontalOffset(), y, std::max(contentWidth_, viewport()->width()), rowHeight_};
}

QModelIndex ResultListView::indexAt(const QPoint& point) const {
  if (!model() || point.y() < 0 || point.x() < 0 || point.x() >= viewport()->width()) return {};
  // With first row 10 and height 30, a point at y = 65 lies in row 10 + 2 = 12.
  const qint64 row = firstShownRow() + point.y() / rowHeight_;
  if (row >= rows()) return {};
  return model()->index(static_cast<int>(row), modelColumn(), rootIndex());
}

void ResultListView::scrollTo(const QModelIndex& index, ScrollHint hint) {
  if (!index.isValid() || index.parent() != rootIndex()) return;
  const int row = index.row();
  const int first = firstShownRow();
  const int page = rowsPerPage();
  int target = first;
  switch (hint) {
    case PositionAtTop:
      target = row;
      break;
    case PositionAtBottom:
      target = row - page + 1;
      break;
    case PositionAtCenter:
      target = row - page / 2;
      break;
    // Moves as little as possible: with first row 10 and page 3, rows 10 to 12 stay put, and row
    // 15 gives 15 - 3 + 1 = 13.
    case EnsureVisible:
      if (row < first)
        target = row;
      else if (row >= first + page)
        target = row - page + 1;
      break;
  }
  // The bar limits the value to its range, so a negative target or one past the last page needs no
  // check here.
  verticalScrollBar()->setValue(target);
}

// The base item view's layout: the scroll ranges and a repaint, no pass over
// the rows.
void ResultListView::doItemsLayout() { QAbstractItemView::doItemsLayout(); }

void ResultListView::selectAll() {
  QItemSelectionModel* selection = selectionModel();
  const int count = rows();
  const SelectionMode mode = selectionMode();
  if (!selection || count == 0 || mode == NoSelection || mode == SingleSelection) return;
  // Two corner indexes make one range, so the cost does not grow with the number of rows.
  selection->select(QItemSelection(model()->index(0, modelColumn(), rootIndex()),
                                   model()->index(count - 1, modelColumn(), rootIndex())),
                    QItemSelectionModel::ClearAndSelect);
}

void ResultListView::setModel(QAbstractItemModel* model) {
  // The base call resets the view and so counts again; compare the counter for change, not for the
  // number of changes.
  ++rowChanges_;
  QListView::setModel(model);
}

void ResultListView::rowsInserted(const QModelIndex& parent, int start, int end) {
  ++rowChanges_;
  QListView::rowsInserted(parent, start, end);
}

void ResultListView::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) {
  // Counted before the rows go, so numbers taken earlier are already out of date while the removal
  // is under way.
  ++rowChanges_;
  QListView::rowsAboutToBeRemoved(parent, start, end);
}

void ResultListView::reset() {
  ++rowChanges_;
  // Otherwise the old content's widest row would keep the horizontal range too long for the new
  // one, as measuring only ever widens it.
  contentWidth_ = 0;
  QListView::reset();
}

void ResultListView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  if (announcing() && current.isValid() && current.parent() == rootIndex() && hasFocus()) {
    QAccessibleEvent event(this, QAccessible::Focus);
    event.setChild(current.row());
    announce(event);
  }
  // Goes past QListView's version, which makes its own announcement, straight to the base that
  // updates the display.
  QAbstractItemView::currentChanged(current, previous);
}

void ResultListView::selectionChanged(const QItemSelection& selected,
                                      const QItemSelection& deselected) {
  if (announcing()) {
    // The first row of each change, as QListView announces it.
    const auto announceFirst = [this](const QItemSelection& rows, QAccessible::Event kind) {
      for (const QItemSelectionRange& range : rows) {
        // A range elsewhere in the model, or one with nothing selectable, is passed over in favour
        // of the next.
        if (range.parent() != rootIndex() || range.isEmpty()) continue;
        QAccessibleEvent event(this, kind);
        event.setChild(range.top());
        announce(event);
        return;
      }
    };
    announceFirst(selected, QAccessible::SelectionAdd);
    announceFirst(deselected, QAccessible::SelectionRemove);
  }
  QAbstractItemView::selectionChanged(selected, deselected);
}

void ResultListView::updateGeometries() {
  QAbstractItemView::updateGeometries();
  // Measured first, because the horizontal range is computed from the content width.
  measureShownRows();
  updateScrollRanges();
}

void ResultListView::updateScrollRanges() {
  const int page = rowsPerPage();
  QScrollBar* vertical = verticalScrollBar();
  vertical->setSingleStep(1);
  vertical->setPageStep(page);
  // The last value puts the final row at the bottom of a full page: 100 rows at 3 a page give 0 to
  // 97. A list shorter than a page gives 0 to 0.
  vertical->setRange(0, std::max(0, rows() - page));

  QScrollBar* horizontal = horizontalScrollBar();
  const int width = viewport()->width();
  horizontal->setSingleStep(std::max(1, fontMetrics().averageCharWidth() * 2));
  horizontal->setPageStep(std::max(1, width));
  horizontal->setRange(0, std::max(0, contentWidth_ - width));
}

bool ResultListView::measureShownRows() {
  if (!model() || !itemDelegate()) return false;
  const auto [first, last] = shownRows();
  QStyleOptionViewItem option;
  initViewItemOption(&option);
  // Starting from the present width means the content never shrinks while scrolling, so the
  // horizontal bar does not jump back.
  int widest = contentWidth_;
  for (int row = first; row <= last; ++row) {
    const QModelIndex index = model()->index(row, modelColumn(), rootIndex());
    widest = std::max(widest, itemDelegateForIndex(index)->sizeHint(option, index).width());
  }
  if (widest == contentWidth_) return false;
  contentWidth_ = widest;
  return true;
}

void ResultListView::scrollContentsBy(int dx, int dy) {
  // The vertical bar counts rows; the viewport moves by pixels.
  const qint64 pixels = static_cast<qint64>(dy) * rowHeight_;
  // After a jump of more than the viewport's height no drawn pixel can be reused, so everything is
  // repainted. This also keeps the cast below within int: at height 30, a jump of 100 million rows
  // would be 3 billion pixels.
  if (pixels > viewport()->height() || -pixels > viewport()->height()) {
    QAbstractItemView::scrollContentsBy(dx, 0);
    viewport()->update();
  } else {
    QAbstractItemView::scrollContentsBy(dx, static_cast<int>(pixels));
  }
  // Only vertical movement brings in new rows, which may be wider than those measured so far.
  if (dy != 0 && measureShownRows()) updateScrollRanges();
}

int ResultListView::horizontalOffset() const { return horizontalScrollBar()->value(); }

int ResultListView::verticalOffset() const {
  const qint64 offset = static_cast<qint64>(firstShownRow()) * rowHeight_;
  return static_cast<int>(std::min<qint64>(offset, std::numeric_limits<int>::max()));
}

QModelIndex ResultListView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers) {
  const int count = rows();
  if (count == 0) return {};
  const QModelIndex current = currentIndex();
  // Without a current row, any movement key starts at the first one.
  if (!current.isValid()) return model()->index(0, modelColumn(), rootIndex());
  // In 64 bits, stepping past either end cannot overflow before the clamp: page up from row 1 with
  // page 3 gives -2, then 0.
  const qint64 row = current.row();
  qint64 target = row;
  switch (cursorAction) {
    case MoveUp:
    case MovePrevious:
      target = row - 1;
      break;
    case MoveDown:
    case MoveNext:
      target = row + 1;
      break;
    case MovePageUp:
      target = row - rowsPerPage();
      break;
    case MovePageDown:
      target = row + rowsPerPage();
      break;
    case MoveHome:
      target = 0;
      break;
    case MoveEnd:
      target = count - 1;
      break;
    case MoveLeft:
    case MoveRight:
      return current;
  }
  return model()->index(static_cast<int>(std::clamp<qint64>(target, 0, count - 1)), modelColumn(),
                        rootIndex());
}

void ResultListView::keyPressEvent(QKeyEvent* event) {
  // With a modifier such as Shift or Ctrl held, these keys take the ordinary path below.
  if ((event->key() == Qt::Key_Left || event->key() == Qt::Key_Right) &&
      event->modifiers() == Qt::NoModifier) {
    horizontalScrollBar()->triggerAction(event->key() == Qt::Key_Left
                                             ? QAbstractSlider::SliderSingleStepSub
                                             : QAbstractSlider::SliderSingleStepAdd);
    event->accept();
    return;
  }
  QListView::keyPressEvent(event);
}

// The rows the rectangle crosses, counted from the first shown row, so an
// anchor scrolled far out of view still selects the rows between.
void ResultListView::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) {
  if (!selectionModel() || !model()) return;
  const QRect normal = rect.normalized();
  const auto rowAt = [this](int y) {
    // Rounds down above the viewport too: at height 30, y = -1 and y = -30 are both one row up,
    // and y = -31 is two. Plain division would give 0 for -1 and pick the first shown row.
    const int rowsFromFirst = y >= 0 ? y / rowHeight_ : -((-y + rowHeight_ - 1) / rowHeight_);
    return static_cast<qint64>(firstShownRow()) + rowsFromFirst;
  };
  const qint64 top = std::max<qint64>(0, rowAt(normal.top()));
  const qint64 bottom = std::min<qint64>(rows() - 1, rowAt(normal.bottom()));
  QItemSelection selection;
  if (top <= bottom)
    selection.select(model()->index(static_cast<int>(top), modelColumn(), rootIndex()),
                     model()->index(static_cast<int>(bottom), modelColumn(), rootIndex()));
  // An empty selection is passed on as well, so a command that clears still clears when the
  // rectangle meets no row.
  selectionModel()->select(selection, command);
}

QRegion ResultListView::visualRegionForSelection(const QItemSelection& selection) const {
  const auto [first, last] = shownRows();
  QRegion region;
  for (const QItemSelectionRange& range : selection) {
    if (range.parent() != rootIndex()) continue;
    // Cut to the shown rows, so a selection of millions of rows costs one rectangle per range.
    const int top = std::max(range.top(), first);
    const int bottom = std::min(range.bottom(), last);
    if (top > bottom) continue;
    const QRect upper = visualRect(model()->index(top, modelColumn(), rootIndex()));
    region += QRect(upper.left(), upper.top(), upper.width(), (bottom - top + 1) * rowHeight_);
  }
  return region;
}

QSize ResultListView::viewportSizeHint() const {
  const qint64 height = static_cast<qint64>(rows()) * rowHeight_;
  return {contentWidth_,
          static_cast<int>(std::min<qint64>(height, std::numeric_limits<int>::max()))};
}

void ResultListView::paintEvent(QPaintEvent* event) {
  if (!model()) return;
  QPainter painter(viewport());
  QStyleOptionViewItem option;
  initViewItemOption(&option);
  // Each row starts again from this state; otherwise one row's selected or focus flag would carry
  // over to the next.
  const QStyle::State baseState = option.state;
  const QModelIndex current = currentIndex();
  const bool focus = (hasFocus() || viewport()->hasFocus()) && current.isValid();
  // Found anew from the cursor at each paint, so the highlight follows the mouse when rows scroll
  // beneath it. With no row there the index is invalid and equals none.
  const QModelIndex hover =
      viewport()->underMouse() ? indexAt(viewport()->mapFromGlobal(QCursor::pos())) : QModelIndex();
  const QItemSelectionModel* selection = selectionModel();
  const QRect dirty = event->rect();

  const auto [first, last] = shownRows();
  for (int row = first; row <= last; ++row) {
    const QModelIndex index = model()->index(row, modelColumn(), rootIndex());
    option.rect = visualRect(index);
    if (!option.rect.intersects(dirty)) continue;
    option.state = baseState;
    if (selection && selection->isSelected(index)) option.state |= QStyle::State_Selected;
    if (focus && index == current) option.state |= QStyle::State_HasFocus;
    option.state.setFlag(QStyle::State_MouseOver, index == hover);
    option.palette.setCurrentColorGroup((baseState & QStyle::State_Enabled) ? QPalette::Normal
                                                                            : QPalette::Disabled);
    itemDelegateForIndex(index)->paint(&painter, option, index);
  }
}

}  // namespace chaingen::ui
