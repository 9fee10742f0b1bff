/*
 * Sets up the comparison window as a separate top-level window with its caption.
 */
#include "ui/compare_window.h"

#include "ui/ui_texts.h"

namespace chaingen::ui {

CompareWindow::CompareWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("CompareWindow"));
  setWindowTitle(texts::kCompareCaption);
}

}  // namespace chaingen::ui
