// The LR automaton as a picture: the automaton's DOT graph laid out by
// Graphviz's layout library (libgvc, the `dot` layout) in this process, and
// shown as the SVG it renders. Ctrl+wheel and the zoom functions scale it;
// `fitToWindow` shows all of it. `saveSvg` writes the SVG as laid out,
// `savePng` the picture at the current zoom's full size.
#pragma once

#include <QByteArray>
#include <QGraphicsView>

QT_BEGIN_NAMESPACE
class QGraphicsScene;
class QGraphicsItem;
class QSvgRenderer;
QT_END_NAMESPACE

namespace chaingen::ui {

// The SVG of a DOT graph laid out by libgvc; empty when the layout fails.
QByteArray layoutDot(const QByteArray& dot);

class AutomatonView : public QGraphicsView {
  Q_OBJECT

 public:
  explicit AutomatonView(QWidget* parent = nullptr);
  ~AutomatonView() override;

  // Lays `dot` out and shows it; false when the layout fails.
  bool setDot(const QByteArray& dot);
  const QByteArray& svg() const { return svg_; }
  bool hasPicture() const { return !svg_.isEmpty(); }

  double zoom() const;
  void zoomIn();
  void zoomOut();
  void fitToWindow();

  bool saveSvg(const QString& path) const;
  bool savePng(const QString& path) const;

 protected:
  void wheelEvent(QWheelEvent* event) override;

 private:
  void setZoom(double zoom);

  QGraphicsScene* scene_;
  QSvgRenderer* renderer_;
  QGraphicsItem* item_ = nullptr;
  QByteArray svg_;
};

}  // namespace chaingen::ui
