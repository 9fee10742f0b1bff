// What the window "Конечные автоматы" holds between its actions, and the
// small pieces its two source files share.
#pragma once

#include <QLabel>
#include <QPushButton>
#include <QString>
#include <string>

#include "grammar/automata/chain_run.h"
#include "ui/automata/automaton_pipeline.h"
#include "ui/automata/finite_automata_window.h"

QT_BEGIN_NAMESPACE
class QTableWidget;
QT_END_NAMESPACE

namespace chaingen::ui {

struct FiniteAutomataWindow::Model {
  AutomatonSource source;
  bool hasSource = false;
  PipelineResult result;  // the construction shown
  bool hasResult = false;
  ChainRun run;
  std::string runChain;  // the chain of `run`, as symbols
  int runStep = 0;
  bool hasRun = false;
};

// Fills `table` with a step table's header and rows, read-only.
void fillTable(QTableWidget* table, const StepTable& content);

inline QString fromStd(const std::string& text) { return QString::fromStdString(text); }

// A caption that names `buddy` (its shortcut and a screen reader's label).
inline QLabel* captionFor(const QString& text, QWidget* buddy) {
  auto* label = new QLabel(text);
  label->setBuddy(buddy);
  return label;
}

// A button read by its text; Enter presses it when it has the focus.
inline QPushButton* button(const QString& text) {
  auto* b = new QPushButton(text);
  b->setAccessibleName(text);
  b->setAutoDefault(true);
  return b;
}

}  // namespace chaingen::ui
