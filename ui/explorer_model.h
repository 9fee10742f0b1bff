// What the chain explorer shows about one chain: the verdict, the parse trees
// (the first and, for an ambiguous chain, a second one), and the derivation
// steps of a tree in either direction.
//
// The model holds plain values, so the window, its tests and the picture all
// work on the same few types; `analyseChain` fills it from the grammar core.
// Every walk over a tree keeps its own stack: trees can be as deep as the
// chain is long.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "grammar/generation_run.h"
#include "grammar/grammar_state.h"

namespace chaingen::ui {

enum class NodeKind { kNonterminal, kTerminal, kEmpty };

struct TreeNode {
  std::string symbol;  // UTF-8; the empty symbol's text for an empty leaf
  NodeKind kind = NodeKind::kTerminal;
  std::vector<int> children;  // indices into `ParseTree::nodes`, left to right
};

// A parse tree; node 0 is the root. Empty when there is no tree.
struct ParseTree {
  std::vector<TreeNode> nodes;

  bool empty() const { return nodes.empty(); }
};

// One step of a derivation: the rule applied to the sentential form before
// it, at the rewritten nonterminal.
struct DerivationStep {
  int node = 0;              // the rewritten nonterminal's node
  std::string rule;          // "A → aB"
  std::string formBefore;    // UTF-8; the empty symbol's text for the empty form
  std::size_t position = 0;  // the rewritten nonterminal's symbol index in formBefore
};

// The derivation a tree stands for, rewriting the leftmost or the rightmost
// nonterminal at each step.
std::vector<DerivationStep> derivationSteps(const ParseTree& tree, bool rightmost,
                                            const std::string& emptySymbol);

// The sentential forms of that derivation, one a line, ending in the chain:
// the text "Копировать вывод" puts on the clipboard.
std::string derivationText(const ParseTree& tree, bool rightmost, const std::string& emptySymbol);

// For every node of `tree`: true when `other` has no node with the same
// symbol over the same part of the chain (under as many nodes over that same
// part), rewritten by the same rule into children over the same parts.
std::vector<bool> differingNodes(const ParseTree& tree, const ParseTree& other);

// Depth of every node (the root is 0), without recursion.
std::vector<int> nodeDepths(const ParseTree& tree);

// Where the picture puts each node: `columns` in leaf slots (the leaves take
// slots 0, 1, 2, ... in the chain's order, a parent sits midway between its
// first and last child), `rows` in levels (a node's depth, and every leaf on
// the bottom row).
struct TreeLayout {
  std::vector<double> columns;
  std::vector<int> rows;
  int leafCount = 0;
  int rowCount = 0;
};
TreeLayout layoutTree(const ParseTree& tree);

enum class Verdict {
  kForeignSymbol,  // a symbol that is not a terminal
  kListed,         // derivable within both limits
  kTooLong,        // derivable, but longer than the length limit
  kTooDeep,        // derivable, but only in more steps than the depth limit
  kNotDerivable,   // not derivable at all
  kOutsideLimits,  // not derivable within the limits; nothing known beyond them
};

struct ChainReport {
  RunStatus status = RunStatus::kOk;  // kOutOfMemory or kCancelled: nothing else is set
  Verdict verdict = Verdict::kNotDerivable;
  std::string verdictText;  // the verdict line, as the window shows it
  std::string countText;    // "Деревьев вывода: K", or empty when not known
  ParseTree first;          // the fewest-steps tree, when derivable
  ParseTree second;         // a second tree, when the chain has one
};

// Checks `chain` (UTF-8; the empty chain is the empty symbol or nothing)
// against the grammar in `state`, which `readGrammar` has validated.
ChainReport analyseChain(const GrammarState& state, const std::string& chain,
                         const RunControl& control = {});

}  // namespace chaingen::ui
