// Simple precedence (Wirth and Weber): the head and tail sets FIRST⁺ and
// LAST⁺ of every nonterminal, the relations between all symbols and the end
// marker ⊣, and the shift-reduce parse that finds each handle by them.
//
// For every rule A → …XY…: X ≐ Y; X ⋖ Z for Z in FIRST⁺(Y); and Z ⋗ W for
// Z in LAST⁺(X) and W = Y or W in FIRST⁺(Y). ⊣ ⋖ Z for Z in FIRST⁺(S), and
// Z ⋗ ⊣ for Z in LAST⁺(S). FIRST⁺(A) holds the symbols that begin a form
// derived from A in one or more steps, LAST⁺(A) those that end one; an
// erasing rule adds nothing to them.
//
// The grammar is a simple precedence grammar when no cell has two
// relations, no two rules have the same right side and there is no erasing
// rule. The parse needs all three: on ⋖ or ≐ it shifts, on ⋗ the handle
// reaches down to the ⋖ below it and is reduced by the one rule whose right
// side it is; it accepts on ⊣S with the input at its end.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "grammar/core/run_control.h"
#include "grammar/core/terminal_set.h"
#include "grammar/parsing/parse_trace.h"
#include "grammar/parsing/parsing_grammar.h"
#include "grammar/parsing/precedence_matrix.h"

namespace chaingen {

struct SimplePrecedence {
  RunStatus status = RunStatus::kOk;  // kCancelled or kOutOfMemory: nothing below holds
  // Rows and columns: the parsing grammar's symbols (terminals, then
  // nonterminals) without S′, whose number is ⊣'s.
  PrecedenceMatrix matrix;
  std::vector<TerminalSet> heads;  // FIRST⁺ by nonterminal, over the matrix's symbols
  std::vector<TerminalSet> tails;  // LAST⁺
  std::vector<PrecedenceConflict> conflicts;
  // Why the grammar is not a simple precedence grammar, one fault a line:
  // the conflicts' cells, the rules with one right side, the erasing rules.
  std::vector<std::string> faults;

  bool simplePrecedence() const { return faults.empty(); }
};

// The matrix and its reasons count against `control.memoryLimit`; the work
// looks at the stop flag once a rule.
SimplePrecedence simplePrecedence(const ParsingGrammar& pg, const RunControl& control = {});

// "{a, (, T}": a set of the matrix's symbols, in the matrix's order.
std::string symbolSetText(const PrecedenceMatrix& matrix, const TerminalSet& set);

// The parse of `chain` (UTF-8; the empty chain is the empty symbol or no
// text): each step's stack from the bottom ("⊣E+T"), the relation between
// its top and the input, the rest of the input and the action ("перенос",
// "свёртка по E → E+T", "допуск", or the error). Needs a simple precedence
// grammar.
ParseTrace traceSimplePrecedence(const ParsingGrammar& pg, const SimplePrecedence& precedence,
                                 std::string_view chain, const RunControl& control = {});

}  // namespace chaingen
