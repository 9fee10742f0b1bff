// The result list's context menu entry "Проверить цепочки из файла…": asks
// for a text file and checks its chains against the grammar in the fields,
// in the chain-check window (one per window that holds the grammar). It
// works on a `GrammarSource`, never on the main window itself.
#pragma once

#include <QString>

QT_BEGIN_NAMESPACE
class QWidget;
QT_END_NAMESPACE

namespace chaingen::ui {

class ChainCheckWindow;
class ErrorReporter;
class GrammarSource;

// Adds the entry to the list's context menu, after "Проверить цепочку…".
void attachChainFileCheck(GrammarSource& source, ErrorReporter* reporter);

// Checks the chains of the file at `path` against the fields' grammar, as
// the entry does once a file is chosen; a fault of the grammar is reported
// as a run reports it.
void checkChainsFromFile(GrammarSource& source, ErrorReporter* reporter, const QString& path);

// The chain-check window opened beside `host`, or null before the first check.
ChainCheckWindow* chainCheckWindowOf(const QWidget& host);

}  // namespace chaingen::ui
