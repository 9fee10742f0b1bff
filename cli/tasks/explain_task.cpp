// One chain: its shortest derivation, its verdict with the derivation and
// its number of trees, or a tree. All three give the verdicts and exit codes
// of --check: 0 for a listed chain, 3 for every other verdict (--tree: 3
// when there is no such tree).
#include <optional>
#include <string>

#include "cli/json_output.h"
#include "cli/task_support.h"
#include "cli/tasks.h"
#include "grammar/explain/parse_tree.h"

namespace chaingen::cli {
namespace {

// The explained chain with the grammar it was read in.
struct Explained {
  GrammarState state;
  ChainExplanation explanation;
};

// Reads the grammar and explains the chain; prints the fault and gives the
// exit code when either fails.
std::optional<int> explain(const Options& options, const RunControl& control,
                           std::optional<Explained>& explained) {
  std::optional<GrammarState> state = readState(options.input);
  if (!state) return 1;
  ChainExplanation explanation = explainChain(*state, options.chain, control);
  if (explanation.status != RunStatus::kOk) return stopped(explanation.status);
  explained = Explained{std::move(*state), std::move(explanation)};
  return std::nullopt;
}

int verdictCode(const ChainCheck& check) { return check.verdict == Verdict::kListed ? 0 : 3; }

}  // namespace

int runDerive(const Options& options) {
  const RunControl control = runControl(options);
  std::optional<Explained> explained;
  if (std::optional<int> code = explain(options, control, explained)) return *code;
  const ChainCheck& check = explained->explanation.check;
  std::string out;
  if (isDerivable(check)) {
    const DerivationForms derivation =
        derivationForms(explained->explanation, explained->state, control);
    if (derivation.status != RunStatus::kOk) return stopped(derivation.status);
    for (const std::string& form : derivation.forms) out += form + "\n";
  }
  if (!writeAll(out)) return cannotWrite();
  if (check.verdict != Verdict::kListed) printError(verdictText(check));
  return verdictCode(check);
}

int runCheck(const Options& options) {
  const RunControl control = runControl(options);
  std::optional<Explained> explained;
  if (std::optional<int> code = explain(options, control, explained)) return *code;
  const ChainCheck& check = explained->explanation.check;
  DerivationForms derivation;
  if (isDerivable(check)) {
    derivation = derivationForms(explained->explanation, explained->state, control);
    if (derivation.status != RunStatus::kOk) return stopped(derivation.status);
  }
  if (options.format == Format::kJson) {
    return writeOr(checkJson(options.chain, check, derivation.forms, explained->state.EmptySymbol),
                   verdictCode(check));
  }
  std::string out = verdictText(check) + "\n";
  if (isDerivable(check)) {
    for (const std::string& form : derivation.forms) out += form + "\n";
    out += treeCountText(check.trees) + "\n";
  }
  return writeOr(out, verdictCode(check));
}

int runTree(const Options& options) {
  std::optional<Explained> explained;
  if (std::optional<int> code = explain(options, runControl(options), explained)) return *code;
  const ChainExplanation& explanation = explained->explanation;
  const ParseTree& tree = options.secondTree ? explanation.second : explanation.tree;
  if (tree.empty()) {
    // No tree, or only one: say why on standard error.
    const ChainCheck& check = explanation.check;
    printError(isDerivable(check) ? treeCountText(check.trees) : verdictText(check));
    return 3;
  }
  return writeOr(options.format == Format::kDot ? treeDot(tree) : treeText(tree), 0);
}

}  // namespace chaingen::cli
