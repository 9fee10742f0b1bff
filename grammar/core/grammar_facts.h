// The facts of a grammar that every search reads, each computed once: which
// nonterminals derive the empty chain and in how few steps, which derive a
// terminal chain, which the start symbol reaches, the graph of unit and
// erasing steps, the left-corner graph, and from the two graphs (through
// graph.h) the left-recursive nonterminals and those on a cycle A ⇒+ A;
// and, over terminals numbered by the caller, FIRST and FOLLOW.
//
// The facts read a grammar as plain rules over nonterminals 0..n-1, so the
// lowering, the transformations' working form and the parsing grammar all
// get them from the same code:
//
//   const FactsRules rules = factsRules(g);          // a WorkbenchGrammar
//   const GrammarFacts facts = grammarFacts(g.nonterminalCount(), g.start, rules);
//   facts.nullable[a], facts.leftRecursive[a] ...
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "grammar/core/graph.h"
#include "grammar/core/terminal_set.h"
#include "grammar/core/workbench_grammar.h"

namespace chaingen {

// A rule as the facts read it: its left side and a view of its right side.
struct FactsRule {
  std::uint32_t left = 0;
  std::span<const GrammarSymbol> right;
};
using FactsRules = std::vector<FactsRule>;

// The rules of the lowered grammar, in table order.
FactsRules factsRules(const WorkbenchGrammar& grammar);

// Fewest steps to derive the empty chain, by nonterminal; kNoCost when none.
std::vector<std::int64_t> emptyCosts(std::size_t nonterminals, const FactsRules& rules);
// Nonterminals deriving the empty chain.
std::vector<bool> nullableSet(std::size_t nonterminals, const FactsRules& rules);
// Nonterminals deriving some terminal chain.
std::vector<bool> productiveSet(std::size_t nonterminals, const FactsRules& rules);
// Nonterminals occurring in some form derived from `start` (none when there
// are no nonterminals).
std::vector<bool> reachableSet(std::size_t nonterminals, std::uint32_t start,
                               const FactsRules& rules);
// A -> B when a rule of A is B beside symbols that all derive the empty
// chain (a unit step, possibly after erasing); each successor once, sorted.
Successors unitSuccessors(std::size_t nonterminals, const FactsRules& rules,
                          const std::vector<bool>& nullable);
// The left-corner graph: A -> B when a rule A→X1…XkBβ has X1…Xk all
// nullable nonterminals; each successor once, sorted.
Successors leftCornerSuccessors(std::size_t nonterminals, const FactsRules& rules,
                                const std::vector<bool>& nullable);

// FIRST and FOLLOW of every nonterminal over terminal columns
// 0..columns-1, by rounds over the rules until nothing changes: a terminal
// of `rules` is its column (the caller numbers them); FOLLOW of each of
// `ends` holds `endColumn`, and so does that of every nonterminal that can
// end a form derived from one of them.
struct FirstFollowSets {
  std::vector<TerminalSet> first;
  std::vector<TerminalSet> follow;
};
FirstFollowSets firstFollowSets(std::size_t nonterminals, const FactsRules& rules,
                                const std::vector<bool>& nullable, std::size_t columns,
                                std::span<const std::uint32_t> ends, std::uint32_t endColumn);

struct GrammarFacts {
  std::vector<std::int64_t> emptyCost;  // fewest steps to the empty chain; kNoCost
  std::vector<bool> nullable;
  std::vector<bool> productive;
  std::vector<bool> reachable;
  Successors unitSuccessors;
  Successors leftCorners;
  std::vector<bool> leftRecursive;  // on a cycle of the left-corner graph
  std::vector<bool> cyclic;         // A ⇒+ A: on a cycle of the unit graph
};

GrammarFacts grammarFacts(std::size_t nonterminals, std::uint32_t start, const FactsRules& rules);

}  // namespace chaingen
