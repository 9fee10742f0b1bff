// Comparing the languages of two grammars past the reach of their listings.
//
// Up to the listed length, the two listings are compared chain by chain
// (compareGrammars, with no depth limit). The listed length is the longest,
// up to the length asked for, at which each grammar has at most
// `listingBudget` chains in all; the number of chains of a length is bounded
// by its trees (every derivable chain has a tree counted by ChainSampler)
// and by the number of words over the terminals. Past it, for each longer
// length, `samplesPerLength` random chains of each grammar (uniform over its
// trees) are checked with the other grammar's chain parser.
//
// A difference found is certain: a chain that one grammar derives, with its
// verdict in the other. The shortest one found is kept, and the work stops
// at the length that gave it. Agreement past the listed length only means
// that no sampled chain told the grammars apart.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "grammar/analysis/comparison.h"
#include "grammar/core/grammar_state.h"
#include "grammar/core/validation.h"
#include "grammar/core/workbench_grammar.h"
#include "grammar/explain/chain_parser.h"

namespace chaingen {

struct SampledCompareOptions {
  std::int32_t maxChainLength = 0;         // 0: the first grammar's MaxChainLength
  std::uint64_t samplesPerLength = 100;    // per grammar and length past the listed one
  std::uint64_t seed = 1;                  // the random chains' seed
  std::uint64_t listingBudget = 1u << 17;  // chains each listing may hold
};

// A chain that one of the grammars derives and the other does not.
struct ChainDifference {
  std::string chain;      // UTF-8; "" for the empty chain
  int grammar = 0;        // 1 or 2: the grammar that derives it
  ChainCheck otherCheck;  // its verdict in the other grammar
};

struct SampledComparison {
  RunStatus status = RunStatus::kOk;  // not kOk: `message` says why, nothing else is set
  std::string message;
  int failedGrammar = 0;                      // 1 or 2 when the fault is one grammar's
  std::int32_t maxChainLength = 0;            // the length compared up to
  std::int32_t listedLength = 0;              // the listings' length
  GrammarComparison listing;                  // the comparison of the listings
  std::uint64_t sampled = 0;                  // random chains checked past the listed length
  std::optional<ChainDifference> difference;  // the shortest difference found

  bool agree() const { return status == RunStatus::kOk && !difference; }
};

// Both states must have passed `readGrammar`. Chains are compared as symbol
// sequences, so the grammars may use different empty symbols.
SampledComparison compareBySampling(const GrammarState& first, const GrammarState& second,
                                    const SampledCompareOptions& options = {},
                                    const RunControl& control = {});
// The same on the grammars already lowered from `first` and `second`: a
// reference graded against many files is lowered once for all of them, and
// with `firstListings` listed once for each length its listings need
// (compareGrammars).
SampledComparison compareBySampling(const GrammarState& first, const WorkbenchGrammar& firstLowered,
                                    const GrammarState& second,
                                    const WorkbenchGrammar& secondLowered,
                                    const SampledCompareOptions& options = {},
                                    const RunControl& control = {},
                                    ListingCache* firstListings = nullptr);

// The sampling alone: for each length from `fromLength` to `toLength`,
// `samplesPerLength` random chains of each grammar checked with the other's
// parser, until a length gives a difference. Fills `status`, `message`,
// `failedGrammar`, `sampled` and `difference` of `into`.
void sampleBeyond(const GrammarState& first, const GrammarState& second, std::int32_t fromLength,
                  std::int32_t toLength, const SampledCompareOptions& options,
                  const RunControl& control, SampledComparison& into);

// The chain as it is shown: the empty chain as the empty symbol of the
// grammar that derives it.
std::string shownChain(const ChainDifference& difference, const GrammarState& first,
                       const GrammarState& second);

// The comparison as lines: the listing comparison (describe()), the line on
// sampling, and the difference found, if any.
std::vector<std::string> describe(const SampledComparison& comparison, const GrammarState& first,
                                  const GrammarState& second);

}  // namespace chaingen
