// The trace of a chain through one of the five tables that has no
// conflict: each step's stack, the rest of the input and the action, and on
// acceptance the parse tree (the chain explorer's tree type). On an error
// the trace ends with the step, the state and the terminals it expects.
//
// Stacks are written as a hand trace writes them: for LL(1) the symbols to
// match, top first, over ⊣; for LR the states and symbols from the bottom,
// "0 a 3 S 5". The rest of the input ends with ⊣.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "grammar/core/run_control.h"
#include "grammar/explain/parse_tree.h"
#include "grammar/parsing/ll1_table.h"
#include "grammar/parsing/lr_table.h"

namespace chaingen {

struct TraceStep {
  std::string stack;
  std::string input;
  std::string action;
  std::string relation;  // the precedence parsers: the top's relation to the input ("⋖")
};

struct ParseTrace {
  RunStatus status = RunStatus::kOk;  // kCancelled or kOutOfMemory end it early
  bool accepted = false;
  std::vector<TraceStep> steps;
  ParseTree tree;  // on acceptance
  // On an error: the failing step, the LR state (kNoSymbol for LL(1)), the
  // symbol the LL(1) parser had on top (kNoSymbol for LR), and the columns
  // that would have been accepted there.
  std::size_t errorStep = 0;
  std::uint32_t errorState = kNoSymbol;
  std::uint32_t errorTop = kNoSymbol;
  std::vector<std::uint32_t> expected;
};

// `chain` is UTF-8; the empty chain is the empty symbol or no text. A symbol
// that is not a terminal is input no table expects, so the parse stops there.
ParseTrace traceLl1(const ParsingGrammar& pg, const Ll1Table& table, std::string_view chain,
                    const RunControl& control = {});
ParseTrace traceLr(const ParsingGrammar& pg, const LrParser& parser, std::string_view chain,
                   const RunControl& control = {});

}  // namespace chaingen
