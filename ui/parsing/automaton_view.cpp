/*
 * Turns DOT text into a picture that can be zoomed and saved. `setDot` passes the text to
 * Graphviz, keeps the SVG that comes back and loads it into one `QSvgRenderer`, which serves both
 * the scene item and the PNG export. The scene owns the item, and `item_` is only a borrowed
 * pointer to it. After a failed or empty `setDot` there is neither item nor SVG, so fitting does
 * nothing and both save functions return false.
 */
#include "ui/parsing/automaton_view.h"

#include <graphviz/cgraph.h>
#include <graphviz/gvc.h>

#include <QFile>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QWheelEvent>
#include <algorithm>

namespace chaingen::ui {
namespace {

// The rendered SVG as one item of the scene, drawn as vectors at any zoom.
class SvgItem : public QGraphicsItem {
 public:
  explicit SvgItem(QSvgRenderer* renderer) : renderer_(renderer) {}
  // The size comes from the document the renderer holds now, so an item must not outlive a reload
  // of the renderer; `setDot` clears the scene before loading for this reason.
  QRectF boundingRect() const override { return QRectF(QPointF(0, 0), renderer_->defaultSize()); }
  void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override {
    renderer_->render(painter, boundingRect());
  }

 private:
  QSvgRenderer* renderer_;
};

}  // namespace

// One Graphviz context for the program's life: the text layout plugin keeps
// a font name from the first context it served, which a context freed and
// made again would leave dangling.
static GVC_t* graphvizContext() {
  static GVC_t* const context = gvContext();
  return context;
}

QByteArray layoutDot(const QByteArray& dot) {
  QByteArray svg;
  GVC_t* context = graphvizContext();
  if (context == nullptr) return svg;
  QByteArray text = dot;  // agmemread takes a writable C string
  Agraph_t* graph = agmemread(text.data());
  if (graph != nullptr) {
    // The layout is freed before the graph it is attached to. The SVG is copied into a
    // `QByteArray` first, because the rendered buffer belongs to Graphviz.
    if (gvLayout(context, graph, "dot") == 0) {
      char* data = nullptr;
      unsigned int length = 0;
      if (gvRenderData(context, graph, "svg", &data, &length) == 0 && data != nullptr) {
        svg = QByteArray(data, static_cast<qsizetype>(length));
      }
      gvFreeRenderData(data);
      gvFreeLayout(context, graph);
    }
    agclose(graph);
  }
  return svg;
}

AutomatonView::AutomatonView(QWidget* parent)
    : QGraphicsView(parent), scene_(new QGraphicsScene(this)), renderer_(new QSvgRenderer(this)) {
  setScene(scene_);
  setDragMode(QGraphicsView::ScrollHandDrag);
  setRenderHint(QPainter::Antialiasing);
  setFocusPolicy(Qt::StrongFocus);
}

AutomatonView::~AutomatonView() = default;

bool AutomatonView::setDot(const QByteArray& dot) {
  scene_->clear();
  // `clear` has deleted the item, so the pointer must be dropped before the early return below.
  item_ = nullptr;
  svg_ = dot.isEmpty() ? QByteArray() : layoutDot(dot);
  if (svg_.isEmpty() || !renderer_->load(svg_)) {
    svg_.clear();
    return false;
  }
  item_ = new SvgItem(renderer_);
  scene_->addItem(item_);
  scene_->setSceneRect(item_->boundingRect());
  return true;
}

double AutomatonView::zoom() const { return transform().m11(); }

void AutomatonView::setZoom(double zoom) {
  // A step from 7.0 would give 8.75 and is held at 8.0. `fitToWindow` does not pass through this
  // limit.
  zoom = std::clamp(zoom, 0.05, 8.0);
  setTransform(QTransform::fromScale(zoom, zoom));
}

void AutomatonView::zoomIn() { setZoom(zoom() * 1.25); }
void AutomatonView::zoomOut() { setZoom(zoom() / 1.25); }

void AutomatonView::fitToWindow() {
  if (item_ != nullptr) fitInView(item_, Qt::KeepAspectRatio);
}

void AutomatonView::wheelEvent(QWheelEvent* event) {
  if ((event->modifiers() & Qt::ControlModifier) != 0) {
    event->angleDelta().y() > 0 ? zoomIn() : zoomOut();
    event->accept();
    return;
  }
  QGraphicsView::wheelEvent(event);
}

bool AutomatonView::saveSvg(const QString& path) const {
  QFile file(path);
  if (svg_.isEmpty() || !file.open(QIODevice::WriteOnly)) return false;
  return file.write(svg_) == svg_.size();
}

bool AutomatonView::savePng(const QString& path) const {
  if (item_ == nullptr) return false;
  // Zooming out does not shrink the file: a 400 by 300 picture gives 800 by 600 at zoom 2, but
  // still 400 by 300 at zoom 0.5.
  const QSizeF size = item_->boundingRect().size() * std::max(zoom(), 1.0);
  QImage image(size.toSize().expandedTo(QSize(1, 1)), QImage::Format_ARGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  renderer_->render(&painter);
  painter.end();
  return image.save(path, "PNG");
}

}  // namespace chaingen::ui
