// The chain explorer's entries in the window that holds the grammar:
// double-click and Enter on a chain of the result list, and the list's
// context menu entries "Разбор цепочки…" and "Проверить цепочку…". Each
// works on a `GrammarSource`, never on the main window itself.
#pragma once

#include <QtGlobal>

QT_BEGIN_NAMESPACE
class QWidget;
QT_END_NAMESPACE

namespace chaingen::ui {

class ChainExplorer;
class GrammarSource;

// Puts the entries into the source's result list.
void attachChainExplorer(GrammarSource& source);

// The explorer window opened beside `host`, once one has been opened.
ChainExplorer* chainExplorerOf(const QWidget& host);

// The source's explorer window, opened beside its host (and made to follow
// its grammar) when there is none yet, shown and raised.
ChainExplorer* openChainExplorer(GrammarSource& source);

}  // namespace chaingen::ui
