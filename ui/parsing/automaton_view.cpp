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
#include <memory>
#include <mutex>
#include <utility>

#include "ui/common/background_job.h"
#include "ui/parsing/parsing_texts.h"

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

// Graphviz keeps global state: one layout at a time.
static std::mutex& graphvizLock() {
  static std::mutex lock;
  return lock;
}

// Straight edges, and one pass of each network-simplex ranking and a tenth
// of the crossing reduction's default: on large automata this is what takes
// the time, and the drawing is still readable.
static void setQuickLayout(Agraph_t* graph) {
  static const char* const kQuick[][2] = {
      {"splines", "line"}, {"nslimit", "1"}, {"nslimit1", "1"}, {"mclimit", "0.1"}};
  static char kNoDefault[] = "";
  for (const auto& [name, value] : kQuick)
    agsafeset(graph, const_cast<char*>(name), const_cast<char*>(value), kNoDefault);
}

QByteArray layoutDot(const QByteArray& dot, GraphLayout layout) {
  QByteArray svg;
  const std::lock_guard hold(graphvizLock());
  GVC_t* context = graphvizContext();
  if (context == nullptr) return svg;
  QByteArray text = dot;  // agmemread takes a writable C string
  Agraph_t* graph = agmemread(text.data());
  if (graph != nullptr) {
    if (layout == GraphLayout::kQuick) setQuickLayout(graph);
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
    : QGraphicsView(parent),
      scene_(new QGraphicsScene(this)),
      renderer_(new QSvgRenderer(this)),
      job_(new BackgroundJob(this, parsing_texts::kTitle, parsing_texts::kLayingOut)) {
  setScene(scene_);
  setDragMode(QGraphicsView::ScrollHandDrag);
  setRenderHint(QPainter::Antialiasing);
  setFocusPolicy(Qt::StrongFocus);
  // A cancelled layout still runs to its end; what was asked for meanwhile
  // starts then.
  connect(job_, &BackgroundJob::finished, this, &AutomatonView::startPending);
  connect(job_, &BackgroundJob::failed, this, [this] {
    if (!std::exchange(drawing_, false) || pending_) return;
    emit drawn(Outcome::kFailed);
  });
}

// The layout reads nothing of the view, but its completion does.
AutomatonView::~AutomatonView() { job_->abandon(); }

bool AutomatonView::setSvg(const QByteArray& svg) {
  scene_->clear();
  item_ = nullptr;
  svg_ = svg;
  if (svg_.isEmpty() || !renderer_->load(svg_)) {
    svg_.clear();
    return false;
  }
  item_ = new SvgItem(renderer_);
  scene_->addItem(item_);
  scene_->setSceneRect(item_->boundingRect());
  fitPending_ = true;
  fitIfPending();
  return true;
}

bool AutomatonView::setDot(const QByteArray& dot) {
  clear();
  return setSvg(dot.isEmpty() ? QByteArray() : layoutDot(dot));
}

void AutomatonView::clear() {
  pending_.reset();
  drawing_ = false;
  if (job_->busy()) job_->cancel();
  setSvg({});
}

void AutomatonView::draw(const QByteArray& dot, GraphLayout layout) {
  clear();
  pending_ = Request{dot, layout};
  startPending();
}

void AutomatonView::startPending() {
  if (!pending_ || job_->busy()) return;
  const Request request = *std::exchange(pending_, std::nullopt);
  drawing_ = true;
  // A layout cannot be stopped halfway: the work does not look at the flag.
  job_->start([this, request](const RunControl&) -> BackgroundJob::Completion {
    auto svg = std::make_shared<QByteArray>(layoutDot(request.dot, request.layout));
    return [this, svg] {
      if (!std::exchange(drawing_, false) || pending_) return;
      if (job_->cancelling()) {
        emit drawn(Outcome::kCancelled);
        return;
      }
      emit drawn(setSvg(*svg) ? Outcome::kDrawn : Outcome::kFailed);
    };
  });
}

double AutomatonView::zoom() const { return transform().m11(); }

void AutomatonView::setZoom(double zoom) {
  // A step from 7.0 would give 8.75 and is held at 8.0. `fitToWindow` does not pass through this
  // limit.
  zoom = std::clamp(zoom, 0.05, 8.0);
  setTransform(QTransform::fromScale(zoom, zoom));
}

void AutomatonView::zoomIn() {
  fitPending_ = false;
  setZoom(zoom() * 1.25);
}

void AutomatonView::zoomOut() {
  fitPending_ = false;
  setZoom(zoom() / 1.25);
}

void AutomatonView::fitToWindow() {
  fitPending_ = false;
  if (item_ != nullptr) fitInView(item_, Qt::KeepAspectRatio);
}

// Until the view is on screen its size is not the one it will have: a new
// picture is fitted when it is shown, and again as the window settles,
// until the user zooms.
void AutomatonView::fitIfPending() {
  if (!fitPending_ || item_ == nullptr || !isVisible()) return;
  fitInView(item_, Qt::KeepAspectRatio);
}

void AutomatonView::resizeEvent(QResizeEvent* event) {
  QGraphicsView::resizeEvent(event);
  fitIfPending();
}

void AutomatonView::showEvent(QShowEvent* event) {
  QGraphicsView::showEvent(event);
  fitIfPending();
}

void AutomatonView::wheelEvent(QWheelEvent* event) {
  if ((event->modifiers() & Qt::ControlModifier) != 0 && item_ != nullptr) {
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
