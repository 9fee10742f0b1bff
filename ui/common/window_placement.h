// Where a new window opens next to the main window.
//
// Beside the main window (right, then left) where the screen has room for the
// whole window and no other window placed here is there already; otherwise
// cascaded below `keepClear` (the main window's buttons, in global
// coordinates), shorter if need be, so the window never covers them.
#pragma once

#include <QRect>

QT_BEGIN_NAMESPACE
class QWidget;
QT_END_NAMESPACE

namespace chaingen::ui {

// Places `window` (a top-level window not shown yet) for `owner`.
void placeBeside(QWidget& window, const QWidget& owner, const QRect& keepClear);

// The geometry `placeBeside` chooses, as a frame rectangle: `size` is the
// window's frame size, `screen` the screen's available area, `taken` the
// frames of the windows already placed.
QRect chooseBeside(QSize size, const QRect& owner, const QRect& screen, const QRect& keepClear,
                   const QList<QRect>& taken);

}  // namespace chaingen::ui
