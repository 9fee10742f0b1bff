// An automaton to a regular expression by eliminating states: a new start
// and a new final state, the transitions as expressions on the edges, then
// each old state removed in turn, its loops and paths joined into the edges
// around it, each elimination a step.
#pragma once

#include <string>
#include <vector>

#include "grammar/automata/automaton.h"
#include "grammar/automata/regex.h"

namespace chaingen {

struct RegexResult {
  RunStatus status = RunStatus::kOk;
  std::string message;
  Regex regex;
  std::string text;  // regexText(regex)
  std::vector<ConstructionStep> steps;
  bool ok() const { return status == RunStatus::kOk; }
};

RegexResult eliminateStates(const FiniteAutomaton& automaton,
                            const ConstructionOptions& options = {});

}  // namespace chaingen
