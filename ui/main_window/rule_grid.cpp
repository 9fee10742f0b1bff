#include "ui/main_window/rule_grid.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyledItemDelegate>

namespace chaingen::ui {

// Creates the cell editors and sees every key that reaches one.
class RuleCellDelegate : public QStyledItemDelegate {
 public:
  explicit RuleCellDelegate(RuleGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override {
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    grid_->editorOpened(editor, index);
    return editor;
  }

 protected:
  // A cell shows its first characters only: a rule loaded from a file can be
  // megabytes long, and laying all of it out for an 82-pixel cell froze the
  // window for seconds at each paint.
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    option->text.truncate(RuleGrid::kShownCharacters);
  }

  bool eventFilter(QObject* object, QEvent* event) override {
    auto* editor = qobject_cast<QLineEdit*>(object);
    if (!editor || event->type() != QEvent::KeyPress)
      return QStyledItemDelegate::eventFilter(object, event);

    auto* key = static_cast<QKeyEvent*>(event);
    switch (key->key()) {
      case Qt::Key_Return:
      case Qt::Key_Enter:
        emit commitData(editor);
        emit closeEditor(editor, QAbstractItemDelegate::NoHint);
        return true;
      case Qt::Key_Escape:
        if (grid_->editorIndex_.isValid())
          grid_->model()->setData(grid_->editorIndex_, grid_->textBeforeEdit_);
        emit closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
        return true;
      case Qt::Key_Tab:
      case Qt::Key_Backtab:
        emit commitData(editor);
        emit closeEditor(editor, QAbstractItemDelegate::NoHint);
        grid_->leaveGrid(key->key() == Qt::Key_Tab);
        return true;
      default:
        break;
    }

    const Qt::KeyboardModifiers commands =
        key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    const QString text = key->text();
    const bool typed =
        !text.isEmpty() && commands == Qt::NoModifier &&
        (text.front().isPrint() || text.front().isSurrogate() || key->key() == Qt::Key_Backspace);
    if (typed) emit grid_->keyTyped(text);
    return QStyledItemDelegate::eventFilter(object, event);
  }

 private:
  RuleGrid* grid_;
};

RuleGrid::RuleGrid(QWidget* parent) : QTableWidget(kRows - 1, kColumns, parent) {
  setItemDelegate(new RuleCellDelegate(this));
  for (int row = 0; row < rowCount(); ++row)
    for (int col = 0; col < columnCount(); ++col) setItem(row, col, new QTableWidgetItem);
  for (int col = 0; col < columnCount(); ++col) setHorizontalHeaderItem(col, new QTableWidgetItem);

  verticalHeader()->hide();
  verticalHeader()->setMinimumSectionSize(1);
  verticalHeader()->setDefaultSectionSize(18);
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  horizontalHeader()->setMinimumSectionSize(1);
  horizontalHeader()->setDefaultSectionSize(82);
  horizontalHeader()->setFixedHeight(18);
  horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  horizontalHeader()->setSectionsClickable(false);
  horizontalHeader()->setHighlightSections(false);
  horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);

  setShowGrid(true);
  setWordWrap(false);
  setSelectionMode(QAbstractItemView::ContiguousSelection);
  setSelectionBehavior(QAbstractItemView::SelectItems);
  setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed |
                  QAbstractItemView::SelectedClicked | QAbstractItemView::DoubleClicked);
  setTabKeyNavigation(false);

  // The first rule cell is current from the start; only later moves are
  // reported.
  setCurrentCell(0, 0);
  connect(selectionModel(), &QItemSelectionModel::currentChanged, this, &RuleGrid::reportCurrent);
}

QString RuleGrid::cell(int col, int row) const {
  if (col < 0 || col >= columnCount() || row < 0 || row >= kRows) return {};
  const QTableWidgetItem* held = row == 0 ? horizontalHeaderItem(col) : item(row - 1, col);
  return held ? held->text() : QString();
}

void RuleGrid::setCell(int col, int row, const QString& text) {
  if (col < 0 || col >= columnCount() || row < 0 || row >= kRows) return;
  if (row == 0) {
    horizontalHeaderItem(col)->setText(text);
    return;
  }
  item(row - 1, col)->setText(text);
  // The view has put the new text into an editor open on this cell; select
  // it all, so the key being typed replaces it.
  if (auto* lineEdit = qobject_cast<QLineEdit*>(editor_.data());
      lineEdit && editorIndex_ == model()->index(row - 1, col))
    lineEdit->selectAll();
}

void RuleGrid::editorOpened(QWidget* editor, const QModelIndex& index) {
  editor_ = editor;
  editorIndex_ = index;
  textBeforeEdit_ = index.data(Qt::EditRole).toString();
}

void RuleGrid::reportCurrent(const QModelIndex& current) {
  if (current.isValid()) emit cellSelected(current.column(), current.row() + 1);
}

// The item view opens an editor only for printable keys; Backspace is a
// typed character here too, handed to the new editor, which then deletes the
// old text it holds selected.
void RuleGrid::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Backspace && event->modifiers() == Qt::NoModifier &&
      state() != EditingState && currentIndex().isValid() &&
      edit(currentIndex(), AnyKeyPressed, event))
    return;
  QTableWidget::keyPressEvent(event);
}

void RuleGrid::leaveGrid(bool forward) { QWidget::focusNextPrevChild(forward); }

}  // namespace chaingen::ui
