#include "ui/workbench/workbench_menu.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QListView>
#include <QTableView>
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "grammar/core/grammar_state.h"
#include "grammar/generation/chain_lengths.h"
#include "grammar/generation/generation_run.h"
#include "grammar_file/grammar_file.h"
#include "grammar_file/grammar_writer.h"
#include "ui/automata/automata_texts.h"
#include "ui/automata/finite_automata_window.h"
#include "ui/common/background_job.h"
#include "ui/common/error_reporting.h"
#include "ui/common/grammar_source.h"
#include "ui/common/result_list_model.h"
#include "ui/common/save_dialog.h"
#include "ui/common/ui_texts.h"
#include "ui/explorer/chain_explorer.h"
#include "ui/explorer/explorer_entries.h"
#include "ui/parsing/parsing_texts.h"
#include "ui/parsing/parsing_window.h"
#include "ui/pushdown/pda_texts.h"
#include "ui/pushdown/pda_window.h"
#include "ui/transform/transform_window.h"
#include "ui/workbench/compare_window.h"
#include "ui/workbench/grammar_analysis_window.h"

namespace chaingen::ui {

namespace {

// The rule grid's rows as the form counts them: the header row is row 0, the
// rule rows 1 to 20 are the model's rows 0 to 19.
constexpr int kGridRows = kRuleRows + 1;

}  // namespace

WorkbenchMenu::WorkbenchMenu(GrammarSource& source, ErrorReporter* reporter)
    : QObject(&source), source_(source), reporter_(reporter) {
  QWidget* form = &source_.host();
  QListView* list = source_.resultList();
  QTableView* grid = source_.ruleGrid();
  // "Выделить все" needs a list that can hold more than one selected chain.
  list->setSelectionMode(QAbstractItemView::ExtendedSelection);

  analyzeAction = makeAction(texts::kMenuAnalyze, form);
  compareAction = makeAction(texts::kMenuCompare, form);
  transformAction = makeAction(texts::kMenuTransform, form);
  parsingAction = makeAction(parsing_texts::kMenuEntry, form);
  automataAction = makeAction(automata_texts::kMenuEntry, form);
  pdaAction = makeAction(pda_texts::kMenuEntry, form);
  saveGrammarAction = makeAction(texts::kMenuSaveGrammar, form);
  saveGrammarAction->setShortcut(QKeySequence::Save);
  saveGrammarAction->setShortcutContext(Qt::WindowShortcut);
  saveChainsAction = makeAction(texts::kMenuSaveChains, form);
  copyChainsAction = makeAction(texts::kMenuCopy, list);
  selectAllChainsAction = makeAction(texts::kMenuSelectAll, list);
  copyRulesAction = makeAction(texts::kMenuCopy, grid);
  selectAllRulesAction = makeAction(texts::kMenuSelectAll, grid);
  for (QAction* copy : {copyChainsAction, copyRulesAction}) copy->setShortcut(QKeySequence::Copy);
  for (QAction* all : {selectAllChainsAction, selectAllRulesAction})
    all->setShortcut(QKeySequence::SelectAll);

  connect(analyzeAction, &QAction::triggered, this, &WorkbenchMenu::analyze);
  connect(compareAction, &QAction::triggered, this, &WorkbenchMenu::compare);
  connect(transformAction, &QAction::triggered, this, &WorkbenchMenu::transform);
  connect(parsingAction, &QAction::triggered, this, &WorkbenchMenu::openParsing);
  connect(automataAction, &QAction::triggered, this, &WorkbenchMenu::openAutomata);
  connect(pdaAction, &QAction::triggered, this, &WorkbenchMenu::openPushdown);
  connect(saveGrammarAction, &QAction::triggered, this, &WorkbenchMenu::saveGrammar);
  connect(saveChainsAction, &QAction::triggered, this, &WorkbenchMenu::saveChains);
  connect(copyChainsAction, &QAction::triggered, this, &WorkbenchMenu::copyChains);
  connect(selectAllChainsAction, &QAction::triggered, list, &QListView::selectAll);
  connect(copyRulesAction, &QAction::triggered, this, &WorkbenchMenu::copyRules);
  connect(selectAllRulesAction, &QAction::triggered, grid, &QTableView::selectAll);
  form->installEventFilter(this);
  // The chart follows the list: at once when a run ends, and soon after the
  // list changes otherwise (a file loaded), once however many changes come.
  connect(&source_, &GrammarSource::runFinished, this, [this] {
    chartPending_ = false;
    updateAnalysisChart();
  });
  connect(source_.resultModel(), &QAbstractItemModel::modelReset, this, [this] {
    if (chartPending_) return;
    chartPending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
          if (!chartPending_) return;
          chartPending_ = false;
          updateAnalysisChart();
        },
        Qt::QueuedConnection);
  });

  // One menu for both widgets; the two last entries act on the widget itself.
  const auto fill = [this](QWidget* widget, QAction* copy, QAction* all) {
    const auto separator = [widget] {
      auto* line = new QAction(widget);
      line->setSeparator(true);
      return line;
    };
    widget->addActions({analyzeAction, compareAction, transformAction, parsingAction,
                        automataAction, pdaAction, separator(), saveGrammarAction, saveChainsAction,
                        separator(), copy, all});
    widget->setContextMenuPolicy(Qt::ActionsContextMenu);
  };
  fill(list, copyChainsAction, selectAllChainsAction);
  fill(grid, copyRulesAction, selectAllRulesAction);
}

