// The trees shown for a chain, read from its table (part_table.h).
//
// The first tree of an item takes its first way that costs what the item
// costs, and the first tree of each part. The second tree is the cheapest
// that differs from the first: at the item, either another way with the
// first trees of its parts, or its first way with one part's second tree;
// the first of those in the order of ways, and for the first way the earlier
// part first. Only the first tree's items need a second.
#pragma once

#include <map>

#include "grammar/explain/parse_tree.h"
#include "reference/part_table.h"

namespace chaingen::reference::table {

// What an item of the first tree has for its second.
struct Second {
  Steps steps = kNoTree;
  int way = -1;   // index among the item's ways
  int part = -1;  // the part that takes its second tree on the first way, or -1
};
using Seconds = std::map<ItemKey, Second>;

// The seconds of every item of the first tree of the root.
Seconds secondsOfFirstTree(const ChainTable& table);

// The first tree of the root, or with `seconds` its second tree.
ParseTree buildTree(const ChainTable& table, const Seconds* seconds);

}  // namespace chaingen::reference::table
