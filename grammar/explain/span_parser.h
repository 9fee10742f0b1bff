// The cheapest-first parse of one chain over its parts, predicting from the
// left: only the items that can be in a tree of the whole chain are built
// (see span_grammar.h), so a grammar with few trees per chain costs time and
// memory about linear in the chain's length; any grammar at most cubic time
// and quadratic memory.
//
// Items. For a chain w of n symbols, a complete item C(A, i, l) says that the
// nonterminal A derives w[i, l); a partial item P(r, k, i, l) says that the
// first k symbols of rule r's right-hand side derive w[i, l). Each keeps its
// cost (the fewest rule applications of any derivation) and its count of
// distinct derivations. Items of the empty part w[i, i) come from the grammar
// alone.
//
// Order. Parts are taken by their right end l, and for one l by their left
// end from right to left, among the left ends that something reached: when
// C(B, j, l) is done, every stored P(r, k, i, j) waiting for B adds to
// P(r, k + 1, i, l), i < j. Inside one part the items depend on each other
// only along the grammar's fixed graph, closed by components in topological
// order (a component with a cycle by relaxing it as often as it has nodes,
// and with infinitely many derivations once any of its items is derivable).
//
// Storage. The items of each right end are one block sorted by node and left
// end; partial items are also indexed by left end, node and right end once
// the parse is done. A whole right-hand side P(r, m) is stored only where a
// longer rule shares it as a prefix; otherwise it is needed only inside its
// own part. Nothing recurses on the chain's length.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "grammar/core/run_control.h"
#include "grammar/explain/span_counts.h"
#include "grammar/explain/span_grammar.h"

namespace chaingen::span {

// An item, see above. For a partial item `id` is the rule and `k` the number
// of its symbols covered; for a complete item `id` is the nonterminal.
struct Item {
  bool complete = true;
  std::uint32_t id = 0;
  std::uint32_t k = 0;
  std::uint32_t i = 0;
  std::uint32_t l = 0;
};

inline constexpr Cost kUnknownCost = -1;

// One way to derive an item: a step of `weight` rule applications from at
// most two items, with the tails' costs where the parser read them on the way
// (kUnknownCost otherwise).
struct Step {
  Cost weight = 0;
  Item tails[2];
  int tailCount = 0;
  Cost tailCosts[2] = {kUnknownCost, kUnknownCost};
};

class SpanParser {
 public:
  SpanParser(const SpanGrammar& grammar, std::u32string chain, const RunControl& control,
             const Counting& counting, bool countTrees);

  // Builds every item that can be in a tree of the chain; throws RunStopped.
  void parse();

  Item root() const { return {true, grammar_.start, 0, 0, n_}; }
  // With `floor`, a cost the item is known not to beat, it may stop looking
  // at the item's steps once one reaches it.
  Cost cost(const Item& item, Cost floor = kInf) const;
  Cost tailCost(const Step& step, int t) const {
    return step.tailCosts[t] != kUnknownCost ? step.tailCosts[t] : cost(step.tails[t]);
  }
  Count rootCount() const;

  // The steps that derive `item`, in a fixed order: the rules of a complete
  // item in table order; for a partial item the split at its left end first,
  // then the others from left to right. Steps that cannot derive it may be
  // left out. With `until`, the steps may end with the first whose parts'
  // costs add up to it.
  void steps(const Item& item, std::vector<Step>& out, Cost until = kInf) const;

  const SpanGrammar& grammar() const { return grammar_; }
  const std::u32string& chain() const { return chain_; }
  void checkMemory(std::uint64_t more);
  // A tree of `steps` rule applications has to fit, with its items.
  void reserveTree(Cost steps);
  void checkStop() const;

 private:
  struct Entry {
    std::uint32_t node;
    std::uint32_t start;  // the left end i
    Cost cost;
    std::uint32_t count;
    std::uint32_t end;  // the right end l
  };
  // The entries of one node in one block.
  struct Run {
    std::uint32_t node;
    std::uint32_t firstStart;  // its smallest left end, read without the entries
    bool contiguous;           // its left ends are consecutive, so found by arithmetic
    std::size_t begin, end;
    std::size_t hot;  // where its costs and counts begin in hotCost_ and hotCount_, or kNoHot
    bool countable = false;  // every count is from 1 to the cap plus one
  };
  static constexpr std::size_t kNoHot = static_cast<std::size_t>(-1);
  // Runs at least this long whose left ends are consecutive, and whose costs
  // fit in 16 bits, keep their costs and counts apart too, for the loop that
  // completes waiting items: it reads a quarter of what the entries are.
  static constexpr std::size_t kHotRun = 8;
  static constexpr Cost kHotCostMax = std::numeric_limits<std::int16_t>::max();
  // Makes room for `more` items, the new buffer charged to the budget.
  template <class T>
  void reserveCharged(std::vector<T>& items, std::size_t more);
  using Range = std::pair<const Entry*, const Entry*>;

