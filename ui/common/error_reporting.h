// How the window reports errors.
//
// Two kinds reach the user: a fault that a handler detects itself (a
// validation message, a malformed grammar file line) goes to the error dialog
// captioned "Error"; an error raised inside a handler (memory exhausted, a
// file that cannot be opened) goes to the application's default error
// handler, captioned with the application's title. The window sends both
// through `ErrorReporter`, so tests can capture the texts instead of boxes.
#pragma once

#include <QString>

QT_BEGIN_NAMESPACE
class QWidget;
QT_END_NAMESPACE

namespace chaingen::ui {

class ErrorReporter {
 public:
  virtual ~ErrorReporter();

  // A fault the program found itself, shown with exactly this text.
  virtual void reportError(const QString& message) = 0;

  // An error raised inside a handler, with its raw text; the default handler
  // shapes it (see `defaultHandlerText`).
  virtual void reportRaised(const QString& message) = 0;
};

// Shows both kinds as modal message boxes centred on the screen.
class MessageBoxReporter final : public ErrorReporter {
 public:
  explicit MessageBoxReporter(QWidget* parent);

  void reportError(const QString& message) override;
  void reportRaised(const QString& message) override;

 private:
  QWidget* parent_;
};

// The application's title: the executable's file name without its folder,
// cut at its first ".", the first character kept and the rest lower-cased.
QString applicationTitle(const QString& executablePath);

// The default handler's text: the error's text, with a "." appended when the
// text is not empty and its last character sorts after ".".
QString defaultHandlerText(const QString& message);

}  // namespace chaingen::ui
