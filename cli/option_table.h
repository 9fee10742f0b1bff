// The option table's rows (cli/option_table.cpp), the lookups on them, and
// the one way a usage error is reported. Read by the parser (cli/options.cpp),
// the usage text (cli/option_usage.cpp) and the checks of what the options
// say together (cli/option_checks.cpp).
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "cli/options.h"

namespace chaingen::cli {

// What an option's value may hold.
enum class ValueKind {
  kText,           // UTF-8 text
  kLine,           // UTF-8 text without a line break: a symbol would make one output line two
  kBytes,          // any bytes: a file name
  kOptionalCount,  // may be left out: taken only inline ("--x=V") or from a next
                   // argument made of digits, and is otherwise empty
};

// Applies an option (`name` is the spelling used); gives an exit code when
// the program should stop.
using Apply = std::optional<int> (*)(Options& options, std::string_view name,
                                     const std::string& value);

// One row per option. The usage text and the parser are both made from this
// table, so adding an option is adding a row.
struct Option {
  std::string_view names = {};     // every spelling, as the help shows them ("-h, --help")
  std::string_view value = {};     // the value's placeholder; empty for a flag
  std::string_view synopsis = {};  // the usage line's part; empty when another row's covers it
  std::string_view help = {};      // '\n' starts a continuation line
  Apply apply = nullptr;           // none for an option that only asks for its task
  ValueKind kind = ValueKind::kText;
  Task task = Task::kList;                      // the task the option asks for, if any
  std::optional<Task> onlyWith = std::nullopt;  // the task the option qualifies
  bool repeatable = false;                      // may be given more than once
  bool alsoWithAutomata = false;                // qualifies the automaton tasks too
};

// Every row, in the order the help lists them.
std::span<const Option> optionTable();

// The positional argument has a row of its own, named without a dash.
inline constexpr std::string_view kFileArgument = "FILE";

// The row that has `name` among its spellings, or nullptr.
const Option* findOption(std::string_view name);
// The option that asks for `task` ("--tree").
std::string_view taskOption(Task task);

// Prints the fault and where to read more; gives the exit code 2.
int usageError(std::string_view what);

}  // namespace chaingen::cli
