// --ambiguous: the listed chains with two trees within the limits, shortest
// first, each with the number of all its trees; or that there is none.
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "cli/json_output.h"
#include "cli/messages.h"
#include "cli/task_support.h"
#include "cli/tasks.h"
#include "grammar/analysis/ambiguity.h"
#include "grammar/core/workbench_grammar.h"

namespace chaingen::cli {

int runAmbiguous(const Options& options) {
  const std::optional<GrammarState> state = readState(options.input);
  if (!state) return 1;
  // One lowering for the search and the chain parser both.
  std::optional<WorkbenchGrammar> lowered;
  try {
    lowered = lowerGrammar(*state);
  } catch (const std::bad_alloc&) {
    return stopped(RunStatus::kOutOfMemory);
  }
  ProgressLine progress;
  const Ambiguity found =
      findAmbiguousChains(*state, *lowered, options.ambiguous, runControl(options, &progress));
  progress.clear();
  if (found.status != RunStatus::kOk) return stopped(found.status);
  // The number of each chain's trees (with no step limit) comes from the
  // chain parser, built once for all the chains; only the trees' steps are
  // needed from it otherwise.
  const RunControl control = runControl(options);
  ExplainOptions counting;
  counting.buildTrees = false;
  std::optional<ChainGrammar> parser;
  try {
    if (!found.chains.empty()) parser.emplace(*state, *lowered, counting);
  } catch (const std::bad_alloc&) {
    return stopped(RunStatus::kOutOfMemory);
  }
  std::vector<TreeCount> trees;
  for (const AmbiguousChain& chain : found.chains) {
    const ChainExplanation explanation = explainChain(*parser, chain.chain, control);
    if (explanation.status != RunStatus::kOk) return stopped(explanation.status);
    trees.push_back(explanation.check.trees);
  }
  const int code = found.total == 0 ? 0 : 3;
  if (options.format == Format::kJson) {
    return writeOr(ambiguityJson(found, trees, state->EmptySymbol), code);
  }
  std::string out;
  for (std::size_t i = 0; i < found.chains.size(); ++i) {
    out += messages::ambiguousLine(found.chains[i].chain, treeCountText(trees[i]),
                                   found.chains[i].steps, found.chains[i].secondSteps);
  }
  out += found.total == 0 ? std::string(messages::kNoAmbiguous)
                          : messages::ambiguousTotal(found.total);
  out += "\n";
  return writeOr(out, code);
}

}  // namespace chaingen::cli
