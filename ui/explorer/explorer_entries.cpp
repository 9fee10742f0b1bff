#include "ui/explorer/explorer_entries.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QListView>
#include <QMenu>
#include <utility>

#include "ui/common/enter_key_filter.h"
#include "ui/common/grammar_source.h"
#include "ui/common/result_list_model.h"
#include "ui/common/ui_texts.h"
#include "ui/explorer/chain_explorer.h"
#include "ui/explorer/explorer_texts.h"

namespace chaingen::ui {

namespace {

// The list's context menu as Qt::ActionsContextMenu would show it, with the
// entries' tooltips.
class ToolTipMenuFilter : public QObject {
 public:
  explicit ToolTipMenuFilter(QListView* list) : QObject(list), list_(list) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::ContextMenu ||
        list_->contextMenuPolicy() != Qt::ActionsContextMenu || list_->actions().isEmpty())
      return QObject::eventFilter(watched, event);
    QMenu menu(list_);
    menu.setToolTipsVisible(true);
    menu.addActions(list_->actions());
    menu.exec(static_cast<QContextMenuEvent*>(event)->globalPos());
    return true;
  }

 private:
  QListView* list_;
};

// The chain at `row` of the list, with the last successful run's grammar, or
// the fields' grammar before any run.
void exploreRow(GrammarSource& source, int row) {
  // A loaded file's lines are not chains of any grammar.
  if (source.listShowsFile()) return;
  if (row < 0 || row >= source.resultModel()->count()) return;
  auto grammar = source.lastRunGrammar();
  if (!grammar) grammar = source.readGrammarForCheck();
  if (!grammar) return;
  openChainExplorer(source)->explore(std::move(grammar),
                                     QString::fromStdString(source.resultModel()->at(row)));
}

}  // namespace

ChainExplorer* chainExplorerOf(const QWidget& host) {
  return host.findChild<ChainExplorer*>(QString(), Qt::FindDirectChildrenOnly);
}

ChainExplorer* openChainExplorer(GrammarSource& source) {
  ChainExplorer* explorer = chainExplorerOf(source.host());
  if (!explorer) {
    explorer = new ChainExplorer(&source.host());
    source.placeBesideHost(*explorer);
    QObject::connect(&source, &GrammarSource::grammarChanged, explorer,
                     &ChainExplorer::markOutOfDate);
    QObject::connect(explorer, &ChainExplorer::grammarRequested, &source,
                     [&source, explorer] { explorer->takeGrammar(source.currentGrammar()); });
  }
  explorer->show();
  explorer->raise();
  explorer->activateWindow();
  return explorer;
}

void attachChainExplorer(GrammarSource& source) {
  QListView* list = source.resultList();
  const auto exploreCurrent = [&source, list] { exploreRow(source, list->currentIndex().row()); };
  QObject::connect(list, &QAbstractItemView::doubleClicked, &source,
                   [&source](const QModelIndex& index) { exploreRow(source, index.row()); });
  // Enter on the result list opens the explorer for the current chain.
  list->installEventFilter(new EnterKeyFilter(list, exploreCurrent));

  auto* explore = new QAction(texts::kExploreChainAction, list);
  explore->setObjectName(QStringLiteral("exploreChainAction"));
  QObject::connect(explore, &QAction::triggered, &source, exploreCurrent);
  auto* checkAny = new QAction(texts::kCheckChainAction, list);
  checkAny->setObjectName(QStringLiteral("checkChainAction"));
  QObject::connect(checkAny, &QAction::triggered, &source, [&source] {
    if (auto grammar = source.readGrammarForCheck())
      openChainExplorer(source)->exploreAny(std::move(grammar));
  });
  // "Разбор цепочки…" needs a chain to explore, and says why when there is
  // none: the list can hold a file's lines.
  const auto updateExplore = [&source, list, explore] {
    const bool file = source.listShowsFile();
    explore->setEnabled(!file && list->currentIndex().isValid());
    explore->setToolTip(file ? texts::kExploreFileLines : QString());
  };
  QObject::connect(list->selectionModel(), &QItemSelectionModel::currentChanged, explore,
                   updateExplore);
  QObject::connect(list->model(), &QAbstractItemModel::modelReset, explore, updateExplore);
  QObject::connect(list->model(), &QAbstractItemModel::rowsRemoved, explore, updateExplore);
  QObject::connect(&source, &GrammarSource::grammarChanged, explore, updateExplore);
  updateExplore();
  // The menu shows the tooltips, so a disabled entry says why.
  auto* menus = new ToolTipMenuFilter(list);
  list->installEventFilter(menus);
  list->viewport()->installEventFilter(menus);
  auto* separator = new QAction(list);
  separator->setSeparator(true);
  list->setContextMenuPolicy(Qt::ActionsContextMenu);
  list->addActions({explore, checkAny, separator});
}

}  // namespace chaingen::ui