  // The entries of `node` in the block of right end `l`.
  Range blockRange(std::uint32_t node, std::uint32_t l) const;
  // The run of `node` in the block of right end `l`, or none.
  const Run* runOf(std::uint32_t node, std::uint32_t l) const;
  const Entry* find(std::uint32_t node, std::uint32_t i, std::uint32_t l) const;
  // The cost of a stored entry, from the hot costs where it has them.
  Cost storedCost(std::uint32_t node, std::uint32_t i, std::uint32_t l) const;
  // The stored entries of `node` with left end `i`, by right end.
  std::pair<const std::uint32_t*, const std::uint32_t*> byStart(std::uint32_t node,
                                                                std::uint32_t i) const;
  bool allowed(std::uint32_t node, std::uint32_t i, std::uint32_t l) const;
  void seed(std::uint32_t node, std::uint32_t i, Cost cost, Count count);
  void queueStart(std::uint32_t i);
  void queueStarts(std::uint32_t from, std::uint32_t to);
  std::int64_t pendingBelow(std::uint32_t limit);
  std::int64_t pendingBitBelow(std::uint32_t limit);
  void sortBlock(std::uint32_t l);
  void seedPosition(std::uint32_t l);
  void closeSpan(std::uint32_t i, std::uint32_t l);
  void closeComponent(std::uint32_t c, std::uint32_t i, std::uint32_t l);
  void touch(std::uint32_t node);
  void storeSpan(std::uint32_t i, std::uint32_t l);
  void completeWaiters(const Entry& complete);
  void finishPosition(std::uint32_t l);
  void buildStartIndex();
  void splitSteps(const Item& item, std::vector<Step>& out, Cost until) const;

  const SpanGrammar& grammar_;
  std::u32string chain_;
  std::uint32_t n_;
  std::vector<std::uint32_t> next_;  // by position: the terminal index of w[l], or the end
  const RunControl& control_;
  Counting counting_;
  bool countTrees_;
  MemoryBudget budget_;

  std::vector<Entry> entries_;
  std::vector<Entry> sorting_;
  std::vector<std::size_t> blockStart_;  // by right end; block l is [blockStart_[l], [l + 1])
  std::vector<Run> runs_;
  std::vector<std::int16_t> hotCost_;
  std::vector<std::uint32_t> hotCount_;
  std::vector<std::size_t> runStart_;       // by right end, like blockStart_
  std::vector<std::uint32_t> startIndex_;   // stored partial entries by left end, node, right end
  std::vector<std::uint32_t> startOffset_;  // by left end: where it begins in startIndex_
  BitRows predicted_;                       // by position: predicted nonterminals

  // The seeds of one slot for parts with the current right end, by left end.
  // Costs are kept in 32 bits, which the densest loop relaxes eight or
  // sixteen at a time: kNoSeed, a cost below kWideSeed, or kWideSeed for a
  // cost of at least that, then exact in `wide` (made when one comes).
  struct SeedRow {
    std::vector<std::int32_t> cost;
    std::vector<Cost> wide;
    std::vector<std::uint32_t> count;
    // Left ends whose counts are all the cap plus one or infinitely many:
    // "more than the cap" added to them changes nothing.
    std::uint32_t saturatedBegin = 0, saturatedEnd = 0;
  };
  static constexpr std::int32_t kNoSeed = std::numeric_limits<std::int32_t>::max();
  static constexpr std::int32_t kWideSeed = kNoSeed - 1;
  void offerCost(SeedRow& row, std::uint32_t i, Cost cost);
  void saturateSeeds(SeedRow& row, std::uint32_t from, std::uint32_t to);
  std::vector<SeedRow> seeds_;
  std::vector<std::uint32_t> liveSlots_;
  // Left ends with seeds, closed from the largest: bits, and which words of
  // them may be nonzero.
  std::vector<std::uint64_t> pending_;
  std::vector<std::uint64_t> pendingWords_;
  std::uint64_t pendingBits_ = 0;  // bits set in pending_
  // And an interval of pending left ends, which a dense run adds to whole.
  std::uint32_t pendingFrom_ = 0, pendingTo_ = 0;

  // The grammar's graph in flat arrays, read for every part: edges by node
  // and nodes by component.
  std::vector<std::uint32_t> edgeStart_;
  std::vector<SpanEdge> edges_;
  std::vector<std::uint32_t> componentStart_;
  std::vector<std::uint32_t> componentNodes_;
  std::vector<std::uint8_t> cyclic_;

  // One part's working values, by graph node.
  std::vector<Cost> value_;
  std::vector<Count> ways_;
  std::vector<std::uint8_t> touched_;
  std::vector<std::uint32_t> touchedNodes_;
  // Components to close, as bits: edges lead to later components only, so
  // the smallest first.
  std::vector<std::uint64_t> componentBits_;
  std::vector<std::uint8_t> componentQueued_;
  std::vector<std::uint32_t> queuedComponents_;
};

template <class T>
void SpanParser::reserveCharged(std::vector<T>& items, std::size_t more) {
  const std::size_t needed = items.size() + more;
  if (needed <= items.capacity()) return;
  const std::size_t capacity = std::max(needed, 2 * items.capacity());
  // Both buffers are held while the items move, then the old one is freed.
  budget_.charge(capacity * sizeof(T));
  const std::uint64_t old = items.capacity() * sizeof(T);
  items.reserve(capacity);
  budget_.refund(old);
}

inline const SpanParser::Run* SpanParser::runOf(std::uint32_t node, std::uint32_t l) const {
  const Run* begin = runs_.data() + runStart_[l];
  const Run* end = runs_.data() + runStart_[std::size_t{l} + 1];
  const Run* run =
      std::lower_bound(begin, end, node, [](const Run& r, std::uint32_t v) { return r.node < v; });
  return run == end || run->node != node ? nullptr : run;
}

}  // namespace chaingen::span
