// The grammar as the listing by lengths combines it. Internal to the core.
//
// Every rule A -> X1 ... Xm of two or more symbols is read as a chain of
// prefixes [X1 X2], [X1 X2 X3], ..., each the product of the one before
// and the next symbol (as a binarized grammar would). The listing by
// lengths keeps, for each length L, the pieces of exactly L symbols of
// every nonterminal, of every prefix but a rule's whole right side (that
// one only feeds its left side), and of every terminal (itself, at length
// 1): a node each.
//
// A node's pieces of length L come from its contributions:
// - a product [left] . right over the splits L = k + (L - k) with both
//   parts not empty, from lengths below L;
// - a copy of another node's pieces of the same length L, when the rest of
//   the rule derives the empty chain: A -> B gives A every piece of B at
//   one step more, [X1 .. Xj] with Xj erased every piece of [X1 .. Xj-1] at
//   the empty cost of Xj more, and so on. Copies need the source's level
//   first: `order` lists the nodes so that each comes after its sources.
//   A node's copy of itself (S -> SS with S erasable) never lowers a cost
//   and is left out; grammars whose copies still go round in a circle
//   (A -> B, B -> A) have no such order and are not planned.
// Pieces of length 0 are the empty chain at the node's least empty cost.
//
// Each node has limits, as the search's (rule_plans.h): the most steps and
// symbols one of its pieces may take and still be part of a listed chain.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "grammar/generation/engine_grammar.h"

namespace chaingen::detail {

struct LevelContribution {
  bool copy = false;
  std::uint32_t left = 0;   // a product's left part (its prefix node)
  std::uint32_t right = 0;  // a product's right part, or the node copied
  std::uint32_t add = 0;    // steps added to the parts' costs
};

struct LevelNode {
  std::vector<LevelContribution> contributions;
  std::int64_t maxCost = -1;    // most steps of a useful piece; -1: none is
  std::int64_t maxLength = -1;  // most symbols of a useful piece
  std::int64_t emptyCost = -1;  // fewest steps of the empty piece; -1: none
  std::int64_t terminal = -1;   // a terminal node's code index
};

struct LevelPlan {
  std::vector<LevelNode> nodes;  // nonterminals first, by id
  std::vector<std::uint32_t> order;
  std::uint32_t start = 0;
};

// The plan for `grammar` within the limits; nothing when its copies go
// round in a circle. Drops the rules that cannot be part of a listed chain.
std::optional<LevelPlan> planLevels(Grammar grammar, std::int64_t maxChainLength,
                                    std::int64_t maxDepth);

}  // namespace chaingen::detail
