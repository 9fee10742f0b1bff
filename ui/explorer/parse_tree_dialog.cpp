/*
 * Shows one parse tree twice, as a picture that can be zoomed and as indented text, and saves the
 * picture. The constructor makes the text once with treeText and gives the same tree to the view;
 * the zoom buttons and shortcuts then act on the view directly. Saving runs from the button
 * through askAndSave, which settles the path, to saveTo, which picks the format and returns the
 * message to show on failure.
 */
#include "ui/explorer/parse_tree_dialog.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

#include "ui/common/error_reporting.h"
#include "ui/explorer/explorer_texts.h"
#include "ui/explorer/parse_tree_view.h"

namespace chaingen::ui {

namespace {

// The picture's description for a screen reader stops after this many
// characters; the text beside it has the whole tree.
constexpr qsizetype kMaxDescription = 2000;

QToolButton* zoomButton(const QString& text, const QString& name, const QString& keys) {
  auto* button = new QToolButton;
  button->setText(text);
  button->setToolTip(name + QStringLiteral(" (") + keys + u')');
  button->setAccessibleName(name);
  return button;
}

}  // namespace

// The view, the text box and the save button start without a parent. The splitter and the layout
// below take them into the dialog's widget tree, which then owns and deletes them.
ParseTreeDialog::ParseTreeDialog(const ParseTree& tree, const QString& caption,
                                 const QString& chain, QWidget* parent)
    : QDialog(parent),
      view_(new ParseTreeView),
      text_(new QPlainTextEdit),
      save_(new QPushButton(texts::kSaveTree)),
      chain_(chain) {
  setWindowTitle(caption);
  const QString text = QString::fromStdString(treeText(tree));
  view_->setObjectName(QStringLiteral("tree"));
  view_->setAccessibleName(caption);
  // A text of 2000 characters goes in whole; one of 2001 keeps its first 2000 and ends in an
  // ellipsis.
  view_->setAccessibleDescription(
      text.size() > kMaxDescription ? text.left(kMaxDescription) + QStringLiteral("…") : text);
  view_->setTree(tree);
  text_->setObjectName(QStringLiteral("treeText"));
  text_->setAccessibleName(caption);
  text_->setReadOnly(true);
  text_->setLineWrapMode(QPlainTextEdit::NoWrap);
  text_->setTabChangesFocus(true);
  text_->setPlainText(text);

  QToolButton* zoomOut = zoomButton(QStringLiteral("−"), texts::kZoomOut, QStringLiteral("Ctrl+−"));
  QToolButton* zoomIn = zoomButton(QStringLiteral("+"), texts::kZoomIn, QStringLiteral("Ctrl++"));
  auto* fit = new QPushButton(texts::kFitToWindow);
  auto* close = new QPushButton(texts::kClose);
  auto* buttons = new QHBoxLayout;
  for (QWidget* w : std::initializer_list<QWidget*>{zoomOut, zoomIn, fit, save_})
    buttons->addWidget(w);
  buttons->addStretch(1);
  buttons->addWidget(close);
  auto* splitter = new QSplitter(Qt::Horizontal);
  splitter->addWidget(view_);
  splitter->addWidget(text_);
  splitter->setStretchFactor(0, 3);
  splitter->setStretchFactor(1, 1);
  splitter->setChildrenCollapsible(false);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(splitter, 1);
  layout->addLayout(buttons);

  connect(zoomIn, &QToolButton::clicked, view_, &ParseTreeView::zoomIn);
  connect(zoomOut, &QToolButton::clicked, view_, &ParseTreeView::zoomOut);
  connect(fit, &QPushButton::clicked, view_, &ParseTreeView::fitToWindow);
  connect(save_, &QPushButton::clicked, this, &ParseTreeDialog::askAndSave);
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
  // Where plus is typed as Shift with the equals key, Ctrl+= zooms in without Shift.
  for (const auto& key :
       {QKeySequence(QKeySequence::ZoomIn), QKeySequence(Qt::CTRL | Qt::Key_Equal)})
    connect(new QShortcut(key, this), &QShortcut::activated, view_, &ParseTreeView::zoomIn);
  connect(new QShortcut(QKeySequence::ZoomOut, this), &QShortcut::activated, view_,
          &ParseTreeView::zoomOut);
  connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_0), this), &QShortcut::activated, view_,
          &ParseTreeView::fitToWindow);
  resize(800, 500);
}

// Only the suffix decides, in either letter case: "a.PNG" is written as PNG, while "a.svg",
// "a.txt" and a bare "a" come out as SVG, titled with the window's caption.
std::optional<QString> ParseTreeDialog::saveTo(const QString& path) const {
  const bool png =
      QFileInfo(path).suffix().compare(QStringLiteral("png"), Qt::CaseInsensitive) == 0;
  if (png ? view_->savePng(path) : view_->saveSvg(path, windowTitle())) return std::nullopt;
  return texts::kSaveTreeFailed.arg(path);
}

void ParseTreeDialog::askAndSave() {
  QString filter;
  QString path = QFileDialog::getSaveFileName(
      this, texts::kSaveTreeCaption, suggestedTreeName(chain_), texts::kSaveTreeFilters, &filter);
  // An empty path means the file dialog was cancelled, which is not a fault to report.
  if (path.isEmpty()) return;
  // saveTo reads the format off the suffix, so a bare name needs one first: "tree" under the PNG
  // filter becomes "tree.png", otherwise "tree.svg".
  if (QFileInfo(path).suffix().isEmpty())
    path +=
        filter.contains(QStringLiteral("png")) ? QStringLiteral(".png") : QStringLiteral(".svg");
  if (const auto fault = saveTo(path)) showFault(this, *fault);
}

}  // namespace chaingen::ui
