// The chain engine: every terminal chain of at most MaxChainLength symbols
// that some parse tree with at most MaxDepth rule applications derives from
// the start symbol. Internal to the core; `generateChains` (the listing)
// and `findAmbiguousChains` (2-best) wrap it. `deriveChain` does not: it
// goes through the chain parser.
//
// Glossary: cost = steps = rule applications (the nodes of a parse tree); a
// piece is the terminal chain a nonterminal derives in a subtree; an item is
// one (nonterminal, piece) with the least cost known for it.
//
// A chain is listed by a depth-bounded search exactly when it has such a
// parse tree (each derivation step is one node of the tree, and a tree is one
// leftmost and one rightmost derivation of the same length), so the engine
// works on trees, not derivations: it computes, for each nonterminal, the
// pieces it derives and the fewest steps each needs, cheapest first (a
// Knuth-style generalisation of Dijkstra's algorithm). Every subtree's piece
// is part of the final chain, so pieces longer than the nonterminal's share
// of the length limit, or costlier than its share of the step limit, are
// never stored. A rule is combined one nonterminal at a time: the pieces of
// its first nonterminals are partial items, kept once at their least cost as
// a binarized grammar would, so the work is bounded by rules x positions x
// pieces. The cost follows the number of pieces, not of derivations, and
// nothing recurses on the input's size.
//
// Shortcut: some nonterminals need no table of their pieces. When each rule
// of A has at most one nonterminal (u B v, or terminals u alone), and no two
// of A's rules can make the same chain (their terminal prefixes differ at
// some place, or their suffixes do, or their lengths cannot be equal), every
// candidate of A is new: B's pieces are distinct, each is finalized once
// (a listing keeps one tree an item), and x -> u x v is one to one. A
// candidate of A then has exactly one tree, so its cost is final when it is
// made, and it is stored without a look-up; the answer is the one the
// look-up would give. A 2-best run sees a piece of B up to twice, so it
// takes no such shortcut. Such a candidate that is too dear or too long to
// be part of any rule's candidate (its steps more than the rule's left side
// may take less the rule's own step, or its symbols more than that side's
// share of the length less the rule's terminals, for every rule that uses
// it) is listed when it is made and never queued: finalizing it later would
// only list it, since every pair it could join is over the limits. A packed
// one of the start symbol is not even an item: its word goes into the list.
// When every nonterminal the start symbol reaches is
// such a one, chains and trees are one to one, and a count needs no search
// (tree_count.h).
//
// A 2-best run keeps the costs of each item's two cheapest distinct trees.
// A finalized entry stands for one tree, or for two distinct trees of the
// same cost (its multiplicity, 1 or 2), and each candidate likewise: a join
// carries the product of its parts' multiplicities, capped at 2, since two
// is all the run counts. The trees of different candidates of an item are
// distinct, so adding their multiplicities at their costs and keeping the
// two cheapest gives the item's two cheapest trees: two candidates differ in
// the rule, in how the piece is split among the rule's nonterminals, or in
// the entry of some part, and distinct trees of a part make distinct trees
// of the whole; so a join of two entries of one tree each is one tree, and
// one with an entry of two trees is two. Every candidate costs more than
// each of its parts (a rule is one step), so when an item's first tree is
// finalized at cost c, every tree of cost c is known: if the second costs c
// too, both are final at once and the item is finalized once, with
// multiplicity 2; otherwise the first is finalized alone and the second
// later, each with multiplicity 1. Where all trees of a piece have the same
// number of steps (S -> SS | a, E -> E+E | E*E | (E) | a) every item is
// thus finalized once, as in a listing, and each pair of parts is joined
// once.
//
// A second tree is joined only with a lone first tree (multiplicity 1). Let
// l0 <= l1 be the costs of the first and second trees of one part. Joined
// with the other part's second tree r1 (its first r0 <= r1), l1 + r1 is no
// less than l0 + r1 or l1 + r0; joined with an entry of two trees of cost r,
// l1 + r is no less than l0 + r, which is two trees. Either way two other
// distinct trees of the same piece cost no more, so the join is never among
// the piece's two cheapest. Those cheaper joins are made: an item with a
// second tree has a lone first tree, and they fit the limits whenever the
// dearer one does (the same symbols, fewer steps).
//
// Before any search, a grammar whose chains come out sorted by construction
// (once the rules that cannot be part of a listed chain are pruned, rules u B
// and u that keep apart by their terminals in front, or a left-linear grammar
// whose mirror is one) is listed by a walk down its rules instead
// (ordered_walk.h gives the argument): no look-up, no queue and no sort; and
// a count needs no list where chains and trees are one to one (no_search.h).
// Every other grammar whose chains fit two words of packed ranks, with a
// step limit below 2^16, is listed by lengths instead (level_engine.h):
// each node's pieces of one length at a time, a sorted array merged from
// the products of shorter lengths, with no hash table, no queue and no
// sort; the search stays for the rest (chains past two words, general
// pieces) and for 2-best.
//
// Two tasks share the search: listing (`runEngine`) and the two cheapest
// distinct trees of every item (`ambiguousWithEngine`, 2-best).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "grammar/core/grammar_state.h"
#include "grammar/core/run_control.h"
#include "grammar/generation/chain_store.h"
#include "grammar/generation/engine_grammar.h"

namespace chaingen::detail {

// What a listing gives.
enum class Answer {
  kList,           // the sorted list
  kCount,          // the number of chains, and by length when that comes free
  kCountByLength,  // the number of chains of each length
};

struct EngineOutput {
  RunStatus status = RunStatus::kOk;
  std::shared_ptr<ChainStore> store;
  std::vector<std::uint32_t> sortedIds;  // the start symbol's pieces, sorted
  std::optional<std::uint64_t> counted;  // the number of chains, when only counted
  // When counted and not empty: the chains of each length 0..MaxChainLength.
  std::vector<std::uint64_t> byLength;
};

// Lists the chains of the grammar in `state`. When counting it may give
// only their number (`counted`, and `byLength`), with neither list nor sort;
// otherwise the list.
EngineOutput runEngine(const GrammarState& state, const RunControl& control,
                       std::uint64_t memoryLimit, Answer answer = Answer::kList);
// The same on the grammar already lowered from `state`; the limits are
// `state`'s.
EngineOutput runEngine(const GrammarState& state, const WorkbenchGrammar& lowered,
                       const RunControl& control, std::uint64_t memoryLimit,
                       Answer answer = Answer::kList);

// The start symbol's pieces that have two distinct trees of at most
// MaxDepth steps each (kept per item as its two cheapest trees, 2-best): how
// many, and the first `most` of them, shortest first and then by code point
// (as the list orders chains).
struct AmbiguousPieces {
  struct Piece {
    std::string text;  // UTF-8; the empty chain is ""
    std::uint64_t symbols;
    std::uint32_t steps;        // the cheapest tree
    std::uint32_t secondSteps;  // the cheapest tree that differs from it
  };
  RunStatus status = RunStatus::kOk;
  std::vector<Piece> pieces;
  std::uint64_t total = 0;  // all of them
};
AmbiguousPieces ambiguousWithEngine(const GrammarState& state, const RunControl& control,
                                    std::uint64_t memoryLimit, std::size_t most);
AmbiguousPieces ambiguousWithEngine(const GrammarState& state, const WorkbenchGrammar& lowered,
                                    const RunControl& control, std::uint64_t memoryLimit,
                                    std::size_t most);

}  // namespace chaingen::detail
