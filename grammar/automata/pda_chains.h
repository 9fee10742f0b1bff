// The chains a pushdown automaton accepts, up to a length, sorted by code
// point and each once, as the listing gives a grammar's: a breadth-first
// search over (state, chain read, stack), each met once, reading at most the
// length; under acceptance by empty stack a configuration whose stack needs
// more input than the length leaves is dropped. A search that explores its
// bound of configurations (ε-moves may grow the stack for ever) ends with
// what it found and says the list may be short.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "grammar/automata/pda.h"
#include "grammar/automata/pda_run.h"
#include "grammar/core/run_control.h"

namespace chaingen {

struct PdaChains {
  RunStatus status = RunStatus::kOk;
  bool complete = true;                // false: the bound was reached, chains may be missing
  std::vector<std::u32string> chains;  // sorted, distinct
  std::uint64_t explored = 0;
};

PdaChains pdaChains(const PushdownAutomaton& automaton, std::size_t maxLength,
                    std::uint64_t maxSteps = kDefaultMaxSteps, const RunControl& control = {});

}  // namespace chaingen
