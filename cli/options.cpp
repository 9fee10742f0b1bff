// The parser that reads the arguments by the option table
// (cli/option_table.h), then checks what they say together
// (cli/option_checks.h).
#include "cli/options.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "cli/messages.h"
#include "cli/option_checks.h"
#include "cli/option_table.h"
#include "grammar/core/text.h"

namespace chaingen::cli {
namespace {

// Joins two views into an owned string, which the standard library has no operator for. An
// expression such as name + messages::kNeedsValue hands its temporary string on as a view; that
// holds because the temporary lives until the usageError call has returned.
std::string operator+(std::string_view a, std::string_view b) {
  std::string joined(a);
  joined.append(b);
  return joined;
}

// The value of `option` (spelled `name`) at argv[i], moving `i` past what it
// takes; an exit code on a usage error.
std::optional<int> readValue(const Option& option, std::string_view name,
                             std::optional<std::string_view> inlineValue, int argc, char** argv,
                             int& i, std::string& value) {
  // Only digits in the next argument are taken as the count: "--ambiguous 5" gives the value 5,
  // while in "--ambiguous g.txt" the value stays empty and g.txt is left for the main loop as
  // FILE. An inline value is taken whatever it holds, and the option's handler then refuses one
  // that is not a number.
  if (option.kind == ValueKind::kOptionalCount) {
    const auto digits = [](std::string_view text) {
      return !text.empty() &&
             std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    if (inlineValue) {
      value = *inlineValue;
      if (value.empty()) return usageError(name + messages::kNeedsValue);
    } else if (i + 1 < argc && digits(argv[i + 1])) {
      value = argv[++i];
    }
    return std::nullopt;
  }
  if (option.value.empty()) return std::nullopt;
  if (inlineValue) {
    value = *inlineValue;
  } else if (i + 1 < argc) {
    // The next argument is taken as it is, even if it starts with a dash, so "--check --count"
    // checks the chain --count. Moving i here keeps the main loop from reading the value a second
    // time as an option.
    value = argv[++i];
  } else {
    return usageError(name + messages::kNeedsValue);
  }
  // File names leave before the text checks, since a file system may hold names that are not
  // UTF-8.
  if (option.kind == ValueKind::kBytes) return std::nullopt;
  // Chains are written as UTF-8, so the grammar must be UTF-8 too.
  if (!isValidUtf8(value)) return usageError(name + messages::kNotUtf8);
  if (option.kind == ValueKind::kLine && value.find_first_of("\r\n") != std::string::npos) {
    return usageError(name + messages::kLineBreak);
  }
  return std::nullopt;
}

}  // namespace

std::optional<int> parseOptions(int argc, char** argv, Options& options) {
  // Which rows were given, with the spelling first used; the task's option.
  const std::span<const Option> table = optionTable();
  std::vector<bool> given(table.size(), false);
  std::vector<std::string_view> spelledAs(table.size());
  std::string_view taskName;
  bool onlyFiles = false;
  bool gradedFollow = false;  // every argument after --grade REFERENCE is a file to grade
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (gradedFollow) {
      options.graded.emplace_back(arg);
      continue;
    }
    if (onlyFiles || arg.empty() || arg[0] != '-' || arg == "-") {
      if (std::optional<int> code =
              findOption(kFileArgument)->apply(options, kFileArgument, std::string(arg))) {
        return code;
      }
      continue;
    }
    if (arg == "--") {
      onlyFiles = true;
      continue;
    }
    std::string_view name = arg;
    std::optional<std::string_view> inlineValue;
    if (const auto equals = arg.find('='); arg.starts_with("--") && equals != arg.npos) {
      name = arg.substr(0, equals);
      inlineValue = arg.substr(equals + 1);
    }
    const Option* option = findOption(name);
    // A flag given a value is not that flag.
    if (option == nullptr || (option->value.empty() && inlineValue)) {
      return usageError(messages::kUnknownOption + arg);
    }
    const auto row = static_cast<std::size_t>(option - table.data());
    if (given[row] && !option->repeatable) {
      return usageError(spelledAs[row] == name ? messages::repeated(name)
                                               : messages::incompatible(name, spelledAs[row]));
    }
    if (option->task != Task::kList) {
      if (options.task != Task::kList) return usageError(messages::incompatible(name, taskName));
      options.task = option->task;
      taskName = name;
    }
    given[row] = true;
    spelledAs[row] = name;
    std::string value;
    if (std::optional<int> code = readValue(*option, name, inlineValue, argc, argv, i, value)) {
      return code;
    }
    gradedFollow = option->task == Task::kGrade;
    if (option->apply == nullptr) continue;
    if (std::optional<int> code = option->apply(options, name, value)) return code;
  }
  if (options.samples && options.task == Task::kList) options.task = Task::kSample;
  // The transformations and the classification read every rule.
  if (options.task == Task::kTransform || options.task == Task::kClassify) {
    options.input.allRules = true;
  }
  return checkTogether(options, given);
}

}  // namespace chaingen::cli
