// Counting the distinct chains of a finite language. Internal to the
// analysis.
//
// Component by component, what a nonterminal uses first, each component's
// language is built as a set of chain fingerprints: a rule's right side a
// symbol at a time, the set so far times the next symbol's language. A
// fingerprint is the chain's length and two polynomial hashes modulo
// 2^61 - 1, and that of a concatenation follows from its parts', so a chain
// costs the same whatever its length. Two different chains of at most L
// symbols share both hashes with odds of about (L / 2^61)^2, so a set of n
// chains miscounts with odds below n^2 (L / 2^61)^2: under 2^-30 for
// anything counted here. The bases are fixed, so a grammar built to collide
// could be miscounted by one; the count is meant for exercises.
//
// Every set built on the way is a lower bound of the language's size (a
// useful nonterminal sits in some sentence, and fixing its neighbours keeps
// different chains different), so the count ends as soon as a set exceeds
// the cap.
#pragma once

#include <cstdint>
#include <vector>

#include "grammar/core/graph.h"
#include "grammar/core/run_control.h"
#include "grammar/core/workbench_grammar.h"

namespace chaingen::detail {

struct ChainCount {
  enum class Kind {
    kExact,     // `count` chains, at most the cap
    kMoreThan,  // more than the cap
    kUnknown,   // too much work, too long a chain, out of memory or stopped
  };
  Kind kind = Kind::kUnknown;
  std::uint64_t count = 0;
};

// The chains of the start symbol over the rules flagged in `usefulRule`,
// whose graph of uses has the components `parts` and no cycle that grows a
// chain; `longest` is the longest chain's length.
ChainCount countChains(const WorkbenchGrammar& grammar, const std::vector<bool>& usefulRule,
                       const Components& parts, std::uint64_t longest, std::uint64_t cap,
                       const RunControl& control);

}  // namespace chaingen::detail
