// Many chains against one grammar, each through the chain parser without
// its trees.
#include "grammar/grading/chain_checks.h"

#include "grammar/core/messages.h"

namespace chaingen {

ChainChecker::ChainChecker(GrammarState state, bool countTrees) : state_(std::move(state)) {
  options_.buildTrees = false;
  options_.countTrees = countTrees;
}

ChainCheck ChainChecker::check(std::string_view chain, const RunControl& control) const {
  ChainExplanation explanation = explainChain(state_, chain, control, options_);
  explanation.check.status = explanation.status;
  return std::move(explanation.check);
}

std::string checkText(const ChainCheck& check) {
  switch (check.status) {
    case RunStatus::kOutOfMemory:
      return std::string(messages::kOutOfMemory);
    case RunStatus::kCancelled:
      return std::string(messages::kCancelled);
    default:
      return verdictText(check);
  }
}

}  // namespace chaingen
