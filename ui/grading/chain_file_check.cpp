/*
 * Connects the main window's result list to the chain-check window. The menu action asks for a
 * file and passes it to `checkChainsFromFile`, which reads the grammar, finds or builds the window
 * and starts the check. A recheck comes back through the same function with the window's stored
 * path, so it picks up the grammar as it is then.
 */
#include "ui/grading/chain_file_check.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QListView>

#include "ui/common/window_placement.h"
#include "ui/grading/chain_check_window.h"
#include "ui/grading/grading_texts.h"
#include "ui/main_window/main_window.h"

namespace chaingen::ui {

ChainCheckWindow* chainCheckWindowOf(const MainWindow& form) {
  // An empty name matches any object name; the search looks at direct children only, which is
  // where the window is placed by its parent argument.
  return form.findChild<ChainCheckWindow*>(QString(), Qt::FindDirectChildrenOnly);
}

void checkChainsFromFile(MainWindow& form, ErrorReporter* reporter, const QString& path) {
  auto grammar = form.readGrammarForCheck();
  // Without a grammar nothing else happens: no window is created, and an existing one keeps its
  // results.
  if (!grammar) return;
  ChainCheckWindow* window = chainCheckWindowOf(form);
  // The connections belong in this branch: made on each call, they would pile up and one request
  // would start the function several times.
  if (!window) {
    window = new ChainCheckWindow(reporter, &form);
    QObject::connect(&form, &MainWindow::grammarChanged, window, &ChainCheckWindow::markOutOfDate);
    QObject::connect(window, &ChainCheckWindow::recheckRequested, &form, [&form, reporter, window] {
      checkChainsFromFile(form, reporter, window->filePath());
    });
    placeBeside(*window, form, form.buttonsArea());
  }
  window->show();
  window->raise();
  window->activateWindow();
  // A check already running makes this call do nothing, though the window has still been raised.
  window->checkFile(std::move(grammar), path);
}

void attachChainFileCheck(MainWindow& form, ErrorReporter* reporter) {
  QListView* list = form.resultList();
  auto* action = new QAction(texts::kCheckFileAction, list);
  action->setObjectName(QStringLiteral("checkFileAction"));
  QObject::connect(action, &QAction::triggered, &form, [&form, reporter] {
    QFileDialog dialog(&form, texts::kCheckFileOpenCaption);
    dialog.setObjectName(QStringLiteral("CheckFileDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(texts::kCheckFileFilter);
    dialog.setDirectory(QDir::currentPath());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    checkChainsFromFile(form, reporter, dialog.selectedFiles().front());
  });
  // After "Проверить цепочку…", before the separator that follows it.
  const QList<QAction*> actions = list->actions();
  QAction* before = nullptr;
  // Stops one short of the end so that `actions[i + 1]` exists. If the entry is missing or last,
  // `before` stays null and `insertAction` appends.
  for (qsizetype i = 0; i + 1 < actions.size(); ++i) {
    if (actions[i]->objectName() == QStringLiteral("checkChainAction")) before = actions[i + 1];
  }
  list->insertAction(before, action);
}

}  // namespace chaingen::ui
