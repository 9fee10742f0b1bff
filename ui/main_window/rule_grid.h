// The rule grid: a header row and twenty rule rows in two columns (a rule's
// nonterminal and its right-hand side), edited in place.
//
// Rows are counted as the form counts them: row 0 is the header row, rows 1
// to 20 are the rule rows. The grid reports when its current cell moves to
// another cell (`cellSelected`) and hands every typed character to
// `keyTyped` before the cell editor takes it; a handler that writes the cell
// being edited reloads the editor with the new text, all of it selected, so
// the typed character then replaces it.
//
// Enter commits an edit and Escape cancels it (the cell gets back the text it
// had when the edit began); neither key is handed on as a character. Tab
// commits and moves the focus out of the grid. Backspace on a cell that is
// not being edited opens the editor like any typed character and so empties
// the cell.
#pragma once

#include <QPersistentModelIndex>
#include <QPointer>
#include <QTableWidget>

namespace chaingen::ui {

class RuleGrid : public QTableWidget {
  Q_OBJECT

 public:
  static constexpr int kColumns = 2;
  static constexpr int kRows = 21;  // the header row and 20 rule rows
  // A cell draws this many UTF-16 units of its text at most.
  static constexpr int kShownCharacters = 1024;

  explicit RuleGrid(QWidget* parent = nullptr);

  QString cell(int col, int row) const;
  void setCell(int col, int row, const QString& text);

  // The editor open on a cell, if any.
  QWidget* cellEditor() const { return editor_; }

 signals:
  // The current cell has moved to (col, row).
  void cellSelected(int col, int row);
  // A character was typed into the current cell and is about to be inserted.
  void keyTyped(const QString& key);

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  friend class RuleCellDelegate;

  void editorOpened(QWidget* editor, const QModelIndex& index);
  void reportCurrent(const QModelIndex& current);
  void leaveGrid(bool forward);

  QPointer<QWidget> editor_;
  QPersistentModelIndex editorIndex_;
  QString textBeforeEdit_;
};

}  // namespace chaingen::ui
