/*
 * Draws a parse tree as a graphics scene, recolours single nodes, scales the view and writes the
 * scene to SVG or PNG. setTree rebuilds the scene from the slots and rows of layoutTree and fills
 * nodes_, kinds_ and differing_, which share the tree's node numbering. paintNode works out a
 * node's colours from these and marked_, so moving the mark repaints just the old and the new
 * node. Zoom changes go through setZoom, and fitted_ tells whether a resize fits the picture
 * again. Saving renders the scene, not the view, so zoom and scrolling do not affect the file.
 */
#include "ui/explorer/parse_tree_view.h"

#include <QAbstractGraphicsShapeItem>
#include <QGraphicsEllipseItem>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QImage>
#include <QPainter>
#include <QSvgGenerator>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "ui/explorer/explorer_texts.h"

namespace chaingen::ui {

namespace {

// A suggested file name keeps this many characters of the chain.
constexpr qsizetype kMaxSuggestedName = 40;

// Sizes are in scene units. Slots are 40 wide and nodes 30, so neighbouring leaves stay 10 apart;
// rows are 60 apart and nodes 26 high, which leaves 34 for the edges.
constexpr double kSlotWidth = 40;  // one leaf's share of the width
constexpr double kRowHeight = 60;
constexpr double kNodeWidth = 30;
constexpr double kNodeHeight = 26;
constexpr double kMargin = 20;
constexpr double kMinZoom = 0.02;
constexpr double kMaxZoom = 8;
constexpr double kZoomStep = 1.25;
// Fitting enlarges a small tree at most twofold, although zooming by hand goes up to kMaxZoom.
constexpr double kMaxFitZoom = 2;
// A PNG larger than this is written scaled down.
constexpr double kMaxPngSide = 16384;
constexpr double kMaxPngPixels = 64.0 * 1024 * 1024;

const QColor kNonterminalFill(0xdb, 0xe8, 0xfb);
const QColor kNonterminalLine(0x2a, 0x5c, 0xaa);
const QColor kTerminalFill(Qt::white);
const QColor kTerminalLine(0x33, 0x33, 0x33);
const QColor kEmptyLine(0x99, 0x99, 0x99);
const QColor kMarkedFill(0xff, 0xb3, 0x47);
const QColor kDifferingFill(0xf8, 0xc8, 0xc8);
const QColor kDifferingLine(0xc0, 0x00, 0x00);
const QColor kEdge(0x66, 0x66, 0x66);

}  // namespace

ParseTreeView::ParseTreeView(QWidget* parent)
    : QGraphicsView(parent), scene_(new QGraphicsScene(this)) {
  setScene(scene_);
  setRenderHint(QPainter::Antialiasing);
  setBackgroundBrush(Qt::white);
  setDragMode(QGraphicsView::ScrollHandDrag);
  setTransformationAnchor(QGraphicsView::AnchorUnderMouse);
  setFocusPolicy(Qt::StrongFocus);
}

void ParseTreeView::setTree(const ParseTree& tree, const std::vector<bool>& differing) {
  // Clearing the scene deletes its items, so the pointers in nodes_ and the mark must go with
  // them.
  scene_->clear();
  nodes_.clear();
  kinds_.clear();
  marked_ = -1;
  differing_ = differing;
  // With no flags given this makes one false per node, so paintNode can index differing_ for every
  // node.
  differing_.resize(tree.nodes.size(), false);
  if (tree.empty()) {
    scene_->setSceneRect({});
    return;
  }

  const TreeLayout layout = layoutTree(tree);
  // Column 0 on row 0 is centred at (20 + 20, 20 + 13) = (40, 33); column 1.5 on row 2 at (40 +
  // 60, 33 + 120) = (100, 153).
  const auto centre = [&](std::size_t node) {
    return QPointF(kMargin + kSlotWidth / 2 + layout.columns[node] * kSlotWidth,
                   kMargin + kNodeHeight / 2 + layout.rows[node] * kRowHeight);
  };
  const QPen edgePen(kEdge, 1);
  for (std::size_t node = 0; node < tree.nodes.size(); ++node) {
    // An edge joins the middle of the parent's bottom side to the middle of the child's top side.
    const QPointF from = centre(node) + QPointF(0, kNodeHeight / 2);
    for (const std::uint32_t child : tree.nodes[node].children) {
      const QPointF to = centre(child) - QPointF(0, kNodeHeight / 2);
      scene_->addLine(QLineF(from, to), edgePen)->setZValue(0);
    }
  }

  QFont labelFont = font();
  // A size in pixels keeps the labels in proportion to the fixed node boxes whatever the screen's
  // DPI.
  labelFont.setPixelSize(14);
  nodes_.reserve(tree.nodes.size());
  for (std::size_t node = 0; node < tree.nodes.size(); ++node) {
    const ParseNode& current = tree.nodes[node];
    const QRectF box(centre(node) - QPointF(kNodeWidth / 2, kNodeHeight / 2),
                     QSizeF(kNodeWidth, kNodeHeight));
    QAbstractGraphicsShapeItem* item = nullptr;
    if (current.kind == ParseNode::Kind::kNonterminal)
      item = scene_->addEllipse(box);
    else
      item = scene_->addRect(box);
    item->setZValue(1);
    QFont font = labelFont;
    font.setBold(current.kind == ParseNode::Kind::kNonterminal);
    font.setItalic(current.kind == ParseNode::Kind::kEmpty);
    // As a child of the shape, the label is drawn over it and deleted with it.
    auto* label = new QGraphicsSimpleTextItem(QString::fromStdString(current.symbol), item);
    label->setFont(font);
    label->setBrush(current.kind == ParseNode::Kind::kEmpty ? kEmptyLine : QColor(Qt::black));
    const QRectF text = label->boundingRect();
    label->setPos(box.center() - QPointF(text.width() / 2, text.height() / 2));
    // Both lists are filled before paintNode, which looks the node up in them by its number.
    nodes_.push_back(item);
    kinds_.push_back(current.kind);
    paintNode(static_cast<int>(node));
  }
  // Measured from what was drawn, so a label wider than its box is still inside the picture.
  scene_->setSceneRect(scene_->itemsBoundingRect().adjusted(-kMargin, -kMargin, kMargin, kMargin));
}

void ParseTreeView::paintNode(int node) {
  const auto index = static_cast<std::size_t>(node);
  QAbstractGraphicsShapeItem* item = nodes_[index];
  const ParseNode::Kind kind = kinds_[index];
  QColor fill = kind == ParseNode::Kind::kNonterminal ? kNonterminalFill : kTerminalFill;
  QPen pen(kind == ParseNode::Kind::kNonterminal
               ? kNonterminalLine
               : (kind == ParseNode::Kind::kEmpty ? kEmptyLine : kTerminalLine),
           1.5);
  if (kind == ParseNode::Kind::kEmpty) pen.setStyle(Qt::DashLine);
  if (differing_[index]) {
    fill = kDifferingFill;
    pen.setColor(kDifferingLine);
    pen.setWidthF(2.5);
  }
  // The mark comes last and changes just the fill, so a node both marked and differing keeps its
  // thick red outline.
  if (node == marked_) fill = kMarkedFill;
  item->setBrush(fill);
  item->setPen(pen);
}

void ParseTreeView::markNode(int node) {
  const int previous = marked_;
  // marked_ changes before the old node is repainted, because paintNode compares with it;
  // otherwise the old node would keep the mark's colour. A number out of range clears the mark.
  marked_ = node >= 0 && node < nodeCount() ? node : -1;
  if (previous >= 0) paintNode(previous);
  if (marked_ >= 0) {
    paintNode(marked_);
    ensureVisible(nodes_[static_cast<std::size_t>(marked_)]);
  }
}

bool ParseTreeView::isDiffering(int node) const {
  return node >= 0 && node < nodeCount() && differing_[static_cast<std::size_t>(node)];
}

QRectF ParseTreeView::nodeRect(int node) const {
  if (node < 0 || node >= nodeCount()) return {};
  return nodes_[static_cast<std::size_t>(node)]->sceneBoundingRect();
}

// setZoom sets a plain uniform scale, so the matrix's first element is the zoom.
double ParseTreeView::zoom() const { return transform().m11(); }

void ParseTreeView::setZoom(double zoom) {
  // Zooming in from 7 asks for 8.75 and gets 8; the signal carries the clamped value.
  zoom = std::clamp(zoom, kMinZoom, kMaxZoom);
  setTransform(QTransform::fromScale(zoom, zoom));
  emit zoomChanged(zoom);
}

void ParseTreeView::zoomIn() {
  // Without this the next resize would fit the picture again and discard the zoom chosen by hand.
  fitted_ = false;
  setZoom(zoom() * kZoomStep);
}

void ParseTreeView::zoomOut() {
  fitted_ = false;
  setZoom(zoom() / kZoomStep);
}

void ParseTreeView::resizeEvent(QResizeEvent* event) {
  QGraphicsView::resizeEvent(event);
  if (fitted_) fitToWindow();
}

void ParseTreeView::fitToWindow() {
  // Set before the early return, so a fit asked for while the viewport has no room happens on a
  // later resize.
  fitted_ = true;
  const QRectF all = scene_->sceneRect();
  const QSize room = viewport()->size();
  if (all.isEmpty() || room.isEmpty()) return;
  // The tighter side wins: a 400 by 300 scene in an 800 by 450 viewport gives min(2, 1.5, 2) =
  // 1.5.
  setZoom(std::min({room.width() / all.width(), room.height() / all.height(), kMaxFitZoom}));
  centerOn(all.center());
}

void ParseTreeView::wheelEvent(QWheelEvent* event) {
  if (!(event->modifiers() & Qt::ControlModifier)) {
    QGraphicsView::wheelEvent(event);
    return;
  }
  // An event is one zoom step however far the wheel turned; a purely sideways one has 0 here and
  // changes nothing.
  const int delta = event->angleDelta().y();
  if (delta > 0) zoomIn();
  if (delta < 0) zoomOut();
  event->accept();
}

bool ParseTreeView::saveSvg(const QString& path, const QString& title) const {
  const QRectF all = scene_->sceneRect();
  if (all.isEmpty()) return false;
  QSvgGenerator svg;
  svg.setFileName(path);
  svg.setTitle(title);
  svg.setSize(all.size().toSize());
  // The scene's rectangle need not start at (0, 0), so render below maps it onto a page that does.
  svg.setViewBox(QRectF(QPointF(0, 0), all.size()));
  QPainter painter;
  if (!painter.begin(&svg)) return false;
  painter.fillRect(QRectF(QPointF(0, 0), all.size()), Qt::white);
  scene_->render(&painter, QRectF(QPointF(0, 0), all.size()), all);
  return painter.end();
}

bool ParseTreeView::savePng(const QString& path) const {
  const QRectF all = scene_->sceneRect();
  if (all.isEmpty()) return false;
  // Twice the screen's scale at least, so the picture stays sharp shown larger.
  double scale = std::max(2.0, 2 * devicePixelRatioF());
  // Both caps can only lower the scale. A 20000 by 400 scene at scale 2 would be 40000 wide; the
  // side limit brings the scale to 0.8192, about 16384 by 327 pixels, which the pixel limit then
  // leaves alone.
  scale = std::min(scale, kMaxPngSide / std::max(all.width(), all.height()));
  scale = std::min(scale, std::sqrt(kMaxPngPixels / (all.width() * all.height())));
  // Cutting to whole pixels could give a very flat scene a side of 0, and an image without pixels
  // cannot be painted or saved.
  const QSize size(std::max(1, static_cast<int>(all.width() * scale)),
                   std::max(1, static_cast<int>(all.height() * scale)));
  QImage image(size, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  scene_->render(&painter, QRectF(QPointF(0, 0), QSizeF(size)), all);
  painter.end();
  return image.save(path, "PNG");
}

// Characters are replaced one for one, so "(a+b)" suggests "дерево-_a+b_.svg"; an empty chain gets
// a word in place of a blank.
QString suggestedTreeName(const QString& chain) {
  QString name;
  for (const QChar c : chain) {
    if (name.size() >= kMaxSuggestedName) break;
    // Letters and digits as they are; anything a file name could choke on
    // (a slash, a space, a dot first) becomes "_".
    name += c.isLetterOrNumber() || c == u'-' || c == u'+' ? c : u'_';
  }
  if (name.isEmpty()) name = texts::kEmptyChainFileName;
  return texts::kTreeFileName.arg(name);
}

}  // namespace chaingen::ui
