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

}  // namespace chaingen::messages
