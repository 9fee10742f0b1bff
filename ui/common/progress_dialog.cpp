/*
 * Shows a busy bar for a job of unknown length and holds back input to the owner's windows while
 * it is visible. Showing the dialog installs it as an event filter on the application; hiding or
 * destroying it takes the filter off, and `blocking_` records which of the two holds. The filter
 * sorts events by type first, then asks `blocks` about the widget they are meant for.
 */
#include "ui/common/progress_dialog.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>

#include "ui/common/ui_texts.h"

namespace chaingen::ui {

int JobProgressDialog::captionWidth(const QString& caption) {
  QFont title = QApplication::font("QMdiSubWindowTitleBar");
  title.setBold(true);
  return QFontMetrics(title).horizontalAdvance(caption) + kTitleBarButtons;
}

JobProgressDialog::JobProgressDialog(const QString& caption, const QString& label, QWidget* owner)
    : QProgressDialog(label, texts::kProgressCancel, 0, 0, owner) {
  setWindowTitle(caption);
  // Wide enough for the whole caption beside the title bar's buttons, which
  // a window manager would otherwise cut to "Генер…почек".
  setMinimumWidth(captionWidth(caption));
  setWindowModality(Qt::NonModal);
  // With either left on, a value reaching the maximum would reset the dialog, and could hide it,
  // while the job still runs.
  setAutoClose(false);
  setAutoReset(false);
  setMinimumDuration(0);
  // Escape and closing the dialog (Alt+F4, its close box) cancel too.
  connect(this, &QDialog::rejected, this, &QProgressDialog::canceled);
}

// During the base destructors `hideEvent` no longer reaches this class, so the filter comes off
// here.
JobProgressDialog::~JobProgressDialog() { setBlocking(false); }

bool JobProgressDialog::blocks(const QWidget* widget) const {
  if (!blocking_ || !widget || !parentWidget()) return false;
  const QWidget* target = widget->window();
  if (target == this) return false;
  // Climbs from the owner's window through its parent windows: with B owned by A and the dialog on
  // B, both are held, while an unrelated window C is not.
  for (const QWidget* held = parentWidget()->window(); held;
       held = held->parentWidget() ? held->parentWidget()->window() : nullptr)
    if (held == target) return true;
  return false;
}

void JobProgressDialog::showEvent(QShowEvent* event) {
  QProgressDialog::showEvent(event);
  setBlocking(true);
  activateWindow();
}

void JobProgressDialog::hideEvent(QHideEvent* event) {
  setBlocking(false);
  QProgressDialog::hideEvent(event);
}

void JobProgressDialog::setBlocking(bool on) {
  if (on == blocking_) return;
  blocking_ = on;
  if (on)
    qApp->installEventFilter(this);
  else
    qApp->removeEventFilter(this);
}

bool JobProgressDialog::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
    case QEvent::Enter:
    case QEvent::HoverEnter:
    case QEvent::HoverMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::WindowActivate:
      break;
    // Painting, timers and Close go through, so a held window still redraws.
    default:
      return false;
  }
  // Events for objects that are not widgets, such as a QWindow, pass here; the input is judged
  // when it reaches a widget.
  if (!watched->isWidgetType() || !blocks(static_cast<QWidget*>(watched))) return false;
  // A click on the held window, or the window coming to the front, brings
  // the dialog forward with the keyboard focus.
  if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::WindowActivate) {
    raise();
    activateWindow();
  }
  // True drops the event. Activation is still delivered, so the held window can keep its own state
  // in step.
  return event->type() != QEvent::WindowActivate;
}

}  // namespace chaingen::ui
