// What the tabs "CYK", "Эрли" and "Предшествование" of the window
// "Синтаксический анализ" share: the grammar they read (lowered once by the
// window, handed to each tab as a shared copy), the small interface the
// window holds them by, and the pieces they are built of: read-only tables,
// buttons named for assistive tools, a chain bar, and the tree dialog.
#pragma once

#include <QString>
#include <QWidget>
#include <memory>

#include "grammar/core/workbench_grammar.h"
#include "grammar/explain/parse_tree.h"
#include "grammar/parsing/parsing_grammar.h"

QT_BEGIN_NAMESPACE
class QBrush;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;
QT_END_NAMESPACE

namespace chaingen::ui {

struct ChartGrammar {
  WorkbenchGrammar workbench;
  ParsingGrammar pg;
};

// A tab that works on the window's grammar.
class GrammarTab : public QWidget {
  Q_OBJECT

 public:
  using QWidget::QWidget;
  // A new grammar: what the tab showed for the old one is cleared.
  virtual void setGrammar(std::shared_ptr<const ChartGrammar> grammar) = 0;
};

namespace chart_tabs {

QString fromStd(const std::string& text);
// A cell that can be selected but not edited.
QTableWidgetItem* cellItem(const QString& text);
// A read-only table whose Tab leaves it, named `name` for tests and assistive tools.
QTableWidget* makeTable(const QString& name);
QPushButton* makeButton(const QString& text);
// Lets a chain field hold a chain of any length (a line edit cuts at 32,767
// characters by default, pasted text included, without a word).
void takeLongChains(QLineEdit* chain);
// "Цепочка:" with its field (taking long chains), then `extra` buttons, in one bar.
QHBoxLayout* chainBar(QLineEdit* chain, std::initializer_list<QWidget*> extra);
// The shade of a conflicting cell, and of the cells a CYK entry came from.
const QBrush& conflictBrush();
const QBrush& selectedBrush();
const QBrush& sourceBrush();
// Shows `tree` in a dialog of its own over `parent`.
void showTree(QWidget* parent, const ParseTree& tree);

}  // namespace chart_tabs
}  // namespace chaingen::ui
