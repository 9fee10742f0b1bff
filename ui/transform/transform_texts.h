// The texts of the transformations window, in one place.
#pragma once

#include <QString>

namespace chaingen::ui::texts {

// Holds the Russian strings that the transformations window shows as captions, button texts,
// verdicts and notes. Where a text contains %1, the window fills it through QString::arg before
// showing it, so a changed wording has to keep the placeholder. Being inline, each constant is one
// object shared by the sources that include it.
inline const QString kTransformCaption = QStringLiteral("Преобразования грамматики");
inline const QString kTransformList = QStringLiteral("Преобразования (отмеченные, по порядку)");
inline const QString kTransformApply = QStringLiteral("Применить");
inline const QString kTransformOriginal = QStringLiteral("Исходная грамматика");
inline const QString kTransformResult = QStringLiteral("Результат");
inline const QString kTransformSteps = QStringLiteral("Шаги");
// The rule arrives as left side, arrow and right side, so S→aB is listed as "− S→aB" under its
// step.
inline const QString kTransformRemoved = QStringLiteral("− %1");
inline const QString kTransformAdded = QStringLiteral("+ %1");
inline const QString kTransformOriginalKind = QStringLiteral("Вид исходной грамматики");
inline const QString kTransformResultKind = QStringLiteral("Вид результата");
inline const QString kTransformOpen = QStringLiteral("Открыть в главном окне");
inline const QString kTransformSave = QStringLiteral("Сохранить…");
inline const QString kTransformCopy = QStringLiteral("Копировать");
inline const QString kTransformClose = QStringLiteral("Закрыть");
inline const QString kTransformWorking = QStringLiteral("Преобразование и проверка языка…");
inline const QString kTransformCancelled = QStringLiteral("Проверка отменена");
inline const QString kTransformNoneChosen = QStringLiteral("Отметьте хотя бы одно преобразование");
// %1 is the check's maxChainLength, so the verdict claims nothing about longer chains.
inline const QString kTransformAgree =
    QStringLiteral("Язык не изменился: цепочки совпадают до длины %1");
// The window adds two lines below it, with the chains found on one side alone.
inline const QString kTransformDiffer =
    QStringLiteral("Ошибка программы: язык изменился! Цепочки различаются до длины %1");
inline const QString kTransformOnlyOriginal = QStringLiteral("Только в исходной: %1");
inline const QString kTransformOnlyResult = QStringLiteral("Только в результате: %1");
// %1 takes the reason that grammarMisfit returned.
inline const QString kTransformMisfit =
    QStringLiteral("В главное окно результат не помещается: %1");
inline const QString kTransformSaveCaption = QStringLiteral("Сохранить результат");
inline const QString kTransformSaveNote = QStringLiteral(
    "В файле нет пустого символа: грамматику с пустым символом не # загружайте с тем же "
    "пустым символом в окне");

}  // namespace chaingen::ui::texts
