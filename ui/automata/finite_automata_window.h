// "Конечные автоматы": a window of its own for the course's first machines.
// A source — the main window's grammar when it is regular, a regular
// expression, or an automaton file — and a construction chosen on it: the
// source's NFA, ε-removal, subsets, the complete and the minimal DFA (by
// rounds of classes or by Hopcroft), the DFA straight from an expression,
// complement, reversal, an expression by eliminating states, a right- or
// left-linear grammar. The result is drawn as textbooks draw automata (by
// the parsing window's Graphviz view), tabulated, and explained step by step
// with each step's table; a chain is run on it step by step with the
// current states marked on the drawing; it is compared exactly with a
// second description; it is saved as an automaton file, DOT, SVG or PNG,
// and a grammar it gave goes back into the main window.
//
// Every construction runs off the GUI thread, with the progress dialog and
// "Отмена" when it takes long. The window never edits the main window: it
// asks for its grammar (`grammarRequested`) and hands a grammar back
// (`openGrammarRequested`); the workbench wires both.
#pragma once

#include <QWidget>
#include <memory>
#include <string>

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

class FiniteAutomataWindow : public QWidget {
  Q_OBJECT

 public:
  // Larger automata are tabulated but not drawn: a layout's time grows
  // steeply with the edges.
  static constexpr int kLargestDrawn = 150;  // transitions

  explicit FiniteAutomataWindow(ErrorReporter* reporter = nullptr, QWidget* parent = nullptr);
  ~FiniteAutomataWindow() override;

  // Takes the main window's grammar as the source and builds.
  void showGrammar(const RunInput& input);
  // Takes an expression, or an automaton file's text read from `path`, as
  // the source and builds; false after saying why the file was not read.
  void showRegex(const QString& text);
  bool openFile(const QString& path);
  // Builds the chosen construction on the current source.
  void build();
  // Runs the chain field's chain on the shown automaton; moves its step.
  void runChain();
  void stepForward();
  void stepBack();
  // Compares the shown automaton with the second description: the field's
  // expression, or the file chosen with "Файл…".
  void compare();
  void compareWithFile(const QString& path);
  bool saveAutomatonTo(const QString& path);
  bool saveDotTo(const QString& path);
  void openInMainWindow();
  // The main window holds another grammar now: the grammar line says so.
  void markOutOfDate();

  QComboBox* sourceChooser() const { return source_; }
  QLineEdit* regexField() const { return regex_; }
  QComboBox* constructionChooser() const { return construction_; }
  QLabel* status() const { return status_; }
  QPlainTextEdit* resultView() const { return result_; }
  QTabWidget* tabs() const { return tabs_; }
  AutomatonView* automatonView() const { return view_; }
  QTableWidget* transitionTable() const { return table_; }
  QListWidget* stepList() const { return steps_; }
  QPlainTextEdit* stepText() const { return stepText_; }
  QTableWidget* stepTable() const { return stepTable_; }
  QLineEdit* chainField() const { return chain_; }
  QTableWidget* runTable() const { return runTable_; }
  QLabel* runStatus() const { return runStatus_; }
  QLineEdit* otherField() const { return other_; }
  QLabel* compareStatus() const { return compareStatus_; }
  QPushButton* toMainWindowButton() const { return toMain_; }
  BackgroundJob* job() const { return job_; }
  GrammarLine* grammarLine() const { return grammarLine_; }

 signals:
  // A construction's result, or its fault, is shown.
  void built();
  // A run, or a comparison, is shown.
  void ran();
  void compared();
  // The grammar line's button asks for the main window's grammar.
  void grammarRequested();
  // "Открыть грамматику в главном окне" hands this grammar over.
  void openGrammarRequested(const RunInput& input);

 private:
  struct Model;
  QWidget* makeSourceRow();
  QWidget* makeGraphTab();
  QWidget* makeStepsTab();
  QWidget* makeRunTab();
  QWidget* makeEquivalenceTab();
  QWidget* makeButtons();
  void showResult();
  void showStep(int row);
  void showRunStep();
  void draw(const QByteArray& dot);
  void chooseFile();
  void chooseOtherFile();
  void compareWith(std::string text, bool isRegex);
  void saveAutomaton();
  void saveDot();
  void saveSvg();
  void savePng();
  void reportFault(const QString& message);
  void updateButtons();

  ErrorReporter* reporter_;
  std::unique_ptr<Model> model_;
  BackgroundJob* job_;
  bool rebuild_ = false;  // build again once the work under way is over
  GrammarLine* grammarLine_;
  QComboBox* source_;
  QLineEdit* regex_;
  QPushButton* openFile_;
  QLabel* fileName_;
  QComboBox* construction_;
  QPushButton* build_;
  QLabel* status_;
  QPlainTextEdit* result_;
  QTabWidget* tabs_;
  AutomatonView* view_;
  QLabel* drawNote_;
  QList<QPushButton*> drawingButtons_;
  QTableWidget* table_;
  QListWidget* steps_;
  QPlainTextEdit* stepText_;
  QTableWidget* stepTable_;
  QLineEdit* chain_;
  QTableWidget* runTable_;
  QLabel* runStatus_;
  QPushButton* back_;
  QPushButton* forward_;
  QLineEdit* other_;
  QLabel* compareStatus_;
  QPushButton* toMain_;
};

}  // namespace chaingen::ui
