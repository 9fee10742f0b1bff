#include "ui/common/window_placement.h"

#include <QList>
#include <QScreen>
#include <QVariant>
#include <QWidget>
#include <algorithm>

namespace chaingen::ui {

namespace {

constexpr int kGap = 8;
constexpr int kCascadeStep = 28;
// A cascaded window is never made shorter than this.
constexpr int kMinCascadeHeight = 320;
// Marks the windows placed here, so the next one keeps off them.
constexpr const char* kPlacedProperty = "chaingenPlacedBeside";

bool overlapsAny(const QRect& frame, const QList<QRect>& taken) {
  return std::any_of(taken.begin(), taken.end(),
                     [&frame](const QRect& other) { return other.intersects(frame); });
}

}  // namespace

QRect chooseBeside(QSize size, const QRect& owner, const QRect& screen, const QRect& keepClear,
                   const QList<QRect>& taken) {
  const int top = std::max(owner.top(), screen.top());
  const QRect right(owner.right() + 1 + kGap, top, size.width(), size.height());
  const QRect left(owner.left() - kGap - size.width(), top, size.width(), size.height());
  for (const QRect& side : {right, left})
    if (screen.contains(side) && !overlapsAny(side, taken)) return side;

  // Cascade below the buttons, one step further for each window already there.
  const int below = std::max(keepClear.bottom() + 1 + kGap, screen.top());
  int step = 0;
  QRect frame;
  do {
    const int y = below + step * kCascadeStep;
    const int x = screen.left() + step * kCascadeStep;
    const int height = std::max(std::min(size.height(), screen.bottom() + 1 - y),
                                std::min(size.height(), kMinCascadeHeight));
    const int width = std::min(size.width(), screen.width() - step * kCascadeStep);
    frame = QRect(x, y, std::max(width, 1), height);
    ++step;
  } while (step < 8 && std::any_of(taken.begin(), taken.end(), [&frame](const QRect& other) {
             return other.topLeft() == frame.topLeft();
           }));
  return frame;
}

void placeBeside(QWidget& window, const QWidget& owner, const QRect& keepClear) {
  const QScreen* screen = owner.screen();
  if (!screen) return;
  // Before the window is first shown its frame is not known: the owner's
  // frame margins stand in.
  const QRect ownerFrame = owner.frameGeometry();
  const QSize frameExtra = ownerFrame.size() - owner.size();
  QList<QRect> taken;
  for (QWidget* other : owner.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
    if (other != &window && other->isWindow() && other->isVisible() &&
        other->property(kPlacedProperty).toBool())
      taken.append(other->frameGeometry());
  const QRect frame = chooseBeside(window.size() + frameExtra, ownerFrame,
                                   screen->availableGeometry(), keepClear, taken);
  window.resize(frame.size() - frameExtra);
  window.move(frame.topLeft());
  window.setProperty(kPlacedProperty, true);
}

}  // namespace chaingen::ui
