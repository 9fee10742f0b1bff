// The texts of the "Синтаксический анализ" window, in one place.
#pragma once

#include <QString>

namespace chaingen::ui::parsing_texts {

// inline makes these one object per name for the whole program, however many files include the
// header.
inline const QString kTitle = QStringLiteral("Синтаксический анализ");
inline const QString kMenuEntry = QStringLiteral("Синтаксический анализ…");
// Serves both as the tab's caption and as the name passed to makeTable(); kLl1Tab and kTraceTab do
// the same.
inline const QString kFirstFollowTab = QStringLiteral("FIRST и FOLLOW");
inline const QString kLl1Tab = QStringLiteral("LL(1)");
inline const QString kLrTab = QStringLiteral("LR-автомат");
inline const QString kTraceTab = QStringLiteral("Разбор цепочки");
inline const QString kNonterminal = QStringLiteral("Нетерминал");
inline const QString kNullable = QStringLiteral("Пустая цепочка");
inline const QString kYes = QStringLiteral("да");
inline const QString kNo = QStringLiteral("нет");
inline const QString kIsLl1 = QStringLiteral("Грамматика LL(1)");
// %1 is the number of conflicts. The window appends a line for each conflict, beginning with its
// own line break, so the text ends without one.
inline const QString kLl1Conflicts = QStringLiteral("Конфликты LL(1): %1");
inline const QString kKind = QStringLiteral("Вид таблицы:");
inline const QString kZoomIn = QStringLiteral("Крупнее");
inline const QString kZoomOut = QStringLiteral("Мельче");
inline const QString kFit = QStringLiteral("По размеру окна");
// Both the button's text and the title of the file dialog it opens; kSavePng likewise.
inline const QString kSaveSvg = QStringLiteral("Сохранить SVG…");
inline const QString kSavePng = QStringLiteral("Сохранить PNG…");
inline const QString kStates = QStringLiteral("Состояния");
// %1 is the state's index, counted from 0 as in the ACTION and GOTO table.
inline const QString kState = QStringLiteral("Состояние %1");
inline const QString kAutomaton = QStringLiteral("Граф автомата");
inline const QString kItems = QStringLiteral("Пункты состояния");
inline const QString kActionGoto = QStringLiteral("Таблица ACTION и GOTO");
inline const QString kConflicts = QStringLiteral("Конфликты");
// %1 is the kind of conflict, %2 the rules it reduces by.
inline const QString kCellConflict = QStringLiteral("Конфликт %1, правила %2");
inline const QString kNoConflicts = QStringLiteral("Конфликтов нет");
// %1 is the table's kind, %2 its states, %3 its conflicts. The values are put in one after
// another, the lowest marker first, so the numbers must keep these meanings even if the words are
// reordered. A reason may follow after a semicolon, hence no full stop.
inline const QString kStateCount = QStringLiteral("%1: состояний %2, конфликтов %3");
inline const QString kChain = QStringLiteral("Цепочка:");
inline const QString kParser = QStringLiteral("Анализатор:");
inline const QString kParse = QStringLiteral("Разобрать");
inline const QString kBack = QStringLiteral("Назад");
inline const QString kForward = QStringLiteral("Вперёд");
inline const QString kOpenTree = QStringLiteral("Открыть дерево");
inline const QString kTreeTitle = QStringLiteral("Дерево разбора");
inline const QString kStack = QStringLiteral("Стек");
inline const QString kInput = QStringLiteral("Вход");
inline const QString kAction = QStringLiteral("Действие");
inline const QString kAccepted = QStringLiteral("Цепочка принята");
inline const QString kRejected = QStringLiteral("Цепочка отвергнута");
// %1 is the name of the chosen parser.
inline const QString kHasConflicts =
    QStringLiteral("В таблице %1 есть конфликты, разбор не выполняется");
// Used alone as the drawing buttons' tooltip and after a semicolon in the status line, as is
// kDrawingCancelled.
inline const QString kLayoutFailed = QStringLiteral("Не удалось разместить граф автомата");
inline const QString kLayingOut = QStringLiteral("Размещение графа автомата…");
inline const QString kDrawingCancelled = QStringLiteral("Рисование графа отменено");
inline const QString kNotDrawnYet = QStringLiteral("Граф автомата ещё не нарисован");
inline const QString kClose = QStringLiteral("Закрыть");
inline const QString kTabs = QStringLiteral("Разделы синтаксического анализа");
inline const QString kCannotSave = QStringLiteral("Не удалось записать файл «%1»");
inline const QString kBuilding = QStringLiteral("Построено состояний: %1");
inline const QString kCancelled = QStringLiteral("Построение прервано");
// %1 counts transitions, not states.
inline const QString kTooLargeToDraw =
    QStringLiteral("Автомат слишком велик, чтобы нарисовать его: переходов %1");
// Where (the state and, but for LR(0), the lookahead), the kind, the rules,
// the path and the chain.
inline const QString kConflictLine = QStringLiteral("%1: %2, правила %3; путь «%4»%5");

}  // namespace chaingen::ui::parsing_texts
