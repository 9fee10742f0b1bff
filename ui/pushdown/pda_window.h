// "Автоматы с магазинной памятью": a pushdown automaton built from the
// grammar in the fields and the grid (top-down or bottom-up) or opened from
// its file, its transition table (each move with the rule or terminal it
// comes from), its graph laid out by Graphviz (edges labelled "a, Z / XY"),
// the conversions between the acceptance modes, saving it, and a run of a
// chain stepping forward and back with the rest of the input and the stack
// drawn as a column, the current state filled on the graph.
//
// The window takes the grammar as a copy (`setGrammar`), never the main
// window: after a new run or a load the grammar line says it is out of date,
// and its button asks for the new one (`grammarRequested`). A run searches
// off the GUI thread, with the progress dialog and "Отмена" when it takes long.
#pragma once

#include <QWidget>
#include <memory>

#include "grammar/automata/pda.h"
#include "grammar/automata/pda_run.h"
#include "grammar/core/validation.h"

QT_BEGIN_NAMESPACE
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableWidget;
class QTabWidget;
QT_END_NAMESPACE

namespace chaingen::ui {

class AutomatonView;
class BackgroundJob;
class ErrorReporter;
class GrammarLine;

class PdaWindow : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kLargestDrawn = 150;  // transitions

  explicit PdaWindow(ErrorReporter* reporter = nullptr, QWidget* parent = nullptr);
  ~PdaWindow() override;

  // Takes `input` (which passed validation) as the grammar to build from.
  void setGrammar(const RunInput& input);
  // The grammar's automaton by one construction: true for top-down.
  void buildFromGrammar(bool topDown);
  void setAutomaton(PushdownAutomaton automaton);
  const PushdownAutomaton* automaton() const { return automaton_.get(); }
  // Reads or writes the automaton file; false after reporting why.
  bool openFile(const QString& path);
  bool saveFile(const QString& path);
  void convertToEmptyStack();
  void convertToFinalState();
  // Runs the chain field's chain; the result comes with `runFinished`.
  void run();
  void stepForward();
  void stepBack();
  // The main window holds another grammar now: the grammar line says so.
  void markOutOfDate();

  QTabWidget* tabs() const { return tabs_; }
  QTableWidget* transitionTable() const { return table_; }
  AutomatonView* automatonView() const { return view_; }
  QLabel* summaryLabel() const { return summary_; }
  QLabel* graphStatus() const { return graphStatus_; }
  QLineEdit* chainEdit() const { return chain_; }
  QPushButton* runButton() const { return runButton_; }
  QPushButton* backButton() const { return back_; }
  QPushButton* forwardButton() const { return forward_; }
  QListWidget* configurationList() const { return configurations_; }
  QListWidget* stackList() const { return stack_; }
  QLabel* inputLabel() const { return input_; }
  QLabel* stepLabel() const { return step_; }
  QLabel* verdictLabel() const { return verdict_; }
  GrammarLine* grammarLine() const { return grammarLine_; }
  int currentStep() const { return current_; }
  BackgroundJob* job() const { return job_; }

 signals:
  void grammarRequested();
  void runFinished();

 private:
  QWidget* makeTableTab();
  QWidget* makeGraphTab();
  QWidget* makeRunTab();
  void showAutomaton();
  void drawGraph();
  void showStep(int step);
  void askOpen();
  void askSave();
  void report(const QString& message);

  ErrorReporter* reporter_;
  struct Grammar;
  std::unique_ptr<Grammar> grammar_;
  std::unique_ptr<PushdownAutomaton> automaton_;
  PdaRun runResult_;
  std::u32string runChain_;
  int current_ = -1;

  GrammarLine* grammarLine_;
  QPushButton* topDown_;
  QPushButton* bottomUp_;
  QPushButton* toEmptyStack_;
  QPushButton* toFinalState_;
  QPushButton* save_;
  QLabel* summary_;
  QTabWidget* tabs_;
  QTableWidget* table_;
  AutomatonView* view_;
  QLabel* graphStatus_;
  QLineEdit* chain_;
  QPushButton* runButton_;
  QPushButton* back_;
  QPushButton* forward_;
  QListWidget* configurations_;
  QListWidget* stack_;
  QLabel* input_;
  QLabel* step_;
  QLabel* verdict_;
  BackgroundJob* job_;
};

}  // namespace chaingen::ui
