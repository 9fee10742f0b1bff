// Every text that the window shows, in one place.
//
// The program's own interface text is Russian. The captions that stand in for
// the platform's dialogs and default error box ("Error", the file filter, the
// integer conversion's complaint) are English, as the platform's own are.
#pragma once

#include <QString>

namespace chaingen::ui::texts {

// The window.
inline const QString kFormCaption = QStringLiteral("Лабораторная работа №1");

// Labels.
inline const QString kNonterminalsLabel = QStringLiteral("Нетерминальный алфавит");
inline const QString kTerminalsLabel = QStringLiteral("Терминальный алфавит");
inline const QString kStartSymbolLabel = QStringLiteral("Целевой символ");
inline const QString kTitleLabel = QStringLiteral("Генерация цепочек языка");
inline const QString kRulesLabel = QStringLiteral("Правила");
inline const QString kChainLengthLabel = QStringLiteral("Длина цепочек");
inline const QString kChainCountCaption = QStringLiteral("Цепочек");
// Text rather than a number, so a count that replaces it has to be formatted first.
inline const QString kInitialChainCount = QStringLiteral("0");
inline const QString kDepthLabel = QStringLiteral("Глубина рекурсии");
inline const QString kEmptySymbolLabel = QStringLiteral("Пустой символ");
inline const QString kAuthorLabel = QStringLiteral("Выполнил Тревамил");

// The result list's name for a screen reader.
inline const QString kResultListName = QStringLiteral("Цепочки");

// Buttons.
inline const QString kLoadButton = QStringLiteral("Загрузить язык");
inline const QString kLeftmostButton = QStringLiteral("Левосторонний вывод");
inline const QString kRightmostButton = QStringLiteral("Правосторонний вывод");
inline const QString kExitButton = QStringLiteral("Выход");

// The rule grid's header row.
inline const QString kGridNonterminal = QStringLiteral("Нетерминал");
// The leading space belongs to the string; a comparison with the bare word would fail.
inline const QString kGridRightSide = QStringLiteral(" Вывод");

// The progress dialog of a long run.
inline const QString kProgressCaption = QStringLiteral("Генерация цепочек");
// The number follows a colon, so the Russian noun keeps one form for every count: 1, 2 and 5 all
// read correctly. The other count lines built this way rely on the same thing.
inline const QString kProgressFound = QStringLiteral("Найдено цепочек: %1");
inline const QString kProgressCancel = QStringLiteral("Отмена");

// The context menu of the rule grid and the result list, and the windows and
// dialogs it opens.
inline const QString kMenuAnalyze = QStringLiteral("Анализ грамматики…");
inline const QString kMenuCompare = QStringLiteral("Сравнить с грамматикой из файла…");
inline const QString kMenuTransform = QStringLiteral("Преобразовать грамматику…");
inline const QString kMenuSaveGrammar = QStringLiteral("Сохранить грамматику…");
inline const QString kMenuSaveChains = QStringLiteral("Сохранить цепочки…");
inline const QString kMenuCopy = QStringLiteral("Копировать");
inline const QString kMenuSelectAll = QStringLiteral("Выделить все");

inline const QString kSaveGrammarCaption = QStringLiteral("Сохранить грамматику");
// The two literals are joined as they stand, so the space that ends the first one separates the
// sentences. The note tells the user which three settings will not come back when the file is
// loaded.
inline const QString kSaveGrammarNote = QStringLiteral(
    "В файл записываются нетерминальный и терминальный алфавиты, целевой символ и правила. "
    "Пустой символ, длина цепочек и глубина рекурсии в формате файла не хранятся.");
inline const QString kSaveChainsCaption = QStringLiteral("Сохранить цепочки");
inline const QString kCompareOpenCaption = QStringLiteral("Сравнить с грамматикой из файла");

inline const QString kAnalysisCaption = QStringLiteral("Анализ грамматики");
inline const QString kAnalysisDiagnostics = QStringLiteral("Замечания");
inline const QString kAnalysisNoDiagnostics = QStringLiteral("Замечаний нет");
inline const QString kAnalysisChart = QStringLiteral("Цепочек по длине (последняя генерация)");
// This and the next text explain a missing chart for different reasons.
// `ResultListModel::chains()` is null both before a run and after a file is loaded, so null alone
// does not decide between them.
inline const QString kAnalysisNoRun = QStringLiteral("Генерации ещё не было");
inline const QString kAnalysisFileLines = QStringLiteral(
    "Список главного окна показывает строки загруженного файла, а не цепочки генерации");
inline const QString kChartLength = QStringLiteral("Длина");
inline const QString kChartLogScale = QStringLiteral("Логарифмическая шкала");
inline const QString kChartLinearScale = QStringLiteral("Линейная шкала");
// In Qt button and label texts the ampersand underlines the next letter and makes it the Alt
// shortcut. The same words above have none, for places where the sign would be drawn as it is.
inline const QString kChartLogSwitch = QStringLiteral("&Логарифмическая шкала");
// Length first, then the count: length 5 with 12 chains reads "длина 5: 12".
inline const QString kChartBar = QStringLiteral("длина %1: %2");
inline const QString kAnalysisFindAmbiguous = QStringLiteral("Найти неоднозначные цепочки");
inline const QString kAnalysisClose = QStringLiteral("Закрыть");
inline const QString kAnalysisWorking = QStringLiteral("Анализ…");
inline const QString kAnalysisCancelled = QStringLiteral("Анализ отменён");
inline const QString kAnalysisAmbiguous = QStringLiteral("Неоднозначные цепочки");
inline const QString kAmbiguousWorking = QStringLiteral("Поиск…");
inline const QString kAmbiguousCancelled = QStringLiteral("Поиск отменён");
// Claims no more than was searched: the chains in the list, within the recursion depth. It does
// not say that the grammar is unambiguous.
inline const QString kAmbiguousNone = QStringLiteral(
    "Ни у одной цепочки из списка нет двух деревьев вывода в пределах глубины рекурсии");
inline const QString kAmbiguousFound = QStringLiteral("Неоднозначных цепочек: %1");
// Goes with the total above when the list is cut short, so the user does not take the shown part
// for the whole.
inline const QString kAmbiguousFirst = QStringLiteral("(показаны первые %1)");
// The chain is %1 and comes from the grammar, so it may itself hold a percent sign and a digit.
// Filling all three markers in one `arg` call keeps such text from being taken for a marker.
inline const QString kAmbiguousChain = QStringLiteral("%1 — деревья вывода за %2 и %3");

inline const QString kCompareCaption = QStringLiteral("Сравнение грамматик");
inline const QString kCompareClose = QStringLiteral("Закрыть");
inline const QString kCompareGrammars =
    QStringLiteral("Первая грамматика — грамматика окна, вторая — из файла «%1».");
inline const QString kCompareFirstGrammar = QStringLiteral("Первая грамматика");
inline const QString kCompareSecondGrammar = QStringLiteral("Вторая грамматика");
inline const QString kCompareUnbounded = QStringLiteral("Без ограничения глубины");
inline const QString kCompareAgain = QStringLiteral("Сравнить снова");
inline const QString kCompareWorking = QStringLiteral("Сравнение…");
inline const QString kCompareCancelled = QStringLiteral("Сравнение отменено");
// Agreement is stated only up to the given length: with 5, chains of 6 symbols may still differ.
inline const QString kCompareAgree = QStringLiteral("Языки совпадают на цепочках длины до %1");
inline const QString kCompareDiffer = QStringLiteral("Языки различаются на цепочках длины до %1");
inline const QString kCompareInBoth = QStringLiteral("Цепочек в обеих грамматиках: %1");
inline const QString kCompareCounts = QStringLiteral("Цепочки двух грамматик");
inline const QString kCompareFirst = QStringLiteral("Первая");
inline const QString kCompareSecond = QStringLiteral("Вторая");
inline const QString kCompareDepth = QStringLiteral("Глубина рекурсии");
inline const QString kCompareChains = QStringLiteral("Цепочек");
inline const QString kCompareOnlyHere = QStringLiteral("Только в этой");
inline const QString kCompareUnboundedDepth =
    QStringLiteral("без ограничения (хватает глубины %1)");
inline const QString kCompareShortestFirst = QStringLiteral("Только в первой (кратчайшие)");
inline const QString kCompareShortestSecond = QStringLiteral("Только во второй (кратчайшие)");
// Takes the number left over, not the total: 25 chains with 20 shown give "… и ещё 5".
inline const QString kCompareMore = QStringLiteral("… и ещё %1");
// With chained `arg` calls a file named "a%2.txt" would have the fault's text put inside its name,
// since the second call replaces each %2 it finds. The overload that takes both strings at once
// replaces them in a single pass.
inline const QString kCompareSecondFault = QStringLiteral("Грамматика из файла «%1»: %2");

// The line each new window shows about the grammar it works on.
inline const QString kGrammarCaption = QStringLiteral("Грамматика");
// Four markers filled by number; length and depth are %3 and %4, so they must be passed last.
inline const QString kGrammarLine = QStringLiteral("%1: %2; длина %3, глубина %4");
inline const QString kGrammarOutOfDate =
    QStringLiteral("В главном окне теперь другая грамматика; здесь показана прежняя.");
inline const QString kGrammarTake = QStringLiteral("Взять новую грамматику");

// Why a grammar cannot go into the main window's fields and grid.
inline const QString kMisfitRules = QStringLiteral(
    "правил в ней %1, а в таблице главного окна %2 строк. Сохраните её кнопкой «Сохранить…»: "
    "из файла все правила читает chaingen-cli с --all-rules, а «Загрузить язык» — только "
    "первые %2");

// Long work of the analysis and comparison windows.
inline const QString kJobCaption = QStringLiteral("Выполнение");
// Same wording as the progress dialog's line, but a separate constant, so a change to one does not
// reach the other.
inline const QString kJobWorking = QStringLiteral("Найдено цепочек: %1");

// The faults of the windows the main window opens: one caption, symbols and
// file names in «».
inline const QString kFaultCaption = QStringLiteral("Ошибка");
// The message comes first and the file or symbol it concerns second; the guillemets are supplied
// here, so the second argument should come without them.
inline const QString kFileFault = QStringLiteral("%1 «%2»");
// The variant for a fault tied to a line; the number is %2 here, which moves the message to %3,
// unlike the form without a line.
inline const QString kCompareSecondLineFault =
    QStringLiteral("Грамматика из файла «%1», строка %2: %3");
inline const QString kCannotWrite = QStringLiteral("Не удалось записать файл «%1»");

// The platform's texts.
inline const QString kErrorCaption = QStringLiteral("Error");
// Qt's file dialogs read the patterns inside the parentheses, so that part decides which files are
// listed and is not mere wording.
inline const QString kTextFilesFilter = QStringLiteral("Text files (*.txt)");
// Quotes the rejected input as typed, in straight quotes rather than the guillemets of the Russian
// messages.
inline const QString kNotAnInteger = QStringLiteral("'%1' is not a valid integer value");

// The font the form was designed with; the system's sans-serif stands in
// where it is not installed.
inline const QString kFormFontFamily = QStringLiteral("MS Sans Serif");

}  // namespace chaingen::ui::texts
