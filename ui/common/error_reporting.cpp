/*
 * Shows errors as modal message boxes and shapes their captions and texts. The reporter's methods
 * and showFault all end in showBox and differ in caption; an error raised in a handler also has
 * its text passed through defaultHandlerText.
 */
#include "ui/common/error_reporting.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QShowEvent>

#include "ui/common/ui_texts.h"

namespace chaingen::ui {

namespace {

// A message box that opens in the middle of the screen rather than over its
// parent; the parent is still disabled while it is shown.
class ScreenCentredMessageBox : public QMessageBox {
 public:
  ScreenCentredMessageBox(QMessageBox::Icon icon, const QString& title, const QString& text,
                          QWidget* parent)
      : QMessageBox(icon, title, text, QMessageBox::Ok, parent) {
    setDefaultButton(QMessageBox::Ok);
    setEscapeButton(QMessageBox::Ok);
  }

 protected:
  // The base class goes first so that the box has its final size when it is centred. On a 1920 by
  // 1040 area at 0,0, a 400 by 200 frame moves to 760,420; adding the area's origin keeps this
  // right on a second screen.
  void showEvent(QShowEvent* event) override {
    QMessageBox::showEvent(event);
    if (const QScreen* shown = screen()) {
      const QRect area = shown->availableGeometry();
      move(area.x() + (area.width() - frameGeometry().width()) / 2,
           area.y() + (area.height() - frameGeometry().height()) / 2);
    }
  }
};

void showBox(QMessageBox::Icon icon, const QString& title, const QString& text, QWidget* parent) {
  ScreenCentredMessageBox box(icon, title, text, parent);
  box.exec();
}

}  // namespace

ErrorReporter::~ErrorReporter() = default;

MessageBoxReporter::MessageBoxReporter(QWidget* parent) : parent_(parent) {}

void MessageBoxReporter::reportError(const QString& message) {
  showBox(QMessageBox::Critical, texts::kErrorCaption, message, parent_);
}

void MessageBoxReporter::reportRaised(const QString& message) {
  showBox(QMessageBox::Critical, applicationTitle(QCoreApplication::applicationFilePath()),
          defaultHandlerText(message), parent_);
}

void MessageBoxReporter::reportFault(const QString& message) { showFault(parent_, message); }

void showFault(QWidget* parent, const QString& message) {
  showBox(QMessageBox::Critical, texts::kFaultCaption, message, parent);
}

// For example, "/opt/ChainGen.v2.exe" gives "Chaingen". A name that starts with a dot gives an
// empty title.
QString applicationTitle(const QString& executablePath) {
  QString title = QFileInfo(executablePath).fileName();
  const qsizetype dot = title.indexOf(u'.');
  if (dot >= 0) title.truncate(dot);
  if (title.isEmpty()) return title;
  return title.left(1) + title.mid(1).toLower();
}

// The comparison is by character code: "No memory" gains a dot, while "Done." and "Stop!" stay
// unchanged because "." and "!" do not sort after ".".
QString defaultHandlerText(const QString& message) {
  if (!message.isEmpty() && message.back() > u'.') return message + u'.';
  return message;
}

}  // namespace chaingen::ui
