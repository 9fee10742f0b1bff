// The fewest-steps tree and the witness of a parsed chain; see span_trees.h.
#include "grammar/explain/span_trees.h"

#include <algorithm>
#include <string>

#include "grammar/core/text.h"

namespace chaingen::span {
namespace {

Cost stepCost(const SpanParser& parser, const Step& step) {
  Cost total = step.weight;
  for (int t = 0; t < step.tailCount; ++t) total = addCost(total, parser.tailCost(step, t));
  return total;
}

// Finds the first step of `node.item` that reaches its cost; `tailCosts`
// gets the costs of that step's tails.
void chooseStep(const SpanParser& parser, TreeItem& node, std::vector<Step>& options,
                Cost tailCosts[2]) {
  parser.steps(node.item, options, node.cost);
  Cost best = kInf;
  for (std::size_t s = 0; s < options.size(); ++s) {
    const Step& step = options[s];
    Cost costs[2] = {kInf, kInf};
    Cost total = step.weight;
    for (int t = 0; t < step.tailCount; ++t) {
      // A lone tail cannot cost less than the item without its step.
      costs[t] = step.tailCount == 1 && step.tailCosts[t] == kUnknownCost
                     ? parser.cost(step.tails[t], node.cost - step.weight)
                     : parser.tailCost(step, t);
      total = addCost(total, costs[t]);
    }
    if (total < best || total == node.cost) {
      best = total, node.step = static_cast<std::int32_t>(s);
      tailCosts[0] = costs[0], tailCosts[1] = costs[1];
    }
    if (total == node.cost) return;
  }
}

// How an item is to be derived: its cheapest way, or (for an item of the
// first tree) its second way.
struct Want {
  Item item;
  std::int32_t secondOf = -1;  // index into the first tree's items, or -1 for the cheapest way
  std::int32_t firstOf = -1;   // the item of the first tree it is, when known
};

// Picks the step that derives `want` and the wants of its tails.
class StepChooser {
 public:
  StepChooser(const SpanParser& parser, const TreeItems& first) : parser_(parser), first_(first) {}

  Step resolve(const Want& want, Want tails[2]) {
    if (want.secondOf < 0 && want.firstOf < 0) {
      TreeItem node{want.item, parser_.cost(want.item)};
      Cost tailCosts[2];
      chooseStep(parser_, node, options_, tailCosts);
      const Step step = options_[static_cast<std::size_t>(node.step)];
      for (int t = 0; t < step.tailCount; ++t) tails[t] = {step.tails[t], -1, -1};
      return step;
    }
    const bool second = want.secondOf >= 0;
    const TreeItem& node = first_[static_cast<std::size_t>(second ? want.secondOf : want.firstOf)];
    Step step;
    if (second && node.secondTail < 0) {
      parser_.steps(node.item, options_);
      step = options_[static_cast<std::size_t>(node.secondStep)];
    } else {
      // The first tree's step: its tails are the item's tails there.
      for (const std::int32_t tail : node.tails) {
        if (tail >= 0) step.tails[step.tailCount++] = first_[static_cast<std::size_t>(tail)].item;
      }
    }
    for (int t = 0; t < step.tailCount; ++t) tails[t] = {step.tails[t], -1, -1};
    // The first tree's step again: its tails are items of the first tree.
    if (!second || node.secondTail >= 0) {
      for (int t = 0; t < step.tailCount; ++t) tails[t].firstOf = node.tails[t];
    }
    if (second && node.secondTail >= 0) {
      tails[node.secondTail] = {step.tails[node.secondTail], node.tails[node.secondTail], -1};
    }
    return step;
  }

