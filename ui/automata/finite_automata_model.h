// What the window "Конечные автоматы" holds between its actions, and the
// small pieces its two source files share.
#pragma once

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

}  // namespace chaingen::ui
