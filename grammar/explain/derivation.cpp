// The derivation of one chain: the chain parser's fewest-steps tree, replayed
// as sentential forms in the run's mode.
#include "grammar/explain/derivation.h"

#include "grammar/explain/chain_parser.h"
#include "grammar/explain/parse_tree.h"

namespace chaingen {

// Asks explainChain for a tree without counting trees, then has deriveTree replay it; a failure
// status from either call is passed on with `found` false and no forms.
Derivation deriveChain(const GrammarState& state, std::string_view chain,
                       const RunControl& control) {
  ExplainOptions options;
  options.countTrees = false;
  const ChainExplanation explanation = explainChain(state, chain, control, options);
  Derivation derivation;
  derivation.status = explanation.status;
  // A chain beyond a limit can have a tree as well, but only kListed goes on.
  if (explanation.status != RunStatus::kOk || explanation.check.verdict != Verdict::kListed) {
    return derivation;
  }
  TreeDerivation steps =
      deriveTree(explanation.tree, state.RightmostMode, state.EmptySymbol, control);
  derivation.status = steps.status;
  if (steps.status != RunStatus::kOk) return derivation;
  derivation.found = true;
  // n steps give n + 1 forms: S → aSb, then S → ab, gives S, aSb, aabb.
  derivation.forms.push_back(std::move(steps.start));
  for (DerivationStep& step : steps.steps) derivation.forms.push_back(std::move(step.form));
  return derivation;
}

}  // namespace chaingen
