// The main window: the grammar's fields, the rule grid, the result list with
// its count, and the four buttons.
//
// Each handler is a thin adapter over the grammar core and the grammar file
// loader. A generation run reads, validates and generates through a
// `GenerationWorker`, so the window keeps responding; a run that lasts longer
// than half a second shows a progress dialog that can cancel it, and a
// validation fault is shown once the run has ended.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <memory>

#include "grammar/core/grammar_state.h"
#include "grammar/generation/generation_run.h"
#include "ui/generation_worker.h"

QT_BEGIN_NAMESPACE
class QFileDialog;
class QLabel;
class QListView;
class QProgressDialog;
class QPushButton;
class QTimer;
QT_END_NAMESPACE

namespace chaingen::ui {

class ErrorReporter;
class LimitedLineEdit;
class ResultListModel;
class RuleGrid;

class TForm1 : public QWidget {
  Q_OBJECT

 public:
  // Errors go to `reporter`, or to message boxes when it is null. The window
  // does not own the reporter.
  explicit TForm1(ErrorReporter* reporter = nullptr, QWidget* parent = nullptr);
  ~TForm1() override;

  // The form's controls.
  QLabel* Label1;
  QLabel* Label2;
  LimitedLineEdit* Edit2;
  QPushButton* Button2;
  QLabel* Label3;
  LimitedLineEdit* Edit1;
  LimitedLineEdit* Edit4;
  QListView* ListBox1;
  QLabel* Label4;
  QLabel* Label10;
  LimitedLineEdit* Edit5;
  QPointer<QFileDialog> OpenDialog1;  // while it is shown
  QPushButton* Button1;
  RuleGrid* StringGrid1;
  QLabel* Label5;
  QLabel* Label6;
  LimitedLineEdit* Edit3;
  QPushButton* Button3;
  QLabel* Label7;
  QLabel* Label8;
  QLabel* Label9;
  LimitedLineEdit* Edit6;
  QPushButton* Button4;
  QLabel* Label11;

  // One generation run with the mode already chosen.
  void Build();
  // "Правосторонний вывод" and "Левосторонний вывод".
  void Button1Click();
  void Button2Click();
  // Start-up: the shared state from the fields, the grid's header and rules.
  void Init();
  // The rule grid's handlers: a key typed, the current cell moved.
  void StringGrid1Enter(const QString& key);
  void StringGrid1Select(int col, int row);
  // "Загрузить язык": asks for a grammar file and loads it.
  void Load();
  // "Выход".
  void Button4Click();

  // Loads the grammar file at `path`, as `Load` does once a file is chosen.
  void loadFile(const QString& path);

  ResultListModel* resultList() const { return resultList_; }
  const GrammarState& grammarState() const { return state_; }
  bool isGenerating() const { return state_.Generating; }
  // The progress dialog while it is shown.
  QProgressDialog* progressDialog() const;
  // The fields and rule rows as a run reads them.
  RunInput readFields() const;
  // The grammar of the last run that listed its chains; null before one.
  std::shared_ptr<const GrammarState> lastRunGrammar() const { return lastRunGrammar_; }
  // The fields and rules read and validated as a run reads them, into a copy
  // of the shared state; a fault is reported as a run reports it, and gives
  // null.
  std::shared_ptr<const GrammarState> readGrammarForCheck();
  // The engine's memory budget for the next runs; 0 means the default.
  void setMemoryLimit(std::uint64_t bytes) { worker_->setMemoryLimit(bytes); }
  // Runs the window's long jobs.
  GenerationWorker* worker() const { return worker_; }

 signals:
  // A generation run has ended, whatever its outcome.
  void runFinished();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void createControls();
  void placeOnDesktop();
  template <typename Handler>
  void guarded(Handler&& handler);
  void startRun(RunInput input);
  void takeRunState();
  void finishRun(GenerationWorker::RunId run, const JobResult& result);
  void stopRun();
  void showProgress();
  void updateProgress();
  void showCount(std::int32_t count);

  GrammarState state_;
  ErrorReporter* reporter_;
  std::unique_ptr<ErrorReporter> ownReporter_;
  ResultListModel* resultList_;
  QString lastChosenFile_;

  GenerationWorker* worker_;
  GenerationWorker::RunId run_ = 0;                     // the generation run being done, if any
  std::shared_ptr<GrammarState> runState_;              // the run's copy, written by the worker
  std::shared_ptr<const GrammarState> lastRunGrammar_;  // the last listed run's
  std::int32_t countBeforeRun_ = 0;
  QTimer* progressDelay_;
  QTimer* progressTick_;
  QPointer<QProgressDialog> progress_;
  bool sizedForFrame_ = false;
};

}  // namespace chaingen::ui
