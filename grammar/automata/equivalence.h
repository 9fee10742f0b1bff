// Exact equivalence of two automata: both determinized, then a breadth-first
// walk over the pairs of their states, symbols in code point order, so that
// the first pair where one accepts and the other does not gives a shortest
// chain that separates them (and the least by code point of that length).
#pragma once

#include <optional>
#include <string>

#include "grammar/automata/automaton.h"

namespace chaingen {

struct EquivalenceResult {
  RunStatus status = RunStatus::kOk;
  std::string message;
  bool equivalent = false;
  std::optional<std::string> counterexample;  // UTF-8; "" is the empty chain
  bool acceptedByFirst = false;               // the first accepts the counterexample
  bool ok() const { return status == RunStatus::kOk; }
};

EquivalenceResult compareAutomata(const FiniteAutomaton& first, const FiniteAutomaton& second,
                                  const RunControl& control = {});

// "Языки совпадают", or the counterexample with both verdicts, in Russian.
std::string describe(const EquivalenceResult& result, std::string_view emptySymbol);

}  // namespace chaingen
