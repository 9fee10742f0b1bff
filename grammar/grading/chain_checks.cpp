// Many chains against one grammar, each through the chain parser without
// its trees.
#include "grammar/grading/chain_checks.h"

#include <algorithm>
#include <atomic>
#include <thread>

#include "grammar/core/messages.h"

namespace chaingen {

namespace {

ExplainOptions checkOptions(bool countTrees) {
  ExplainOptions options;
  options.buildTrees = false;
  options.countTrees = countTrees;
  return options;
}

}  // namespace

ChainChecker::ChainChecker(GrammarState state, bool countTrees)
    : state_(std::move(state)), grammar_(state_, checkOptions(countTrees)) {}

ChainCheck ChainChecker::check(std::string_view chain, const RunControl& control) const {
  ChainExplanation explanation = explainChain(grammar_, chain, control);
  explanation.check.status = explanation.status;
  return std::move(explanation.check);
}

std::vector<ChainCheck> ChainChecker::checkAll(std::span<const std::string_view> chains,
                                               const RunControl& control, unsigned threads) const {
  std::vector<ChainCheck> checks(chains.size());
  threads = std::clamp<unsigned>(threads, 1,
                                 static_cast<unsigned>(std::max<std::size_t>(chains.size(), 1)));
  RunControl share;
  share.stop = control.stop;
  share.memoryLimit = std::max<std::uint64_t>(memoryLimitOf(control) / threads, 1);
  std::atomic<std::size_t> next{0};
  const auto work = [&] {
    for (std::size_t i = next++; i < chains.size(); i = next++) checks[i] = check(chains[i], share);
  };
  std::vector<std::thread> others;
  for (unsigned t = 1; t < threads; ++t) others.emplace_back(work);
  work();
  for (std::thread& other : others) other.join();
  return checks;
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
