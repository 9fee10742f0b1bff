// The grammar of a pushdown automaton by the triple construction. The
// automaton is first made to accept by empty stack (pda_acceptance.h); then
// a nonterminal [p X q] derives exactly the inputs that take the automaton
// from state p with X on top to state q with that X popped. The start
// symbol derives [q₀ Z₀ q] for every q; a move (p, a, X) → (r, Y₁…Yₖ) gives
// [p X sₖ] → a [r Y₁ s₁][s₁ Y₂ s₂]…[sₖ₋₁ Yₖ sₖ] for every choice of states.
// The useless nonterminals are removed by the transformations room, and the
// rest renamed to single characters (the start S when it is free, then in
// the transformations' order of new symbols), each name listed.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "grammar/automata/pda.h"
#include "grammar/core/run_control.h"
#include "grammar/transform/transform_grammar.h"

namespace chaingen {

// The most rules the construction writes before removing the useless ones.
inline constexpr std::size_t kMaxTripleRules = 2'000'000;

struct PdaGrammar {
  std::optional<std::string> error;  // why there is no grammar
  RunStatus status = RunStatus::kOk;
  TransformGrammar grammar;
  std::vector<std::string> names;  // by nonterminal id: "[q0 Z q1]", the start "S"
  std::vector<std::string> steps;
  std::size_t triples = 0;      // nonterminals before the useless ones were removed
  std::size_t tripleRules = 0;  // rules before they were removed
};

PdaGrammar grammarOfPda(const PushdownAutomaton& automaton, const RunControl& control = {});

}  // namespace chaingen
