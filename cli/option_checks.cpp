// The checks of the options' combinations.
#include "cli/option_checks.h"

#include <algorithm>
#include <span>

#include "cli/grading_messages.h"
#include "cli/messages.h"
#include "cli/option_table.h"

namespace chaingen::cli {
namespace {

// The tasks that have a JSON form.
constexpr Task kJsonTasks[] = {Task::kCheck,        Task::kAnalyze,
                               Task::kCompare,      Task::kAmbiguous,
                               Task::kTransform,    Task::kClassify,
                               Task::kFirstFollow,  Task::kLl1,
                               Task::kLr,           Task::kParse,
                               Task::kCyk,          Task::kEarley,
                               Task::kPrecedence,   Task::kOperatorPrecedence,
                               Task::kCheckFile,    Task::kGrade,
                               Task::kToPda,        Task::kToEmptyStack,
                               Task::kToFinalState, Task::kDeterministic};
// The tasks that need a pushdown automaton (--pda), those that also take
// one, and those that draw one.
constexpr Task kPdaTasks[] = {Task::kToEmptyStack, Task::kToFinalState, Task::kDeterministic};
constexpr Task kAlsoPdaTasks[] = {Task::kList, Task::kToGrammar, Task::kRun};
constexpr Task kDrawnPdaTasks[] = {Task::kToPda, Task::kToEmptyStack, Task::kToFinalState};

bool isOneOf(Task task, std::span<const Task> tasks) {
  return std::find(tasks.begin(), tasks.end(), task) != tasks.end();
}

// "--check, --analyze, --compare или --ambiguous".
std::string jsonTaskOptions() {
  std::string text;
  for (std::size_t i = 0; i < std::size(kJsonTasks); ++i) {
    if (i > 0) text += i + 1 == std::size(kJsonTasks) ? " или " : ", ";
    text += taskOption(kJsonTasks[i]);
  }
  return text;
}

// Whether the task prints an automaton (and so has a DOT form).
bool drawsAutomaton(Task task) {
  return automatonTask(task) && task != Task::kToGrammar && task != Task::kToRegex &&
         task != Task::kRun && task != Task::kEquivalent;
}

// An automaton or an expression is the source of the automaton tasks, the
// listing, --compare and --grade; it replaces the grammar's file and rules.
std::optional<int> checkAutomatonSource(const Options& options) {
  if (!options.automatonFile && !options.regex) return std::nullopt;
  if (options.file || options.rulesGiven) return usageError(messages::kSourceWithGrammar);
  const Task task = options.task;
  if (!automatonTask(task) && task != Task::kList && task != Task::kCount &&
      task != Task::kByLength && task != Task::kCompare) {
    return usageError(messages::kNotForAutomaton);
  }
  if (task == Task::kCompare && options.samples) return usageError(messages::kNotForAutomaton);
  return std::nullopt;
}

// A pushdown automaton is the source of its own tasks, the listing, --run
// and --to-grammar; it replaces the grammar and the finite automaton.
std::optional<int> checkPdaSource(const Options& options) {
  const bool pdaTask = isOneOf(options.task, kPdaTasks);
  if (pdaTask && !options.pdaFile) {
    return usageError(messages::onlyWith(taskOption(options.task), "--pda"));
  }
  if (!options.pdaFile) {
    if (options.maxSteps) return usageError(messages::onlyWith("--max-steps", "--pda"));
    return std::nullopt;
  }
  if (!pdaTask && !isOneOf(options.task, kAlsoPdaTasks)) {
    return usageError(messages::incompatible("--pda", taskOption(options.task)));
  }
  if (options.file || options.rulesGiven || options.automatonFile || options.regex) {
    return usageError(messages::kPdaWithGrammar);
  }
  if (options.task == Task::kToGrammar && options.leftLinear) {
    return usageError(messages::incompatible("--left-linear", "--pda"));
  }
  return std::nullopt;
}

}  // namespace

// One grammar source for the rules, each qualifying option with what it
// qualifies, one source for the automaton tasks, and each format with a
// task that has it.
std::optional<int> checkTogether(const Options& options, const std::vector<bool>& given) {
  const std::span<const Option> table = optionTable();
  if (options.file && options.rulesGiven) return usageError(messages::kRuleWithFile);
  if (!options.input.allRules && options.rules.size() > static_cast<std::size_t>(kRuleRows)) {
    return usageError(messages::kTooManyRules);
  }
  for (std::size_t row = 0; row < table.size(); ++row) {
    const Option& option = table[row];
    if (given[row] && option.onlyWith && *option.onlyWith != options.task &&
        !(option.alsoWithAutomata && automatonTask(options.task))) {
      return usageError(messages::onlyWith(option.names, taskOption(*option.onlyWith)));
    }
  }
  if (options.task == Task::kParse && options.parser.empty()) {
    return usageError(messages::kParserName);
  }
  if (std::optional<int> code = checkAutomatonSource(options)) return code;
  if (std::optional<int> code = checkPdaSource(options)) return code;
  if (options.format == Format::kDot && options.task != Task::kTree && options.task != Task::kLr &&
      !drawsAutomaton(options.task) && !isOneOf(options.task, kDrawnPdaTasks)) {
    return usageError(messages::kDotAlone);
  }
  if (options.format == Format::kCsv && options.task != Task::kGrade &&
      options.task != Task::kPrecedence && options.task != Task::kOperatorPrecedence) {
    return usageError(messages::kCsvAlone);
  }
  // --sample alone is a task; with --compare or --grade it sets their samples.
  if (options.samples && options.task != Task::kSample && options.task != Task::kCompare &&
      options.task != Task::kGrade) {
    return usageError(messages::onlyWith("--sample", "--compare или --grade"));
  }
  if ((options.atLength && options.task != Task::kSample) ||
      (options.seed && !options.samples && options.task != Task::kGrade)) {
    return usageError(messages::kSeedAlone);
  }
  if (options.task == Task::kGrade && (options.graded.empty() || options.file)) {
    return usageError(messages::kGradeNeedsFiles);
  }
  if (options.format == Format::kJson && !automatonTask(options.task) &&
      std::find(std::begin(kJsonTasks), std::end(kJsonTasks), options.task) ==
          std::end(kJsonTasks)) {
    return usageError(messages::onlyWith("--format json", jsonTaskOptions()));
  }
  return std::nullopt;
}

}  // namespace chaingen::cli
