// The first and second trees of a chain; see table_trees.h.
#include "reference/table_trees.h"

#include <vector>

#include "grammar/core/text.h"

namespace chaingen::reference::table {

// The seconds of every item of the first tree, the parts before the items
// that use them.
Seconds secondsOfFirstTree(const ChainTable& table) {
  std::vector<Item> items;
  std::vector<Item> stack{table.root()};
  while (!stack.empty()) {
    const Item item = stack.back();
    stack.pop_back();
    items.push_back(item);
    const Way way = table.wayAt(item, table.firstWay(item));
    for (int p = 0; p < way.partCount; ++p) stack.push_back(way.parts[p]);
  }
  Seconds seconds;
  for (std::size_t at = items.size(); at-- > 0;) {
    const Item& item = items[at];
    const int first = table.firstWay(item);
    Second second;
    int index = 0;
    table.forEachWay(item, [&](const Way& way) {
      if (index != first) {
        const Steps steps = table.stepsOf(way);
        if (steps < second.steps) second = {steps, index, -1};
      } else {
        for (int p = 0; p < way.partCount; ++p) {
          Steps steps = plus(way.applications, seconds.at(way.parts[p].key()).steps);
          for (int o = 0; o < way.partCount; ++o) {
            if (o != p) steps = plus(steps, table.steps(way.parts[o]));
          }
          if (steps < second.steps) second = {steps, index, p};
        }
      }
      ++index;
    });
    seconds[item.key()] = second;
  }
  return seconds;
}

// The first tree of the root, or with `seconds` its second tree.
ParseTree buildTree(const ChainTable& table, const Seconds* seconds) {
  const Grammar& grammar = table.grammar();
  struct Want {
    Item item;
    bool second = false;
  };
  // The way a want takes, and whether each part is wanted as its second.
  const auto choose = [&](const Want& want, bool partSecond[2]) {
    partSecond[0] = partSecond[1] = false;
    if (!want.second) return table.wayAt(want.item, table.firstWay(want.item));
    const Second& second = seconds->at(want.item.key());
    if (second.part >= 0) partSecond[second.part] = true;
    return table.wayAt(want.item, second.way);
  };
  // Nodes are written in preorder: a node taken from the stack is the next
  // one, and the children of a node go onto the stack from the last, so
  // that each parent gets its children from the left.
  struct Node {
    ParseNode::Kind kind;
    Want want;         // kNonterminal: a complete item
    std::uint32_t at;  // a leaf: its position
    std::int32_t parent;
  };
  ParseTree tree;
  std::vector<Node> stack{
      {ParseNode::Kind::kNonterminal, {table.root(), seconds != nullptr}, 0, -1}};
  while (!stack.empty()) {
    const Node next = stack.back();
    stack.pop_back();
    const auto index = static_cast<std::int32_t>(tree.nodes.size());
    if (next.parent >= 0) {
      tree.nodes[static_cast<std::size_t>(next.parent)].children.push_back(
          static_cast<std::uint32_t>(index));
    }
    ParseNode& node = tree.nodes.emplace_back();
    node.kind = next.kind;
    node.parent = next.parent;
    switch (next.kind) {
      case ParseNode::Kind::kTerminal:
        node.symbol = encodeUtf8(table.chain().substr(next.at, 1));
        node.begin = next.at, node.end = next.at + 1;
        continue;
      case ParseNode::Kind::kEmpty:
        node.symbol = grammar.emptySymbol;
        node.begin = node.end = next.at;
        continue;
      case ParseNode::Kind::kNonterminal:
        break;
    }
    bool partSecond[2];
    const Way application = choose(next.want, partSecond);
    const Rule& rule = grammar.rules[application.parts[0].id];
    node.symbol = grammar.names[rule.left];
    node.rule = rule.ref;
    node.rhs = rule.text;
    node.begin = next.want.item.i;
    node.end = next.want.item.l;
    ++tree.steps;
    if (rule.right.empty()) stack.push_back({ParseNode::Kind::kEmpty, {}, node.begin, index});
    // The right side from its last symbol back to the prefix of none.
    Want prefix{application.parts[0], partSecond[0]};
    while (prefix.item.k > 0) {
      const Way way = choose(prefix, partSecond);
      if (way.partCount == 2) {
        stack.push_back({ParseNode::Kind::kNonterminal, {way.parts[1], partSecond[1]}, 0, index});
      } else {
        stack.push_back({ParseNode::Kind::kTerminal, {}, prefix.item.l - 1, index});
      }
      prefix = {way.parts[0], partSecond[0]};
    }
  }
  return tree;
}

}  // namespace chaingen::reference::table
