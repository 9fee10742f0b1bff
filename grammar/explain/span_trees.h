// The trees of a parsed chain: the fewest-steps tree and the witness, the
// cheapest tree that differs from it.
//
// The fewest-steps tree follows, from the root item down, the first
// derivation step (in the parser's fixed order) that reaches an item's cost.
// The second tree is the cheapest among those that differ from it: at some
// node of the first tree it takes another step, or the same step with one
// part replaced by that part's second tree; so second costs are needed only
// for the first tree's items, bottom up. Nothing recurses on the tree's depth.
#pragma once

#include <cstdint>
#include <deque>

#include "grammar/explain/parse_tree.h"
#include "grammar/explain/span_parser.h"

namespace chaingen::span {

// An item of the first tree, with the step it takes, and its second cost.
struct TreeItem {
  Item item;
  Cost cost;
  Cost second = kInf;      // the cheapest derivation of the item that differs
  std::int32_t step = -1;  // index among the item's steps
  std::int32_t tails[2] = {-1, -1};
  std::int32_t secondStep = -1;  // the step it takes
  std::int32_t secondTail = -1;  // the tail that is itself second, or -1
};

// A deque: it grows without copying, so a long chain's items need no more
// memory than they take.
using TreeItems = std::deque<TreeItem>;

// The first tree's items from the root, each before its tails.
TreeItems firstTreeItems(SpanParser& parser);

// Fills `second`, `secondStep` and `secondTail` of every item.
void secondCosts(const SpanParser& parser, TreeItems& items);

// The tree of the root: the first tree, or with `second` the witness, of
// `steps` rule applications.
ParseTree buildTree(SpanParser& parser, const TreeItems& first, bool second, Cost steps);

}  // namespace chaingen::span
