// What the chain explorer shows about one chain: the verdict, the number of
// trees, the fewest-steps parse tree and, for an ambiguous chain, the witness
// tree, each with its leftmost and rightmost derivations and the nodes the
// other tree lacks; and where the picture puts each node.
//
// Everything here is read off the chain parser's answer (chain_parser.h,
// parse_tree.h) on the worker thread, so that switching trees or directions
// in the window costs nothing. Walks over a tree keep no stack of calls:
// trees can be as deep as the chain is long.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "grammar/core/grammar_state.h"
#include "grammar/core/run_control.h"
#include "grammar/explain/chain_parser.h"
#include "grammar/explain/parse_tree.h"

namespace chaingen::ui {

// One tree with what the window shows of it.
struct ExplorerTree {
  ParseTree tree;           // empty when there is no such tree
  TreeDerivation leftmost;  // its two derivations
  TreeDerivation rightmost;
  std::vector<bool> differing;  // per node: lacking in the other tree; empty with one tree

  bool empty() const { return tree.empty(); }
  const TreeDerivation& derivation(bool right) const { return right ? rightmost : leftmost; }
};

struct ChainReport {
  RunStatus status = RunStatus::kOk;  // kOutOfMemory or kCancelled: nothing else is set
  ChainCheck check;                   // the verdict and the trees' counts and steps
  std::string verdictText;            // the verdict line
  std::string countText;              // the number of trees; empty unless derivable
  ExplorerTree first;                 // the fewest-steps tree
  ExplorerTree second;                // the witness tree, when the chain has two or more
};

// Checks `chain` (UTF-8; the empty chain is the empty symbol or nothing)
// against the grammar in `state`, which `readGrammar` has validated.
ChainReport analyseChain(const GrammarState& state, const std::string& chain,
                         const RunControl& control = {});

// Fills the derivations and the differing nodes of the report's trees.
void describeTrees(ChainReport& report, const std::string& emptySymbol,
                   const RunControl& control = {});

// The form a step of `derivation` rewrites: the start symbol for the first
// step, else the form the step before gave.
const std::string& formBefore(const TreeDerivation& derivation, std::size_t step);

// The sentential forms of a derivation, one a line, ending in the chain:
// the text "Копировать вывод" puts on the clipboard.
std::string derivationText(const TreeDerivation& derivation);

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

}  // namespace chaingen::ui
