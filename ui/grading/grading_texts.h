// Every text of the chain-check window and of the comparison window's
// sampling line, in one place.
#pragma once

#include <QString>

namespace chaingen::ui::texts {

// The result list's context menu entry and its file dialog.
inline const QString kCheckFileAction = QStringLiteral("Проверить цепочки из файла…");
inline const QString kCheckFileOpenCaption = QStringLiteral("Проверить цепочки из файла");
// QFileDialog separates name filters with ";;" and takes the patterns from the parentheses, so
// both must survive a rewording.
inline const QString kCheckFileFilter = QStringLiteral("Text files (*.txt);;All files (*)");

// The window.
inline const QString kCheckFileCaption = QStringLiteral("Проверка цепочек из файла");
// `%1` receives the file name without its folder, whereas the two fault texts below get the path
// as given.
inline const QString kCheckFileOf = QStringLiteral("Цепочки из файла %1");
inline const QString kCheckFileWorking = QStringLiteral("Проверено цепочек: %1");
inline const QString kCheckFileCancelled = QStringLiteral("Проверка отменена");
inline const QString kCheckFileNotRegular =
    QStringLiteral("Цепочки можно загрузить только из обычного файла: %1");
inline const QString kCheckFileCannotOpen = QStringLiteral("Cannot open file %1");
inline const QString kCheckFileTable = QStringLiteral("Цепочки и итоги проверки");
// "&" marks the Alt letter, which moves the focus to the filter through the label's buddy. It
// should differ from the letter of `kCheckFileExplore`, or the shortcut becomes ambiguous.
inline const QString kCheckFileFilterLabel = QStringLiteral("&Показать:");
inline const QString kCheckFileAll = QStringLiteral("все цепочки");
inline const QString kCheckFileExplore = QStringLiteral("&Разбор цепочки…");
inline const QString kCheckFileClose = QStringLiteral("Закрыть");
inline const QString kCheckFileCounts = QStringLiteral("Итоги");
inline const QString kCheckFileLine = QStringLiteral("Строка");
inline const QString kCheckFileChain = QStringLiteral("Цепочка");
inline const QString kCheckFileVerdict = QStringLiteral("Итог проверки");
// Opens the counts line; kinds with a nonzero count follow it, joined by " · ".
inline const QString kCheckFileTotal = QStringLiteral("Всего цепочек: %1");
// The verdict cell of a single line, while `kKindNotUtf8` names the whole group in the filter and
// the counts.
inline const QString kCheckFileNotUtf8 = QStringLiteral("Строка не в кодировке UTF-8");
// Reported once the rows finished so far are in the table, so it speaks of the whole file and not
// of one line.
inline const QString kCheckFileOutOfMemory =
    QStringLiteral("Не хватило памяти: файл слишком велик, чтобы проверить его целиком");
inline const QString kCheckFileExploreNotUtf8 =
    QStringLiteral("Строка не в кодировке UTF-8: её нельзя разобрать");

// The kinds of verdict, as the filter and the counts name them.
inline const QString kKindListed = QStringLiteral("входят в список");
// In lower case because the counts line puts these names mid-sentence, each followed by a colon
// and its number.
inline const QString kKindTooLong = QStringLiteral("длиннее длины цепочек");
inline const QString kKindTooDeep = QStringLiteral("глубже глубины рекурсии");
inline const QString kKindNotDerivable = QStringLiteral("не выводятся");
inline const QString kKindForeign = QStringLiteral("с символом не из алфавита");
inline const QString kKindNotUtf8 = QStringLiteral("не в UTF-8");
inline const QString kKindOutOfMemory = QStringLiteral("не хватило памяти");

// The comparison window's sampling.
inline const QString kCompareSample = QStringLiteral("&Случайные цепочки за пределом перечисления");
inline const QString kCompareSampleLength = QStringLiteral("до длины");
inline const QString kCompareSampleCount = QStringLiteral("по");
// The leading space is part of the text and keeps it apart from whatever it is appended to.
inline const QString kCompareSampleCountSuffix = QStringLiteral(" на длину");
inline const QString kCompareSampling = QStringLiteral("Случайные цепочки");

}  // namespace chaingen::ui::texts
