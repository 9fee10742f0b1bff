// The texts of the window "Конечные автоматы", in one place.
#pragma once

#include <QString>

namespace chaingen::ui::automata_texts {

// `inline` gives the whole program one object per text; a plain namespace-scope `const` would give
// each source file that includes this header its own copy. `QStringLiteral` lays out the
// characters at compile time, so creating these strings allocates nothing.
inline const QString kTitle = QStringLiteral("Конечные автоматы");
// The trailing "…" marks a command that opens something further, so the entry is kept apart from
// the bare title above.
inline const QString kMenuEntry = QStringLiteral("Конечные автоматы…");
inline const QString kSource = QStringLiteral("Источник:");
inline const QString kSourceGrammar = QStringLiteral("Грамматика главного окна");
inline const QString kSourceRegex = QStringLiteral("Регулярное выражение");
inline const QString kSourceFile = QStringLiteral("Файл автомата");
inline const QString kRegex = QStringLiteral("Выражение:");
// The hint also states the notation, so it has to agree with the parser. The sample describes
// chains of a and b ending in abb: "aabb" fits, "ab" does not. "#" is a language holding one
// chain, the empty one, while "∅" holds none.
inline const QString kRegexHint =
    QStringLiteral("например (a|b)*abb; # — пустая цепочка, ∅ — пустой язык");
inline const QString kOpenFile = QStringLiteral("Открыть файл…");
inline const QString kOpenCaption = QStringLiteral("Открыть файл автомата");
inline const QString kBuild = QStringLiteral("Построить");
inline const QString kConstruction = QStringLiteral("Построение:");
// A text of its own, because the pattern below filled with an empty name would end in a bare
// colon.
inline const QString kNoFile = QStringLiteral("Файл не выбран");
inline const QString kFileName = QStringLiteral("Файл: %1");
inline const QString kBuilding = QStringLiteral("Построение автомата…");
inline const QString kCancelled = QStringLiteral("Построение прервано");
inline const QString kGraphTab = QStringLiteral("Граф");
inline const QString kTableTab = QStringLiteral("Таблица переходов");
inline const QString kStepsTab = QStringLiteral("Шаги");
inline const QString kRunTab = QStringLiteral("Прогон цепочки");
inline const QString kEquivalenceTab = QStringLiteral("Эквивалентность");
inline const QString kAutomaton = QStringLiteral("Граф автомата");
inline const QString kZoomIn = QStringLiteral("Крупнее");
inline const QString kZoomOut = QStringLiteral("Мельче");
inline const QString kFit = QStringLiteral("По размеру окна");
// The noun stands before the number, so it needs no agreement in Russian: "переходов 1" and
// "переходов 5" both read correctly.
inline const QString kNotDrawn =
    QStringLiteral("Автомат слишком велик, чтобы нарисовать его: переходов %1");
inline const QString kNeedsDrawing = QStringLiteral("Автомат не нарисован");
// `QString::arg` fills the lowest-numbered marker first, so values go in as name, states,
// transitions, kind. A complete automaton with 4 states over 2 symbols has 4 × 2 = 8 transitions:
// "Полный ДКА: состояний 4, переходов 8, детерминированный".
inline const QString kSummary = QStringLiteral("%1: состояний %2, переходов %3, %4");
// In lower case, as this and the next word can end a sentence such as the summary.
inline const QString kDeterministic = QStringLiteral("детерминированный");
inline const QString kNondeterministic = QStringLiteral("недетерминированный");
inline const QString kResult = QStringLiteral("Результат:");
inline const QString kStepList = QStringLiteral("Шаги построения");
inline const QString kStepText = QStringLiteral("Пояснение шага");
inline const QString kStepTable = QStringLiteral("Таблица шага");
inline const QString kChain = QStringLiteral("Цепочка:");
inline const QString kRun = QStringLiteral("Прогнать");
inline const QString kBack = QStringLiteral("Назад");
inline const QString kForward = QStringLiteral("Вперёд");
inline const QString kRunTable = QStringLiteral("Шаги прогона");
inline const QString kRead = QStringLiteral("Прочитано");
inline const QString kSymbol = QStringLiteral("Символ");
// Plural, since a nondeterministic automaton can be in several states after the same symbol.
inline const QString kStates = QStringLiteral("Состояния");
inline const QString kAccepted = QStringLiteral("Цепочка допускается: %1");
inline const QString kRejected = QStringLiteral("Цепочка не допускается: %1");
// The order of values matters: `.arg(2).arg(5)` gives "Шаг 2 из 5", and swapping the calls gives
// "Шаг 5 из 2".
inline const QString kRunStep = QStringLiteral("Шаг %1 из %2");
inline const QString kOther = QStringLiteral("Второе описание:");
inline const QString kOtherHint = QStringLiteral("регулярное выражение, или выберите файл");
inline const QString kOtherFile = QStringLiteral("Файл…");
inline const QString kOtherCaption = QStringLiteral("Открыть файл грамматики или автомата");
inline const QString kCompare = QStringLiteral("Сравнить");
inline const QString kSaveAutomaton = QStringLiteral("Сохранить автомат…");
inline const QString kSaveAutomatonCaption = QStringLiteral("Сохранить автомат");
inline const QString kSaveDot = QStringLiteral("Сохранить DOT…");
inline const QString kSaveSvg = QStringLiteral("Сохранить SVG…");
inline const QString kSavePng = QStringLiteral("Сохранить PNG…");
inline const QString kToMainWindow = QStringLiteral("Открыть грамматику в главном окне");
// Quotes the last two entries of `kConstructions` (indexes 10 and 11) by hand; renaming either
// there means changing it here too.
inline const QString kToMainWindowTip =
    QStringLiteral("Выберите построение «Праволинейная грамматика» или «Леволинейная грамматика»");
inline const QString kClose = QStringLiteral("Закрыть");
// One `arg` call does not rescan what it inserts, so a file named "a%1.txt" is shown unchanged; a
// second chained call would replace the marker inside the name.
inline const QString kCannotRead = QStringLiteral("Не удалось прочитать файл «%1»");
inline const QString kCannotWrite = QStringLiteral("Не удалось записать файл «%1»");
inline const QString kError = QStringLiteral("Ошибка");

// The constructions, in the order of `Construction`.
inline const QString kConstructions[] = {
    QStringLiteral("Автомат источника (НКА)"),
    QStringLiteral("Без ε-переходов"),
    QStringLiteral("ДКА (построение подмножеств)"),
    QStringLiteral("Полный ДКА"),
    QStringLiteral("Минимальный ДКА (классы по раундам)"),
    QStringLiteral("Минимальный ДКА (алгоритм Хопкрофта)"),
    QStringLiteral("ДКА по выражению (followpos)"),
    QStringLiteral("Дополнение"),
    QStringLiteral("Обращение"),
    QStringLiteral("Регулярное выражение (исключение состояний)"),
    QStringLiteral("Праволинейная грамматика"),
    QStringLiteral("Леволинейная грамматика"),
};

}  // namespace chaingen::ui::automata_texts
