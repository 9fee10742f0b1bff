// The first stage of a run: reading the window's fields and rule rows into
// the grammar state, validating them in a fixed order (the first fault ends
// the reading with its message) and filling the rule table.
//
// Exports `RuleRow`, `RunInput`, `sampleInput` and `readGrammar`; the rest of
// the run is in generation_run.h, which includes this header.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "grammar/core/grammar_state.h"

namespace chaingen {

// Number of rule rows in the window's grid.
inline constexpr int kRuleRows = 20;

// One row of the rule grid: the nonterminal cell and the right-hand side cell.
struct RuleRow {
  std::string left;
  std::string right;
};

// What a run reads from the window, as the fields hold it (UTF-8).
struct RunInput {
  std::string nonterminals;    // Edit1
  std::string terminals;       // Edit2
  std::string chainLength;     // Edit3, read leniently as an integer
  std::string startSymbol;     // Edit4
  std::string emptySymbol;     // Edit5
  std::string depth;           // Edit6, read leniently as an integer
  std::vector<RuleRow> rules;  // grid rows 1 to 20; rows past the 20th are ignored
  bool rightmost = false;
  // Every rule row is read, however many, and a nonterminal takes any number
  // of alternatives: the workbench grammar (`--all-rules`, transformations).
  bool allRules = false;
};

// The field texts and sample rules the window starts with.
RunInput sampleInput();

// Reads the fields into `state` (Nonterminals, Terminals, MaxChainLength,
// StartSymbol, EmptySymbol, MaxDepth, RightmostMode), validates, clears and
// fills the rule table. Returns the message of the first fault, or nothing
// when the grammar is valid.
std::optional<std::string> readGrammar(const RunInput& input, GrammarState& state);

}  // namespace chaingen