WorkbenchMenu::~WorkbenchMenu() = default;

// The analysis and comparison windows go when the main window closes, and
// stop their work.
bool WorkbenchMenu::eventFilter(QObject* watched, QEvent* event) {
  if (watched == &source_.host() && event->type() == QEvent::Close) {
    if (analysis_) analysis_->close();
    if (compare_) compare_->close();
    if (transform_) transform_->close();
    if (parsing_) parsing_->close();
    if (automata_) automata_->close();
    if (pda_) pda_->close();
  }
  return QObject::eventFilter(watched, event);
}

GrammarAnalysisWindow* WorkbenchMenu::analysisWindow() const { return analysis_; }

CompareWindow* WorkbenchMenu::compareWindow() const { return compare_; }

TransformWindow* WorkbenchMenu::transformWindow() const { return transform_; }

ParsingWindow* WorkbenchMenu::parsingWindow() const { return parsing_; }

PdaWindow* WorkbenchMenu::pdaWindow() const { return pda_; }

std::optional<RunInput> WorkbenchMenu::validGrammar() {
  // The window's grammar, read as a run reads it, every rule row included.
  RunInput input = source_.readFields();
  GrammarState grammar;
  if (const auto fault = readGrammar(input, grammar)) {
    reporter_->reportError(QString::fromStdString(*fault));
    return std::nullopt;
  }
  return input;
}

template <class Window>
Window& WorkbenchMenu::raiseGrammarWindow(QPointer<Window>& window,
                                          void (WorkbenchMenu::*reopen)()) {
  if (!window) {
    window = new Window(reporter_, &source_.host());
    window->setAttribute(Qt::WA_DeleteOnClose);
    connect(window, &Window::grammarRequested, this, reopen);
    connect(&source_, &GrammarSource::grammarChanged, window.data(), &Window::markOutOfDate);
    source_.placeBesideHost(*window);
  }
  window->show();
  window->raise();
  window->activateWindow();
  return *window;
}

void WorkbenchMenu::openPushdown() {
  if (const std::optional<RunInput> input = validGrammar()) {
    raiseGrammarWindow(pda_, &WorkbenchMenu::openPushdown).setGrammar(*input);
  }
}

void WorkbenchMenu::openParsing() {
  if (const std::optional<RunInput> input = validGrammar()) {
    raiseGrammarWindow(parsing_, &WorkbenchMenu::openParsing).analyze(*input);
  }
}

FiniteAutomataWindow* WorkbenchMenu::automataWindow() const { return automata_; }

