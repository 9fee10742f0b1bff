// Every message the grammar core can produce, in one place.
#pragma once

#include <string>
#include <string_view>

namespace chaingen::messages {

inline constexpr std::string_view kChainLength = "Длина цепочек должна быть больше 0";
inline constexpr std::string_view kNoNonterminals = "Не заданы нетерминальные символы";
inline constexpr std::string_view kNoTerminals = "Не заданы терминальные символы";
inline constexpr std::string_view kStartSymbol = "Неверно задан целевой символ";
inline constexpr std::string_view kDepth = "Глубина рекурсии должна быть больше 0";
inline constexpr std::string_view kEmptyNotAlone =
    "Пустой символ должен быть единственным символом в правиле";
inline constexpr std::string_view kOutOfMemory = "Out of memory";
inline constexpr std::string_view kCancelled = "Cancelled";
inline constexpr std::string_view kNotDerivable =
    "Цепочка не выводится в пределах заданной длины и глубины рекурсии";

// "Не задан нетерминальный символ" and the left cell in double quotes.
inline std::string unknownNonterminal(std::string_view leftCell) {
  std::string text = "Не задан нетерминальный символ \"";
  text.append(leftCell);
  text.push_back('"');
  return text;
}

// "Не задан символ" and the offending symbol in double quotes.
inline std::string unknownSymbol(std::string_view symbol) {
  std::string text = "Не задан символ \"";
  text.append(symbol);
  text.push_back('"');
  return text;
}

// Verdicts on one chain and the number of its trees.
inline constexpr std::string_view kNotInLanguage = "Цепочка не выводится в этой грамматике";
inline constexpr std::string_view kInfinitelyManyTrees = "Деревьев вывода: бесконечно много";

// "N шаг", "N шага" or "N шагов": the number (decimal digits) with the word
// in the form Russian gives it after that number.
inline std::string stepsPhrase(std::string_view steps) {
  std::string text(steps);
  const int last = steps.empty() ? 0 : steps.back() - '0';
  const int tens = steps.size() < 2 ? 0 : steps[steps.size() - 2] - '0';
  if (tens == 1 || last == 0 || last >= 5) {
    text.append(" шагов");
  } else if (last == 1) {
    text.append(" шаг");
  } else {
    text.append(" шага");
  }
  return text;
}

// "Цепочка выводится за N шагов" ("за 1 шаг", "за 3 шага").
inline std::string derivedIn(std::string_view steps) {
  std::string text = "Цепочка выводится за ";
  text.append(stepsPhrase(steps));
  return text;
}

// "Цепочка выводится за N шагов, но её длина K больше длины цепочек L".
inline std::string derivedButTooLong(std::string_view steps, std::string_view length,
                                     std::string_view maxLength) {
  std::string text = derivedIn(steps);
  text.append(", но её длина ");
  text.append(length);
  text.append(" больше длины цепочек ");
  text.append(maxLength);
  return text;
}

// "Цепочка выводится не менее чем за N шагов, а глубина рекурсии D".
inline std::string derivedButTooDeep(std::string_view steps, std::string_view depth) {
  std::string text = "Цепочка выводится не менее чем за ";
  text.append(stepsPhrase(steps));
  text.append(", а глубина рекурсии ");
  text.append(depth);
  return text;
}

// "Символ «x» не входит в терминальный алфавит".
inline std::string foreignSymbol(std::string_view symbol) {
  std::string text = "Символ «";
  text.append(symbol);
  text.append("» не входит в терминальный алфавит");
  return text;
}

// "Деревьев вывода: K".
inline std::string treeCount(std::string_view count) {
  std::string text = "Деревьев вывода: ";
  text.append(count);
  return text;
}

// "Деревьев вывода: больше K".
inline std::string treeCountMoreThan(std::string_view cap) {
  return treeCount("больше " + std::string(cap));
}

// Findings of the grammar analysis; each but the language's is followed by
// the symbols (in double quotes) or the rules it concerns.
inline constexpr std::string_view kUnreachable = "Недостижимые из целевого символа нетерминалы: ";
inline constexpr std::string_view kUnproductive =
    "Нетерминалы, из которых не выводится ни одна терминальная цепочка: ";
inline constexpr std::string_view kNeverFinishing =
    "Правила, вывод по которым никогда не завершается: ";
inline constexpr std::string_view kNullable = "Нетерминалы, из которых выводится пустая цепочка: ";
inline constexpr std::string_view kCycle =
    "Нетерминалы на цикле цепных или аннулирующих правил (A ⇒+ A), у цепочек из них бесконечно "
    "много деревьев вывода: ";
inline constexpr std::string_view kUnusedTerminals = "Терминалы, которых нет ни в одном правиле: ";
inline constexpr std::string_view kDuplicateRules = "Правила, записанные повторно: ";
inline constexpr std::string_view kNoRules = "Нетерминалы без правил: ";
inline constexpr std::string_view kBothAlphabets =
    "Символы обоих алфавитов, они считаются нетерминалами: ";
inline constexpr std::string_view kIgnoredRules =
    "Правила повторного символа нетерминального алфавита, они не используются: ";
// "Правила после 20-й строки не читаются (N), первое — S → b (строка 21)".
inline constexpr std::string_view kDroppedRulesBefore = "Правила после 20-й строки не читаются (";
inline constexpr std::string_view kDroppedRulesFirst = "), первое — ";
inline constexpr std::string_view kLanguageEmptyBefore = "Язык пуст: из целевого символа ";
inline constexpr std::string_view kLanguageEmptyAfter = " не выводится ни одна цепочка";
inline constexpr std::string_view kLanguageInfinite = "Язык бесконечен";
inline constexpr std::string_view kLanguageFinite = "Язык конечен: ";
inline constexpr std::string_view kAtMost = "не более ";
// "цепочка" after a count ending in 1, 2-4 or the rest; after "не более" the
// genitive forms.
inline constexpr const char* kChainForms[3] = {"цепочка", "цепочки", "цепочек"};
inline constexpr const char* kChainFormsAtMost[3] = {"цепочки", "цепочек", "цепочек"};
inline constexpr std::string_view kCountOverflow = "число цепочек не сосчитано";
inline constexpr std::string_view kMoreThan = "больше ";
inline constexpr std::string_view kLongestOverflow =
    ", самая длинная длиннее 18446744073709551615 символов";
inline constexpr std::string_view kLongestChain = ", самая длинная — ";
inline constexpr std::string_view kLongestLength = ", длина самой длинной — ";
inline constexpr std::string_view kLength = "длина ";
inline constexpr std::string_view kGridRow = "строка ";
inline constexpr std::string_view kGridRows = "строки ";

// The comparison of two grammars.
inline constexpr std::string_view kLanguagesAgree = "Языки совпадают на цепочках длины до ";
inline constexpr std::string_view kLanguagesDiffer = "Языки различаются на цепочках длины до ";
inline constexpr std::string_view kCompareDepth = "Глубина рекурсии: ";
inline constexpr std::string_view kCompareUnbounded = "без ограничения";
inline constexpr std::string_view kCompareAnd = " и ";
inline constexpr std::string_view kInBoth = "Цепочек в обеих грамматиках: ";
inline constexpr std::string_view kOnlyFirst = "Только в первой грамматике: ";
inline constexpr std::string_view kOnlySecond = "Только во второй грамматике: ";

}  // namespace chaingen::messages
