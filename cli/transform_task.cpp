// --transform and --classify: reading the grammar with every rule, the one
// lowering, the transformations and the output.
#include "cli/transform_task.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>

#include "grammar/core/workbench_grammar.h"
#include "grammar/transform/classification.h"
#include "grammar/transform/transformations.h"
#include "grammar_file/grammar_writer.h"

namespace chaingen::cli {
namespace {

// Prints the message and hands back the exit code, so a caller can stop with a single return. The
// code is 1 unless given; a bad transformation list passes 2.
int fail(const std::string& message, int code = 1) {
  std::fprintf(stderr, "%s\n", message.c_str());
  return code;
}

int write(const std::string& out) {
  // Standard output is buffered, so a full disk may show up only at the flush; without that check
  // a lost result would still exit with 0.
  if (std::fwrite(out.data(), 1, out.size(), stdout) == out.size() && std::fflush(stdout) == 0) {
    return 0;
  }
  std::fprintf(stderr, "chaingen-cli: не удалось записать результат: %s\n", std::strerror(errno));
  return 1;
}

nlohmann::json rulesJson(const std::vector<TextRule>& rules) {
  // An explicit array keeps an empty rule list as [] instead of null. Since the target is an
  // array, the two braced strings go in as one pair, such as ["S", "aB"].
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

}  // namespace

int runTransformTask(const RunInput& given, const TransformTask& task) {
  RunInput input = given;
  // Set on the copy before the grammar is read, so the caller's input stays unchanged.
  input.allRules = true;
  std::optional<TransformationList> list;
  // Parsed ahead of the grammar, so a bad list exits with 2 even if the grammar is faulty too, or
  // if classify is set.
  if (task.transform) {
    list = parseTransformationList(*task.transform);
    if (list->error) return fail("chaingen-cli: --transform: " + *list->error, 2);
  }
  GrammarState state;
  if (std::optional<std::string> fault = readGrammar(input, state)) return fail(*fault);
  const TransformGrammar grammar = fromWorkbench(lowerGrammar(state, &input));

  // Classification wins when both tasks are set: the list is then checked but not applied.
  if (task.classify) {
    const GrammarClassification c = classifyGrammar(grammar);
    if (task.json) {
      const nlohmann::json json = {{"rightLinear", c.rightLinear},
                                   {"leftLinear", c.leftLinear},
                                   {"cnf", c.cnf},
                                   {"gnf", c.gnf},
                                   {"reduced", c.reduced},
                                   {"leftRecursive", c.leftRecursive}};
      return write(json.dump(2) + "\n");
    }
    std::string out;
    for (const std::string& line : describeClassification(grammar, c)) out += line + "\n";
    return write(out);
  }

  // The list is filled only when task.transform holds a value, so a caller that leaves classify
  // false must set it.
  const TransformResult result = applyTransformations(grammar, list->transformations);
  if (result.error) return fail(*result.error);
  const RunInput written = toRunInput(result.grammar, input);
  if (task.json) {
    nlohmann::json steps = nlohmann::json::array();
    for (const TransformStep& step : result.steps) {
      steps.push_back({{"transform", step.transform},
                       {"text", step.text},
                       {"removed", rulesJson(step.removed)},
                       {"added", rulesJson(step.added)}});
    }
    // The JSON carries the steps whether or not task.steps is set; that flag affects the text form
    // only.
    const nlohmann::json json = {{"grammar", grammarJson(written)}, {"steps", steps}};
    return write(json.dump(2) + "\n");
  }
  const GrammarFileText file = grammarFileText(written);
  // Checked before any output is written, so a failure here leaves standard output empty.
  if (file.error) return fail(*file.error);
  std::string out;
  if (task.steps) {
    for (const TransformStep& step : result.steps) out += step.transform + ": " + step.text + "\n";
  }
  out += file.text;
  return write(out);
}

}  // namespace chaingen::cli
