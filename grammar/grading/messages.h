// Every message of checking many chains, sampling and grading, in one place.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace chaingen::messages {

inline constexpr std::string_view kTooManyPaths =
    "Слишком много путей по циклам цепных и аннулирующих правил, чтобы сосчитать деревья вывода";
inline constexpr std::string_view kTreeCountRange =
    "Деревьев вывода больше, чем можно сосчитать в числах с плавающей точкой";

// "Цепочек длины N нет".
inline std::string noChainOfLength(std::int64_t length) {
  return "Цепочек длины " + std::to_string(length) + " нет";
}

// The sampling line of a comparison: "Списки сравнены до длины 19; на длинах
// от 20 до 32 различий не найдено в 2600 случайных цепочках" or, when none
// was sampled, only the first part.
inline std::string sampledBeyond(std::int64_t listed, std::int64_t length, std::uint64_t sampled,
                                 bool differenceFound) {
  std::string text = "Списки сравнены до длины " + std::to_string(listed);
  if (length <= listed) return text;
  text += "; на длинах от " + std::to_string(listed + 1) + " до " + std::to_string(length) +
          " проверено случайных цепочек: " + std::to_string(sampled);
  if (!differenceFound) text += ", различий не найдено";
  return text;
}

// "Языки совпадают на цепочках длины до 19, различий не найдено в 2600
// случайных цепочках длины до 32".
inline std::string agreeBySampling(std::int64_t listed, std::int64_t length,
                                   std::uint64_t sampled) {
  std::string text = "Языки совпадают на цепочках длины до " + std::to_string(listed);
  if (length > listed) {
    text += ", различий не найдено в " + std::to_string(sampled) + " случайных цепочках длины до " +
            std::to_string(length);
  }
  return text;
}

// "Цепочка «ab» выводится только в первой грамматике; во второй: " and the
// verdict there.
inline std::string differenceIn(std::string_view chain, int grammar,
                                std::string_view otherVerdict) {
  std::string text = "Цепочка «";
  text.append(chain);
  text.append(grammar == 1 ? "» выводится только в первой грамматике; во второй: "
                           : "» выводится только во второй грамматике; в первой: ");
  text.append(otherVerdict);
  return text;
}

// Grading a file against the reference.
inline constexpr std::string_view kGradeEqual = "совпадает";
inline constexpr std::string_view kGradeDiffers = "отличается";
inline constexpr std::string_view kGradeError = "ошибка";

// "цепочка «ab» есть только в эталоне; в этом файле: " and the verdict there,
// or "цепочка «ab» есть только в этом файле; в эталоне: " and the verdict.
inline std::string gradeDifference(std::string_view chain, bool inReference,
                                   std::string_view otherVerdict) {
  std::string text = "цепочка «";
  text.append(chain);
  text.append(inReference ? "» есть только в эталоне; в этом файле: "
                          : "» есть только в этом файле; в эталоне: ");
  text.append(otherVerdict);
  return text;
}

}  // namespace chaingen::messages
