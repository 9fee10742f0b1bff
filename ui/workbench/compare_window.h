// "Сравнение грамматик": the window's grammar against a grammar from a file,
// up to the length limit: how many chains both list, how many only one of
// them, and the shortest chains of each difference.
//
// The two grammars are copies, read when the comparison was asked for; the
// two listing runs go off the GUI thread with progress and "Отмена". The
// depth limit is each grammar's own, or none ("Без ограничения глубины"),
// and the comparison can be done again with the other choice.
#pragma once

#include <QString>
#include <QWidget>
#include <memory>

#include "grammar/core/grammar_state.h"

QT_BEGIN_NAMESPACE
class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;
class QTableWidget;
QT_END_NAMESPACE

namespace chaingen {
struct GrammarComparison;
}

namespace chaingen::ui {

class BackgroundJob;
class ErrorReporter;

class CompareWindow : public QWidget {
  Q_OBJECT

 public:
  // Errors raised by the work (memory exhausted) go to `reporter`.
  CompareWindow(ErrorReporter* reporter, QWidget* parent = nullptr);
  ~CompareWindow() override;

  // Compares `first`, the window's grammar, with `second`, read from the
  // file `fileName`. Both must have passed validation. Does nothing while a
  // comparison is under way.
  void compare(const GrammarState& first, const GrammarState& second, const QString& fileName);
  // Compares the same two grammars again, with the depth choice as it is now.
  void compareAgain();

  BackgroundJob* job() const { return job_; }
  QLabel* verdict() const { return verdict_; }
  QTableWidget* counts() const { return counts_; }
  QListWidget* onlyFirst() const { return onlyFirst_; }
  QListWidget* onlySecond() const { return onlySecond_; }
  QCheckBox* unboundedDepth() const { return unbounded_; }

 signals:
  // A comparison has ended, shown or cancelled.
  void compared();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void showComparison(const GrammarComparison& comparison);

  ErrorReporter* reporter_;
  BackgroundJob* job_;
  std::shared_ptr<const GrammarState> first_;
  std::shared_ptr<const GrammarState> second_;
  QLabel* grammars_;
  QLabel* verdict_;
  QTableWidget* counts_;
  QListWidget* onlyFirst_;
  QListWidget* onlySecond_;
  QCheckBox* unbounded_;
  QPushButton* again_;
};

}  // namespace chaingen::ui
