// The rules as the engine combines them, and the limits of each node.
// Internal to the core.
//
// `RulePlans::plan` keeps the rules that can be part of a listed chain (the
// others are dropped from the grammar), gives each nonterminal its fewest
// steps and symbols and the most it may take, and splits each rule into the
// positions the search fills one nonterminal at a time, with a node for each
// rule's partial items. It also marks the nonterminals whose candidates are
// distinct by construction (see engine.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "grammar/core/saturating.h"
#include "grammar/generation/engine_grammar.h"

namespace chaingen::detail {

constexpr std::uint64_t kInfinite = std::uint64_t{1} << 62;
constexpr std::uint32_t kNone = 0xFFFFFFFFu;

// A rule as the search combines it, one nonterminal at a time (as a
// binarized grammar would): the terminals before its first nonterminal,
// then each nonterminal with the terminals after it. Those terminals are
// stored once, as literal pieces. The pieces of the first j + 1
// nonterminals with their terminals are partial items of the rule, kept
// at their least cost in a node of their own (for 1 <= j <= n - 2); the
// last position makes items of the rule's left side.
struct Position {
  std::uint32_t nonterminal = 0;
  std::uint32_t literal = kNone;  // the terminals after it
  std::int64_t literalLength = 0;
  std::size_t literalBegin = 0;  // where they start in the rule's right side
  std::uint32_t node = 0;        // where partial items up to here go
  std::int64_t restLength = 0;   // least symbols of the positions after it
  std::int64_t restCost = 0;     // least steps of the positions after it
};
struct Plan {
  std::uint32_t lhs = 0;
  std::uint32_t applyCost = 0;
  std::uint32_t prefix = kNone;  // the terminals before the first nonterminal
  std::int64_t prefixLength = 0;
  std::vector<Position> positions;
};
// Where a nonterminal occurs: rule `plan`, position `position`.
struct Use {
  std::uint32_t plan;
  std::uint32_t position;
};

class RulePlans {
 public:
  // Stores a literal piece of `count` terminals and gives its id.
  using MakeLiteral = std::function<std::uint32_t(const Symbol* symbols, std::size_t count)>;

  // Plans the rules of `grammar` within the limits; `distinctNodes` says
  // whether nodes may be marked distinct (not in a 2-best run).
  void plan(Grammar& grammar, std::int64_t maxChainLength, std::int64_t maxDepth,
            bool distinctNodes, const MakeLiteral& literal);

  std::size_t nodes() const { return recorded.size(); }

  // Per nonterminal; the budgets and flags also per partial node, whose ids
  // follow the nonterminals'.
  std::vector<std::uint64_t> minCost, minLength;
  std::vector<std::int64_t> maxCost, maxLength;
  std::vector<Plan> plans;              // one per rule
  std::vector<std::vector<Use>> uses;   // where each nonterminal occurs
  std::vector<Use> partials;            // partial node -> its rule and position
  std::vector<unsigned char> recorded;  // node whose finalized pieces a rule walks
  std::vector<unsigned char> distinct;  // node whose candidates are all distinct

 private:
  void computeLowerBounds(const Grammar& grammar);
  std::uint64_t ruleMinCost(const Rule& rule) const;
  std::uint64_t ruleMinLength(const Rule& rule) const;
  bool ruleFits(const Rule& rule) const;
  void computeBudgets(const Grammar& grammar, std::int64_t maxChainLength, std::int64_t maxDepth);
  Plan planRule(const Grammar& grammar, std::uint32_t r, const MakeLiteral& literal);
  void markDistinct(const Grammar& grammar);
  bool apart(const Grammar& grammar, std::uint32_t first, std::uint32_t second) const;
};

}  // namespace chaingen::detail
