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
#include <functional>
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

// The leftmost (or rightmost) derivation of `tree` one step at a time, each
// form made from the one before in time linear in its length: a derivation
// of n steps need not be held whole (it has Θ(n²) symbols for some trees).
//
//   DerivationWalk walk(tree, rightmost, emptySymbol);
//   write(walk.form());                      // the start symbol
//   while (walk.next()) write(walk.form());  // then each step's form
//
// `atEnd` tells, without a step, whether the form just written is the last.
class DerivationWalk {
 public:
  DerivationWalk(const ParseTree& tree, bool rightmost, std::string_view emptySymbol);

  // True when the form is all terminals: no step is left.
  bool atEnd();
  // Rewrites the next nonterminal; false when the form is all terminals.
  bool next();
  // The current form (UTF-8); the empty form is written as the empty symbol.
  std::string_view form() const { return symbols_.empty() ? emptySymbol_ : text_; }
  // The last step: its node, rule and position (valid after `next` gave true).
  const DerivationStep& step() const { return step_; }
  std::uint64_t steps() const { return steps_; }
  // Bytes the walk holds: the form as nodes and as text.
  std::uint64_t bytes() const;

 private:
  // The index in `symbols_` of the symbol `k` places from the working end.
  std::size_t nth(std::size_t k) const;

  const ParseTree& tree_;
  bool rightmost_;
  std::string emptySymbol_;
  std::vector<std::uint32_t> symbols_;  // the form as node indices
  std::string text_;                    // the form as text
  // Symbols of the form already terminal, at its left end (leftmost) or its
  // right end (rightmost), and their bytes in `text_`.
  std::size_t done_ = 0;
  std::size_t doneBytes_ = 0;
  std::vector<std::uint32_t> replacement_;
  std::string replacementText_;
  DerivationStep step_;  // `form` is left empty: read `form()`
  std::uint64_t steps_ = 0;
};

// The leftmost (or rightmost) derivation of `tree`, every form held: every
// step rewrites the leftmost (rightmost) nonterminal of the form with the
// rule of its node. The forms' total size counts against
// `control.memoryLimit`.
TreeDerivation deriveTree(const ParseTree& tree, bool rightmost, std::string_view emptySymbol,
                          const RunControl& control = {});

// Where a tree's text goes, a piece at a time; false ends the writing (the
// output failed).
using TextSink = std::function<bool(std::string_view)>;

// The tree as indented text, one node a line, two blanks a level: a
// nonterminal node as its rule ("S → aSb"), a leaf as its symbol. The
// writing form holds nothing but the nodes' depths, however deep the tree.
std::string treeText(const ParseTree& tree);
bool writeTreeText(const ParseTree& tree, const TextSink& sink);

// The tree as a Graphviz DOT digraph: nonterminals as ellipses, terminals and
// the empty symbol as boxed leaves, children kept in the chain's order.
std::string treeDot(const ParseTree& tree);
bool writeTreeDot(const ParseTree& tree, const TextSink& sink);

// For two trees of the same chain: marks[i] is true for node i of `tree` when
// the node has no counterpart in `other` (the same symbol over the same part
// of the chain, reached the same way, with the same rule), so the first
// differing node and everything below it are marked.
std::vector<bool> differingNodes(const ParseTree& tree, const ParseTree& other);

}  // namespace chaingen
