// "Преобразования грамматики": a window of its own, beside the main window,
// that applies the chosen transformations to the main window's grammar (read
// and validated as a run reads it, every rule row), shows each step with the
// rules it removed and added, the result beside the original, the
// classification of both, and the language check.
//
// The transformations and the check go off the GUI thread with progress and
// "Отмена". The result can be opened in the main window (when it fits the
// fields and the grid's twenty rows; a note says why not otherwise), saved in
// the grammar file format, or copied as that text. A language check that
// finds a difference is a fault of the program and is shown loudly.
//
// A line above names the grammar transformed; after a new run or a load in
// the main window it says it is out of date, and its button transforms the
// main window's grammar again with the same transformations.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

#include "grammar/core/validation.h"
#include "grammar/transform/transformations.h"

QT_BEGIN_NAMESPACE
class QDialogButtonBox;
class QHBoxLayout;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;
QT_END_NAMESPACE

namespace chaingen::ui {

class BackgroundJob;
class ErrorReporter;
class GrammarLine;
class GrammarSource;

class TransformWindow : public QWidget {
  Q_OBJECT

 public:
  // Errors raised by the work go to `reporter`; "Открыть в главном окне"
  // puts the result into `source`, whose host is also the parent.
  TransformWindow(ErrorReporter* reporter, GrammarSource& source);
  ~TransformWindow() override;

  // Takes the grammar of `input`, which passed `readGrammar`, as the
  // original, and applies the chosen transformations to it.
  void transform(const RunInput& input);
  // Applies the transformations checked in the list, in its order. Does
  // nothing while a job is under way.
  void apply();
  // Checks exactly `chosen` in the list.
  void choose(const std::vector<Transformation>& chosen);

  // The result in the grammar file format; empty before one.
  QString resultText() const;
  // "Открыть в главном окне", "Сохранить…" to a path, "Копировать".
  void openInMainWindow();
  bool saveTo(const QString& path);
  void copyResult();
  // The main window holds another grammar now: the grammar line says so.
  void markOutOfDate();

  QListWidget* transformationList() const { return list_; }
  QTreeWidget* stepsTree() const { return steps_; }
  QPlainTextEdit* originalView() const { return original_; }
  QPlainTextEdit* resultView() const { return result_; }
  QLabel* verdictLabel() const { return verdict_; }
  QLabel* misfitLabel() const { return misfit_; }
  QLabel* originalKindLabel() const { return originalKind_; }
  QLabel* resultKindLabel() const { return resultKind_; }
  QPushButton* applyButton() const { return apply_; }
  QPushButton* openButton() const { return open_; }
  QPushButton* saveButton() const { return save_; }
  QPushButton* copyButton() const { return copy_; }
  BackgroundJob* job() const { return job_; }
  GrammarLine* grammarLine() const { return grammarLine_; }

 signals:
  // A transformation and its check have ended, shown, refused or cancelled.
  void applied();
  // The grammar line's button asks for the main window's grammar.
  void grammarRequested();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  struct Outcome;
  void setUpChooser();
  void setUpSteps();
  void setUpResultButtons();
  QHBoxLayout* createTop();
  QDialogButtonBox* createButtons();
  void layOut(QHBoxLayout* top, QDialogButtonBox* buttons);
  void showOutcome(const Outcome& outcome);
  void save();

  ErrorReporter* reporter_;
  QPointer<GrammarSource> source_;
  BackgroundJob* job_;
  GrammarLine* grammarLine_;
  QListWidget* list_;
  QPushButton* apply_;
  QPlainTextEdit* original_;
  QPlainTextEdit* result_;
  QTreeWidget* steps_;
  QLabel* verdict_;
  QLabel* misfit_;
  QLabel* originalKind_;
  QLabel* resultKind_;
  QPushButton* open_;
  QPushButton* save_;
  QPushButton* copy_;
  std::optional<RunInput> input_;        // the original, as read
  std::optional<RunInput> resultInput_;  // the result as rule rows
};

}  // namespace chaingen::ui
