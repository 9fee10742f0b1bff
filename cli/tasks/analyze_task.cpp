// --analyze: the findings about the grammar, one a line, or as JSON.
#include <string>

#include "cli/json_output.h"
#include "cli/task_support.h"
#include "cli/tasks.h"
#include "grammar/analysis/diagnostics.h"

namespace chaingen::cli {

int runAnalyze(const Options& options) {
  const AnalysisResult result = analyzeGrammar(options.input, runControl(options));
  if (result.status == RunStatus::kInvalidGrammar) {
    printError(result.message);
    return 1;
  }
  if (result.status != RunStatus::kOk) return stopped(result.status);
  if (options.format == Format::kJson) {
    return writeOr(analysisJson(result.analysis, options.input.emptySymbol), 0);
  }
  std::string out;
  for (const Diagnostic& diagnostic : result.analysis.diagnostics) {
    out += describe(diagnostic, result.analysis) + "\n";
  }
  return writeOr(out, 0);
}

}  // namespace chaingen::cli
