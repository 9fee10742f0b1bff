#include "ui/common/limited_line_edit.h"

#include <QList>
#include <algorithm>

namespace chaingen::ui {

namespace {

qsizetype symbolsIn(const QString& text) { return text.toUcs4().size(); }

// The UTF-16 position of the symbol position `symbols` in `text`.
qsizetype utf16Position(const QList<uint>& text, qsizetype symbols) {
  return QString::fromUcs4(reinterpret_cast<const char32_t*>(text.constData()), symbols).size();
}

}  // namespace

LimitedLineEdit::LimitedLineEdit(QWidget* parent) : QLineEdit(parent) {
  // textEdited comes only from the user and precedes textChanged, so
  // `accepted_` still holds the text from before the edit when it is checked.
  connect(this, &QLineEdit::textEdited, this, &LimitedLineEdit::fitUserEdit);
  connect(this, &QLineEdit::textChanged, this, [this] { accepted_ = text(); });
}

void LimitedLineEdit::setTypingLimit(int symbols) { limit_ = std::max(symbols, 0); }

void LimitedLineEdit::fitUserEdit(const QString& edited) {
  if (limit_ == 0) return;
  const QList<uint> before = accepted_.toUcs4();
  const QList<uint> after = edited.toUcs4();
  if (after.size() <= limit_) return;

  // The edit replaced before[prefix, before.size() - suffix) with
  // after[prefix, after.size() - suffix); the cursor ends the inserted text.
  const qsizetype cursor = symbolsIn(edited.left(cursorPosition()));
  qsizetype suffix = 0;
  const qsizetype maxSuffix = std::min(before.size(), after.size() - cursor);
  while (suffix < maxSuffix &&
         before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix])
    ++suffix;
  qsizetype prefix = 0;
  const qsizetype maxPrefix = std::min(before.size() - suffix, after.size() - suffix);
  while (prefix < maxPrefix && before[prefix] == after[prefix]) ++prefix;

  const qsizetype inserted = after.size() - prefix - suffix;
  if (inserted == 0) return;  // a pure deletion from an over-long text
  const qsizetype room = std::max<qsizetype>(0, limit_ - prefix - suffix);
  const qsizetype kept = std::min(inserted, room);

  QList<uint> fitted = after.mid(0, prefix + kept);
  fitted.append(after.mid(after.size() - suffix));
  const QString text =
      QString::fromUcs4(reinterpret_cast<const char32_t*>(fitted.constData()), fitted.size());
  setText(text);
  setCursorPosition(static_cast<int>(utf16Position(fitted, prefix + kept)));
}

}  // namespace chaingen::ui
