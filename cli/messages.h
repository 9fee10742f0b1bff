// Every message of the command line itself, in one place; the grammar's own
// messages come from the core and the loader.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "grammar/core/messages.h"

namespace chaingen::messages {

inline constexpr std::string_view kOneFile = "можно указать только один файл FILE";
inline constexpr std::string_view kNeedsValue = ": нужно значение";
inline constexpr std::string_view kRuleForm = "--rule: нужно LEFT=RIGHT";
inline constexpr std::string_view kEmptySymbolForm =
    "--empty: нужен один символ или пустое значение";
inline constexpr std::string_view kTooManyRules = "можно задать не более 20 правил";
inline constexpr std::string_view kMemoryLimit = "--memory-limit: нужно положительное число МиБ";
inline constexpr std::string_view kUnknownOption = "неизвестный параметр ";
inline constexpr std::string_view kRuleWithFile = "--rule нельзя использовать вместе с FILE";
inline constexpr std::string_view kFormatValue = "--format: нужно text, dot или json";
inline constexpr std::string_view kSecondAlone = "--second задаётся только с --tree";
inline constexpr std::string_view kDotAlone = "--format dot задаётся только с --tree";
inline constexpr std::string_view kJsonAlone =
    "--format json задаётся только с --check, --analyze, --compare, --ambiguous, --transform "
    "или --classify";
inline constexpr std::string_view kStepsAlone = "--steps задаётся только с --transform";
inline constexpr std::string_view kAmbiguousCount = "--ambiguous: нужно положительное число";
inline constexpr std::string_view kNoAmbiguous =
    "Ни у одной цепочки списка нет двух деревьев вывода в пределах глубины рекурсии";
inline constexpr std::string_view kUnboundedAlone = "--unbounded задаётся только с --compare";
inline constexpr std::string_view kFound = "Найдено цепочек: ";
inline constexpr std::string_view kNotUtf8 = ": значение не в кодировке UTF-8";
inline constexpr std::string_view kLineBreak = ": значение содержит перевод строки";
inline constexpr std::string_view kCannotWrite = "не удалось записать результат: ";

// A fault of the grammar from --compare's file: "Вторая грамматика: " and
// the fault.
inline std::string secondGrammar(std::string_view fault) {
  std::string text = "Вторая грамматика: ";
  text.append(fault);
  return text;
}

// One ambiguous chain: "aaa: Деревьев вывода: 2, у двух самых коротких 5 и 5
// шагов" and a line feed.
inline std::string ambiguousLine(std::string_view chain, std::string_view trees, std::int64_t steps,
                                 std::int64_t secondSteps) {
  std::string text(chain);
  text.append(": ");
  text.append(trees);
  text.append(", у двух самых коротких ");
  text.append(std::to_string(steps));
  text.append(" и ");
  text.append(stepsPhrase(std::to_string(secondSteps)));  // "1 и 3 шага"
  text.push_back('\n');
  return text;
}

// "Неоднозначных цепочек: N".
inline std::string ambiguousTotal(std::uint64_t total) {
  return "Неоднозначных цепочек: " + std::to_string(total);
}

// "A и B несовместимы": two options that cannot be given together.
inline std::string incompatible(std::string_view first, std::string_view second) {
  std::string text(first);
  text.append(" и ");
  text.append(second);
  text.append(" несовместимы");
  return text;
}

}  // namespace chaingen::messages
