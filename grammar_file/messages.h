// Every message the grammar file loader can produce, in one place.
#pragma once

#include <string_view>

namespace chaingen::messages {

inline constexpr std::string_view kBadRuleLine =
    "Ошибка в правиле, отсутствует символ = после нетерминального символа";

// `readGrammarFile`'s messages; each is followed by the file name as given.
inline constexpr std::string_view kCannotOpenFile = "Cannot open file ";
inline constexpr std::string_view kFileTooLarge = "Файл слишком велик для грамматики: ";
// Only when regular files alone are asked for (`FileKinds::kRegularOnly`).
inline constexpr std::string_view kNotRegularFile =
    "Грамматику можно загрузить только из обычного файла: ";

// The grammar and chains writers: the first is followed by the reason, the
// second by the file name as given.
inline constexpr std::string_view kCannotSave = "Грамматику нельзя сохранить: ";
inline constexpr std::string_view kCannotWriteFile = "Не удалось записать файл ";

}  // namespace chaingen::messages
