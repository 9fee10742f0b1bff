// "Сравнение грамматик": the window's grammar against a grammar from a file,
// up to the length limit: how many chains both list, how many only one of
// them, and the shortest chains of each difference.
//
// The two grammars are copies, read when the comparison was asked for; the
// two listing runs go off the GUI thread with progress and "Отмена". The
// depth limit is each grammar's own, or none ("Без ограничения глубины"),
// and the comparison can be done again with the other choice. Past the
// listed length, random chains of each grammar can be checked with the
// other's parser up to a longer length; a line of its own says how far the
// listing reached and how many chains were sampled beyond it.
#pragma once

#include <QString>
#include <QWidget>
#include <memory>

#include "grammar/core/grammar_state.h"

QT_BEGIN_NAMESPACE
class QCheckBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QListWidget;
class QPushButton;
class QSpinBox;
class QTableWidget;
QT_END_NAMESPACE

namespace chaingen {
struct GrammarComparison;
struct SampledComparison;
}  // namespace chaingen

namespace chaingen::ui {

class BackgroundJob;
class ErrorReporter;
class GrammarLine;

class CompareWindow : public QWidget {
  Q_OBJECT

 public:
  // Errors raised by the work (memory exhausted) go to `reporter`.
  CompareWindow(ErrorReporter* reporter, QWidget* parent = nullptr);
  ~CompareWindow() override;

  // Compares `first`, the window's grammar, with `second`, read from the
  // file at `path`. Both must have passed validation. Does nothing while a
  // comparison is under way.
  void compare(const GrammarState& first, const GrammarState& second, const QString& path);
  // "Сравнить снова": asks for both grammars to be read again, the file and
  // the main window's (`rereadRequested`), and compares them with the depth
  // choice as it is now.
  void compareAgain();
  // Says that the main window holds another grammar now.
  void markOutOfDate();

  // The compared file, as given.
  QString filePath() const { return path_; }
  GrammarLine* grammarLine() const { return grammarLine_; }

  BackgroundJob* job() const { return job_; }
  QLabel* verdict() const { return verdict_; }
  QTableWidget* counts() const { return counts_; }
  QListWidget* onlyFirst() const { return onlyFirst_; }
  QListWidget* onlySecond() const { return onlySecond_; }
  QCheckBox* unboundedDepth() const { return unbounded_; }
  QCheckBox* sampleBeyond() const { return sample_; }
  QSpinBox* sampleLength() const { return sampleLength_; }
  QSpinBox* sampleCount() const { return sampleCount_; }
  QLabel* sampling() const { return sampling_; }

 signals:
  // A comparison has ended, shown or cancelled.
  void compared();
  // The grammars are to be read again and given to `compare`.
  void rereadRequested();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void setUpResults();
  QGridLayout* createDifferenceLists();
  QHBoxLayout* createOptions();
  QHBoxLayout* createSampleOptions();
  void showComparison(const GrammarComparison& comparison, const SampledComparison* sampled);
  void run();

  ErrorReporter* reporter_;
  BackgroundJob* job_;
  std::shared_ptr<const GrammarState> first_;
  std::shared_ptr<const GrammarState> second_;
  QString path_;
  GrammarLine* grammarLine_;
  QLabel* grammars_;
  QLabel* verdict_;
  QTableWidget* counts_;
  QListWidget* onlyFirst_;
  QListWidget* onlySecond_;
  QCheckBox* unbounded_;
  QPushButton* again_;
  QCheckBox* sample_;
  QSpinBox* sampleLength_;
  QSpinBox* sampleCount_;
  QLabel* sampling_;
};

}  // namespace chaingen::ui
