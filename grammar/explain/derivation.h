// The derivation of one listed chain: a parse tree with the fewest steps from
// the chain parser (chain_parser.h), replayed as the sentential forms of a
// leftmost or a rightmost derivation.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "grammar/core/grammar_state.h"
#include "grammar/core/run_control.h"

namespace chaingen {

// A derivation of `chain` (a chain as listed, UTF-8) with the fewest steps,
// rewriting the leftmost nonterminal or, when `state.RightmostMode` is set,
// the rightmost: every sentential form from the start symbol to the chain.
// The empty chain, listed as the empty symbol, is shown that way too.
struct Derivation {
  RunStatus status = RunStatus::kOk;  // kOutOfMemory or kCancelled end it early
  bool found = false;                 // false when the limits allow no derivation
  std::vector<std::string> forms;
};
Derivation deriveChain(const GrammarState& state, std::string_view chain,
                       const RunControl& control = {});

}  // namespace chaingen
