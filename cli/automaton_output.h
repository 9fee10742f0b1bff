// How the automaton tasks print: an automaton as its file text (steps as
// "//" comment lines before it, so the output still loads), as DOT or as
// JSON; a run, an equivalence and an expression as text or JSON.
#pragma once

#include <string>
#include <vector>

#include "cli/options.h"
#include "grammar/automata/automaton.h"
#include "grammar/automata/chain_run.h"
#include "grammar/automata/equivalence.h"

namespace chaingen::cli {

// The steps as comment lines: "// name: text", each table row
// "// cell<TAB>cell…".
std::string stepsText(const std::vector<ConstructionStep>& steps);

// The automaton in the options' format, after `steps` when --steps asks.
std::string automatonOutput(const FiniteAutomaton& automaton,
                            const std::vector<ConstructionStep>& steps, const Options& options);

// {"construction", "text", "table"?} for each step.
std::string stepsJson(const std::vector<ConstructionStep>& steps);

std::string runOutput(const FiniteAutomaton& automaton, const ChainRun& run, Format format);

std::string equivalenceOutput(const EquivalenceResult& result, std::string_view emptySymbol,
                              Format format);

}  // namespace chaingen::cli
