// Parse trees of one chain, and what can be read off a tree: its leftmost and
// rightmost derivations, an indented text, a Graphviz DOT graph, and the nodes
// where two trees of the same chain differ.
//
// A tree is a plain value: nodes in preorder (the root first, every node
// before its children, children from left to right, so the leaves come in the
// chain's order). Every nonterminal node is one rule application; the number
// of steps of any derivation of the tree is the number of those nodes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "grammar/core/run_control.h"

namespace chaingen {

// A rule as the rule table holds it: the row of its nonterminal (the symbol's
// index in the nonterminal alphabet) and its slot in that row, both 1-based. A
// right-hand side written twice in one row is one rule, named by its first slot.
struct RuleRef {
  int row = 0;
  int alternative = 0;
  friend bool operator==(const RuleRef&, const RuleRef&) = default;
};

struct ParseNode {
  enum class Kind {
    kNonterminal,  // an inner node: `rule` rewrote it into `children`
    kTerminal,     // a leaf: one symbol of the chain
    kEmpty,        // a leaf: the empty symbol, the only child of an erasing rule
  };
  Kind kind = Kind::kNonterminal;
  std::string symbol;       // UTF-8: the nonterminal, the terminal or the empty symbol
  RuleRef rule;             // kNonterminal only
  std::string rhs;          // kNonterminal only: the rule's right-hand side as written
  std::uint32_t begin = 0;  // the chain's symbols [begin, end) that this node derives
  std::uint32_t end = 0;
  std::int32_t parent = -1;             // -1 for the root
  std::vector<std::uint32_t> children;  // indices into `ParseTree::nodes`
};

struct ParseTree {
  std::vector<ParseNode> nodes;  // preorder; empty when there is no tree
  std::int64_t steps = 0;        // nonterminal nodes: rule applications

  bool empty() const { return nodes.empty(); }
};

// "S → aSb": the rule of a nonterminal node.
std::string ruleText(const ParseNode& node);

// One step of a derivation: which node's nonterminal was rewritten, by which
// rule, where it stood, and the sentential form it gave.
struct DerivationStep {
  std::uint32_t node = 0;    // index into the tree's nodes
  RuleRef rule;              // that node's rule
  std::size_t position = 0;  // 0-based symbol index of the rewritten nonterminal in the
                             // form before this step
  std::string form;          // the form after this step (UTF-8); the empty form is
                             // written as the empty symbol
};

struct TreeDerivation {
  RunStatus status = RunStatus::kOk;  // kOutOfMemory or kCancelled end it early
  std::string start;                  // the form before the first step: the root's symbol
  std::vector<DerivationStep> steps;
};

// The leftmost (or rightmost) derivation of `tree`: every step rewrites the
// leftmost (rightmost) nonterminal of the form with the rule of its node. The
// forms' total size counts against `control.memoryLimit`.
TreeDerivation deriveTree(const ParseTree& tree, bool rightmost, std::string_view emptySymbol,
                          const RunControl& control = {});

// The tree as indented text, one node a line, two blanks a level: a
// nonterminal node as its rule ("S → aSb"), a leaf as its symbol.
std::string treeText(const ParseTree& tree);

// The tree as a Graphviz DOT digraph: nonterminals as ellipses, terminals and
// the empty symbol as boxed leaves, children kept in the chain's order.
std::string treeDot(const ParseTree& tree);

// For two trees of the same chain: marks[i] is true for node i of `tree` when
// the node has no counterpart in `other` (the same symbol over the same part
// of the chain, reached the same way, with the same rule), so the first
// differing node and everything below it are marked.
std::vector<bool> differingNodes(const ParseTree& tree, const ParseTree& other);

}  // namespace chaingen
