// The pushdown automaton of a context-free grammar, by the two textbook
// constructions.
//
// Top-down (predicting): one state `q`, the grammar's symbols on the stack,
// the start symbol at the bottom; `q # A -> q α` expands A by a rule A→α,
// `q a a -> q #` matches a terminal; accepts by empty stack. Its accepting
// computations are the leftmost derivations.
//
// Bottom-up (shift-reduce): the stack holds what was read and reduced, with
// `⊥` at the bottom and its top the last symbol shifted. `q a X -> q aX`
// shifts a terminal onto any top; a rule A→X₁…Xₖ is reduced by popping Xₖ,
// …, X₁ one at a time through states named `A→X₁…Xᵢ·…Xₖ`, then pushing A
// (an erasing rule pushes A onto any top); `q # S -> ok #` and
// `ok # ⊥ -> f ⊥` accept in the final state `f`. Its accepting computations
// are the rightmost derivations in reverse.
//
// Every transition names its rule ("S→aSb") or terminal ("a"). The empty
// symbol is the grammar's, or `#` (or the first free of `#ε@~`) when it has none.
#pragma once

#include "grammar/automata/pda.h"
#include "grammar/core/workbench_grammar.h"

namespace chaingen {

enum class PdaConstruction { kTopDown, kBottomUp };

PushdownAutomaton topDownAutomaton(const WorkbenchGrammar& grammar);
PushdownAutomaton bottomUpAutomaton(const WorkbenchGrammar& grammar);

}  // namespace chaingen
