// The grammar as the chain parser reads it: the workbench grammar's distinct
// rules, what the empty chain costs and counts, the fixed graph of unit and
// erasing edges inside one part of the chain, and the sets that let the parse
// build only the items that can end up in a tree of the whole chain.
//
// Graph. Nodes 0 .. N-1 are the complete items C(A) of one part; node(r, k)
// is the partial item P(r, k), the first k symbols of rule r, k from 1 to m. Edges (within one
// part, see span_parser.h): C(B) -> P(r, k) when the symbols before B derive the empty chain; P(r,
// k - 1) -> P(r, k) when the k-th symbol does; P(r, m) -> C(lhs), the one edge that costs a step.
// Its strongly connected components (grammar/core/graph.h) come in topological order.
//
// Pruning. An item that starts at position i can be in a tree of the chain
// only when its nonterminal (or its rule's left side) is predicted at i: it
// is the start symbol's left corner at 0, or a left corner of what a stored
// partial item ending at i waits for. It can be there only when the symbol
// after its part (or the chain's end) is in its lookahead: what the rest of
// its rule can start with, and when that rest derives the empty chain, what
// can follow the rule's left side. Both are supersets of the truth, so every
// item of a tree of the chain is built, with its exact cost and count.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "grammar/core/workbench_grammar.h"
#include "grammar/explain/parse_tree.h"
#include "grammar/explain/span_counts.h"

namespace chaingen::span {

// Sets over a small universe, one row of 64-bit words each.
class BitRows {
 public:
  BitRows() = default;
  BitRows(std::size_t rows, std::size_t bits) : words_((bits + 63) / 64), bits_(rows * words_) {}
  std::size_t words() const { return words_; }
  bool test(std::size_t row, std::size_t bit) const {
    return (bits_[row * words_ + bit / 64] >> (bit % 64)) & 1;
  }
  void set(std::size_t row, std::size_t bit) {
    bits_[row * words_ + bit / 64] |= std::uint64_t{1} << (bit % 64);
  }
  // Adds row `from` of `other` (of the same width) to `row`; true when it grew.
  bool merge(std::size_t row, const BitRows& other, std::size_t from);
  void clear(std::size_t row);

 private:
  std::size_t words_ = 0;
  std::vector<std::uint64_t> bits_;
};

struct SpanRule {
  std::uint32_t lhs = 0;
  RuleRef ref;
  std::string text;  // the right-hand side as written
  std::vector<GrammarSymbol> rhs;
};

struct SpanEdge {
  std::uint32_t to;
  Cost weight;
  Count ways;
};

// A partial item that one terminal starts (its symbols before derive the
// empty chain).
struct FirstSeed {
  std::uint32_t node;
  std::uint32_t lhs;
  Cost cost;
  Count count;
};

struct SpanGrammar {
  std::vector<std::string> names;                   // nonterminal id -> its symbol, UTF-8
  std::vector<SpanRule> rules;                      // the distinct rules, in table order
  std::vector<std::vector<std::uint32_t>> rulesOf;  // by nonterminal, in table order
  std::uint32_t start = 0;
  std::string emptySymbol;

  // The empty chain, by nonterminal and by rule prefix ([rule][k]: the first
  // k symbols derive it).
  std::vector<bool> nullable;  // the grammar facts' nullable nonterminals
  std::vector<Cost> emptyCost;
  std::vector<Count> emptyCount;
  std::vector<std::vector<Cost>> prefixCost;
  std::vector<std::vector<Count>> prefixCount;

  // The graph. Rules of one left side that start with the same k symbols
  // share the node of those k symbols, a trie of their prefixes: its items
  // are the same whichever rule they belong to. Each node has its owner (the
  // nonterminal of C(A), the left side of a prefix), k (0 for C) and the
  // rules' (r, k) it stands for.
  std::uint32_t nodeCount = 0;
  std::vector<std::vector<std::uint32_t>> nodeOf;  // [rule][k - 1]: the node of P(r, k)
  std::uint32_t node(std::uint32_t rule, std::uint32_t k) const { return nodeOf[rule][k - 1]; }
  std::vector<std::uint32_t> owner;
  std::vector<std::uint32_t> kOf;
  std::vector<std::vector<std::pair<std::uint32_t, std::uint32_t>>> members;
  std::vector<std::vector<SpanEdge>> out;
  std::vector<std::uint32_t> componentOf;
  std::vector<std::vector<std::uint32_t>> components;  // topological order
  std::vector<bool> cyclic;                            // by component

  // Stored nodes are prefixes that some rule continues (P(r, k), k < m).
  // Seeded nodes get their values from shorter parts: a prefix whose last
  // symbol is a terminal, or a nonterminal with k >= 2. seedSlot: by node,
  // -1 for others.
  std::vector<bool> stored;
  std::vector<std::int32_t> seedSlot;
  std::vector<std::uint32_t> slotNode;
  // waiters[B]: stored nodes with a longer prefix after B, as (node, child).
  std::vector<std::vector<std::pair<std::uint32_t, std::uint32_t>>> waiters;
  std::vector<bool> waitsForNonterminal;  // by node: it is among the waiters
  // By node: the longer prefixes after a terminal, as (terminal, child).
  std::vector<std::vector<std::pair<char32_t, std::uint32_t>>> terminalChildren;

  // Terminal indices: the rules' terminals in order of code point; kEnd for
  // the chain's end, kEnd + 1 for a symbol no rule has.
  std::vector<char32_t> terminals;
  std::uint32_t endIndex = 0;
  std::uint32_t terminalIndex(char32_t c) const;
  std::vector<std::vector<FirstSeed>> firstSeeds;  // by terminal index

  BitRows lookahead;     // by node, over terminal indices
  BitRows predictAfter;  // by stored node: what P(r, k) predicts at its right end
  BitRows predictStart;  // row 0: what is predicted at position 0

  std::size_t nonterminalCount() const { return names.size(); }
  // A nullable nonterminal (a terminal never is).
  bool erasable(const GrammarSymbol& symbol) const {
    return symbol.nonterminal && nullable[symbol.id];
  }
};

// Reads the workbench grammar; counts use `counting`.
SpanGrammar buildSpanGrammar(const WorkbenchGrammar& workbench, const Counting& counting);

}  // namespace chaingen::span
