// The chain explorer: a window of its own, next to the main window, that
// checks one chain against a grammar and shows why it is or is not in the
// language: the verdict, the derivation step by step, the parse tree, and a
// second tree when the chain has more than one.
//
// The main window opens it from the result list (double-click, Enter, or the
// context menu "Разбор цепочки…") with the grammar of the last successful
// run, or with the grammar in the fields ("Проверить цепочку…"). A check runs
// on a worker thread; one that lasts longer than half a second shows a
// progress dialog with "Отмена", so the window never freezes.
#pragma once

#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

#include "grammar/core/grammar_state.h"
#include "ui/explorer/explorer_model.h"

QT_BEGIN_NAMESPACE
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QProgressDialog;
class QPushButton;
class QRadioButton;
class QTableWidget;
class QToolButton;
QT_END_NAMESPACE

namespace chaingen::ui {

class BackgroundJob;
class GrammarLine;
class ParseTreeView;

class ChainExplorer : public QWidget {
  Q_OBJECT

 public:
  explicit ChainExplorer(QWidget* parent = nullptr);
  ~ChainExplorer() override;

  // Shows `chain` checked against `grammar` (a validated grammar), starting
  // in the grammar's derivation mode.
  void explore(std::shared_ptr<const GrammarState> grammar, const QString& chain);
  // Takes `grammar` and waits, with an empty chain field, for a chain to check.
  void exploreAny(std::shared_ptr<const GrammarState> grammar);
  // Checks the chain field's text again.
  void check();
  // Takes `grammar` in place of the one shown and checks the chain field's
  // text again, when it holds one.
  void takeGrammar(std::shared_ptr<const GrammarState> grammar);
  // Says that the main window holds another grammar now.
  void markOutOfDate();
  // Shows `report` as the outcome of checking the chain in the field.
  void setReport(ChainReport report);
  bool isChecking() const;

  // The derivation of the tree shown, one sentential form a line.
  QString derivationText() const;
  // Writes the tree shown as SVG or PNG, by the file's suffix (SVG when it
  // has neither). Returns the message to show when that fails.
  std::optional<QString> saveTree(const QString& path) const;

  const ChainReport& report() const { return report_; }
  QLineEdit* chainField() const { return chainField_; }
  QLabel* verdictLabel() const { return verdict_; }
  QLabel* countLabel() const { return count_; }
  QRadioButton* leftmostButton() const { return leftmost_; }
  QRadioButton* rightmostButton() const { return rightmost_; }
  QRadioButton* firstTreeButton() const { return firstTree_; }
  QRadioButton* secondTreeButton() const { return secondTree_; }
  QTableWidget* stepsTable() const { return steps_; }
  ParseTreeView* treeView() const { return tree_; }
  QProgressDialog* progressDialog() const;
  GrammarLine* grammarLine() const { return grammarLine_; }
  QPushButton* fitButton() const { return fitButton_; }
  QLabel* legend() const { return legend_; }

 signals:
  // A check has ended, whatever its outcome.
  void checked();
  // "Взять новую грамматику" was pressed.
  void grammarRequested();

 protected:
  // Closing the window stops a check that is still running.
  void closeEvent(QCloseEvent* event) override;

 private:
  void createControls();
  QHBoxLayout* createChainRow();
  void createVerdict();
  QHBoxLayout* createTreeRow();
  void createSteps();
  QHBoxLayout* createButtonRow();
  void connectControls();
  void showReport();
  void showTree();
  void markStep();
  void keepMarkInView(int row);
  void askAndSaveTree();
  void copyDerivation();
  const ExplorerTree& shownTree() const;
  const TreeDerivation& shownDerivation() const;
  bool rightmost() const;

  std::shared_ptr<const GrammarState> grammar_;
  ChainReport report_;

  BackgroundJob* job_;

  GrammarLine* grammarLine_;
  QLineEdit* chainField_;
  QPushButton* checkButton_;
  QRadioButton* leftmost_;
  QRadioButton* rightmost_;
  QLabel* verdict_;
  QLabel* count_;
  QRadioButton* firstTree_;
  QRadioButton* secondTree_;
  QTableWidget* steps_;
  ParseTreeView* tree_;
  QPushButton* fitButton_;
  QToolButton* zoomIn_;
  QToolButton* zoomOut_;
  QLabel* legend_;
  QPushButton* saveButton_;
  QPushButton* copyButton_;
};

// The count line with each number bound to the words beside it, so a wrap
// never leaves a number alone on a line.
QString keepNumbersWithWords(QString text);

}  // namespace chaingen::ui
