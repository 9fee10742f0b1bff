// Comparing the languages of two grammars up to a chain length: the chains
// both list, those only one of them lists, and the shortest few of each
// difference. Costs two listing runs (side by side, on two threads) and one
// merge of the two sorted lists.
//
// The depth limit is either each grammar's own or none: then each grammar is
// run with `sufficientDepth`, a depth that lists every chain up to the length
// that the grammar derives at all, so the comparison is between the languages
// themselves (cut at the length).
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "grammar/core/grammar_state.h"
#include "grammar/generation/generation_run.h"

namespace chaingen {

struct CompareOptions {
  std::int32_t maxChainLength = 0;  // 0: the first grammar's MaxChainLength
  bool unboundedDepth = false;      // false: each grammar's own MaxDepth
  std::size_t examples = 10;        // shortest differences kept per grammar
};

struct ComparedGrammar {
  std::int32_t depth = 0;          // the depth limit its run used
  bool depthCoversLength = false;  // that depth lists every chain up to the length
  std::uint64_t chainCount = 0;    // chains it lists
  std::uint64_t onlyHere = 0;      // chains only this grammar lists
  // The shortest of those, shortest first, then by code point; the empty
  // chain shows as this grammar's empty symbol.
  std::vector<std::string> shortestOnlyHere;
};

struct GrammarComparison {
  RunStatus status = RunStatus::kOk;  // kOutOfMemory or kCancelled end it; `message` says which
  std::string message;
  int failedGrammar = 0;  // 1 or 2 when a run did not finish
  std::int32_t maxChainLength = 0;
  bool unboundedDepth = false;
  std::uint64_t inBoth = 0;
  std::array<ComparedGrammar, 2> grammars;

  bool agree() const {
    return status == RunStatus::kOk && grammars[0].onlyHere == 0 && grammars[1].onlyHere == 0;
  }
};

// Both states must have passed `readGrammar`. Chains are compared as symbol
// sequences, so the two grammars may use different empty symbols. Progress
// reports the chains found by both runs together; each run gets half of the
// memory budget.
GrammarComparison compareGrammars(const GrammarState& first, const GrammarState& second,
                                  const CompareOptions& options = {},
                                  const RunControl& control = {});
// The listings of one grammar kept from one comparison to the next, by the
// limits they were made with: a reference compared with many grammars is
// listed once for each length and depth its comparisons need.
class ListingCache {
 public:
  const ChainList* find(std::int32_t maxChainLength, std::int32_t maxDepth) const;
  const ChainList& keep(std::int32_t maxChainLength, std::int32_t maxDepth, ChainList chains);

 private:
  struct Kept {
    std::int32_t maxChainLength = 0, maxDepth = 0;
    ChainList chains;
  };
  std::deque<Kept> kept_;  // a kept listing stays where it is
};

// The same on the grammars already lowered from `first` and `second`; with
// `firstListings`, the first grammar's listing is taken from it when kept
// there, and kept there when made.
GrammarComparison compareGrammars(const GrammarState& first, const WorkbenchGrammar& firstLowered,
                                  const GrammarState& second, const WorkbenchGrammar& secondLowered,
                                  const CompareOptions& options = {},
                                  const RunControl& control = {},
                                  ListingCache* firstListings = nullptr);

// The comparison as lines of Russian text: the verdict ("Языки совпадают на
// цепочках длины до 5" or "Языки различаются на цепочках длины до 5"), the
// limits, the counts, then each grammar's shortest differences, indented.
std::vector<std::string> describe(const GrammarComparison& comparison);

}  // namespace chaingen
