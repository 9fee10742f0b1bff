/*
 * Adds the file check to the result list's context menu and carries it out. The menu action asks
 * for a file and calls `checkChainsFromFile`, which reads the grammar, finds or creates the host's
 * check window and starts the check there. The window's signals are connected once, on creation,
 * and lead back here: a recheck repeats the call with the same path, and a chosen chain opens the
 * explorer.
 */
#include "ui/grading/chain_file_check.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QListView>

#include "ui/common/grammar_source.h"
#include "ui/explorer/chain_explorer.h"
#include "ui/explorer/explorer_entries.h"
#include "ui/grading/chain_check_window.h"
#include "ui/grading/grading_texts.h"

namespace chaingen::ui {

namespace {

// The check window's own explorer, beside it, on `chain` of a checked file.
void exploreCheckedChain(ChainCheckWindow& window, std::shared_ptr<const GrammarState> grammar,
                         const QString& chain) {
  ChainExplorer* explorer = chainExplorerOf(window);
  if (!explorer) explorer = new ChainExplorer(&window);
  explorer->show();
  explorer->raise();
  explorer->activateWindow();
  explorer->explore(std::move(grammar), chain);
}

}  // namespace

ChainCheckWindow* chainCheckWindowOf(const QWidget& host) {
  // The check window is a separate window on screen but still a child object of `host`, so it can
  // be found again without a stored pointer.
  return host.findChild<ChainCheckWindow*>(QString(), Qt::FindDirectChildrenOnly);
}

void checkChainsFromFile(GrammarSource& source, ErrorReporter* reporter, const QString& path) {
  // Read first, so that without a grammar no window opens and an earlier one keeps its results.
  auto grammar = source.readGrammarForCheck();
  if (!grammar) return;
  ChainCheckWindow* window = chainCheckWindowOf(source.host());
  if (!window) {
    window = new ChainCheckWindow(reporter, &source.host());
    QObject::connect(&source, &GrammarSource::grammarChanged, window,
                     &ChainCheckWindow::markOutOfDate);
    QObject::connect(
        window, &ChainCheckWindow::recheckRequested, &source,
        [&source, reporter, window] { checkChainsFromFile(source, reporter, window->filePath()); });
    QObject::connect(window, &ChainCheckWindow::chainChosen, window,
                     [window](std::shared_ptr<const GrammarState> chosen, const QString& chain) {
                       exploreCheckedChain(*window, std::move(chosen), chain);
                     });
    // Only a new window is placed; a reused one stays where the user moved it.
    source.placeBesideHost(*window);
  }
  window->show();
  window->raise();
  window->activateWindow();
  window->checkFile(std::move(grammar), path);
}

void attachChainFileCheck(GrammarSource& source, ErrorReporter* reporter) {
  QListView* list = source.resultList();
  auto* action = new QAction(texts::kCheckFileAction, list);
  action->setObjectName(QStringLiteral("checkFileAction"));
  QObject::connect(action, &QAction::triggered, &source, [&source, reporter] {
    QFileDialog dialog(&source.host(), texts::kCheckFileOpenCaption);
    dialog.setObjectName(QStringLiteral("CheckFileDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(texts::kCheckFileFilter);
    dialog.setDirectory(QDir::currentPath());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    checkChainsFromFile(source, reporter, dialog.selectedFiles().front());
  });
  // After "Проверить цепочку…", before the separator that follows it.
  const QList<QAction*> actions = list->actions();
  QAction* before = nullptr;
  // Stops one short because it takes the action after the match: in [A, checkChainAction,
  // separator] it picks the separator. If the match is last or absent, `before` stays null and
  // `insertAction` appends.
  for (qsizetype i = 0; i + 1 < actions.size(); ++i) {
    if (actions[i]->objectName() == QStringLiteral("checkChainAction")) before = actions[i + 1];
  }
  list->insertAction(before, action);
}

}  // namespace chaingen::ui