void WorkbenchMenu::openAutomata() {
  const std::optional<RunInput> input = validGrammar();
  if (!input) return;
  const bool opened = automata_;
  FiniteAutomataWindow& window = raiseGrammarWindow(automata_, &WorkbenchMenu::openAutomata);
  if (!opened) {
    // A grammar built in the window goes into the fields and the grid, as a
    // load puts one there, when it fits them.
    connect(&window, &FiniteAutomataWindow::openGrammarRequested, this,
            [this](const RunInput& result) {
              const QString misfit = source_.grammarMisfit(result);
              if (!misfit.isEmpty()) {
                reporter_->reportFault(misfit);
                return;
              }
              source_.putGrammar(result);
            });
  }
  window.showGrammar(*input);
}

// Shortcuts of an action work while its widget, or a child of it such as a
// cell editor, has the focus; the window-wide ones say so themselves.
QAction* WorkbenchMenu::makeAction(const QString& text, QWidget* owner) {
  auto* action = new QAction(text, owner);
  action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  action->setShortcutVisibleInContextMenu(true);
  return action;
}

QString WorkbenchMenu::selectedChainsText() const {
  const QItemSelectionModel* selection = source_.resultList()->selectionModel();
  const ResultListModel* list = source_.resultModel();
  // Ranges, not indexes: a whole list of millions selected is one range.
  QList<QPair<int, int>> ranges;
  for (const QItemSelectionRange& range : selection->selection())
    ranges.append({range.top(), range.bottom()});
  std::sort(ranges.begin(), ranges.end());
  const ChainList* chains = list->chains();
  std::string text;
  int next = 0;
  for (auto [top, bottom] : ranges) {
    const int first = std::max(top, next);
    if (chains && first <= bottom) {
      chains->appendLines(static_cast<std::size_t>(first), static_cast<std::size_t>(bottom) + 1,
                          text);
    } else {
      for (int row = first; row <= bottom; ++row) {
        text += list->at(row);
        text += '\n';
      }
    }
    next = std::max(next, bottom + 1);
  }
  return QString::fromStdString(text);
}

// Selected rule rows as the file format writes them ("S=aA") when both cells
// of the row are selected, otherwise the selected cell's text; empty
// selections of a row are left out.
QString WorkbenchMenu::selectedRulesText() const {
  const QTableView* grid = source_.ruleGrid();
  const QItemSelectionModel* selection = grid->selectionModel();
  QStringList lines;
  for (int row = 1; row < kGridRows; ++row) {
    const QModelIndex left = grid->model()->index(row - 1, 0);
    const QModelIndex right = grid->model()->index(row - 1, 1);
    const bool leftChosen = selection->isSelected(left);
    const bool rightChosen = selection->isSelected(right);
    const QString leftText = left.data().toString();
    const QString rightText = right.data().toString();
    if (leftChosen && rightChosen) {
      if (!leftText.isEmpty() || !rightText.isEmpty()) lines << leftText + u'=' + rightText;
    } else if (leftChosen && !leftText.isEmpty()) {
      lines << leftText;
    } else if (rightChosen && !rightText.isEmpty()) {
      lines << rightText;
    }
  }
  return lines.isEmpty() ? QString() : lines.join(u'\n') + u'\n';
}

// With nothing to copy the clipboard keeps what it holds.
void WorkbenchMenu::copyChains() {
  const QString text = selectedChainsText();
  if (!text.isEmpty()) QApplication::clipboard()->setText(text);
}

void WorkbenchMenu::copyRules() {
  QString text = selectedRulesText();
  // No filled cell selected: the current cell, as the grid copies it itself.
  if (text.isEmpty()) text = source_.ruleGrid()->currentIndex().data().toString();
  if (!text.isEmpty()) QApplication::clipboard()->setText(text);
}

// An ambiguous chain opens the chain explorer on the grammar analysed.
void WorkbenchMenu::exploreChain(const QString& chain) {
  if (!analysis_ || !analysis_->grammar()) return;
  openChainExplorer(source_)->explore(analysis_->grammar(), chain);
}

