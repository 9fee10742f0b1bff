// Listing without a search, for grammars whose chains come out sorted by
// construction. Internal to the core.
//
// Such a grammar: once the rules that cannot be part of a listed chain are
// pruned (unreachable or unproductive ones, and those past the limits),
// every nonterminal the start symbol reaches has rules of the form u B or u
// (terminals u, then at most one nonterminal, last), and, its rules sorted
// by u (a prefix first; of two equal u, the rule of terminals alone first),
// no rule with a nonterminal has a u that begins the next rule's u, and a
// rule of terminals alone is followed by a rule u B with the same u only
// when B derives no empty chain. S -> aS | bS | a | b is one; so is every
// grammar of a deterministic finite automaton written as rules. A
// left-linear grammar (rules B u or u) is walked as its mirror when that is
// such a grammar (mirror_grammar.h): S -> Sa | Sb | a | b is.
//
// Why the walk lists what the search lists, in order. Call the chains a
// rule u B makes its cone: u x for the chains x of B. Two cones whose u
// are not prefixes of each other share no chain, and every chain of one is
// below every chain of the other exactly when its u is below. A rule of
// terminals t beside a cone: t is no longer chain of the cone's u (that
// would make u a prefix of t, and sorted, u B would be followed by a rule
// that u begins), so t compares with the whole cone as with u, or t equals
// u and sorts before the cone, which does not hold it since B derives no
// empty chain. So the rules, in that order, make A's chains in order and
// each once, when each B's chains come in order: a walk down the rules,
// depth first, in that order, lists the chains sorted, each with its one
// tree. A chain is listed when its tree has at most MaxDepth steps and
// MaxChainLength symbols, the search's own condition. The walk enters a
// nonterminal only when some chain of it fits what is left of both limits
// (a table of the fewest steps of each nonterminal's chains of at most l
// symbols), so every step it takes leads to a listed chain, and it holds
// no more than the chains and one path of the tree.
//
// A list (not a count) of packed chains need not even hold the chains: the
// chain at a row is found from a table of counts by going down the rules in
// this order (ranked_walk.h), so the list is made on demand, in a table of
// a small share of the budget, at any size. It is taken only when the stored
// list would have fitted the budget, so that every result and every message
// stays the same; otherwise, and for chains kept in the arena, the walk
// stores the list. `RunControl::listing` forces either.
#pragma once

#include <cstdint>
#include <optional>

#include "grammar/core/grammar_state.h"
#include "grammar/core/run_control.h"
#include "grammar/generation/engine.h"
#include "grammar/generation/engine_grammar.h"

namespace chaingen::detail {

// The sorted list (or, when counting, the count and the count by length)
// for a grammar of that form or with such a mirror; nothing for any other
// grammar, or when its table would be too big. `grammar` is the lowering of
// `state` (engine_grammar.h).
std::optional<EngineOutput> listInOrder(const Grammar& grammar, const GrammarState& state,
                                        const RunControl& control, std::uint64_t memoryLimit,
                                        Answer answer);

// Whether `listInOrder` takes the grammar.
bool walkApplies(const Grammar& grammar, const GrammarState& state);

}  // namespace chaingen::detail
