// The --help text made from the option table, the rows looked up by
// spelling or by task, and the usage error.
#include <cstdio>

#include "cli/messages.h"
#include "cli/option_table.h"
#include "grammar/core/text.h"

namespace chaingen::cli {
namespace {

// The spellings of a row, one at a time.
template <class Visit>
bool anySpelling(const Option& option, Visit visit) {
  std::string_view rest = option.names;
  while (!rest.empty()) {
    const std::size_t comma = rest.find(", ");
    if (visit(rest.substr(0, comma))) return true;
    rest = comma == rest.npos ? std::string_view() : rest.substr(comma + 2);
  }
  return false;
}

}  // namespace

// The row that has `name` among its spellings.
const Option* findOption(std::string_view name) {
  for (const Option& option : optionTable()) {
    if (anySpelling(option, [name](std::string_view spelling) { return spelling == name; })) {
      return &option;
    }
  }
  return nullptr;
}

// The option that asks for `task` ("--tree").
std::string_view taskOption(Task task) {
  for (const Option& option : optionTable()) {
    if (option.task == task) return option.names;
  }
  return {};
}

// The fault and where to read more, as GNU programs print a usage error;
// the whole help would bury the one line that matters.
int usageError(std::string_view what) {
  std::fprintf(stderr, "chaingen-cli: %.*s\n%.*s\n", static_cast<int>(what.size()), what.data(),
               static_cast<int>(messages::kMoreHelp.size()), messages::kMoreHelp.data());
  return 2;
}

std::string usageText() {
  constexpr std::string_view kProgram = "Использование: chaingen-cli ";
  constexpr std::size_t kIndent = 28;      // symbols in kProgram
  constexpr std::size_t kLineWidth = 84;   // usage lines wrap before this column
  constexpr std::size_t kHelpColumn = 22;  // where the help texts start
  std::string out(kProgram);
  std::size_t column = kIndent;
  bool lineEmpty = true;
  for (const Option& option : optionTable()) {
    if (option.synopsis.empty()) continue;
    const std::size_t width = symbolCount(option.synopsis);
    if (!lineEmpty && column + 1 + width > kLineWidth) {
      out += '\n';
      out.append(kIndent, ' ');
      column = kIndent;
      lineEmpty = true;
    }
    if (!lineEmpty) out += ' ', ++column;
    out += option.synopsis;
    column += width;
    lineEmpty = false;
  }
  out +=
      "\n\n"
      "Выводит все различные терминальные цепочки контекстно-свободной грамматики\n"
      "в пределах длины цепочек и глубины рекурсии, по возрастанию, по одной в строке.\n"
      "\n";
  for (const Option& option : optionTable()) {
    std::string head = "  ";
    head += option.names;
    if (!option.value.empty()) head += ' ', head += option.value;
    head.append(head.size() + 2 > kHelpColumn ? 2 : kHelpColumn - head.size(), ' ');
    out += head;
    for (char c : option.help) {
      out += c;
      if (c == '\n') out.append(kHelpColumn, ' ');
    }
    out += '\n';
  }
  return out;
}

}  // namespace chaingen::cli
