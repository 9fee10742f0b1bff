// What the options say together, checked once every argument is read: one
// source for the grammar or the automaton, each qualifying option with what
// it qualifies, and each output format with a task that has it.
#pragma once

#include <optional>
#include <vector>

#include "cli/options.h"

namespace chaingen::cli {

// A usage error's exit code when the options do not go together; `given`
// says, by row of the option table, which options the arguments gave.
std::optional<int> checkTogether(const Options& options, const std::vector<bool>& given);

}  // namespace chaingen::cli
