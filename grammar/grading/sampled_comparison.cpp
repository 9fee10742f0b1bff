// The listing comparison up to the length both listings reach, then random
// chains of each grammar checked by the other's parser.
#include "grammar/grading/sampled_comparison.h"

#include <array>
#include <atomic>
#include <cmath>
#include <new>
#include <optional>
#include <random>
#include <unordered_set>

#include "grammar/core/messages.h"
#include "grammar/core/text.h"
#include "grammar/core/workbench_grammar.h"
#include "grammar/grading/chain_checks.h"
#include "grammar/grading/chain_sampler.h"
#include "grammar/grading/messages.h"

namespace chaingen {
namespace {

// Each grammar's lowering.
using Lowered = std::array<const WorkbenchGrammar*, 2>;

// Both grammars lowered, or the fault in `into`.
std::optional<std::array<WorkbenchGrammar, 2>> lowerBoth(const GrammarState& first,
                                                         const GrammarState& second,
                                                         SampledComparison& into) {
  // Only running out of memory becomes a status here. failedGrammar keeps its value, since the
  // handler can't tell which of the two lowerings ran out.
  try {
    return std::array<WorkbenchGrammar, 2>{lowerGrammar(first), lowerGrammar(second)};
  } catch (const std::bad_alloc&) {
    into.status = RunStatus::kOutOfMemory;
    into.message = std::string(messages::kOutOfMemory);
    return std::nullopt;
  }
}

// The longest length, from 1 up to `length`, at which every sampler's
// grammar has at most `budget` chains in all.
std::int32_t listedLength(const std::array<ChainSampler, 2>& samplers, std::int32_t length,
                          std::uint64_t budget) {
  // Length 1 is the floor whatever the budget: if the totals pass it at length 0 or 1, the loop
  // breaks and 1 is still returned, or less when `length` itself is below 1.
  std::int32_t listed = std::min<std::int32_t>(1, length);
  std::array<TreeWeight, 2> total{};
  for (std::int32_t l = 0; l <= length; ++l) {
    for (std::size_t k = 0; k < 2; ++k) {
      const TreeWeight words =
          std::pow(static_cast<TreeWeight>(samplers[k].grammar().terminals.size()),
                   static_cast<TreeWeight>(l));
      // Both numbers bound the chains of length l from above, so the smaller is the tighter bound;
      // an ambiguous grammar can have far more trees than words. With two terminals and trees in
      // excess at each length, the totals run 1, 3, 7 and so on: a budget of 131072 admits length
      // 16 (131071) and refuses length 17 (262143).
      total[k] += std::min(samplers[k].trees(l), words);
    }
    // One grammar over the budget ends the search for both, because the two listings have to reach
    // the same length to be comparable. The totals are cumulative, so no later length could fit
    // again.
    if (total[0] > static_cast<TreeWeight>(budget) || total[1] > static_cast<TreeWeight>(budget)) {
      break;
    }
    listed = std::max(listed, l);
  }
  return listed;
}

// The verdicts of one grammar's checker (its LALR(1) table, or its chain
// parser), built from the grammar's lowering on its first chain and then
// read for every chain after it.
class VerdictParser {
 public:
  // Keeps references only, so the state and its lowering must outlive this object.
  VerdictParser(const GrammarState& state, const WorkbenchGrammar& lowered)
      : state_(state), lowered_(lowered) {}
  ChainCheck check(std::string_view chain, const RunControl& control) {
    try {
      // Built on demand, so a grammar whose verdict is never asked for costs no table. If
      // construction throws, the optional stays empty and the next call tries again.
      if (!checker_) checker_.emplace(state_, lowered_);
    } catch (const std::bad_alloc&) {
      ChainCheck check;
      check.status = RunStatus::kOutOfMemory;
      return check;
    }
    return checker_->check(chain, control);
  }

