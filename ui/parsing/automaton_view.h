// The LR automaton as a picture: the automaton's DOT graph laid out by
// Graphviz's layout library (libgvc, the `dot` layout) in this process, and
// shown as the SVG it renders. Ctrl+wheel and the zoom functions scale it;
// `fitToWindow` shows all of it, as the view does by itself when a new
// picture is first shown. `saveSvg` writes the SVG as laid out, `savePng`
// the picture at the current zoom's full size.
//
// `draw` lays the graph out off the GUI thread, with the progress dialog and
// "Отмена" when it takes long. The layout cannot be stopped halfway, so
// "Отмена" drops its picture; the quick layout (straight edges, a bounded
// number of ranking and crossing passes) keeps it to seconds: an automaton of
// 435 transitions takes a third of a second, one of 1,662 about 11 s, where
// the full layout takes a minute for the first.
#pragma once

#include <QByteArray>
#include <QGraphicsView>
#include <optional>

QT_BEGIN_NAMESPACE
class QGraphicsScene;
class QGraphicsItem;
class QSvgRenderer;
QT_END_NAMESPACE

namespace chaingen::ui {

class BackgroundJob;

// How a graph is laid out: with curved edges and Graphviz's own limits, or
// quickly (see above).
enum class GraphLayout { kFull, kQuick };

// The SVG of a DOT graph laid out by libgvc; empty when the layout fails.
// One layout runs at a time, whichever thread asks.
QByteArray layoutDot(const QByteArray& dot, GraphLayout layout = GraphLayout::kFull);

class AutomatonView : public QGraphicsView {
  Q_OBJECT

 public:
  // How the last `draw` ended.
  enum class Outcome { kDrawn, kFailed, kCancelled };
  Q_ENUM(Outcome)

  explicit AutomatonView(QWidget* parent = nullptr);
  ~AutomatonView() override;

  // Lays `dot` out and shows it at once; false when the layout fails.
  bool setDot(const QByteArray& dot);
  // Removes the picture, and drops a drawing under way.
  void clear();
  // Lays `dot` out off the GUI thread and shows it; `drawn` comes when it is
  // over. A drawing asked for before the last one is over replaces it.
  void draw(const QByteArray& dot, GraphLayout layout);
  bool isDrawing() const { return pending_.has_value() || drawing_; }

  const QByteArray& svg() const { return svg_; }
  bool hasPicture() const { return !svg_.isEmpty(); }
  BackgroundJob* job() const { return job_; }

  double zoom() const;
  void zoomIn();
  void zoomOut();
  void fitToWindow();

  bool saveSvg(const QString& path) const;
  bool savePng(const QString& path) const;

 signals:
  // The last drawing asked for is over.
  void drawn(chaingen::ui::AutomatonView::Outcome outcome);

 protected:
  void wheelEvent(QWheelEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  struct Request {
    QByteArray dot;
    GraphLayout layout;
  };
  void setZoom(double zoom);
  bool setSvg(const QByteArray& svg);
  void startPending();
  void fitIfPending();

  QGraphicsScene* scene_;
  QSvgRenderer* renderer_;
  QGraphicsItem* item_ = nullptr;
  QByteArray svg_;
  BackgroundJob* job_;
  std::optional<Request> pending_;  // asked for while a layout was running
  bool drawing_ = false;            // the job's layout is the one asked for last
  bool fitPending_ = false;         // a new picture is fitted once it is on screen
};

}  // namespace chaingen::ui
