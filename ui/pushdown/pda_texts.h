// The texts of the "Автоматы с магазинной памятью" window, in one place.
#pragma once

#include <QString>

namespace chaingen::ui::pda_texts {

// Declared inline, so every source that includes this header shares one object per string. This
// one serves as the window title, the accessible name of the tabs, the caption given to the
// background job and the title of the fallback error box.
inline const QString kTitle = QStringLiteral("Автоматы с магазинной памятью");
inline const QString kMenuEntry = QStringLiteral("Автоматы с магазинной памятью…");
inline const QString kTopDown = QStringLiteral("Нисходящий по грамматике");
inline const QString kBottomUp = QStringLiteral("Восходящий по грамматике");
inline const QString kOpen = QStringLiteral("Открыть автомат…");
inline const QString kSave = QStringLiteral("Сохранить автомат…");
inline const QString kToEmptyStack = QStringLiteral("К допуску пустым магазином");
inline const QString kToFinalState = QStringLiteral("К допуску заключительным состоянием");
// Qt splits the filters at ";;" and offers the first one initially. The open and save dialogs
// share this string.
inline const QString kFileFilter =
    QStringLiteral("Магазинные автоматы (*.pda *.txt);;Все файлы (*)");
inline const QString kTransitionsTab = QStringLiteral("Переходы");
inline const QString kGraphTab = QStringLiteral("Граф автомата");
inline const QString kRunTab = QStringLiteral("Работа на цепочке");
inline const QString kFrom = QStringLiteral("Состояние");
inline const QString kRead = QStringLiteral("Вход");
inline const QString kPop = QStringLiteral("Магазин");
inline const QString kTo = QStringLiteral("Новое состояние");
inline const QString kPush = QStringLiteral("Запись в магазин");
inline const QString kOrigin = QStringLiteral("Откуда");
inline const QString kNoAutomaton =
    QStringLiteral("Автомата нет: постройте его по грамматике или откройте файл");
// The markers are filled in order: number of states, number of transitions, one of the two phrases
// below, and the first line of the determinism description. With 3 states and 7 transitions it
// begins "Состояний: 3, переходов: 7".
inline const QString kSummary = QStringLiteral("Состояний: %1, переходов: %2; допуск %3; %4");
inline const QString kByEmptyStack = QStringLiteral("пустым магазином");
inline const QString kByFinalState = QStringLiteral("заключительным состоянием");
inline const QString kChain = QStringLiteral("Цепочка:");
inline const QString kRun = QStringLiteral("Запустить");
inline const QString kBack = QStringLiteral("Назад");
inline const QString kForward = QStringLiteral("Вперёд");
inline const QString kStack = QStringLiteral("Магазин (вершина сверху)");
// The chain is cut at the configuration's position: "aab" at position 1 shows «a» as read and «ab»
// as left.
inline const QString kInput = QStringLiteral("Прочитано: «%1», осталось: «%2»");
// Used for step 0 alone, which no move leads to; later steps use kStepMove, whose third marker
// takes the move.
inline const QString kStep = QStringLiteral("Такт %1 из %2");
inline const QString kStepMove = QStringLiteral("Такт %1 из %2: %3");
inline const QString kRunning = QStringLiteral("Исследовано конфигураций: %1");
inline const QString kCancelled = QStringLiteral("Прервано");
inline const QString kTooLargeToDraw =
    QStringLiteral("Автомат слишком велик, чтобы нарисовать его: переходов %1");
inline const QString kLayoutFailed = QStringLiteral("Не удалось разместить граф автомата");
inline const QString kCannotSave = QStringLiteral("Не удалось записать файл «%1»");
inline const QString kCannotOpen = QStringLiteral("Не удалось открыть файл «%1»");

}  // namespace chaingen::ui::pda_texts
