// The chart tabs' shared pieces.
#include "ui/parsing/chart_tabs.h"

#include <QBrush>
#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <limits>

#include "ui/explorer/parse_tree_view.h"
#include "ui/parsing/parsing_texts.h"

namespace chaingen::ui::chart_tabs {

// Reads the bytes as UTF-8.
QString fromStd(const std::string& text) { return QString::fromStdString(text); }

// `setFlags` replaces the whole default set, so leaving out `ItemIsEditable` is what makes the
// cell read-only. The item belongs to the caller until it is put in a table.
QTableWidgetItem* cellItem(const QString& text) {
  auto* item = new QTableWidgetItem(text);
  item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
  return item;
}

// The table has no parent until a layout or splitter takes it. With no edit triggers, even an item
// not made by `cellItem` cannot be edited by the user.
QTableWidget* makeTable(const QString& name) {
  auto* table = new QTableWidget;
  table->setObjectName(name);
  table->setAccessibleName(name);
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->setTabKeyNavigation(false);  // Tab leaves the table; the arrows move in it
  table->verticalHeader()->setVisible(false);
  table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  return table;
}

QPushButton* makeButton(const QString& text) {
  auto* button = new QPushButton(text);
  button->setAccessibleName(text);
  // Enter presses a focused button, as Space does (and as in the other windows).
  button->setAutoDefault(true);
  return button;
}

void takeLongChains(QLineEdit* chain) { chain->setMaxLength(std::numeric_limits<int>::max()); }

// Only the field has a stretch factor, so it takes the spare width and the buttons keep their own.
// The widgets get their parent when the bar joins a widget's layout.
QHBoxLayout* chainBar(QLineEdit* chain, std::initializer_list<QWidget*> extra) {
  takeLongChains(chain);
  auto* label = new QLabel(parsing_texts::kChain);
  label->setBuddy(chain);
  chain->setAccessibleName(parsing_texts::kChain);
  auto* bar = new QHBoxLayout;
  bar->addWidget(label);
  bar->addWidget(chain, 1);
  for (QWidget* w : extra) bar->addWidget(w);
  return bar;
}

// Built on the first call and kept, so the reference stays valid and no brush is made before
// `main`.
const QBrush& conflictBrush() {
  static const QBrush brush(QColor(255, 205, 205));
  return brush;
}

const QBrush& selectedBrush() {
  static const QBrush brush(QColor(255, 230, 150));
  return brush;
}

const QBrush& sourceBrush() {
  static const QBrush brush(QColor(190, 225, 255));
  return brush;
}

// `show` returns at once and the dialog stays open beside its parent; `WA_DeleteOnClose` frees it
// and its view. The fit comes after `show`, because the view has no final size before the dialog
// is laid out.
void showTree(QWidget* parent, const ParseTree& tree) {
  auto* dialog = new QDialog(parent);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowTitle(parsing_texts::kTreeTitle);
  auto* view = new ParseTreeView(dialog);
  view->setAccessibleName(parsing_texts::kTreeTitle);
  view->setTree(tree);
  auto* layout = new QVBoxLayout(dialog);
  layout->addWidget(view);
  dialog->resize(700, 500);
  dialog->show();
  view->fitToWindow();
}

}  // namespace chaingen::ui::chart_tabs
