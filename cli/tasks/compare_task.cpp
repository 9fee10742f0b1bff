// --compare: this grammar against the one in FILE2, with this one's empty
// symbol, limits and direction (the file holds none of them). With an
// automaton or an expression on either side, cli/tasks/regular_compare_task.cpp.
#include <optional>
#include <string>

#include "cli/automaton_source.h"
#include "cli/json_output.h"
#include "cli/messages.h"
#include "cli/task_support.h"
#include "cli/tasks.h"
#include "grammar/analysis/comparison.h"

namespace chaingen::cli {

int runCompare(const Options& options) {
  // An automaton or an expression on either side is compared exactly.
  const std::optional<SourceKind> secondKind = fileKind(options.file2);
  if (options.automatonFile || options.regex ||
      (secondKind && *secondKind != SourceKind::kGrammar)) {
    return runRegularCompare(options);
  }
  const std::optional<GrammarState> first = readState(options.input);
  if (!first) return 1;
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
