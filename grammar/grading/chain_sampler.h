// Random chains of a given length, uniform over the parse trees of that
// length: for an unambiguous grammar, uniform over its chains.
//
// Counting. For every nonterminal A and length n up to the largest asked
// for, T(A, n) is the number of parse trees of A whose chain has n symbols.
// With a cycle of unit or erasing rules there are infinitely many, so only
// the trees in which no node has a descendant with the same nonterminal over
// the same span are counted: every derivable chain has such a tree (cut out
// the repeated part), and there are finitely many. Over a span of n > 0
// symbols a node and its descendant share the span only along unit steps (a
// rule whose other symbols all derive the empty chain), so the restriction
// says that a chain of unit steps at one length is a simple path; over the
// empty span it says that no nonterminal repeats on a path from a node to a
// leaf. Both are counted once per strongly connected component of their
// graph: a path that leaves a component never comes back to it, so only the
// nodes of its own component need to be remembered.
//
// Counts are `long double` (on x86-64 a 64-bit significand and an exponent
// up to 16383): never saturated, each sum and product rounded to nearest, so
// a count of at most a few thousand operations is off by a relative error
// below 2^-50, far below what any number of samples can show. A count that
// would pass the largest value ends the counting with a message instead of
// skewing the draw.
//
// Drawing. A tree is drawn top down without recursion: at each node the
// next step (a rule and how its symbols share the length, or a unit step)
// is taken with probability proportional to the trees it leads to. Erased
// subtrees add no symbol to the chain, so they are not drawn. The random
// numbers come from std::mt19937_64, which the standard defines exactly, so
// a seed gives the same chains on every platform.
//
//   ChainSampler sampler = ChainSampler::build(lowerGrammar(state, &input), 200);
//   std::mt19937_64 random(seed);
//   std::optional<std::string> chain = sampler.draw(200, random);
#pragma once

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "grammar/core/run_control.h"
#include "grammar/core/workbench_grammar.h"

namespace chaingen {

using TreeWeight = long double;

class ChainSampler {
 public:
  // Counts the trees of every length from 0 to `maxLength`. On a fault
  // nothing can be drawn and `status` says which: kOutOfMemory (the tables
  // would pass the memory budget), kCancelled (the stop flag), or
  // kInvalidGrammar with `message` (counts past the floating-point range, or
  // cycles with too many simple paths to count).
  static ChainSampler build(WorkbenchGrammar grammar, std::int32_t maxLength,
                            const RunControl& control = {});

  RunStatus status() const { return status_; }
  const std::string& message() const { return message_; }
  std::int32_t maxLength() const { return maxLength_; }
  const WorkbenchGrammar& grammar() const { return grammar_; }

  // Trees of the start symbol with `length` symbols (0 past maxLength).
  TreeWeight trees(std::int32_t length) const;

  // A chain of `length` symbols (UTF-8; the empty chain is ""), or nothing
  // when the grammar has no chain of that length.
  std::optional<std::string> draw(std::int32_t length, std::mt19937_64& random) const;

 private:
  struct Edge {
    std::uint32_t to = 0;
    TreeWeight weight = 0;  // unit steps from the source to `to`, their erased siblings counted
  };
  TreeWeight& count(std::uint32_t nonterminal, std::int32_t length) {
    return counts_[nonterminal * stride() + static_cast<std::size_t>(length)];
  }
  TreeWeight countOf(std::uint32_t nonterminal, std::int32_t length) const {
    return counts_[nonterminal * stride() + static_cast<std::size_t>(length)];
  }
  std::size_t stride() const { return static_cast<std::size_t>(maxLength_) + 1; }
  // Ways the first `prefix` symbols of rule `rule` derive `length` symbols;
  // `proper`: without one nonterminal taking the whole length.
  TreeWeight prefixWays(std::size_t rule, std::size_t prefix, std::int32_t length,
                        bool proper) const;
  TreeWeight symbolTrees(const GrammarSymbol& symbol, std::int32_t length) const;
  // Trees of `from` at `length` > 0 whose unit steps at that length avoid
  // the nonterminals marked in `onPath` (members of the same component).
  TreeWeight unitPaths(std::uint32_t from, std::int32_t length, std::vector<char>& onPath,
                       std::uint64_t& budget) const;
  TreeWeight properTrees(std::uint32_t nonterminal, std::int32_t length) const;
  // Empty trees of `nonterminal` with no nonterminal of `onPath` below it.
  TreeWeight emptyTrees(std::uint32_t nonterminal, std::vector<char>& onPath,
                        std::uint64_t& budget) const;
  bool fail(RunStatus status, std::string message);

  // The steps of `build`, in order; those that can fail return false after
  // `fail`.
  bool allocateTables(const RunControl& control);
  std::size_t cell(std::size_t rule, std::size_t prefix, std::int32_t length) const {
    return offsets_[rule] + prefix * stride() + static_cast<std::size_t>(length);
  }
  // The ways of a prefix of counted rule `k` at `length` > 0 from the
  // shorter prefix's ways.
  TreeWeight waysFromShorter(std::size_t k, std::size_t prefix, std::int32_t length,
                             bool proper) const;
  bool countEmptyTrees(std::vector<char>& onPath, std::uint64_t& budget);
  // The unit steps with their weights; returns the unit graph.
  std::vector<std::vector<std::uint32_t>> weighUnitSteps();
  void countEmptyPrefixes();
  // Every count and way of one length; `unitParts`: the unit graph's
  // components in topological order.
  bool countLength(std::int32_t length, const std::vector<std::vector<std::uint32_t>>& unitParts,
                   std::vector<char>& onPath, std::uint64_t& budget);

  // One symbol still to draw, with the length of chain it must derive.
  struct Task {
    GrammarSymbol symbol;
    std::int32_t length;
  };
  // Draws the unit steps from `from` at `length`, until a step that shares
  // the length out; returns the nonterminal that takes that step.
  std::uint32_t drawUnitSteps(std::uint32_t from, std::int32_t length, std::mt19937_64& random,
                              std::vector<char>& onPath, std::uint64_t& budget) const;
  // Draws a rule of `nonterminal` that is not a unit step at `length`, and
  // how its symbols share the length; pushes them, last symbol first.
  void drawRule(std::uint32_t nonterminal, std::int32_t length, std::mt19937_64& random,
                std::vector<Task>& tasks) const;

  WorkbenchGrammar grammar_;
  std::int32_t maxLength_ = 0;
  RunStatus status_ = RunStatus::kOk;
  std::string message_;
  std::vector<std::uint32_t> rules_;                 // the rules counted: no duplicates
  std::vector<std::vector<std::uint32_t>> rulesOf_;  // by nonterminal, indices into rules_
  std::vector<std::size_t> offsets_;                 // by counted rule: start in ways_
  std::vector<TreeWeight> ways_;              // full prefix ways, (symbols + 1) x stride per rule
  std::vector<TreeWeight> proper_;            // the same without a nonterminal taking all
  std::vector<TreeWeight> counts_;            // T(A, n)
  std::vector<TreeWeight> properAt_;          // trees of A at n whose root step is not a unit step
  std::vector<std::vector<Edge>> unitEdges_;  // by nonterminal, no self loops
  std::vector<std::uint32_t> unitComponent_;  // strongly connected component of each
  std::vector<bool> unitCyclic_;              // by nonterminal: its component has a cycle
  std::vector<std::uint32_t> emptyComponent_;
  std::vector<bool> emptyCyclic_;
};

}  // namespace chaingen
