// A parse tree in a window of its own, as the chain explorer shows one: the
// picture with "−", "+" and "По размеру окна" (Ctrl+−, Ctrl++, Ctrl+0),
// "Сохранить дерево…" as SVG or PNG, and the tree as indented text beside
// it, one node a line, for a screen reader and for copying. The parsing
// window opens one on the tree of an accepted trace.
#pragma once

#include <QDialog>
#include <optional>

#include "grammar/explain/parse_tree.h"

QT_BEGIN_NAMESPACE
class QPlainTextEdit;
class QPushButton;
QT_END_NAMESPACE

namespace chaingen::ui {

class ParseTreeView;

class ParseTreeDialog : public QDialog {
  Q_OBJECT

 public:
  // Captioned `caption`; `chain` names the file that saving suggests.
  ParseTreeDialog(const ParseTree& tree, const QString& caption, const QString& chain,
                  QWidget* parent = nullptr);

  ParseTreeView* view() const { return view_; }
  QPlainTextEdit* textView() const { return text_; }
  QPushButton* saveButton() const { return save_; }
  // Writes the picture to `path`, as PNG for a ".png" name and as SVG
  // otherwise; the fault's text when it cannot.
  std::optional<QString> saveTo(const QString& path) const;

 private:
  void askAndSave();

  ParseTreeView* view_;
  QPlainTextEdit* text_;
  QPushButton* save_;
  QString chain_;
};

}  // namespace chaingen::ui
