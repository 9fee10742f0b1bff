// --transform LIST [--steps] and --classify: the grammar read with every rule
// (no row limit), the one lowering, then the transformations or the
// classification, as text or JSON.
//
// --transform prints the resulting grammar in the grammar file format
// ("VN=", "VT=", "S0=" lines, then "LEFT=RIGHT" lines, the empty symbol for
// an empty right side), after the steps with --steps, each line starting
// with its transformation's name. --classify prints one line per property.

#include <algorithm>
#include <nlohmann/json.hpp>

#include "cli/messages.h"
#include "cli/task_support.h"
#include "cli/tasks.h"
#include "grammar/core/workbench_grammar.h"
#include "grammar/transform/classification.h"
#include "grammar/transform/transformations.h"
#include "grammar_file/grammar_writer.h"

namespace chaingen::cli {
namespace {

int fail(const std::string& message, int code = 1) {
  printError(message);
  return code;
}

nlohmann::json rulesJson(const std::vector<TextRule>& rules) {
  nlohmann::json array = nlohmann::json::array();
  for (const TextRule& rule : rules) array.push_back({rule.left, rule.right});
  return array;
}

nlohmann::json grammarJson(const RunInput& grammar) {
  nlohmann::json rules = nlohmann::json::array();
  for (const RuleRow& row : grammar.rules) rules.push_back({row.left, row.right});
  return {{"nonterminals", grammar.nonterminals},
          {"terminals", grammar.terminals},
          {"start", grammar.startSymbol},
          {"empty", grammar.emptySymbol},
          {"rules", rules}};
}

// The grammar of the options, read with every rule and lowered once.
std::optional<WorkbenchGrammar> readLowered(const Options& options, RunInput& input) {
  input = options.input;
  input.allRules = true;
  const std::optional<GrammarState> state = readState(input);
  if (!state) return std::nullopt;
  return lowerGrammar(*state, &input);
}

// The options a run needs to load the written result back as it is: the
// file has no key for the empty symbol, and a run reads 20 rules unless told.
std::string reloadOptions(const TransformGrammar& grammar) {
  std::string options;
  const bool erases =
      std::any_of(grammar.rules.begin(), grammar.rules.end(), [](const auto& rules) {
        return std::any_of(rules.begin(), rules.end(),
                           [](const Alternative& r) { return r.empty(); });
      });
  if (erases && grammar.emptySymbol != sampleInput().emptySymbol) {
    options = "--empty " + grammar.emptySymbol;
  }
  if (grammar.ruleCount() > static_cast<std::size_t>(kRuleRows)) {
    options += (options.empty() ? "" : " ") + std::string("--all-rules");
  }
  return options;
}

}  // namespace

int runClassify(const Options& options) {
  RunInput input;
  const std::optional<WorkbenchGrammar> lowered = readLowered(options, input);
  if (!lowered) return 1;
  const TransformGrammar grammar = fromWorkbench(*lowered);
  const GrammarClassification c = classifyGrammar(grammar, &*lowered);
  if (options.format == Format::kJson) {
    const nlohmann::json json = {{"rightLinear", c.rightLinear},
                                 {"leftLinear", c.leftLinear},
                                 {"cnf", c.cnf},
                                 {"gnf", c.gnf},
                                 {"reduced", c.reduced},
                                 {"leftRecursive", c.leftRecursive},
                                 {"ll1", c.ll1}};
    return writeOr(json.dump(2) + "\n", 0);
  }
  std::string out;
  for (const std::string& line : describeClassification(grammar, c)) out += line + "\n";
  return writeOr(out, 0);
}

int runTransform(const Options& options) {
  const TransformationList list = parseTransformationList(options.transformList);
  if (list.error) return fail("chaingen-cli: --transform: " + *list.error, 2);
  RunInput input;
  const std::optional<WorkbenchGrammar> lowered = readLowered(options, input);
  if (!lowered) return 1;
  const TransformResult result =
      applyTransformations(fromWorkbench(*lowered), list.transformations, runControl(options));
  if (result.status != RunStatus::kOk) return stopped(result.status);
  if (result.error) return fail(*result.error);
  const RunInput written = toRunInput(result.grammar, input);
  if (options.format == Format::kJson) {
    nlohmann::json steps = nlohmann::json::array();
    for (const TransformStep& step : result.steps) {
      steps.push_back({{"transform", step.transform},
                       {"text", step.text},
                       {"removed", rulesJson(step.removed)},
                       {"added", rulesJson(step.added)}});
    }
    const nlohmann::json json = {{"grammar", grammarJson(written)}, {"steps", steps}};
    return writeOr(json.dump(2) + "\n", 0);
  }
  const GrammarFileText file = grammarFileText(written);
  if (file.error) return fail(*file.error);
  std::string out;
  if (options.steps) {
    for (const TransformStep& step : result.steps) out += step.transform + ": " + step.text + "\n";
  }
  out += file.text;
  if (const std::string reload = reloadOptions(result.grammar); !reload.empty()) {
    printError(messages::reloadWith(reload));
  }
  return writeOr(out, 0);
}

}  // namespace chaingen::cli
