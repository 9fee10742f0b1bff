// How the window reports errors.
//
// Two kinds reach the user: a fault that a handler detects itself (a
// validation message, a malformed grammar file line) goes to the error dialog
// captioned "Error"; an error raised inside a handler (memory exhausted, a
// file that cannot be opened) goes to the application's default error
// handler, captioned with the application's title. The other windows' faults
// have a caption of their own, "Ошибка", and are shown as they are. The window sends both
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

  // A fault met by one of the windows the main window opens (the analysis,
  // the comparison, saving): the text follows their one convention (symbols
  // and file names in «», a bad line by its number) and is shown as it is,
  // under one caption. By default it goes where `reportError` sends it.
  virtual void reportFault(const QString& message) { reportError(message); }
};

// Shows both kinds as modal message boxes centred on the screen.
class MessageBoxReporter final : public ErrorReporter {
 public:
  explicit MessageBoxReporter(QWidget* parent);

  void reportError(const QString& message) override;
  void reportRaised(const QString& message) override;
  void reportFault(const QString& message) override;

 private:
  QWidget* parent_;
};

// Shows a fault of the windows the main window opens, as `reportFault` does.
void showFault(QWidget* parent, const QString& message);

// The application's title: the executable's file name without its folder,
// cut at its first ".", the first character kept and the rest lower-cased.
QString applicationTitle(const QString& executablePath);

// The default handler's text: the error's text, with a "." appended when the
// text is not empty and its last character sorts after ".".
QString defaultHandlerText(const QString& message);

}  // namespace chaingen::ui
