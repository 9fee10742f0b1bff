// A run of a chain on an automaton: after each symbol the state (DFA) or the
// set of states (NFA, ε-closures taken), then accepted or not and why: stuck
// at symbol k with no transition, a symbol outside the alphabet, or ended in
// states none of which is final.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "grammar/automata/automaton.h"

namespace chaingen {

struct ChainRunStep {
  std::size_t position = 0;           // symbols read, from 0 (before the first)
  std::vector<std::uint32_t> states;  // state ids, increasing
};

struct ChainRun {
  bool accepted = false;
  std::vector<ChainRunStep> steps;  // the start, then one per symbol read
  std::string reason;               // Russian
};

// `chain` is UTF-8; the empty symbol alone is the empty chain.
ChainRun runChain(const FiniteAutomaton& automaton, std::string_view chain);

}  // namespace chaingen
