// Where a new window opens next to the main window, and how it stays on
// the screen.
//
// Beside the main window (right, then left) where the screen has room for the
// whole window and no other window placed here is there already; otherwise
// cascaded below `keepClear` (the main window's buttons, in global
// coordinates), shorter if need be, so the window never covers them. Where
// even its least size has no room below them, it is moved up over them:
// every window lies within the screen's available area, and when it grows
// later (a note appears, a long text comes) it is moved back onto the screen
// and kept no larger than it, so its buttons stay in sight.
#pragma once

#include <QList>
#include <QRect>

QT_BEGIN_NAMESPACE
class QWidget;
QT_END_NAMESPACE

namespace chaingen::ui {

// Places `window` (a top-level window not shown yet) for `owner`, and keeps
// it on the screen from then on.
void placeBeside(QWidget& window, const QWidget& owner, const QRect& keepClear);

// The geometry `placeBeside` chooses, as a frame rectangle: `size` is the
// window's frame size, `minimum` its least frame size, `screen` the screen's
// available area, `taken` the frames of the windows already placed.
QRect chooseBeside(QSize size, QSize minimum, const QRect& owner, const QRect& screen,
                   const QRect& keepClear, const QList<QRect>& taken);

// `frame` moved into `screen`, and made no larger than it unless `minimum`
// (the least frame size) is larger still.
QRect keptInside(const QRect& frame, const QRect& screen, QSize minimum);

}  // namespace chaingen::ui
