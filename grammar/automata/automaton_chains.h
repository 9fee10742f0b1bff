// An automaton's chains up to a length, sorted by code point and distinct,
// as the main listing gives a grammar's, so that the comparison and the
// grading take them beside grammars; and its chains counted by length.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "grammar/automata/automaton.h"

namespace chaingen {

struct AutomatonChains {
  RunStatus status = RunStatus::kOk;
  std::string message;
  std::vector<std::string> chains;  // UTF-8; "" is the empty chain
};

AutomatonChains listAutomatonChains(const FiniteAutomaton& automaton, std::int32_t maxLength,
                                    const RunControl& control = {});

// The number of distinct chains of each length 0..maxLength, saturating at
// the largest value.
std::vector<std::uint64_t> countAutomatonChains(const FiniteAutomaton& automaton,
                                                std::int32_t maxLength,
                                                const RunControl& control = {});

}  // namespace chaingen
