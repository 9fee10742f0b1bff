// The result list's context menu entry "Проверить цепочки из файла…": asks
// for a text file and checks its chains against the grammar in the fields,
// in the chain-check window (one per main window).
#pragma once

#include <QString>

namespace chaingen::ui {

class ChainCheckWindow;
class ErrorReporter;
class MainWindow;

// Adds the entry to the list's context menu, after "Проверить цепочку…".
void attachChainFileCheck(MainWindow& form, ErrorReporter* reporter);

// Checks the chains of the file at `path` against the fields' grammar, as
// the entry does once a file is chosen; a fault of the grammar is reported
// as a run reports it.
void checkChainsFromFile(MainWindow& form, ErrorReporter* reporter, const QString& path);

// The window's chain-check window, or null before the first check.
ChainCheckWindow* chainCheckWindowOf(const MainWindow& form);

}  // namespace chaingen::ui
