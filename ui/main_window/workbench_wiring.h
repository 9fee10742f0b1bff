// The one place the windows around the main window are wired to it.
//
// The main window's grammar, result list and rule grid are handed out as a
// `GrammarSource` (ui/common/grammar_source.h); the chain explorer's entries,
// the chain-check entry and the workbench menu (which opens the analysis,
// comparison, transformations, parsing, finite and pushdown automata
// windows) each take that source, and none of them includes the main
// window's header.
#pragma once

namespace chaingen::ui {

class ErrorReporter;
class GrammarSource;
class MainWindow;

// Makes `form`'s grammar source and attaches the explorer's entries, the
// chain-check entry and the workbench menu to it. Errors go to `reporter`,
// which the form owns. Called once, by the form.
void attachWorkbench(MainWindow& form, ErrorReporter* reporter);

// The grammar source `attachWorkbench` made for `form`.
GrammarSource& grammarSourceOf(const MainWindow& form);

}  // namespace chaingen::ui
