// Many chains against one grammar, each through the chain parser without
// its trees.
#include "grammar/grading/chain_checks.h"

#include <algorithm>
#include <atomic>
#include <thread>

#include "grammar/core/messages.h"
#include "grammar/core/text.h"

namespace chaingen {

namespace {

// The most an LALR(1) table may take; past it the chain parser checks.
constexpr std::uint64_t kTableBudget = 64ull << 20;

RunControl tableControl() {
  RunControl control;
  control.memoryLimit = kTableBudget;
  return control;
}

// Trees are never built for a check; they are only counted, and only when the caller asks.
ExplainOptions checkOptions(bool countTrees) {
  ExplainOptions options;
  options.buildTrees = false;
  options.countTrees = countTrees;
  return options;
}

}  // namespace

// Passes `state` on as a copy, not moved, because the same call also reads it to lower the grammar
// and arguments have no fixed order of evaluation.
ChainChecker::ChainChecker(GrammarState state, bool countTrees)
    : ChainChecker(state, lowerGrammar(state), countTrees) {}

// `grammar_` is built from the member `state_`, since the parameter has been moved from; `state_`
// must therefore stay declared before `grammar_`.
ChainChecker::ChainChecker(GrammarState state, const WorkbenchGrammar& lowered, bool countTrees)
    : state_(std::move(state)),
      grammar_(state_, lowered, checkOptions(countTrees)),
      countTrees_(countTrees),
      deterministic_(DeterministicChecker::build(lowered, tableControl())),
      terminals_(lowered.terminals) {
  // `checkDeterministic` looks symbols up by binary search, which needs this order.
  std::sort(terminals_.begin(), terminals_.end());
}

// Gives nothing when the table parse has no answer, which sends `check` on to the chain parser.
std::optional<ChainCheck> ChainChecker::verdictOf(std::u32string_view symbols,
                                                  const RunControl& control) const {
  const DeterministicChecker::Parse parse = deterministic_->parse(symbols, control);
  if (!parse.answered) return std::nullopt;
  ChainCheck check;
  check.length = static_cast<std::int64_t>(symbols.size());
  check.maxChainLength = state_.MaxChainLength;
  check.maxDepth = state_.MaxDepth;
  if (!parse.derivable) return check;
  check.steps = parse.steps;
  // Length is tested first, so with limits of 5 symbols and 10 steps, a chain of 6 symbols and 12
  // steps is too long, not too deep. One of exactly 5 and 10 is listed.
  check.verdict = check.length > state_.MaxChainLength ? Verdict::kTooLong
                  : parse.steps > state_.MaxDepth      ? Verdict::kTooDeep
                                                       : Verdict::kListed;
  // A grammar with a deterministic LALR(1) table is unambiguous, so a derivable chain has exactly
  // one tree.
  if (countTrees_) check.trees = {TreeCount::Kind::kExact, 1};
  return check;
}

// As the chain parser reads a chain: the empty symbol's text stands for the
// empty chain, and is read as a chain itself only when that gives a tree and
// the empty chain has none.
std::optional<ChainCheck> ChainChecker::checkDeterministic(std::string_view chain,
                                                           const RunControl& control) const {
  try {
    std::optional<ChainCheck> empty;
    const bool emptyText = chain.empty() || chain == state_.EmptySymbol;
    if (emptyText) {
      empty = verdictOf({}, control);
      if (!empty || chain.empty() || isDerivable(*empty)) return empty;
    }
    const std::u32string symbols = decodeUtf8(chain);
    for (const char32_t c : symbols) {
      if (std::binary_search(terminals_.begin(), terminals_.end(), c)) continue;
      // The empty symbol's text need not consist of terminals; the verdict on the empty chain then
      // stands instead of a foreign symbol.
      if (emptyText) return empty;
      ChainCheck foreign;
      foreign.verdict = Verdict::kForeignSymbol;
      foreign.symbol = encodeUtf8(std::u32string_view(&c, 1));
      foreign.length = static_cast<std::int64_t>(symbols.size());
      foreign.maxChainLength = state_.MaxChainLength;
      foreign.maxDepth = state_.MaxDepth;
      return foreign;
    }
    std::optional<ChainCheck> text = verdictOf(symbols, control);
    if (!text || !emptyText || isDerivable(*text)) return text;
    return empty;
  } catch (const RunStopped& stopped) {
    // A stopped run becomes a status here, so one chain's failure stays in its own result.
    ChainCheck check;
    check.status = stopped.status;
    return check;
  } catch (const std::bad_alloc&) {
    ChainCheck check;
    check.status = RunStatus::kOutOfMemory;
    return check;
  }
}

ChainCheck ChainChecker::check(std::string_view chain, const RunControl& control) const {
  if (deterministic_) {
    if (std::optional<ChainCheck> checked = checkDeterministic(chain, control)) return *checked;
  }
  ChainExplanation explanation = explainChain(grammar_, chain, control);
  // The explanation carries its status apart from the check, and callers see only the check.
  explanation.check.status = explanation.status;
  return std::move(explanation.check);
}

std::vector<ChainCheck> ChainChecker::checkAll(std::span<const std::string_view> chains,
                                               const RunControl& control, unsigned threads) const {
  std::vector<ChainCheck> checks(chains.size());
  // At least one thread and no more than there are chains: 8 threads for 3 chains become 3, and 0
  // become 1.
  threads = std::clamp<unsigned>(threads, 1,
                                 static_cast<unsigned>(std::max<std::size_t>(chains.size(), 1)));
  RunControl share;
  share.stop = control.stop;
  // The workers hold memory at the same time, so they split the limit. The floor of 1 matters
  // because 0 would mean the default limit.
  share.memoryLimit = std::max<std::uint64_t>(memoryLimitOf(control) / threads, 1);
  std::atomic<std::size_t> next{0};
  const auto work = [&] {
    // The atomic counter hands each index to one thread, so results keep the input order without a
    // lock.
    for (std::size_t i = next++; i < chains.size(); i = next++) checks[i] = check(chains[i], share);
  };
  std::vector<std::thread> others;
  for (unsigned t = 1; t < threads; ++t) others.emplace_back(work);
  // The calling thread works too, which is why the loop above starts at 1.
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
