// "Проверка цепочек из файла": every chain of a text file (one a line) checked
// against a grammar, in a table of chains and verdicts that sorts by any
// column and shows all chains or those of one verdict, with the count of
// each verdict; a row asks for the chain explorer on its chain, which the
// code that opens this window shows (ui/grading/chain_file_check.cpp).
//
// The file is read and its chains checked off the GUI thread, with progress
// and "Отмена"; the grammar is a copy taken when the check was asked for.
#pragma once

#include <QString>
#include <QWidget>
#include <memory>
#include <string_view>
#include <vector>

#include "grammar/core/grammar_state.h"
#include "grammar/core/run_control.h"

QT_BEGIN_NAMESPACE
class QComboBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QSortFilterProxyModel;
class QTableView;
QT_END_NAMESPACE

namespace chaingen {
class ChainChecker;
}  // namespace chaingen

namespace chaingen::ui {

struct CheckedChain;

// How checking the lines of a file ended.
struct LinesChecked {
  RunStatus status = RunStatus::kOk;
};

// Checks each line of `text` (a chain a line, "\n" or "\r\n" endings) into
// `rows`, reporting the lines done through `control.progress`. The text and
// the rows count against `control.memoryLimit`, and each line's check has
// what they leave of it; kOutOfMemory when it is spent, kCancelled when the
// stop flag is raised.
LinesChecked checkLines(std::string_view text, const ChainChecker& checker,
                        const RunControl& control, std::vector<CheckedChain>& rows);

class BackgroundJob;
class ChainCheckModel;
class ErrorReporter;
class GrammarLine;

class ChainCheckWindow : public QWidget {
  Q_OBJECT

 public:
  ChainCheckWindow(ErrorReporter* reporter, QWidget* parent = nullptr);
  ~ChainCheckWindow() override;

  // Checks every line of the file at `path` against `grammar` (validated).
  // Does nothing while a check is under way.
  void checkFile(std::shared_ptr<const GrammarState> grammar, const QString& path);
  // Asks for the chain explorer on the chain of the table's current row.
  void exploreCurrent();
  // The main window holds another grammar now: the grammar line says so.
  void markOutOfDate();
  // The file the last check read.
  const QString& filePath() const { return path_; }

  BackgroundJob* job() const { return job_; }
  QTableView* table() const { return table_; }
  ChainCheckModel* model() const { return model_; }
  QSortFilterProxyModel* shown() const { return proxy_; }
  QComboBox* filter() const { return filter_; }
  QLabel* counts() const { return counts_; }
  GrammarLine* grammarLine() const { return grammarLine_; }

 signals:
  // A check has ended, shown or cancelled.
  void checked();
  // The grammar line's button asks to check the file again with the main
  // window's grammar.
  void recheckRequested();
  // "Разбор цепочки…", Enter or a double click on a row: `chain` is to be
  // explored against `grammar`, the grammar the file was checked with.
  void chainChosen(std::shared_ptr<const GrammarState> grammar, const QString& chain);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  QHBoxLayout* createFilterRow();
  void setUpTable();
  void showCounts();
  void updateExplore();

  ErrorReporter* reporter_;
  BackgroundJob* job_;
  std::shared_ptr<const GrammarState> grammar_;
  QString path_;
  GrammarLine* grammarLine_;
  ChainCheckModel* model_;
  QSortFilterProxyModel* proxy_;
  QLabel* file_;
  QComboBox* filter_;
  QTableView* table_;
  QLabel* counts_;
  QPushButton* explore_;
};

}  // namespace chaingen::ui
