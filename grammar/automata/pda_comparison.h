// A pushdown automaton's language against a grammar's, up to a chain length:
// the grammar's listing (its own depth, or one that lists every chain up to
// the length) and the automaton's chains (pda_chains.h), merged as two sorted
// lists, with the shortest few chains only one side has. When the
// automaton's search reached its bound the verdict says its list may be short.
#pragma once

#include <string>
#include <vector>

#include "grammar/analysis/comparison.h"
#include "grammar/automata/pda.h"
#include "grammar/automata/pda_run.h"

namespace chaingen {

struct PdaComparison {
  // grammars[0] is the grammar, grammars[1] the automaton (its depth 0, and
  // depthCoversLength when its list is complete); the empty chain shows as
  // the grammar's empty symbol on both sides.
  GrammarComparison comparison;
  bool automatonComplete = true;  // false: the automaton's list may be short
};

PdaComparison compareWithPda(const GrammarState& grammar, const PushdownAutomaton& automaton,
                             const CompareOptions& options = {},
                             std::uint64_t maxSteps = kDefaultMaxSteps,
                             const RunControl& control = {});

// The verdict, the counts and the shortest differences, as lines of text.
std::vector<std::string> describePdaComparison(const PdaComparison& comparison);

}  // namespace chaingen
