// What the windows around the main window take from it: the grammar as its
// fields and rule grid give it, the chains its result list holds, a way to
// put a grammar built elsewhere back into it, and a signal when it holds
// another grammar.
//
// The chain explorer, the chain-check entry, the workbench menu and the
// transformations window work on this interface and never on the main
// window itself; the main window's side implements it
// (`ui/main_window/workbench_wiring.cpp`), and a test can give a fake.
// The menus live on the result list and the rule grid, so both widgets are
// handed out too; nothing here changes the window's grammar or its list
// except `putGrammar`.
#pragma once

#include <QObject>
#include <QRect>
#include <QString>
#include <memory>

#include "grammar/core/grammar_state.h"
#include "grammar/core/validation.h"

QT_BEGIN_NAMESPACE
class QListView;
class QTableView;
class QWidget;
QT_END_NAMESPACE

namespace chaingen::ui {

class ResultListModel;

class GrammarSource : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

  // The window that holds the grammar: the other windows' parent, so they
  // go with it, and the one they open beside.
  virtual QWidget& host() const = 0;
  // The host's area the other windows keep off, in global coordinates.
  virtual QRect keepClearArea() const = 0;
  // The result list, its chains, and the rule grid (two columns, a rule
  // row a model row).
  virtual QListView* resultList() const = 0;
  virtual ResultListModel* resultModel() const = 0;
  virtual QTableView* ruleGrid() const = 0;

  // The fields and rule rows as a run reads them.
  virtual RunInput readFields() const = 0;
  // The shared state as the last run or load left it: the keys a grammar
  // file lacks come from it.
  virtual const GrammarState& grammarState() const = 0;
  // The fields read and validated into a copy of the shared state; a fault
  // is reported as a run reports it, and gives null.
  virtual std::shared_ptr<const GrammarState> readGrammarForCheck() = 0;
  // The grammar of the last run that listed its chains; null before one.
  virtual std::shared_ptr<const GrammarState> lastRunGrammar() const = 0;
  // The last run's grammar while the list shows its chains, else the
  // fields' (as `readGrammarForCheck` gives it).
  virtual std::shared_ptr<const GrammarState> currentGrammar() = 0;
  // True from a load until the next run lists its chains.
  virtual bool listShowsFile() const = 0;

  // Why `input` does not fit the fields and the grid; empty when it fits.
  virtual QString grammarMisfit(const RunInput& input) const = 0;
  // Puts `input` (which fits) into the fields and the grid, as a load does,
  // and brings the host up.
  virtual void putGrammar(const RunInput& input) = 0;

  // Places `window` (a top-level window not shown yet) beside the host.
  void placeBesideHost(QWidget& window) const;

 signals:
  // The host holds another grammar: a run has listed its chains, or a file
  // has been loaded.
  void grammarChanged();
  // A generation run has ended, whatever its outcome.
  void runFinished();
};

}  // namespace chaingen::ui
