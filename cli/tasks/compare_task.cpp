// --compare: this grammar against the one in FILE2, with this one's empty
// symbol, limits and direction (the file holds none of them).
#include <optional>
#include <string>

#include "cli/json_output.h"
#include "cli/messages.h"
#include "cli/task_support.h"
#include "cli/tasks.h"
#include "grammar/analysis/comparison.h"

namespace chaingen::cli {

// Both grammars are read before any comparing starts, so a fault in either one prints its message
// and ends with 1. Differing grammars are a normal result with their own code, 3.
int runCompare(const Options& options) {
  const std::optional<GrammarState> first = readState(options.input);
  if (!first) return 1;
  // The copy has to come before loadFile, which writes the file's contents over it; whatever it
  // leaves alone stays as it is for the first grammar.
  RunInput secondInput = options.input;
  if (std::optional<int> code = loadFile(options.file2, secondInput)) return *code;
  GrammarState second;
  if (std::optional<std::string> fault = readGrammar(secondInput, second)) {
    printError(messages::secondGrammar(*fault));
    return 1;
  }
  ProgressLine progress;
  CompareOptions compareOptions;
  compareOptions.unboundedDepth = options.unbounded;
  const GrammarComparison comparison =
      compareGrammars(*first, second, compareOptions, runControl(options, &progress));
  // The progress line is removed before anything else is printed, also when the run was stopped
  // early.
  progress.clear();
  if (comparison.status != RunStatus::kOk) return stopped(comparison.status);
  const int code = comparison.agree() ? 0 : 3;
  if (options.format == Format::kJson) {
    return writeOr(comparisonJson(comparison, first->EmptySymbol), code);
  }
  std::string out;
  for (const std::string& line : describe(comparison)) out += line + "\n";
  return writeOr(out, code);
}

}  // namespace chaingen::cli
