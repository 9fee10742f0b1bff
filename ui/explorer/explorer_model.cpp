/*
 * Turns the chain parser's answer into what the explorer window shows. analyseChain runs the
 * parser, returns early if the run did not end well, and otherwise moves the trees into the report
 * before describeTrees derives them in both directions and compares them. The text and layout
 * helpers only read a finished derivation or tree and keep no state.
 */
#include "ui/explorer/explorer_model.h"

#include <algorithm>
#include <utility>

namespace chaingen::ui {

namespace {

void describe(ExplorerTree& shown, RunStatus& status, const std::string& emptySymbol,
              const RunControl& control) {
  if (shown.empty()) return;
  shown.leftmost = deriveTree(shown.tree, false, emptySymbol, control);
  shown.rightmost = deriveTree(shown.tree, true, emptySymbol, control);
  // kOk is never copied, so a failure from the first tree survives a good second one. If several
  // derivations fail, the last one examined sets the status.
  for (const RunStatus ended : {shown.leftmost.status, shown.rightmost.status})
    if (ended != RunStatus::kOk) status = ended;
}

}  // namespace

void describeTrees(ChainReport& report, const std::string& emptySymbol, const RunControl& control) {
  describe(report.first, report.status, emptySymbol, control);
  describe(report.second, report.status, emptySymbol, control);
  // The comparison needs both trees, and runs once each way because either may have nodes the
  // other lacks.
  if (report.first.empty() || report.second.empty()) return;
  report.first.differing = differingNodes(report.first.tree, report.second.tree);
  report.second.differing = differingNodes(report.second.tree, report.first.tree);
}

ChainReport analyseChain(const GrammarState& state, const std::string& chain,
                         const RunControl& control) {
  ChainExplanation explanation = explainChain(state, chain, control);
  ChainReport report;
  report.status = explanation.status;
  if (report.status != RunStatus::kOk) return report;
  report.check = explanation.check;
  report.verdictText = verdictText(report.check);
  if (isDerivable(report.check)) report.countText = treeCountText(report.check.trees);
  report.first.tree = std::move(explanation.tree);
  report.second.tree = std::move(explanation.second);
  describeTrees(report, state.EmptySymbol, control);
  return report;
}

// The result refers into derivation, which must outlive it. Step 2 reads steps[1].form, and a step
// equal to steps.size() gives the last form.
const std::string& formBefore(const TreeDerivation& derivation, std::size_t step) {
  return step == 0 ? derivation.start : derivation.steps[step - 1].form;
}

std::string derivationText(const TreeDerivation& derivation) {
  if (derivation.start.empty()) return {};
  std::string text = derivation.start + '\n';
  for (const DerivationStep& step : derivation.steps) text += step.form + '\n';
  return text;
}

// The nodes come in preorder: a parent before its children, the leaves in
// the chain's order. One pass forward places the rows and the leaves, one
// pass backward centres every parent once its children are placed.
TreeLayout layoutTree(const ParseTree& tree) {
  TreeLayout layout;
  const std::size_t count = tree.nodes.size();
  layout.columns.assign(count, 0.0);
  layout.rows.assign(count, 0);
  int deepest = 0;
  for (std::size_t node = 0; node < count; ++node) {
    const ParseNode& current = tree.nodes[node];
    if (current.parent >= 0)
      layout.rows[node] = layout.rows[static_cast<std::size_t>(current.parent)] + 1;
    deepest = std::max(deepest, layout.rows[node]);
    if (current.children.empty()) layout.columns[node] = layout.leafCount++;
  }
  for (std::size_t node = count; node-- > 0;) {
    const std::vector<std::uint32_t>& children = tree.nodes[node].children;
    // Leaves can drop to the bottom only now that deepest is final. For S → aB, B → b the preorder
    // depths 0, 1, 1, 2 become rows 0, 2, 1, 2.
    if (children.empty()) {
      layout.rows[node] = deepest;
      continue;
    }
    // With a in slot 0 and b in slot 1, B lands at 1 and S at 0.5.
    layout.columns[node] = (layout.columns[children.front()] + layout.columns[children.back()]) / 2;
  }
  layout.rowCount = count == 0 ? 0 : deepest + 1;
  return layout;
}

}  // namespace chaingen::ui
