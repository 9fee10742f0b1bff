// Operator precedence (Floyd): whether the grammar is an operator grammar,
// the LEADING and TRAILING sets of every nonterminal, the relations between
// terminals and the end marker ⊣, and the skeletal parse.
//
// An operator grammar has no erasing rule and no right side with two
// nonterminals side by side. LEADING(A) holds the terminals a of a form
// A ⇒⁺ γaδ with γ empty or one nonterminal, TRAILING(A) those of A ⇒⁺ δaγ.
// For every rule: a ≐ b for …ab… and …aBb…; a ⋖ b for …aB… with b in
// LEADING(B); a ⋗ b for …Bb… with a in TRAILING(B); ⊣ ⋖ LEADING(S) and
// TRAILING(S) ⋗ ⊣.
//
// The parse compares the topmost terminal of the stack with the input: on
// ⋖ or ≐ it shifts, on ⋗ it pops the handle down to the terminal that is ⋖
// the last one popped, nonterminals beside them included, and pushes one
// nonterminal for it. Nonterminals are not told apart (the skeletal parse),
// so the rule reduced is named only when exactly one rule's right side has
// the handle's terminals in the handle's places; unit rules are never
// reduced. Behind the names, each nonterminal on the stack keeps the
// nonterminals it may stand for (the left sides of the rules that fit its
// handle, and what derives them by unit rules): a handle is reduced only by
// a rule whose nonterminals fit, and the parse accepts on ⊣N with the input
// at its end only when N may stand for the start symbol. The skeleton alone
// would accept chains outside the language (S → Aa, A → a | b: "a").
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "grammar/core/run_control.h"
#include "grammar/core/terminal_set.h"
#include "grammar/parsing/parse_trace.h"
#include "grammar/parsing/parsing_grammar.h"
#include "grammar/parsing/precedence_matrix.h"

namespace chaingen {

struct OperatorPrecedence {
  RunStatus status = RunStatus::kOk;  // kCancelled or kOutOfMemory: nothing below holds
  // Why the grammar is no operator grammar: the first offending rule.
  std::optional<std::string> notOperator;
  std::vector<TerminalSet> leading;   // by nonterminal; terminal columns
  std::vector<TerminalSet> trailing;  // by nonterminal
  PrecedenceMatrix matrix;            // rows and columns: the terminal columns, ⊣ last
  std::vector<PrecedenceConflict> conflicts;

  bool operatorPrecedence() const { return !notOperator && conflicts.empty(); }
};

// The matrix and its reasons count against `control.memoryLimit`; the work
// looks at the stop flag once a rule.
OperatorPrecedence operatorPrecedence(const ParsingGrammar& pg, const RunControl& control = {});

// The skeletal parse of `chain`: the stack from the bottom (the
// nonterminals as the rule reduced names them, N when it is not unique),
// the relation between the topmost terminal and the input, the rest of the
// input and the action. Needs an operator precedence grammar. No tree.
ParseTrace traceOperatorPrecedence(const ParsingGrammar& pg, const OperatorPrecedence& precedence,
                                   std::string_view chain, const RunControl& control = {});

}  // namespace chaingen
