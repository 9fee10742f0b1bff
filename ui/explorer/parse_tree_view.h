// The parse tree as a picture: a tidy top-down layout (`layoutTree`), the
// nonterminals as filled ovals, the terminals as boxes, the empty symbol as a
// dashed grey box among the leaves. One node can be marked (the step chosen
// in the steps table), and nodes that another tree lacks are drawn in red.
//
// Ctrl+wheel and the zoom functions scale the picture; `fitToWindow` shows
// all of it, and keeps doing so as the view is resized, until the next zoom.
// The same scene is what `saveSvg` and `savePng` write.
#pragma once

#include <QGraphicsView>
#include <vector>

#include "ui/explorer/explorer_model.h"

QT_BEGIN_NAMESPACE
class QAbstractGraphicsShapeItem;
class QGraphicsScene;
QT_END_NAMESPACE

namespace chaingen::ui {

class ParseTreeView : public QGraphicsView {
  Q_OBJECT

 public:
  explicit ParseTreeView(QWidget* parent = nullptr);

  // Draws `tree`; `differing`, when not empty, holds one flag per node.
  void setTree(const ParseTree& tree, const std::vector<bool>& differing = {});
  // Marks one node (and brings it into view); -1 marks none.
  void markNode(int node);
  int markedNode() const { return marked_; }
  bool isDiffering(int node) const;
  int nodeCount() const { return static_cast<int>(nodes_.size()); }
  // Where a node is drawn, in scene coordinates.
  QRectF nodeRect(int node) const;

  double zoom() const;
  void zoomIn();
  void zoomOut();
  void fitToWindow();

  // Write the whole picture; false when the file cannot be written.
  bool saveSvg(const QString& path, const QString& title) const;
  bool savePng(const QString& path) const;

 signals:
  void zoomChanged(double zoom);

 protected:
  void wheelEvent(QWheelEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void setZoom(double zoom);
  void paintNode(int node);

  QGraphicsScene* scene_;
  std::vector<QAbstractGraphicsShapeItem*> nodes_;
  std::vector<ParseNode::Kind> kinds_;
  std::vector<bool> differing_;
  int marked_ = -1;
  bool fitted_ = true;  // follows the window's size until zoomed by hand
};

// The file name a save dialog suggests for the tree of `chain`.
QString suggestedTreeName(const QString& chain);

}  // namespace chaingen::ui
