// "Проверка цепочек из файла": every chain of a text file (one a line) checked
// against a grammar, in a table of chains and verdicts that sorts by any
// column and shows all chains or those of one verdict, with the count of
// each verdict; a row opens the chain explorer on its chain.
//
// The file is read and its chains checked off the GUI thread, with progress
// and "Отмена"; the grammar is a copy taken when the check was asked for.
#pragma once

#include <QString>
#include <QWidget>
#include <memory>

#include "grammar/core/grammar_state.h"

QT_BEGIN_NAMESPACE
class QComboBox;
class QLabel;
class QPushButton;
class QSortFilterProxyModel;
class QTableView;
QT_END_NAMESPACE

namespace chaingen::ui {

class BackgroundJob;
class ChainExplorer;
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
  // Opens the chain explorer on the chain of the table's current row.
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
  ChainExplorer* explorer() const { return explorer_; }
  GrammarLine* grammarLine() const { return grammarLine_; }

 signals:
  // A check has ended, shown or cancelled.
  void checked();
  // The grammar line's button asks to check the file again with the main
  // window's grammar.
  void recheckRequested();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void showCounts();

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
  ChainExplorer* explorer_ = nullptr;
};

}  // namespace chaingen::ui
