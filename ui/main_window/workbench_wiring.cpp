/*
 * Presents the main window to the other windows as a `GrammarSource`, so that they work without
 * knowing its class. One adapter is made per call of `attachWorkbench` and handed to the explorer,
 * the chain check and the workbench menu. Calls on it go straight through to the form, and two of
 * the form's signals are passed on as the source's own. `attachWorkbench` has to run before
 * `grammarSourceOf`, which looks the adapter up among the form's direct children.
 */
#include "ui/main_window/workbench_wiring.h"

#include "ui/common/grammar_source.h"
#include "ui/explorer/explorer_entries.h"
#include "ui/grading/chain_file_check.h"
#include "ui/main_window/main_window.h"
#include "ui/main_window/rule_grid.h"
#include "ui/workbench/workbench_menu.h"

namespace chaingen::ui {

namespace {

// The main window as the other windows see it: each call is the window's own.
class MainWindowSource final : public GrammarSource {
 public:
  // The form is handed to the base as the parent: `grammarSourceOf` relies on that to find the
  // source.
  explicit MainWindowSource(MainWindow& form) : GrammarSource(&form), form_(form) {
    connect(&form, &MainWindow::grammarChanged, this, &GrammarSource::grammarChanged);
    connect(&form, &MainWindow::runFinished, this, &GrammarSource::runFinished);
  }

  QWidget& host() const override { return form_; }
  QRect keepClearArea() const override { return form_.buttonsArea(); }
  QListView* resultList() const override { return form_.resultList(); }
  ResultListModel* resultModel() const override { return form_.resultModel(); }
  QTableView* ruleGrid() const override { return form_.ruleGrid(); }
  RunInput readFields() const override { return form_.readFields(); }
  const GrammarState& grammarState() const override { return form_.grammarState(); }
  std::shared_ptr<const GrammarState> readGrammarForCheck() override {
    return form_.readGrammarForCheck();
  }
  std::shared_ptr<const GrammarState> lastRunGrammar() const override {
    return form_.lastRunGrammar();
  }
  std::shared_ptr<const GrammarState> currentGrammar() override { return form_.currentGrammar(); }
  bool listShowsFile() const override { return form_.listShowsFile(); }
  QString grammarMisfit(const RunInput& input) const override { return form_.grammarMisfit(input); }
  // Showing the grammar alone could leave the form hidden behind the window that sent it, so the
  // form is also raised and given the keyboard.
  void putGrammar(const RunInput& input) override {
    form_.showGrammar(input);
    form_.raise();
    form_.activateWindow();
  }

 private:
  MainWindow& form_;
};

}  // namespace

void attachWorkbench(MainWindow& form, ErrorReporter* reporter) {
  auto* source = new MainWindowSource(form);
  // The context menus of the grid and the list, and the windows they open.
  attachChainExplorer(*source);
  attachChainFileCheck(*source, reporter);
  new WorkbenchMenu(*source, reporter);
}

// Searches by type and not by name. Precondition: `attachWorkbench` has run for `form`, since
// `findChild` gives null when there is no such child.
GrammarSource& grammarSourceOf(const MainWindow& form) {
  return *form.findChild<GrammarSource*>(QString(), Qt::FindDirectChildrenOnly);
}

}  // namespace chaingen::ui