void WorkbenchMenu::highlightRows(const QList<int>& rows) {
  QTableView* grid = source_.ruleGrid();
  QItemSelection chosen;
  for (int row : rows) {
    if (row < 1 || row >= kGridRows) continue;
    chosen.select(grid->model()->index(row - 1, 0), grid->model()->index(row - 1, 1));
  }
  // Selecting moves no current cell, so the grid's own handlers see nothing.
  grid->selectionModel()->select(chosen, QItemSelectionModel::ClearAndSelect);
  if (!rows.isEmpty() && rows.front() >= 1 && rows.front() < kGridRows)
    grid->scrollTo(grid->model()->index(rows.front() - 1, 0));
}

namespace {

// A message of the file reader, which ends with the file's name as given,
// with the short name in «» instead.
QString readFault(const std::string& fault, const std::string& given, const QString& fileName) {
  std::string_view text = fault;
  if (text.ends_with(given)) text.remove_suffix(given.size());
  while (!text.empty() && (text.back() == ' ' || text.back() == ':')) text.remove_suffix(1);
  return texts::kFileFault.arg(
      QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())) + u':', fileName);
}

}  // namespace

// Both savers replace the file whole, so a failure leaves an existing file
// as it was; the window keeps its grammar and its list either way.
bool WorkbenchMenu::saveChainsTo(const QString& path) {
  const ResultListModel* list = source_.resultModel();
  std::optional<std::string> fault;
  const std::string name = QFile::encodeName(path).toStdString();
  if (const ChainList* chains = list->chains()) {
    fault = saveChainsFile(name, *chains);
  } else {
    std::string text;
    for (const std::string& line : list->lines()) {
      text += line;
      text += '\n';
    }
    fault = replaceFile(name, text);
  }
  if (fault) reporter_->reportFault(saveFaultText(*fault, path));
  return !fault;
}

bool WorkbenchMenu::saveGrammarTo(const QString& path) {
  const auto fault = saveGrammarFile(QFile::encodeName(path).toStdString(), source_.readFields());
  if (fault) reporter_->reportFault(saveFaultText(*fault, path));
  return !fault;
}

void WorkbenchMenu::saveGrammar() {
  const QString path =
      askSaveFileName(&source_.host(), texts::kSaveGrammarCaption, texts::kSaveGrammarNote);
  if (!path.isEmpty()) saveGrammarTo(path);
}

void WorkbenchMenu::analyze() {
  // The window's grammar, read as a run reads it, into a state of its own.
  const RunInput input = source_.readFields();
  GrammarState grammar;
  if (const auto fault = readGrammar(input, grammar)) {
    reporter_->reportError(QString::fromStdString(*fault));
    return;
  }
  if (!analysis_) {
    analysis_ = new GrammarAnalysisWindow(reporter_, &source_.host());
    analysis_->setAttribute(Qt::WA_DeleteOnClose);
    connect(analysis_, &GrammarAnalysisWindow::rowsSelected, this, &WorkbenchMenu::highlightRows);
    connect(analysis_, &GrammarAnalysisWindow::chainChosen, this, &WorkbenchMenu::exploreChain);
    // The findings stay those of the grammar analysed; after a new run or a
    // load they say so, and the button analyses the window's grammar again.
    connect(analysis_, &GrammarAnalysisWindow::grammarRequested, this, &WorkbenchMenu::analyze);
    connect(&source_, &GrammarSource::grammarChanged, analysis_,
            &GrammarAnalysisWindow::markOutOfDate);
    source_.placeBesideHost(*analysis_);
  }
  updateAnalysisChart();
  analysis_->show();
  analysis_->raise();
  analysis_->activateWindow();
  analysis_->analyze(grammar, input.rules);
}

// The chart follows the result list while it holds the chains of the last
// run that listed them (a cancelled run leaves them there).
void WorkbenchMenu::updateAnalysisChart() {
  if (!analysis_) return;
  const ChainList* chains = source_.resultModel()->chains();
  const auto run = source_.lastRunGrammar();
  const bool counted = chains && run && !source_.listShowsFile();
  analysis_->setLengthCounts(
      counted ? chainsPerLength(*chains, run->MaxChainLength) : std::vector<std::uint64_t>(),
      source_.listShowsFile());
}

