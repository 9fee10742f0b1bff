// The messages of the command line's grading tasks, in one place.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace chaingen::messages {

inline constexpr std::string_view kSampleCount = "--sample: нужно положительное число";
inline constexpr std::string_view kSeedValue = "--seed: нужно неотрицательное число";
// The 2000 here and in the next message repeats `kMaxSampledLength` of cli/grading_task.h as plain
// text, so a new limit has to be written in all three places.
inline constexpr std::string_view kAtLengthValue = "--at-length: нужна длина от 0 до 2000";
inline constexpr std::string_view kSampledLength =
    "Случайные цепочки строятся для длин не больше 2000";
inline constexpr std::string_view kGradeNeedsFiles =
    "--grade: нужен файл эталона и файлы для проверки";
inline constexpr std::string_view kSeedAlone = "--seed и --at-length задаются только с --sample";
inline constexpr std::string_view kCsvAlone =
    "--format csv задаётся только с --grade, --precedence или --operator-precedence";
inline constexpr std::string_view kNotUtf8Line = "Строка не в кодировке UTF-8";
// The trailing space lets a file name be appended directly.
inline constexpr std::string_view kCannotReadChains = "Не удалось прочитать файл цепочек ";
// Also a prefix: the colon and the space lead into the text that follows.
inline constexpr std::string_view kReferenceGrammar = "Эталон: ";

}  // namespace chaingen::messages
