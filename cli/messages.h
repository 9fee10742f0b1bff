// Every message of the command line itself, in one place; the grammar's own
// messages come from the core and the loader.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "grammar/core/messages.h"
#include "grammar_file/grammar_file.h"

namespace chaingen::messages {

inline constexpr std::string_view kNeedsValue = ": нужно значение";
inline constexpr std::string_view kRuleForm = "--rule: нужно LEFT=RIGHT";
inline constexpr std::string_view kEmptySymbolForm =
    "--empty: нужен один символ или пустое значение";
inline constexpr std::string_view kTooManyRules =
    "можно задать не более 20 правил; все правила читаются с --all-rules";
inline constexpr std::string_view kMemoryLimit = "--memory-limit: нужно положительное число МиБ";
inline constexpr std::string_view kUnknownOption = "неизвестный параметр ";
inline constexpr std::string_view kMoreHelp = "Подробнее: chaingen-cli --help";
inline constexpr std::string_view kRuleWithFile = "--rule нельзя использовать вместе с FILE";
inline constexpr std::string_view kFormatValue = "--format: нужно text, dot или json";
inline constexpr std::string_view kDotAlone =
    "--format dot задаётся только с --tree, --lr или задачами, выводящими автомат";
inline constexpr std::string_view kPdaConstruction = "--to-pda: нужно top-down или bottom-up";
inline constexpr std::string_view kMaxSteps = "--max-steps: нужно целое число больше 0";
inline constexpr std::string_view kPdaWithGrammar =
    "--pda задаёт автомат вместо грамматики: без FILE, --rule, --automaton и --regex";
inline constexpr std::string_view kLrKind = "--lr: нужно lr0, slr1, lalr1 или lr1";
inline constexpr std::string_view kParserName =
    "--parser: нужно ll1, lr0, slr1, lalr1, lr1, cyk, earley, precedence или operator-precedence";
inline constexpr std::string_view kAmbiguousCount = "--ambiguous: нужно положительное число";
inline constexpr std::string_view kNoAmbiguous =
    "Ни у одной цепочки списка нет двух деревьев вывода в пределах глубины рекурсии";
inline constexpr std::string_view kFound = "Найдено цепочек: ";
inline constexpr std::string_view kNotUtf8 = ": значение не в кодировке UTF-8";
inline constexpr std::string_view kLineBreak = ": значение содержит перевод строки";
inline constexpr std::string_view kCannotWrite = "не удалось записать результат: ";
inline constexpr std::string_view kTwoSources = "--automaton и --regex нельзя задать вместе";
inline constexpr std::string_view kSourceWithGrammar =
    "--automaton и --regex заменяют грамматику: FILE и --rule с ними не задаются";
inline constexpr std::string_view kNotForAutomaton =
    "с --automaton и --regex задаются задачи автоматов, список цепочек, --count, --by-length и "
    "--compare";

// The parts one after another.
inline std::string joined(std::initializer_list<std::string_view> parts) {
  std::string text;
  for (std::string_view part : parts) text.append(part);
  return text;
}

// "можно указать только один файл FILE, а заданы «a.txt» и «b.txt»".
inline std::string oneFile(std::string_view first, std::string_view second) {
  return joined({"можно указать только один файл FILE, а заданы «", first, "» и «", second, "»"});
}

// "параметр --check задан дважды".
inline std::string repeated(std::string_view option) {
  return joined({"параметр ", option, " задан дважды"});
}

// "--depth: значение слишком велико, наибольшее 2147483647".
inline std::string tooLarge(std::string_view option, std::uint64_t largest) {
  return joined({option, ": значение слишком велико, наибольшее ", std::to_string(largest)});
}

// "--second задаётся только с --tree"; `others` is one option or a list
// such as "--check, --analyze или --compare".
inline std::string onlyWith(std::string_view option, std::string_view others) {
  return joined({option, " задаётся только с ", others});
}

// The warning for a grammar file whose rule lines go past the 20th:
// "chaingen-cli: «g.txt», строка 22: правило «S=b» и следующие не прочитаны,
// читаются только первые 20 правил; все правила читаются с --all-rules".
inline std::string droppedRules(std::string_view file, std::size_t line, std::string_view rule) {
  return joined({"chaingen-cli: «", file, "», строка ", std::to_string(line), ": правило «", rule,
                 "» и следующие не прочитаны, читаются только первые 20 правил; все правила "
                 "читаются с --all-rules"});
}

// The warning for a grammar file whose text a NUL byte ended early:
// "chaingen-cli: «g.txt», строка 6: нулевой байт обрывает текст файла, дальше
// ничего не прочитано".
inline std::string nulCut(std::string_view file, std::size_t line) {
  return joined({"chaingen-cli: «", file, "», строка ", std::to_string(line),
                 ": нулевой байт обрывает текст файла, дальше ничего не прочитано"});
}

// Why a file graded as a grammar is not a grammar text, or "" when it is one.
inline std::string notText(TextShape shape, std::size_t nulLine, std::size_t controlLine) {
  switch (shape) {
    case TextShape::kText:
      break;
    case TextShape::kEmpty:
      return "Файл пуст";
    case TextShape::kUtf16:
      return "Файл в кодировке UTF-16, а читаются UTF-8 и Windows-1251";
    case TextShape::kBinary:
      if (nulLine != 0) {
        return joined({"Нулевой байт в строке ", std::to_string(nulLine),
                       " обрывает текст файла, дальше ничего не прочитано"});
      }
      return joined({"Файл не текстовый: управляющий байт в строке ", std::to_string(controlLine)});
  }
  return {};
}

// What a transformation's written result needs to load back as it is:
// "chaingen-cli: результат загружается обратно с --empty λ --all-rules".
inline std::string reloadWith(std::string_view options) {
  return joined({"chaingen-cli: результат загружается обратно с ", options});
}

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
