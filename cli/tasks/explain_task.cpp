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
  if (check.verdict != Verdict::kListed) printError(verdictText(check));
  if (isDerivable(check)) {
    Output out;
    bool written = true;
    const RunStatus status = writeDerivation(
        explained->explanation, explained->state, control,
        [&out](std::string_view form, bool) { return out.add(form) && out.add("\n"); }, written);
    if (!written || !out.ok()) return cannotWrite();
    if (status != RunStatus::kOk) return stopped(status);
  }
  return verdictCode(check);
}

int runCheck(const Options& options) {
  const RunControl control = runControl(options);
  std::optional<Explained> explained;
  if (std::optional<int> code = explain(options, control, explained)) return *code;
  const ChainCheck& check = explained->explanation.check;
  const std::string_view empty = explained->state.EmptySymbol;
  const bool json = options.format == Format::kJson;
  // The verdict and the number of trees first, then the derivation as it is
  // walked.
  Output out;
  CheckJsonWriter writer;
  bool written = json ? out.add(writer.head(options.chain, check, empty))
                      : out.add(verdictText(check) + "\n") &&
                            (!isDerivable(check) || out.add(treeCountText(check.trees) + "\n"));
  RunStatus status = RunStatus::kOk;
  if (written && isDerivable(check)) {
    status = writeDerivation(
        explained->explanation, explained->state, control,
        [&](std::string_view form, bool last) {
          if (!json) return out.add(form) && out.add("\n");
          return out.add(last ? writer.lastForm(form) : writer.form(form));
        },
        written);
  }
  if (written && status == RunStatus::kOk && json) written = out.add(writer.tail());
  if (!written || !out.ok()) return cannotWrite();
  if (status != RunStatus::kOk) return stopped(status);
  return verdictCode(check);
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
  Output out;
  const TextSink sink = [&out](std::string_view piece) { return out.add(piece); };
  const bool written =
      options.format == Format::kDot ? writeTreeDot(tree, sink) : writeTreeText(tree, sink);
  return written && out.ok() ? 0 : cannotWrite();
}

}  // namespace chaingen::cli
