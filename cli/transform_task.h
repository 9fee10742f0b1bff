// chaingen-cli --transform LIST [--steps] and --classify: the transformations
// of the grammar and its classification, as text or JSON.
//
// --transform prints the resulting grammar in the grammar file format
// ("VN=", "VT=", "S0=" lines, then "LEFT=RIGHT" lines, the empty symbol for
// an empty right side), after the steps with --steps, each line starting
// with its transformation's name. --classify prints one line per property.
// The grammar is read with every rule (no row limit).
#pragma once

#include <optional>
#include <string>

#include "grammar/core/validation.h"

namespace chaingen::cli {

struct TransformTask {
  std::optional<std::string> transform;  // --transform LIST
  bool steps = false;                    // --steps
  bool classify = false;                 // --classify
  bool json = false;                     // --format json
};

// Runs the task on the grammar of `input`; returns the exit code: 0, or 1
// with the message of a grammar fault, a refused transformation or a failed
// write on standard error, or 2 for an unknown transformation's name.
int runTransformTask(const RunInput& input, const TransformTask& task);

}  // namespace chaingen::cli
