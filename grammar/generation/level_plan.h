// The grammar as the listing by lengths combines it. Internal to the core.
//
// A rule A -> u0 N1 u1 N2 ... Nm um (terminals u, nonterminals N) is read
// as a chain of prefixes [u0 N1 u1 N2], [.. N3], ..., each the product of
// the one before, the terminals after it and the next nonterminal (as a
// binarized grammar would); the whole right side feeds A. The listing by
// lengths keeps, for each length L, the pieces of exactly L symbols of every
// nonterminal and of every prefix but the whole right side: a node each.
//
// A node's pieces of length L come from its contributions, each a left
// node, terminals between, a right node, terminals before and after (either
// node may be missing), over every split of what the terminals leave of L
// between the two nodes. A part of length 0 is the node's empty piece, at
// its least empty cost. Where a contribution has no terminals and one node
// derives the empty chain, the other node's pieces of the same length L are
// part of it (A -> B, or A -> BC with C erasable): that other node's level
// L comes first, and `order` lists the nodes so that each comes after
// those. A node's own pieces of the same length never lower their own cost
// (every such step adds a rule or an erased part) and are not used, so
// S -> SS with S erasable is planned. Where such steps go round in a
// circle through other nodes (A -> B, B -> A; or A -> BC with C erasable,
// B -> A), the nodes of the circle read none of each other's pieces of the
// same length: each takes on the contributions of every other node of its
// circle, at the least steps of the copies from that node to it (the
// shortest paths over the copies, whose steps do not depend on the piece).
//
// Each node has limits, as the search's (rule_plans.h): the most steps and
// symbols one of its pieces may take and still be part of a listed chain.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "grammar/generation/engine_grammar.h"

namespace chaingen::detail {

constexpr std::uint32_t kNoLevelNode = 0xFFFFFFFFu;

struct LevelContribution {
  std::uint32_t left = kNoLevelNode;   // the left node, if any
  std::uint32_t right = kNoLevelNode;  // the right node, if any
  std::uint32_t add = 0;               // steps added to the parts' costs
  // Terminal code indices before the left node, between, after the right.
  std::vector<std::uint32_t> before, between, after;
  std::size_t terminals() const { return before.size() + between.size() + after.size(); }
};

struct LevelNode {
  std::vector<LevelContribution> contributions;
  std::int64_t maxCost = -1;    // most steps of a useful piece; -1: none is
  std::int64_t maxLength = -1;  // most symbols of a useful piece
  std::int64_t emptyCost = -1;  // fewest steps of the empty piece; -1: none
  std::int64_t minLength = 0;   // fewest symbols of any piece
  // The least node of its circle of same-length copies (itself when none).
  std::uint32_t circle = kNoLevelNode;
};

struct LevelPlan {
  std::vector<LevelNode> nodes;  // nonterminals first, by id, then prefixes
  std::vector<std::uint32_t> order;
  std::uint32_t start = 0;
};

// Whether `part` is `node` or in its circle: its pieces of the length
// `node` makes are never read by it.
bool sameCircle(const LevelPlan& plan, std::uint32_t node, std::uint32_t part);

// The nodes whose level L a contribution of `node` reads at the same
// length L (beside its own), in `sources`.
void sameLengthSources(const LevelPlan& plan, std::uint32_t node, const LevelContribution& c,
                       std::vector<std::uint32_t>& sources);

// The plan for `grammar` within the limits; nothing when its circles
// would take on too many contributions. Drops the rules that cannot be part of a listed
// chain.
std::optional<LevelPlan> planLevels(Grammar grammar, std::int64_t maxChainLength,
                                    std::int64_t maxDepth);

}  // namespace chaingen::detail
