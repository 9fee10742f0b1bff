// --compare: this grammar against the one in FILE2, with this one's empty
// symbol, limits and direction (the file holds none of them); or, when FILE2
// is a pushdown automaton file, against the automaton's chains. With a finite
// automaton or an expression on either side, cli/tasks/regular_compare_task.cpp.
#include <optional>
#include <string>

#include "cli/automaton_source.h"
#include "cli/json_output.h"
#include "cli/messages.h"
#include "cli/task_support.h"
#include "cli/tasks.h"
#include "grammar/analysis/comparison.h"
#include "grammar/automata/pda_comparison.h"
#include "grammar/automata/pda_file.h"

namespace chaingen::cli {

namespace {

// FILE2 is a pushdown automaton: its chains against the grammar's.
int compareWithAutomaton(const Options& options, const GrammarState& grammar,
                         const PushdownAutomaton& automaton) {
  ProgressLine progress;
  CompareOptions compareOptions;
  compareOptions.unboundedDepth = options.unbounded;
  const PdaComparison result = compareWithPda(grammar, automaton, compareOptions, kDefaultMaxSteps,
                                              runControl(options, &progress));
  progress.clear();
  const GrammarComparison& comparison = result.comparison;
  if (comparison.status != RunStatus::kOk) return stopped(comparison.status);
  const int code = comparison.agree() ? 0 : 3;
  if (options.format == Format::kJson) {
    return writeOr(comparisonJson(comparison, grammar.EmptySymbol), code);
  }
  std::string out;
  for (const std::string& line : describePdaComparison(result)) out += line + "\n";
  return writeOr(out, code);
}

}  // namespace

int runCompare(const Options& options) {
  // A pushdown automaton in FILE2 (a file that cannot be read is reported
  // below, by the loader of the other kinds).
  const std::optional<std::string> text = readFileBytes(options.file2);
  const bool secondIsPda = text && looksLikePda(*text);
  // A finite automaton or an expression on either side is compared exactly.
  const std::optional<SourceKind> secondKind = secondIsPda ? std::nullopt : fileKind(options.file2);
  if (options.automatonFile || options.regex ||
      (secondKind && *secondKind != SourceKind::kGrammar)) {
    return runRegularCompare(options);
  }
  const std::optional<GrammarState> first = readState(options.input);
  if (!first) return 1;
  if (secondIsPda) {
    const std::optional<PushdownAutomaton> automaton = loadPdaFile(options.file2);
    if (!automaton) return 1;
    return compareWithAutomaton(options, *first, *automaton);
  }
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
