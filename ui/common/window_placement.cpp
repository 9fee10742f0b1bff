#include "ui/common/window_placement.h"

#include <QEvent>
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

// A window's frame margins: its own once shown, before that `stand-in`'s.
QSize frameExtra(const QWidget& window, const QWidget& standIn) {
  const QWidget& framed = window.isVisible() ? window : standIn;
  return framed.frameGeometry().size() - framed.size();
}

// Moves a placed window back onto its screen whenever it grows past it.
class ScreenKeeper : public QObject {
 public:
  explicit ScreenKeeper(QWidget* window) : QObject(window), window_(window) {
    window->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == window_ && !keeping_ && window_->isVisible() &&
        (event->type() == QEvent::Resize || event->type() == QEvent::Show)) {
      keep();
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  void keep() {
    const QScreen* screen = window_->screen();
    if (!screen) return;
    // Until the window manager has framed the window, its owner's frame
    // margins stand in, as when it was placed.
    QRect frame = window_->frameGeometry();
    QSize extra = frame.size() - window_->size();
    const QWidget* owner = window_->parentWidget() ? window_->parentWidget()->window() : nullptr;
    if (extra.isNull() && owner) {
      extra = frameExtra(*owner, *owner);
      frame.setSize(window_->size() + extra);
    }
    const QRect kept =
        keptInside(frame, screen->availableGeometry(), window_->minimumSize() + extra);
    if (kept == frame) return;
    keeping_ = true;
    if (kept.size() != frame.size()) window_->resize(kept.size() - extra);
    window_->move(kept.topLeft());
    keeping_ = false;
  }

  QWidget* window_;
  bool keeping_ = false;
};

}  // namespace

QRect keptInside(const QRect& frame, const QRect& screen, QSize minimum) {
  const int width = std::max(std::min(frame.width(), screen.width()), minimum.width());
  const int height = std::max(std::min(frame.height(), screen.height()), minimum.height());
  // Too large even so: the top left corner, with the title bar, stays in sight.
  const int x = std::max(std::min(frame.left(), screen.right() + 1 - width), screen.left());
  const int y = std::max(std::min(frame.top(), screen.bottom() + 1 - height), screen.top());
  return QRect(x, y, width, height);
}

QRect chooseBeside(QSize size, QSize minimum, const QRect& owner, const QRect& screen,
                   const QRect& keepClear, const QList<QRect>& taken) {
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
    const int height = std::max({std::min(size.height(), screen.bottom() + 1 - y),
                                 std::min(size.height(), kMinCascadeHeight), minimum.height()});
    const int width = std::min(size.width(), screen.width() - step * kCascadeStep);
    frame = keptInside(QRect(x, y, std::max(width, 1), height), screen, minimum);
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
  const QSize extra = frameExtra(window, owner);
  QList<QRect> taken;
  for (QWidget* other : owner.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
    if (other != &window && other->isWindow() && other->isVisible() &&
        other->property(kPlacedProperty).toBool())
      taken.append(other->frameGeometry());
  const QSize minimum = window.minimumSizeHint().expandedTo(window.minimumSize()) + extra;
  const QRect frame = chooseBeside(window.size() + extra, minimum, ownerFrame,
                                   screen->availableGeometry(), keepClear, taken);
  window.resize(frame.size() - extra);
  window.move(frame.topLeft());
  if (!window.property(kPlacedProperty).toBool()) new ScreenKeeper(&window);
  window.setProperty(kPlacedProperty, true);
}

}  // namespace chaingen::ui