 private:
  const SpanParser& parser_;
  const TreeItems& first_;
  std::vector<Step> options_;
};

// A node of the tree still to be written: a complete item or a leaf.
struct Pending {
  bool leaf;
  Want want;         // !leaf: a complete item
  std::uint32_t at;  // leaf: position in the chain (kEmpty: where it stands)
  bool empty;        // leaf: the empty symbol
  std::int32_t parent;
  std::uint32_t slot;  // index among the parent's children
};

// Writes the rule of the complete item `want` into `node` and its children,
// left to right, into `children`.
void expandRule(const SpanParser& parser, StepChooser& chooser, const Want& want, ParseNode& node,
                std::vector<Pending>& children) {
  const SpanGrammar& grammar = parser.grammar();
  Want tails[2];
  Step step = chooser.resolve(want, tails);
  const Item whole = step.tails[0];
  const SpanRule& rule = grammar.rules[whole.id];
  // The right-hand side from the last symbol back.
  children.clear();
  Want part = tails[0];
  while (part.item.k > 0) {
    const Item item = part.item;
    step = chooser.resolve(part, tails);
    if (step.tailCount == 2) {
      children.push_back({false, tails[1], 0, false, 0, 0});
    } else {
      children.push_back({true, {}, item.l - 1, false, 0, 0});
    }
    part = tails[0];
  }
  if (rule.rhs.empty()) children.push_back({true, {}, whole.i, true, 0, 0});
  std::reverse(children.begin(), children.end());
  node.kind = ParseNode::Kind::kNonterminal;
  node.symbol = grammar.names[rule.lhs];
  node.rule = rule.ref;
  node.rhs = rule.text;
  node.begin = whole.i;
  node.end = whole.l;
  node.children.assign(children.size(), 0);
}

}  // namespace

TreeItems firstTreeItems(SpanParser& parser) {
  TreeItems nodes;
  std::vector<Step> options;
  nodes.push_back({parser.root(), parser.cost(parser.root())});
  for (std::size_t at = 0; at < nodes.size(); ++at) {
    if (at % 1024 == 0) parser.checkStop();
    Cost tailCosts[2];
    chooseStep(parser, nodes[at], options, tailCosts);
    const Step step = options[static_cast<std::size_t>(nodes[at].step)];
    for (int t = 0; t < step.tailCount; ++t) {
      parser.checkMemory(sizeof(TreeItem));
      nodes[at].tails[t] = static_cast<std::int32_t>(nodes.size());
      nodes.push_back({step.tails[t], tailCosts[t]});
    }
  }
  return nodes;
}

// Children come later in `items` than their parents, so a walk from the end
// sees every tail's second cost before it needs it.
void secondCosts(const SpanParser& parser, TreeItems& items) {
  std::vector<Step> options;
  for (std::size_t at = items.size(); at-- > 0;) {
    if (at % 1024 == 0) parser.checkStop();
    TreeItem& node = items[at];
    parser.steps(node.item, options);
    for (std::size_t s = 0; s < options.size(); ++s) {
      const Step& step = options[s];
      if (static_cast<int>(s) != node.step) {
        const Cost total = stepCost(parser, step);
        if (total < node.second) {
          node.second = total, node.secondStep = static_cast<std::int32_t>(s), node.secondTail = -1;
        }
        continue;
      }
      for (int t = 0; t < step.tailCount; ++t) {
        const TreeItem& tail = items[static_cast<std::size_t>(node.tails[t])];
        Cost total = addCost(step.weight, tail.second);
        for (int o = 0; o < step.tailCount; ++o) {
          if (o != t) total = addCost(total, items[static_cast<std::size_t>(node.tails[o])].cost);
        }
        if (total < node.second) {
          node.second = total, node.secondStep = static_cast<std::int32_t>(s), node.secondTail = t;
        }
      }
    }
  }
}

ParseTree buildTree(SpanParser& parser, const TreeItems& first, bool second, Cost steps) {
  StepChooser chooser(parser, first);
  ParseTree tree;
  // Its nodes: `steps` inner ones, the chain's symbols and few empty leaves.
  tree.nodes.reserve(static_cast<std::size_t>(steps) + parser.chain().size() + 1);
  std::vector<Pending> pending{
      {false, {parser.root(), second ? 0 : -1, second ? -1 : 0}, 0, false, -1, 0}};
  std::vector<Pending> children;
  while (!pending.empty()) {
    if (tree.nodes.size() % 1024 == 0) parser.checkStop();
    const Pending next = pending.back();
    pending.pop_back();
    const auto index = static_cast<std::uint32_t>(tree.nodes.size());
    parser.checkMemory(sizeof(ParseNode) + 16);
    ParseNode& node = tree.nodes.emplace_back();
    node.parent = next.parent;
    if (next.parent >= 0) {
      tree.nodes[static_cast<std::size_t>(next.parent)].children[next.slot] = index;
    }
    if (next.leaf) {
      ParseNode& leaf = tree.nodes.back();
      leaf.kind = next.empty ? ParseNode::Kind::kEmpty : ParseNode::Kind::kTerminal;
      leaf.symbol =
          next.empty ? parser.grammar().emptySymbol : encodeUtf8(parser.chain().substr(next.at, 1));
      leaf.begin = next.at;
      leaf.end = next.empty ? next.at : next.at + 1;
      continue;
    }
    expandRule(parser, chooser, next.want, tree.nodes.back(), children);
    ++tree.steps;
    for (std::size_t c = children.size(); c-- > 0;) {
      children[c].parent = static_cast<std::int32_t>(index);
      children[c].slot = static_cast<std::uint32_t>(c);
      pending.push_back(children[c]);
    }
  }
  return tree;
}

}  // namespace chaingen::span
