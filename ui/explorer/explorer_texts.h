// Every text of the chain explorer, in one place (the main window's are in
// ui_texts.h).
#pragma once

#include <QString>

namespace chaingen::ui::texts {

// The result list's context menu.
inline const QString kExploreChainAction = QStringLiteral("Разбор цепочки…");
inline const QString kCheckChainAction = QStringLiteral("Проверить цепочку…");
inline const QString kExploreFileLines = QStringLiteral(
    "В списке строки загруженного файла, а не цепочки: разбор доступен после генерации");

// The explorer window.
inline const QString kExplorerCaption = QStringLiteral("Разбор цепочки");
inline const QString kChainLabel = QStringLiteral("&Цепочка:");
inline const QString kCheckButton = QStringLiteral("&Проверить");
inline const QString kLeftmost = QStringLiteral("&Левосторонний");
inline const QString kRightmost = QStringLiteral("П&равосторонний");
inline const QString kVerdictName = QStringLiteral("Результат проверки");
inline const QString kFirstTree = QStringLiteral("П&ервое дерево");
inline const QString kSecondTree = QStringLiteral("&Второе дерево");
inline const QString kStepsName = QStringLiteral("Шаги вывода");
// After the number of trees: the witness tree's steps against the depth limit.
inline const QString kSecondTreeWithin =
    QStringLiteral("; второе дерево: %1, в пределах глубины рекурсии %2");
inline const QString kSecondTreeBeyond =
    QStringLiteral("; второе дерево: %1, больше глубины рекурсии %2");
inline const QString kStepNumber = QStringLiteral("№");
inline const QString kStepRule = QStringLiteral("Правило");
inline const QString kStepForm = QStringLiteral("Сентенциальная форма");
inline const QString kStepMarked = QStringLiteral("%1, заменяется %2 в позиции %3");
inline const QString kTreeName = QStringLiteral("Дерево вывода");
inline const QString kLeftmostDerivation = QStringLiteral("Левосторонний вывод: %1");
inline const QString kRightmostDerivation = QStringLiteral("Правосторонний вывод: %1");
inline const QString kDerivesTo = QStringLiteral(" ⇒ ");
inline const QString kZoomIn = QStringLiteral("Увеличить");
inline const QString kZoomOut = QStringLiteral("Уменьшить");
inline const QString kFitToWindow = QStringLiteral("По размеру &окна");
inline const QString kSaveTree = QStringLiteral("&Сохранить дерево…");
inline const QString kCopyDerivation = QStringLiteral("&Копировать вывод");
inline const QString kClose = QStringLiteral("&Закрыть");
inline const QString kSaveTreeCaption = QStringLiteral("Сохранить дерево");
inline const QString kSaveTreeFilters = QStringLiteral("Рисунок SVG (*.svg);;Рисунок PNG (*.png)");
// The save dialog's suggestion: the chain's text made safe for a file name.
inline const QString kTreeFileName = QStringLiteral("дерево-%1.svg");
inline const QString kEmptyChainFileName = QStringLiteral("пустая");
inline const QString kDifferingLegend =
    QStringLiteral("красным: узлы, в которых второе дерево отличается");
inline const QString kSaveTreeFailed = QStringLiteral("Не удалось записать файл «%1»");
inline const QString kChecking = QStringLiteral("Идёт разбор…");
inline const QString kCheckCancelled = QStringLiteral("Разбор отменён");
// The progress dialog counts the chain's symbols parsed so far.
inline const QString kCheckProgress = QStringLiteral("Разобрано символов цепочки: %1");

}  // namespace chaingen::ui::texts
