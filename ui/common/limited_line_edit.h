// A line edit with a typing limit.
//
// The limit works like a native edit control's maximum length: the user
// cannot type or paste past it (a paste that does not fit is cut to fit), but
// text that the program sets is taken whole, and an over-long text can still
// be shortened. QLineEdit::setMaxLength would cut programmatic text as well,
// so the limit is kept here instead. Lengths count symbols (code points).
#pragma once

#include <QLineEdit>

namespace chaingen::ui {

class LimitedLineEdit : public QLineEdit {
  Q_OBJECT

 public:
  explicit LimitedLineEdit(QWidget* parent = nullptr);

  // The most symbols the user may bring the text to; 0 means no limit.
  int typingLimit() const { return limit_; }
  void setTypingLimit(int symbols);

 private:
  void fitUserEdit(const QString& edited);

  int limit_ = 0;
  QString accepted_;  // the text before the edit being checked
};

}  // namespace chaingen::ui