 private:
  const GrammarState& state_;
  const WorkbenchGrammar& lowered_;
  std::optional<ChainChecker> checker_;
};

bool stopped(const RunControl& control) { return control.stop != nullptr && control.stop->load(); }

// The samplers of both grammars, counted up to `length`, each within half
// the memory budget; false (and the fault in `into`) when one fails.
bool buildSamplers(const Lowered& lowered, std::int32_t length, const RunControl& control,
                   std::array<ChainSampler, 2>& samplers, SampledComparison& into) {
  // The two samplers are held at the same time, hence a half share for each. The progress callback
  // is dropped because sampleWith later reports the number of drawn chains through it, and counts
  // from the building would mix with those.
  RunControl half = control;
  half.memoryLimit = std::max<std::uint64_t>(memoryLimitOf(control) / 2, 1);
  half.progress = nullptr;
  samplers[0] = ChainSampler::build(*lowered[0], length, half);
  samplers[1] = ChainSampler::build(*lowered[1], length, half);
  // Looked at in grammar order after both builds, so when both fail the first grammar's fault is
  // the one reported.
  for (int k = 0; k < 2; ++k) {
    const ChainSampler& sampler = samplers[static_cast<std::size_t>(k)];
    if (sampler.status() == RunStatus::kOk) continue;
    into.status = sampler.status();
    into.message = sampler.message();
    into.failedGrammar = k + 1;
    return false;
  }
  return true;
}

// Goes through the lengths in ascending order and stops at the first difference, which makes it
// the shortest among the sampled chains. One generator serves both grammars, so changing the
// number of draws for one shifts the chains drawn for the other.
void sampleWith(const std::array<ChainSampler, 2>& samplers,
                const std::array<const GrammarState*, 2>& states, const Lowered& lowered,
                std::int32_t fromLength, std::int32_t toLength,
                const SampledCompareOptions& options, const RunControl& control,
                SampledComparison& result) {
  const auto failed = [&result](RunStatus status, std::string message, int grammar) {
    result.status = status;
    result.message = std::move(message);
    result.failedGrammar = grammar;
  };
  std::mt19937_64 random(options.seed);
  std::array<VerdictParser, 2> parsers{VerdictParser(*states[0], *lowered[0]),
                                       VerdictParser(*states[1], *lowered[1])};
  // When fromLength is past toLength the body never runs and the result is left as it was.
  for (std::int32_t l = std::max(fromLength, 0); l <= toLength && !result.difference; ++l) {
    for (std::size_t k = 0; k < 2 && !result.difference; ++k) {
      if (samplers[k].trees(l) <= 0) continue;
      // A chain drawn from grammar k is derivable there by construction, so only the opposite
      // grammar has to be asked.
      VerdictParser& other = parsers[1 - k];
      std::unordered_set<std::string> checked;  // a chain drawn again needs no new parse
      for (std::uint64_t i = 0; i < options.samplesPerLength; ++i) {
        if (stopped(control))
          return failed(RunStatus::kCancelled, std::string(messages::kCancelled), 0);
        std::optional<std::string> chain = samplers[k].draw(l, random);
        if (!chain) break;
        // Repeated draws count too, so this is the number of chains drawn and can exceed the
        // number of parses.
        ++result.sampled;
        if (control.progress) control.progress(result.sampled);
        if (!checked.insert(*chain).second) continue;
        ChainCheck check = other.check(*chain, control);
        if (check.status != RunStatus::kOk) {
          // The fault belongs to the grammar that was checking, not the one that was sampled: k =
          // 0 gives 2, k = 1 gives 1.
          return failed(check.status, checkText(check), static_cast<int>(2 - k));
        }
        if (!isDerivable(check)) {
          result.difference = ChainDifference{std::move(*chain), static_cast<int>(k + 1), check};
          break;
        }
      }
    }
  }
}

}  // namespace

// Results are added to `into`: `sampled` grows from its present value, and a difference already
// set there keeps the loop from starting. Success does not write `status`, so pass an object still
// at kOk.
void sampleBeyond(const GrammarState& first, const GrammarState& second, std::int32_t fromLength,
                  std::int32_t toLength, const SampledCompareOptions& options,
                  const RunControl& control, SampledComparison& into) {
  const std::optional<std::array<WorkbenchGrammar, 2>> grammars = lowerBoth(first, second, into);
  if (!grammars) return;
  // Points into `grammars`, which therefore has to live until the sampling ends.
  const Lowered lowered{&(*grammars)[0], &(*grammars)[1]};
  std::array<ChainSampler, 2> samplers;
  if (!buildSamplers(lowered, toLength, control, samplers, into)) return;
  sampleWith(samplers, {&first, &second}, lowered, fromLength, toLength, options, control, into);
}

SampledComparison compareBySampling(const GrammarState& first, const GrammarState& second,
                                    const SampledCompareOptions& options,
                                    const RunControl& control) {
  SampledComparison result;
  const std::optional<std::array<WorkbenchGrammar, 2>> grammars = lowerBoth(first, second, result);
  if (!grammars) return result;
  return compareBySampling(first, (*grammars)[0], second, (*grammars)[1], options, control);
}

// The samplers come first because their tree counts decide how far the listings go. The listings
// then settle the short lengths, and random chains are drawn only if they agree.
SampledComparison compareBySampling(const GrammarState& first, const WorkbenchGrammar& firstLowered,
                                    const GrammarState& second,
                                    const WorkbenchGrammar& secondLowered,
                                    const SampledCompareOptions& options, const RunControl& control,
                                    ListingCache* firstListings) {
  SampledComparison result;
  const std::array<const GrammarState*, 2> states{&first, &second};
  const Lowered lowered{&firstLowered, &secondLowered};
  const std::int32_t length =
      options.maxChainLength > 0 ? options.maxChainLength : first.MaxChainLength;
  result.maxChainLength = length;
  const auto failed = [&result](RunStatus status, std::string message, int grammar) {
    result.status = status;
    result.message = std::move(message);
    result.failedGrammar = grammar;
    return result;
  };

  std::array<ChainSampler, 2> samplers;
  if (!buildSamplers(lowered, length, control, samplers, result)) return result;

  result.listedLength = listedLength(samplers, length, options.listingBudget);
  CompareOptions listing;
  listing.maxChainLength = result.listedLength;
  // A depth limit could leave derivable chains out of one listing, and they would then look like
  // differences between the languages.
  listing.unboundedDepth = true;
  listing.examples = 1;
  result.listing =
      compareGrammars(first, firstLowered, second, secondLowered, listing, control, firstListings);
  if (result.listing.status != RunStatus::kOk) {
    return failed(result.listing.status, result.listing.message, result.listing.failedGrammar);
  }
  if (!result.listing.agree()) {
    // The shortest chain only one listing has; the first grammar's on a tie.
    ChainDifference difference;
    std::size_t shortest = 0;
    for (int k = 0; k < 2; ++k) {
      const ComparedGrammar& grammar = result.listing.grammars[static_cast<std::size_t>(k)];
      if (grammar.shortestOnlyHere.empty()) continue;
      std::string chain = grammar.shortestOnlyHere.front();
      // A listing writes the empty chain as its grammar's empty symbol. It is turned back into an
      // empty string so that it counts as zero symbols and is parsed as the empty chain in the
      // other grammar.
      if (chain == states[static_cast<std::size_t>(k)]->EmptySymbol) chain.clear();
      const std::size_t symbols = symbolCount(chain);
      // The test on `grammar` is needed because `shortest` being 0 can also mean that the empty
      // chain was found. Using >= leaves the first grammar's chain in place on a tie.
      if (difference.grammar != 0 && symbols >= shortest) continue;
      difference.chain = std::move(chain);
      difference.grammar = k + 1;
      shortest = symbols;
    }
    const std::size_t other = difference.grammar == 1 ? 1 : 0;
    // The listing shows only that the chain is absent from the other grammar; this parse supplies
    // the verdict that is shown with it.
    difference.otherCheck =
        VerdictParser(*states[other], *lowered[other]).check(difference.chain, control);
    if (difference.otherCheck.status != RunStatus::kOk) {
      return failed(difference.otherCheck.status, checkText(difference.otherCheck), 0);
    }
    result.difference = std::move(difference);
    return result;
  }

  sampleWith(samplers, states, lowered, result.listedLength + 1, length, options, control, result);
  return result;
}

std::string shownChain(const ChainDifference& difference, const GrammarState& first,
                       const GrammarState& second) {
  if (!difference.chain.empty()) return difference.chain;
  return difference.grammar == 1 ? first.EmptySymbol : second.EmptySymbol;
}

std::vector<std::string> describe(const SampledComparison& comparison, const GrammarState& first,
                                  const GrammarState& second) {
  std::vector<std::string> lines = describe(comparison.listing);
  const bool listingFound = !comparison.listing.agree();
  // After a difference in the listings nothing was sampled, so the listed length is passed twice
  // and the line ends after its first part. Listed to 19 of 32, for example, it gets 19 and 19 and
  // says nothing about lengths 20 to 32.
  lines.push_back(messages::sampledBeyond(
      comparison.listedLength, listingFound ? comparison.listedLength : comparison.maxChainLength,
      comparison.sampled, comparison.difference.has_value()));
  if (comparison.difference) {
    lines.push_back(messages::differenceIn(shownChain(*comparison.difference, first, second),
                                           comparison.difference->grammar,
                                           checkText(comparison.difference->otherCheck)));
  }
  return lines;
}

}  // namespace chaingen
