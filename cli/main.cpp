// chaingen-cli: lists the chains of a grammar, as the window's derivation
// buttons do, on standard output, or does one of the other tasks the options
// ask for (cli/options.h lists them; cli/tasks/ holds them, one file per
// family: the listing, one chain explained, the analysis, the comparison, the
// ambiguous chains, the parsers, the transformations, grading).
//
// Exit codes: 0 success, 1 a grammar, file, memory or output fault (message
// on standard error), 2 a usage error; --check and --derive exit with 3 when
// the chain is not listed, --tree when it has no such tree, --compare when
// the two languages differ up to the length, --ambiguous when some listed
// chain has two trees within the limits, --ll1 and --lr when the table has
// conflicts, --parse when the chain is rejected (4 when the chosen table has
// conflicts), --check-file when some chain is not listed, --grade when some
// file differs (and 1 when some file has a fault), --run when the automaton
// does not accept the chain (5 when a pushdown automaton's search reached the
// bound of --max-steps without a verdict), --equivalent when the languages
// differ, --deterministic when the pushdown automaton is not.
#include <new>
#include <optional>

#include "cli/options.h"
#include "cli/task_support.h"
#include "cli/tasks.h"

namespace {

using chaingen::cli::Options;
using chaingen::cli::Task;

// The grammar the tasks read: the sample's, then FILE's, then the grammar
// options'.
std::optional<int> fillGrammar(Options& options) {
  if (options.file) {
    if (std::optional<int> code = chaingen::cli::loadFile(*options.file, options.input)) {
      return code;
    }
  }
  if (options.nonterminals) options.input.nonterminals = *options.nonterminals;
  if (options.terminals) options.input.terminals = *options.terminals;
  if (options.start) options.input.startSymbol = *options.start;
  if (options.rulesGiven) options.input.rules = options.rules;
  return std::nullopt;
}

// The tasks on a grammar's chains: listing, explaining, analysing, comparing,
// checking, sampling and grading; nothing for another task.
std::optional<int> runChainTask(const Options& options) {
  using namespace chaingen::cli;
  const bool automatonSource = options.automatonFile || options.regex;
  switch (options.task) {
    case Task::kList:
      if (options.pdaFile) return runPdaList(options);
      return automatonSource ? runAutomatonList(options) : runList(options);
    case Task::kCount:
      return automatonSource ? runAutomatonCount(options, false) : runCount(options);
    case Task::kByLength:
      return automatonSource ? runAutomatonCount(options, true) : runByLength(options);
    case Task::kDerive:
      return runDerive(options);
    case Task::kCheck:
      return runCheck(options);
    case Task::kTree:
      return runTree(options);
    case Task::kAnalyze:
      return runAnalyze(options);
    case Task::kCompare:
      return options.samples ? runSampledCompare(options) : runCompare(options);
    case Task::kAmbiguous:
      return runAmbiguous(options);
    case Task::kCheckFile:
      return runCheckFile(options);
    case Task::kSample:
      return runSample(options);
    case Task::kGrade:
      return runGrade(options);
    default:
      return std::nullopt;
  }
}

// The parsers and the transformations; nothing for another task.
std::optional<int> runParsingTask(const Options& options) {
  using namespace chaingen::cli;
  switch (options.task) {
    case Task::kFirstFollow:
      return runFirstFollow(options);
    case Task::kLl1:
      return runLl1(options);
    case Task::kLr:
      return runLr(options);
    case Task::kParse:
      return runChartOrParse(options);
    case Task::kCyk:
      return runCyk(options);
    case Task::kEarley:
      return runEarley(options);
    case Task::kPrecedence:
      return runPrecedence(options);
    case Task::kOperatorPrecedence:
      return runOperatorPrecedence(options);
    case Task::kTransform:
      return runTransform(options);
    case Task::kClassify:
      return runClassify(options);
    default:
      return std::nullopt;
  }
}

// The pushdown and the finite automata.
int runAutomatonTask(const Options& options) {
  using namespace chaingen::cli;
  switch (options.task) {
    case Task::kToPda:
      return runToPda(options);
    case Task::kToEmptyStack:
      return runToEmptyStack(options);
    case Task::kToFinalState:
      return runToFinalState(options);
    case Task::kDeterministic:
      return runDeterministic(options);
    case Task::kNfa:
      return runNfa(options);
    case Task::kDfa:
      return runDfa(options);
    case Task::kMinimize:
      return runMinimize(options);
    case Task::kToGrammar:
      return options.pdaFile ? runPdaToGrammar(options) : runToGrammar(options);
    case Task::kToRegex:
      return runToRegex(options);
    case Task::kRun:
      return options.pdaFile ? runPdaRun(options) : runRun(options);
    case Task::kEquivalent:
      return runEquivalent(options);
    case Task::kUnion:
      return runUnion(options);
    case Task::kIntersect:
      return runIntersect(options);
    case Task::kMinus:
      return runMinus(options);
    case Task::kComplement:
      return runComplement(options);
    case Task::kReverse:
      return runReverse(options);
    default:
      return 2;
  }
}

// Which dispatch runs a task. The switch names every task, so a task added
// without a place here does not compile.
enum class TaskFamily { kChains, kParsing, kAutomata };

TaskFamily familyOf(Task task) {
  switch (task) {
    case Task::kList:
    case Task::kCount:
    case Task::kByLength:
    case Task::kDerive:
    case Task::kCheck:
    case Task::kTree:
    case Task::kAnalyze:
    case Task::kCompare:
    case Task::kAmbiguous:
    case Task::kCheckFile:
    case Task::kSample:
    case Task::kGrade:
      return TaskFamily::kChains;
    case Task::kTransform:
    case Task::kClassify:
    case Task::kFirstFollow:
    case Task::kLl1:
    case Task::kLr:
    case Task::kParse:
    case Task::kCyk:
    case Task::kEarley:
    case Task::kPrecedence:
    case Task::kOperatorPrecedence:
      return TaskFamily::kParsing;
    case Task::kToPda:
    case Task::kToEmptyStack:
    case Task::kToFinalState:
    case Task::kDeterministic:
    case Task::kNfa:
    case Task::kDfa:
    case Task::kMinimize:
    case Task::kToGrammar:
    case Task::kToRegex:
    case Task::kRun:
    case Task::kEquivalent:
    case Task::kUnion:
    case Task::kIntersect:
    case Task::kMinus:
    case Task::kComplement:
    case Task::kReverse:
      return TaskFamily::kAutomata;
  }
  return TaskFamily::kAutomata;
}

// The task's family's dispatch; a task its family does not name is a usage
// error.
int runTask(const Options& options) {
  switch (familyOf(options.task)) {
    case TaskFamily::kChains:
      return runChainTask(options).value_or(2);
    case TaskFamily::kParsing:
      return runParsingTask(options).value_or(2);
    case TaskFamily::kAutomata:
      return runAutomatonTask(options);
  }
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (std::optional<int> code = chaingen::cli::parseOptions(argc, argv, options)) return *code;
  if (std::optional<int> code = fillGrammar(options)) return *code;
  try {
    return runTask(options);
  } catch (const std::bad_alloc&) {
    // Memory that no budget foresaw ran out (the budget counts the large
    // structures, not every string): the run's own message, not a crash.
    return chaingen::cli::stopped(chaingen::RunStatus::kOutOfMemory);
  }
}
