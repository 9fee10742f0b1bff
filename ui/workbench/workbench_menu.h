// The context menu of the rule grid and of the result list: analysing the
// grammar, comparing it with a grammar file, transforming it, saving the
// grammar and the chains, copying and selecting.
//
// The menus are the widgets' own actions (Qt::ActionsContextMenu), so other
// entries join them by adding actions to the same widgets. "Сохранить
// грамматику…" (Ctrl+S) works anywhere in the window. "Копировать" (Ctrl+C)
// and "Выделить все" (Ctrl+A) act on the widget they belong to: the selected
// chains and every chain of the result list, or the selected rule cells and
// every rule cell of the grid. Inside a cell editor or a field the keys keep
// their editing meaning, since the editors take them first.
//
// Nothing here changes the window's grammar or its result list: the analysis
// and the comparison read the fields into grammar states of their own.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <optional>
#include <string>

#include "grammar/core/validation.h"

QT_BEGIN_NAMESPACE
class QAction;
class QWidget;
QT_END_NAMESPACE

namespace chaingen::ui {

class CompareWindow;
class ErrorReporter;
class FiniteAutomataWindow;
class GrammarAnalysisWindow;
class GrammarSource;
class TransformWindow;
class ParsingWindow;
class PdaWindow;

class WorkbenchMenu : public QObject {
  Q_OBJECT

 public:
  // Adds the entries to `source`'s rule grid and result list. Errors go to
  // `reporter`, which the source's host owns.
  WorkbenchMenu(GrammarSource& source, ErrorReporter* reporter);
  ~WorkbenchMenu() override;

  QAction* analyzeAction;
  QAction* compareAction;
  QAction* transformAction;
  QAction* parsingAction;   // "Синтаксический анализ…"
  QAction* automataAction;  // "Конечные автоматы…"
  QAction* pdaAction;       // "Автоматы с магазинной памятью…"
  QAction* saveGrammarAction;
  QAction* saveChainsAction;
  QAction* copyChainsAction;       // in the result list's menu
  QAction* selectAllChainsAction;  // in the result list's menu
  QAction* copyRulesAction;        // in the rule grid's menu
  QAction* selectAllRulesAction;   // in the rule grid's menu

  // The windows, once opened.
  GrammarAnalysisWindow* analysisWindow() const;
  CompareWindow* compareWindow() const;
  TransformWindow* transformWindow() const;
  ParsingWindow* parsingWindow() const;
  FiniteAutomataWindow* automataWindow() const;
  PdaWindow* pdaWindow() const;

  // Writes the window's grammar (as the grammar file format holds it), or the
  // result list (one string a line), to `path` in UTF-8. Returns false after
  // reporting why when the grammar cannot be saved or the file cannot be
  // written; an existing file is then left as it was.
  bool saveGrammarTo(const QString& path);
  bool saveChainsTo(const QString& path);

  // The text that "Копировать" puts on the clipboard.
  QString selectedChainsText() const;
  QString selectedRulesText() const;

  // Opens the analysis window on the window's grammar, or shows the
  // validation message as a run does.
  void analyze();
  // Opens the parsing window on the window's grammar, or shows the
  // validation message as a run does.
  void openParsing();
  // Opens the finite automata window on the window's grammar (which it
  // tells to be regular or not), or shows the validation message.
  void openAutomata();
  // Opens the pushdown automata window on the window's grammar, or shows
  // the validation message as a run does.
  void openPushdown();
  // Asks for a grammar file and compares it with the window's grammar.
  void compare();
  // Compares the window's grammar with the grammar file at `path`.
  void compareWithFile(const QString& path);
  // Opens the transformations window on the window's grammar, or shows the
  // validation message as a run does.
  void transform();
  void saveGrammar();
  void saveChains();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QAction* makeAction(const QString& text, QWidget* owner);
  // The window's grammar as a run reads it, or nothing after showing its fault.
  std::optional<RunInput> validGrammar();
  // Makes `window` once (beside the source's host, marked out of date when
  // the source's grammar changes, asking `reopen` for the new one) and
  // brings it up.
  template <class Window>
  Window& raiseGrammarWindow(QPointer<Window>& window, void (WorkbenchMenu::*reopen)());
  void copyChains();
  void copyRules();
  void highlightRows(const QList<int>& rows);
  void exploreChain(const QString& chain);
  void updateAnalysisChart();

  GrammarSource& source_;
  ErrorReporter* reporter_;
  QPointer<GrammarAnalysisWindow> analysis_;
  QPointer<CompareWindow> compare_;
  QPointer<TransformWindow> transform_;
  QPointer<ParsingWindow> parsing_;
  QPointer<FiniteAutomataWindow> automata_;
  QPointer<PdaWindow> pda_;
  bool chartPending_ = false;
};

}  // namespace chaingen::ui
