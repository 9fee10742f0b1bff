// --analyze: the findings about the grammar, one a line, or as JSON.
#include <string>

#include "cli/json_output.h"
#include "cli/task_support.h"
#include "cli/tasks.h"
#include "grammar/analysis/diagnostics.h"
#include "grammar_file/grammar_file.h"

namespace chaingen::cli {
namespace {

// The input with every rule line of FILE, so that the analysis names the
// lines past the 20th that a run without --all-rules drops.
RunInput withEveryRuleLine(const Options& options) {
  RunInput input = options.input;
  if (!options.file || options.rulesGiven || input.allRules) return input;
  GrammarState scratch;
  LoadedRules loaded = loadGrammarFile(*options.file, scratch, FileKinds::kAny, RuleRows::kAll);
  if (!loaded.error && loaded.rows.size() > input.rules.size())
    input.rules = std::move(loaded.rows);
  return input;
}

}  // namespace

int runAnalyze(const Options& options) {
  const AnalysisResult result = analyzeGrammar(withEveryRuleLine(options), runControl(options));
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
