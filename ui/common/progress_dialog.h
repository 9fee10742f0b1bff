// The progress dialog of a long job: what has been found so far, and
// "Отмена".
//
// While it is up, the window it belongs to (and that window's parent
// windows) take no input, as under a window-modal dialog: clicks and keys
// are dropped and a click brings the dialog forward. It is not modal to the
// window system, though, since a window that a modal dialog blocks never
// hears its close box (the window manager's WM_DELETE_WINDOW): closing the
// main window during a run must stop the run and end the program.
#pragma once

#include <QProgressDialog>

namespace chaingen::ui {

class JobProgressDialog : public QProgressDialog {
  Q_OBJECT

 public:
  // Captioned `caption`, showing `label`, with "Отмена"; belongs to `owner`'s
  // window. Cancelling, by the button, Escape or closing the dialog, emits
  // `canceled`.
  JobProgressDialog(const QString& caption, const QString& label, QWidget* owner);
  ~JobProgressDialog() override;

  // Whether input to `widget` is being held back.
  bool blocks(const QWidget* widget) const;

  // The least width that shows `caption` whole in a title bar: its bold
  // text and room for the title bar's icon and buttons.
  static int captionWidth(const QString& caption);
  static constexpr int kTitleBarButtons = 160;

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void setBlocking(bool on);

  bool blocking_ = false;
};

}  // namespace chaingen::ui