void WorkbenchMenu::compare() {
  QFileDialog dialog(&source_.host(), texts::kCompareOpenCaption);
  dialog.setObjectName(QStringLiteral("CompareDialog"));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setNameFilter(texts::kTextFilesFilter);
  dialog.setDirectory(QDir::currentPath());
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  compareWithFile(dialog.selectedFiles().front());
}

// The file is read as the loader reads it (in file order, the keys it lacks
// taken from the window's grammar state), but into a state of its own; the
// fields it has no place for come from the window.
void WorkbenchMenu::compareWithFile(const QString& path) {
  if (compare_ && compare_->job()->busy()) return;
  const RunInput windowInput = source_.readFields();
  GrammarState first;
  if (const auto fault = readGrammar(windowInput, first)) {
    reporter_->reportError(QString::fromStdString(*fault));
    return;
  }

  const QString fileName = QFileInfo(path).fileName();
  const std::string given = QFile::encodeName(path).toStdString();
  const FileLines file = readGrammarFile(given, FileKinds::kRegularOnly);
  if (file.error) {
    reporter_->reportFault(readFault(*file.error, given, fileName));
    return;
  }
  GrammarState loaded = source_.grammarState();
  const LoadedRules rules = readGrammarLines(file.lines, loaded);
  const auto secondFault = [&](const std::string& message) {
    reporter_->reportFault(
        texts::kCompareSecondFault.arg(fileName, QString::fromStdString(message)));
  };
  if (rules.error) {
    reporter_->reportFault(texts::kCompareSecondLineFault.arg(fileName)
                               .arg(rules.errorLine)
                               .arg(QString::fromStdString(*rules.error)));
    return;
  }
  RunInput fileInput = windowInput;
  fileInput.nonterminals = loaded.Nonterminals;
  fileInput.terminals = loaded.Terminals;
  fileInput.startSymbol = loaded.StartSymbol;
  fileInput.rules = rules.rows;
  GrammarState second;
  if (const auto fault = readGrammar(fileInput, second)) {
    secondFault(*fault);
    return;
  }

  if (!compare_) {
    compare_ = new CompareWindow(reporter_, &source_.host());
    compare_->setAttribute(Qt::WA_DeleteOnClose);
    // "Сравнить снова" and "Взять новую грамматику" read both grammars again.
    connect(compare_, &CompareWindow::rereadRequested, this,
            [this] { compareWithFile(compare_->filePath()); });
    connect(&source_, &GrammarSource::grammarChanged, compare_, &CompareWindow::markOutOfDate);
    source_.placeBesideHost(*compare_);
  }
  compare_->show();
  compare_->raise();
  compare_->activateWindow();
  compare_->compare(first, second, path);
}

void WorkbenchMenu::transform() {
  if (transform_ && transform_->job()->busy()) return;
  RunInput input = source_.readFields();
  input.allRules = true;
  GrammarState grammar;
  if (const auto fault = readGrammar(input, grammar)) {
    reporter_->reportError(QString::fromStdString(*fault));
    return;
  }
  if (!transform_) {
    transform_ = new TransformWindow(reporter_, source_);
    transform_->setAttribute(Qt::WA_DeleteOnClose);
    // After a new run or a load the window says its grammar is out of date;
    // the button transforms the window's grammar again.
    connect(transform_, &TransformWindow::grammarRequested, this, &WorkbenchMenu::transform);
    connect(&source_, &GrammarSource::grammarChanged, transform_, &TransformWindow::markOutOfDate);
    source_.placeBesideHost(*transform_);
  }
  transform_->show();
  transform_->raise();
  transform_->activateWindow();
  transform_->transform(input);
}

void WorkbenchMenu::saveChains() {
  const QString path = askSaveFileName(&source_.host(), texts::kSaveChainsCaption);
  if (!path.isEmpty()) saveChainsTo(path);
}

}  // namespace chaingen::ui
