// The ordered substitution that removes left recursion, shared by
// `removeLeftRecursion` and the Greibach normal form. Internal to
// grammar/transform/.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "grammar/transform/transform_grammar.h"

namespace chaingen::transform {

// Whether the grammar has an empty rule other than S→ε with the start
// symbol on no right side, or a cycle A ⇒+ A of unit rules: then the ordered
// substitution needs the reduced grammar first.
bool needsReduceForLeftRecursion(const TransformGrammar& grammar);

// Takes the nonterminals in alphabet order A1…An; for each Ai, every rule
// Ai→Ajγ with j < i and Aj in Ai's component of the left-corner graph gets
// Aj's rules put in for Aj, and then the direct left
// recursion Ai→Aiα | β becomes Ai→β | βAi′, Ai′→α | αAi′ (no empty rule is
// made). Needs a grammar without empty rules but S→ε and without unit cycles.
std::optional<std::string> substituteInOrder(TransformGrammar& grammar, TransformRun& run,
                                             std::string_view transform);

}  // namespace chaingen::transform
