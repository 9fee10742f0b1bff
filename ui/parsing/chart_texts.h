// The texts of the tabs "CYK", "Эрли" and "Предшествование", in one place.
#pragma once

#include <QString>

namespace chaingen::ui::chart_texts {

// Inline variables: the files that include this header share one string object per name.
inline const QString kCykTab = QStringLiteral("CYK");
inline const QString kEarleyTab = QStringLiteral("Эрли");
inline const QString kPrecedenceTab = QStringLiteral("Предшествование");
inline const QString kFill = QStringLiteral("Заполнить");
inline const QString kBuild = QStringLiteral("Построить");
inline const QString kBack = QStringLiteral("Назад");
inline const QString kForward = QStringLiteral("Вперёд");
inline const QString kAll = QStringLiteral("Все клетки");
inline const QString kOpenTree = QStringLiteral("Открыть дерево");
inline const QString kConversion = QStringLiteral("Нормальная форма Хомского");
inline const QString kTriangle = QStringLiteral("Таблица CYK");
inline const QString kCellWays = QStringLiteral("Клетка");
// First and last position of a part of the chain, counted from 1, both included. The CYK tab turns
// a part from 0 up to but excluding 3 into "(1, 3)".
inline const QString kCellName = QStringLiteral("(%1, %2)");
inline const QString kCellDescription = QStringLiteral("Клетка (%1, %2): %3");
inline const QString kEmptyCell = QStringLiteral("∅");
inline const QString kSelectedCell = QStringLiteral("выбранная клетка");
inline const QString kSourceCell = QStringLiteral("клетка, из которой получен выбранный способ");
// The CYK tab puts the verdict after this text, separated by a full stop, so it has none of its
// own.
inline const QString kFilled = QStringLiteral("Заполнено клеток: %1 из %2");
// `%1` takes a string: either the plain number or `kManyTrees`.
inline const QString kDerived =
    QStringLiteral("Цепочка выводится; деревьев в нормальной форме: %1");
// Used when the tree count has reached its ceiling, where the exact number is no longer known.
inline const QString kManyTrees = QStringLiteral("не меньше %1");
inline const QString kNotDerived = QStringLiteral("Цепочка не выводится");
// The position is counted from 1, while the table's index counts from 0: index 2 is shown as 3.
inline const QString kForeign =
    QStringLiteral("Символ «%1» (позиция %2) не входит в алфавит терминалов");
// Added to the verdict of a derived chain when its tree could not be mapped back to the original
// rules.
inline const QString kTreeOfNormalForm =
    QStringLiteral("Дерево — в нормальной форме: преобразование изменило правила");
// Shown when either the conversion or the table did not run to its end.
inline const QString kStopped = QStringLiteral("Построение прервано");
inline const QString kProgress = QStringLiteral("Обработано символов: %1");
// The CYK table fills its rows bottom up: the single symbols' row first.
inline const QString kRowsProgress = QStringLiteral("Заполнено строк таблицы: %1 из %2");
inline const QString kSets = QStringLiteral("Множества ситуаций");
// The number of items is the second argument here but the third in `kSetAfter`, which has the
// symbol before it: the two are not interchangeable.
inline const QString kSetName = QStringLiteral("%1: ситуаций %2");
inline const QString kSetAfter = QStringLiteral("%1 (после «%2»): ситуаций %3");
inline const QString kItems = QStringLiteral("Ситуации множества");
inline const QString kItem = QStringLiteral("Ситуация");
inline const QString kOrigin = QStringLiteral("Откуда");
inline const QString kKind = QStringLiteral("Вид:");
inline const QString kSimple = QStringLiteral("Простое предшествование");
inline const QString kOperator = QStringLiteral("Операторное предшествование");
inline const QString kSetsTable = QStringLiteral("Множества символов");
inline const QString kNonterminal = QStringLiteral("Нетерминал");
inline const QString kMatrix = QStringLiteral("Матрица предшествования");
// Two numeric functions that stand in for the matrix: comparing their values gives the relation of
// a pair.
inline const QString kFunctions = QStringLiteral("Функции предшествования");
// The cycle is the reason: going round it, a value would have to be greater than itself.
inline const QString kNoFunctions = QStringLiteral("Функций предшествования нет: цикл %1");
inline const QString kConflictsCount = QStringLiteral("Конфликты: %1");
inline const QString kNoConflicts = QStringLiteral("Конфликтов нет");
inline const QString kIsSimple = QStringLiteral("Грамматика простого предшествования");
// Ends in a colon, so the reasons are expected after it.
inline const QString kNotSimple = QStringLiteral("Грамматика не простого предшествования:");
inline const QString kIsOperator = QStringLiteral("Грамматика операторного предшествования");
// A different verdict from `kNotOperator`: an operator grammar has no two adjacent nonterminals in
// a right-hand side, and without that the operator relations are not defined.
inline const QString kNotOperatorGrammar = QStringLiteral("Грамматика не операторная: %1");
inline const QString kNotOperator = QStringLiteral("Грамматика не операторного предшествования");
inline const QString kParse = QStringLiteral("Разобрать");
inline const QString kTrace = QStringLiteral("Разбор");
inline const QString kStack = QStringLiteral("Стек");
inline const QString kRelation = QStringLiteral("Отношение");
inline const QString kInput = QStringLiteral("Вход");
inline const QString kAction = QStringLiteral("Действие");
inline const QString kAccepted = QStringLiteral("Цепочка принята");
inline const QString kRejected = QStringLiteral("Цепочка отвергнута");
// Stands for the trace when the grammar does not have the chosen kind of precedence.
inline const QString kCannotTrace =
    QStringLiteral("Грамматика не того предшествования, разбор не выполняется");

}  // namespace chaingen::ui::chart_texts
