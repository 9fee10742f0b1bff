// The main window: the grammar's fields, the rule grid, the result list with
// its count, and the four buttons.
//
// Each handler is a thin adapter over the grammar core and the grammar file
// loader. A generation run reads, validates and generates through a
// `BackgroundJob`, so the window keeps responding; a run that lasts longer
// than half a second shows a progress dialog that can cancel it, and a
// validation fault is shown once the run has ended.
//
// The controls are private. Other windows reach the rule grid and the result
// list through the accessors below; tests find each control by its object
// name (`Edit1`, `Button2`, ...), which also names it for assistive tools.
#pragma once

#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <memory>

#include "grammar/core/grammar_state.h"
#include "grammar/generation/generation_run.h"
#include "ui/common/background_job.h"

QT_BEGIN_NAMESPACE
class QFileDialog;
class QLabel;
class QListView;
class QProgressDialog;
class QPushButton;
QT_END_NAMESPACE

namespace chaingen::ui {

class ErrorReporter;
class LimitedLineEdit;
class ResultListModel;
class RuleGrid;

class MainWindow : public QWidget {
  Q_OBJECT

 public:
  // Errors go to `reporter`, or to message boxes when it is null. The window
  // does not own the reporter.
  explicit MainWindow(ErrorReporter* reporter = nullptr, QWidget* parent = nullptr);
  ~MainWindow() override;

  // One generation run with the mode already chosen.
  void Build();
  // Start-up: the shared state from the fields, the grid's header and rules.
  void Init();
  // "Загрузить язык": asks for a grammar file and loads it.
  void Load();

  // Loads the grammar file at `path`, as `Load` does once a file is chosen.
  void loadFile(const QString& path);

  // The result list and the chains it shows.
  QListView* resultList() const { return resultList_; }
  ResultListModel* resultModel() const { return resultModel_; }
  RuleGrid* ruleGrid() const { return ruleGrid_; }
  const GrammarState& grammarState() const { return state_; }
  // The chains the last finished run listed, as the count label shows them.
  std::uint64_t chainCount() const { return window_.chainCount; }
  // The rule-grid cell last reported as selected.
  int selectedCol() const { return window_.selectedCol; }
  int selectedRow() const { return window_.selectedRow; }
  // From the start of a run until its job has really ended.
  bool isGenerating() const { return job_->busy(); }
  // The progress dialog while it is shown.
  QProgressDialog* progressDialog() const;
  // The fields and rule rows as a run reads them.
  RunInput readFields() const;
  // Why the grammar of `input` does not fit the window: more rules than the
  // grid's 20 rows, with what to do instead; empty when it fits. The fields
  // take longer alphabets than can be typed, as loading a file sets them.
  QString grammarMisfit(const RunInput& input) const;
  // Puts that grammar into the fields and the grid, as loading a file does;
  // the length, the depth and the result list stay. It must fit.
  void showGrammar(const RunInput& input);
  // The grammar of the last run that listed its chains; null before one.
  std::shared_ptr<const GrammarState> lastRunGrammar() const { return lastRunGrammar_; }
  // The fields and rules read and validated as a run reads them, into a copy
  // of the shared state; a fault is reported as a run reports it, and gives
  // null.
  std::shared_ptr<const GrammarState> readGrammarForCheck();
  // True from a load until the next run lists its chains: the list shows a
  // file's lines, not chains.
  bool listShowsFile() const { return window_.listShowsFile; }
  // The grammar the window holds now: the last run's while the list shows
  // its chains, else the fields' (read and validated as `readGrammarForCheck`
  // does, null on a fault).
  std::shared_ptr<const GrammarState> currentGrammar();
  // The four buttons' area in global coordinates; the other windows keep off it.
  QRect buttonsArea() const;
  // The engine's memory budget for the next runs; 0 means the default.
  void setMemoryLimit(std::uint64_t bytes) { job_->setMemoryLimit(bytes); }
  // Asks a run to stop, as "Отмена" does; it ends soon and `runFinished`
  // still comes.
  void cancelRun() { job_->cancel(); }

 signals:
  // A generation run has ended, whatever its outcome.
  void runFinished();
  // The window holds another grammar: a run has listed its chains, or a file
  // has been loaded. The other windows follow it or say they are out of date.
  void grammarChanged();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  // What the window keeps beside the grammar.
  struct WindowState {
    std::uint64_t chainCount = 0;  // chains in the result list of the last run
    int selectedCol = 0;           // rule-grid cell last reported as selected
    int selectedRow = 0;
    bool listShowsFile = false;  // the list holds a loaded file's lines
  };

  void createControls();
  void placeOnDesktop();
  template <typename Handler>
  void guarded(Handler&& handler);
  // "Левосторонний вывод", "Правосторонний вывод", "Выход".
  void leftmostClicked();
  void rightmostClicked();
  void exitClicked();
  // The rule grid's handlers: a key typed, the current cell moved.
  void ruleGridKeyTyped(const QString& key);
  void ruleGridCellSelected(int col, int row);

  void startRun(RunInput input);
  void takeRunState();
  void endRun();
  void showRun(RunResult& result);
  void runFailed(const QString& raised);
  void stopRun();
  void showCount(std::uint64_t count);

  // The form's controls; each one's object name is its designed name.
  QLabel* titleLabel_;                  // Label4
  QLabel* authorLabel_;                 // Label11
  QLabel* nonterminalsLabel_;           // Label1
  LimitedLineEdit* nonterminalsField_;  // Edit1
  QLabel* terminalsLabel_;              // Label2
  LimitedLineEdit* terminalsField_;     // Edit2
  QLabel* chainLengthLabel_;            // Label6
  LimitedLineEdit* chainLengthField_;   // Edit3
  QLabel* startSymbolLabel_;            // Label3
  LimitedLineEdit* startSymbolField_;   // Edit4
  QLabel* emptySymbolLabel_;            // Label10
  LimitedLineEdit* emptySymbolField_;   // Edit5
  QLabel* depthLabel_;                  // Label9
  LimitedLineEdit* depthField_;         // Edit6
  QLabel* rulesLabel_;                  // Label5
  RuleGrid* ruleGrid_;                  // StringGrid1
  QLabel* chainCountCaption_;           // Label7
  QLabel* chainCountLabel_;             // Label8
  QListView* resultList_;               // ListBox1
  QPushButton* loadButton_;             // Button1
  QPushButton* leftmostButton_;         // Button2
  QPushButton* rightmostButton_;        // Button3
  QPushButton* exitButton_;             // Button4
  QPointer<QFileDialog> openDialog_;    // OpenDialog1, while it is shown

  GrammarState state_;
  WindowState window_;
  ErrorReporter* reporter_;
  std::unique_ptr<ErrorReporter> ownReporter_;
  ResultListModel* resultModel_;
  QString lastChosenFile_;

  BackgroundJob* job_;
  std::shared_ptr<GrammarState> runState_;              // the run's copy, written by the job
  std::shared_ptr<const GrammarState> lastRunGrammar_;  // the last listed run's
  bool sizedForFrame_ = false;
};

}  // namespace chaingen::ui
