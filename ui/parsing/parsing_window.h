// "Синтаксический анализ": a window of its own with the parsers a course
// builds by hand from the grammar in the fields and the grid: FIRST and
// FOLLOW, the LL(1) table with its conflicts marked (the reason on hover and
// in the cell's accessible description), the LR automaton of the chosen kind
// laid out by Graphviz with its states' items, its ACTION/GOTO table and
// conflicts with their prefixes (a conflicting cell names its kind and rules
// on hover and in its accessible description), and the trace of a chain,
// step by step, whose tree "Открыть дерево" shows as the chain explorer
// does; then the CYK table, the Earley chart and the precedence matrices
// with their traces, in tabs of their own (cyk_tab.h, earley_tab.h,
// precedence_tab.h). Status lines wrap, so a long one never widens the
// window; Escape and "Закрыть" close it.
//
// The grammar is a copy, read and validated as a run reads it when the
// window was asked for; the window never edits it. An LR automaton is built
// when its kind is first shown or traced, off the GUI thread, with the
// progress dialog and "Отмена" when it takes long, and so is its drawing.
// Up to `kLargestFullLayout` transitions it is drawn with curved edges; a
// larger one with the quick layout, since the full layout's time grows
// steeply with the edges (72 states with 435 edges take Graphviz a minute,
// the quick layout a third of a second); one with more than `kLargestDrawn`
// is listed and tabulated but not drawn. Until a drawing is shown, the
// buttons that need it are disabled and say why.
//
// A line above the tabs names the grammar; after a new run or a load in the
// main window it says it is out of date, and its button asks for the main
// window's grammar (`grammarRequested`).
#pragma once

#include <QList>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "grammar/core/validation.h"

QT_BEGIN_NAMESPACE
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QTabWidget;
QT_END_NAMESPACE

namespace chaingen::ui {

class AutomatonView;
class BackgroundJob;
class ErrorReporter;
class GrammarLine;
class GrammarTab;

class ParsingWindow : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kLargestFullLayout = 150;  // transitions
  static constexpr int kLargestDrawn = 1000;      // transitions

  // Faults and errors raised by the work go to `reporter`, or to message
  // boxes of their own without one.
  explicit ParsingWindow(ErrorReporter* reporter = nullptr, QWidget* parent = nullptr);
  ~ParsingWindow() override;

  // Builds everything for `input`, which passed validation.
  void analyze(const RunInput& input);
  // Shows the automaton and table of one kind: 0 LR(0), 1 SLR(1), 2 LALR(1), 3 LR(1).
  void showKind(int kind);
  // Traces the chain field's chain with the chosen parser.
  void trace();
  // Moves the trace's current step.
  void stepForward();
  void stepBack();
  void openTree();
  // The main window holds another grammar now: the grammar line says so.
  void markOutOfDate();

  QTabWidget* tabs() const { return tabs_; }
  QTableWidget* firstFollowTable() const { return firstFollow_; }
  QTableWidget* ll1Table() const { return ll1_; }
  QLabel* ll1Status() const { return ll1Status_; }
  QComboBox* kindChooser() const { return kind_; }
  AutomatonView* automatonView() const { return automaton_; }
  QListWidget* stateList() const { return states_; }
  QPlainTextEdit* itemsView() const { return items_; }
  QTableWidget* actionTable() const { return actions_; }
  QListWidget* conflictList() const { return conflicts_; }
  QLabel* lrStatus() const { return lrStatus_; }
  QLineEdit* chainField() const { return chain_; }
  QComboBox* parserChooser() const { return parser_; }
  QTableWidget* traceTable() const { return trace_; }
  QLabel* traceStatus() const { return traceStatus_; }
  QPushButton* openTreeButton() const { return openTree_; }
  QPushButton* backButton() const { return back_; }
  QPushButton* forwardButton() const { return forward_; }
  // Zoom, fit and saving: what needs a drawing.
  const QList<QPushButton*>& drawingButtons() const { return drawingButtons_; }
  BackgroundJob* job() const { return job_; }
  GrammarLine* grammarLine() const { return grammarLine_; }

 signals:
  // The chosen kind's automaton and table are shown.
  void kindShown();
  // A trace has been made (or refused because of conflicts).
  void traced();
  // The grammar line's button asks for the main window's grammar.
  void grammarRequested();

 private:
  struct Model;
  QWidget* makeLrTab();
  QWidget* makeTraceTab();
  void showState(int state);
  // Runs `then` with the kind's parser, building it off the GUI thread first
  // when it is not built yet.
  void withParser(int kind, std::function<void()> then);
  void showFirstFollow();
  void showLl1();
  void showBuiltKind(int kind);
  void drawAutomaton(int kind);
  void showActionTable(int kind);
  void showConflicts(int kind);
  void traceWith(int chosen);
  void saveSvg();
  void savePng();
  // Enables the buttons that need a drawing, or disables them saying why.
  void setDrawingButtons(const QString& whyNot);
  void drawingOver(int outcome);
  void reportFault(const QString& message);

  ErrorReporter* reporter_;
  std::unique_ptr<Model> model_;
  BackgroundJob* job_;
  // What was asked for while a build was under way: done once it is over.
  std::function<void()> pending_;
  GrammarLine* grammarLine_;
  QTabWidget* tabs_;
  QTableWidget* firstFollow_;
  QTableWidget* ll1_;
  QLabel* ll1Status_;
  QComboBox* kind_;
  AutomatonView* automaton_;
  QListWidget* states_;
  QPlainTextEdit* items_;
  QTableWidget* actions_;
  QListWidget* conflicts_;
  QLabel* lrStatus_;
  QLineEdit* chain_;
  QComboBox* parser_;
  QTableWidget* trace_;
  QLabel* traceStatus_;
  QPushButton* back_;
  QPushButton* forward_;
  QPushButton* openTree_;
  QList<QPushButton*> drawingButtons_;
  QString lrSummary_;                     // the shown kind's line before the drawing's outcome
  std::vector<GrammarTab*> grammarTabs_;  // "CYK", "Эрли", "Предшествование"
};

}  // namespace chaingen::ui
