// The parse of one chain over its parts; see span_parser.h. Here the parse
// itself: seeding each right end, the pending left ends, closing and storing
// each part, and completing the partial items that wait for a finished one.
// The blocks of stored items are sorted and indexed in span_blocks.cpp, and
// read back (costs, and the steps the trees follow) in span_lookup.cpp.
#include "grammar/explain/span_parser.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <functional>
#include <limits>

namespace chaingen::span {

SpanParser::SpanParser(const SpanGrammar& grammar, std::u32string chain, const RunControl& control,
                       const Counting& counting, bool countTrees)
    : grammar_(grammar),
      chain_(std::move(chain)),
      n_(static_cast<std::uint32_t>(chain_.size())),
      control_(control),
      counting_(counting),
      countTrees_(countTrees),
      budget_(memoryLimitOf(control)) {}

void SpanParser::checkMemory(std::uint64_t more) { budget_.charge(more); }

void SpanParser::reserveTree(Cost steps) {
  constexpr std::uint64_t kBytesPerStep = 512;  // tree nodes, items and their texts
  const std::uint64_t left = budget_.limit() - std::min(budget_.limit(), budget_.used());
  if (static_cast<std::uint64_t>(steps) > left / kBytesPerStep) {
    throw OutOfBudget{};
  }
}

void SpanParser::checkStop() const { chaingen::checkStop(control_.stop); }

bool SpanParser::allowed(std::uint32_t node, std::uint32_t i, std::uint32_t l) const {
  return predicted_.test(i, grammar_.owner[node]) && grammar_.lookahead.test(node, next_[l]);
}

void SpanParser::parse() {
  const std::size_t nodes = grammar_.nodeCount;
  next_.resize(std::size_t{n_} + 1);
  for (std::uint32_t l = 0; l < n_; ++l) next_[l] = grammar_.terminalIndex(chain_[l]);
  next_[n_] = grammar_.endIndex;
  // The chain, its terminals, the two block starts, the pending bits and
  // the predictions, by position.
  checkMemory((std::size_t{n_} + 2) *
              (sizeof(char32_t) + sizeof(std::uint32_t) + 2 * sizeof(std::size_t) + 1 +
               grammar_.predictStart.words() * sizeof(std::uint64_t)));
  blockStart_.assign(std::size_t{n_} + 2, 0);
  runStart_.assign(std::size_t{n_} + 2, 0);
  predicted_ = BitRows(std::size_t{n_} + 1, grammar_.nonterminalCount());
  if (grammar_.nonterminalCount() > 0) predicted_.merge(0, grammar_.predictStart, 0);
  seeds_.assign(grammar_.slotNode.size(), {});
  pending_.assign(std::size_t{n_} / 64 + 1, 0);
  pendingWords_.assign(pending_.size() / 64 + 1, 0);
  pendingBits_ = 0;
  value_.assign(nodes, kInf);
  ways_.assign(nodes, 0);
  touched_.assign(nodes, 0);
  edgeStart_.assign(nodes + 1, 0);
  edges_.clear();
  for (std::size_t v = 0; v < nodes; ++v) {
    edges_.insert(edges_.end(), grammar_.out[v].begin(), grammar_.out[v].end());
    edgeStart_[v + 1] = static_cast<std::uint32_t>(edges_.size());
  }
  componentStart_.assign(grammar_.components.size() + 1, 0);
  componentNodes_.clear();
  cyclic_.assign(grammar_.components.size(), 0);
  for (std::size_t c = 0; c < grammar_.components.size(); ++c) {
    const auto& component = grammar_.components[c];
    componentNodes_.insert(componentNodes_.end(), component.begin(), component.end());
    componentStart_[c + 1] = static_cast<std::uint32_t>(componentNodes_.size());
    cyclic_[c] = grammar_.cyclic[c] ? 1 : 0;
  }
  componentQueued_.assign(grammar_.components.size(), 0);
  componentBits_.assign(grammar_.components.size() / 64 + 1, 0);

  using Clock = std::chrono::steady_clock;
  Clock::time_point lastReport = Clock::now();
  for (std::uint32_t l = 1; l <= n_; ++l) {
    checkStop();
    if (control_.progress && Clock::now() - lastReport >= std::chrono::milliseconds(100)) {
      control_.progress(l - 1);
      lastReport = Clock::now();
    }
    blockStart_[l] = entries_.size();
    runStart_[l] = runs_.size();
    seedPosition(l);
    std::uint32_t closed = 0;
    for (std::int64_t i = pendingBelow(l); i >= 0;
         i = pendingBelow(static_cast<std::uint32_t>(i))) {
      if (++closed % 64 == 0) checkStop();
      const auto start = static_cast<std::uint32_t>(i);
      std::uint64_t& word = pending_[start / 64];
      const std::uint64_t bit = std::uint64_t{1} << (start % 64);
      if ((word & bit) != 0) word &= ~bit, --pendingBits_;
      // Left ends below it only are queued from now on.
      pendingTo_ = std::min(pendingTo_, start);
      closeSpan(start, l);
    }
    finishPosition(l);
  }
  blockStart_[std::size_t{n_} + 1] = entries_.size();
  runStart_[std::size_t{n_} + 1] = runs_.size();
  buildStartIndex();
}

void SpanParser::seed(std::uint32_t node, std::uint32_t i, Cost cost, Count count) {
  const auto slot = static_cast<std::size_t>(grammar_.seedSlot[node]);
  SeedRow& row = seeds_[slot];
  if (row.cost.empty()) {
    checkMemory((std::size_t{n_} + 1) * (sizeof(std::int32_t) + sizeof(std::uint32_t)));
    row.cost.assign(std::size_t{n_} + 1, kNoSeed);
    row.count.assign(std::size_t{n_} + 1, 0);
    liveSlots_.push_back(static_cast<std::uint32_t>(slot));
  }
  offerCost(row, i, cost);
  if (countTrees_) row.count[i] = static_cast<std::uint32_t>(counting_.add(row.count[i], count));
  queueStart(i);
}

void SpanParser::offerCost(SeedRow& row, std::uint32_t i, Cost cost) {
  if (cost < kWideSeed) {
    row.cost[i] = std::min(row.cost[i], static_cast<std::int32_t>(cost));
    return;
  }
  if (cost == kInf) return;
  if (row.wide.empty()) {
    checkMemory((std::size_t{n_} + 1) * sizeof(Cost));
    row.wide.assign(std::size_t{n_} + 1, kInf);
  }
  row.cost[i] = std::min(row.cost[i], kWideSeed);
  row.wide[i] = std::min(row.wide[i], cost);
}

void SpanParser::queueStart(std::uint32_t i) {
  std::uint64_t& word = pending_[i / 64];
  const std::uint64_t bit = std::uint64_t{1} << (i % 64);
  if ((word & bit) == 0) word |= bit, ++pendingBits_;
  pendingWords_[i / 4096] |= std::uint64_t{1} << (i / 64 % 64);
}

void SpanParser::queueStarts(std::uint32_t from, std::uint32_t to) {
  if (pendingTo_ <= pendingFrom_) {
    pendingFrom_ = from, pendingTo_ = to;
    return;
  }
  if (from <= pendingTo_ && to >= pendingFrom_) {
    pendingFrom_ = std::min(pendingFrom_, from), pendingTo_ = std::max(pendingTo_, to);
    return;
  }
  for (std::uint32_t i = from; i < to;) {
    const std::uint32_t bits = std::min<std::uint32_t>(64 - i % 64, to - i);
    const std::uint64_t mask = bits == 64 ? ~std::uint64_t{0} : ((std::uint64_t{1} << bits) - 1);
    pendingBits_ += static_cast<std::uint64_t>(std::popcount(mask << (i % 64) & ~pending_[i / 64]));
    pending_[i / 64] |= mask << (i % 64);
    pendingWords_[i / 4096] |= std::uint64_t{1} << (i / 64 % 64);
    i += bits;
  }
}

// The largest pending left end below `limit`, or -1: in the interval, or in
// the bits a word of pending_ at a time, and a word of pendingWords_ (which
// words may be nonzero) past empty ones.
std::int64_t SpanParser::pendingBelow(std::uint32_t limit) {
  const std::int64_t inInterval = pendingFrom_ < pendingTo_ && pendingFrom_ < limit
                                      ? std::int64_t{std::min(pendingTo_, limit)} - 1
                                      : -1;
  return std::max(inInterval, pendingBitBelow(limit));
}

std::int64_t SpanParser::pendingBitBelow(std::uint32_t limit) {
  // With no bit left, the search below would cross every empty group down
  // to the chain's start, at every position: quadratic in a long chain.
  if (limit == 0 || pendingBits_ == 0) return -1;
  const std::uint32_t last = limit - 1;
  std::size_t word = last / 64;
  const std::uint64_t below = pending_[word] & (~std::uint64_t{0} >> (63 - last % 64));
  if (below != 0)
    return static_cast<std::int64_t>(word * 64 + 63 -
                                     static_cast<std::size_t>(std::countl_zero(below)));
  std::size_t group = word / 64;
  std::uint64_t words = pendingWords_[group] & ((std::uint64_t{1} << (word % 64)) - 1);
  for (;;) {
    while (words != 0) {
      word = group * 64 + 63 - static_cast<std::size_t>(std::countl_zero(words));
      if (pending_[word] != 0) {
        return static_cast<std::int64_t>(
            word * 64 + 63 - static_cast<std::size_t>(std::countl_zero(pending_[word])));
      }
      words &= ~(std::uint64_t{1} << (word % 64));
      pendingWords_[group] &= ~(std::uint64_t{1} << (word % 64));
    }
    if (group == 0) return -1;
    words = pendingWords_[--group];
  }
}

// The parts that end with w[l - 1] and start with it, or continue a stored
// partial item ending at l - 1 with it.
void SpanParser::seedPosition(std::uint32_t l) {
  const std::uint32_t i = l - 1;
  for (const FirstSeed& first : grammar_.firstSeeds[next_[i]]) {
    if (predicted_.test(i, first.lhs)) seed(first.node, i, first.cost, first.count);
  }
  const char32_t symbol = chain_[i];
  for (std::size_t e = blockStart_[i]; e < blockStart_[l]; ++e) {
    const Entry entry = entries_[e];
    for (const auto& [terminal, child] : grammar_.terminalChildren[entry.node]) {
      if (terminal == symbol) seed(child, entry.start, entry.cost, entry.count);
    }
  }
}

void SpanParser::touch(std::uint32_t node) {
  if (touched_[node]) return;
  touched_[node] = 1;
  touchedNodes_.push_back(node);
  const std::uint32_t c = grammar_.componentOf[node];
  if (componentQueued_[c]) return;
  componentQueued_[c] = 1;
  queuedComponents_.push_back(c);
  componentBits_[c / 64] |= std::uint64_t{1} << (c % 64);
}

// Closes the part [i, l), l > i, from its seeds, and stores its items.
void SpanParser::closeSpan(std::uint32_t i, std::uint32_t l) {
  for (const std::uint32_t slot : liveSlots_) {
    SeedRow& row = seeds_[slot];
    // Nothing at this right end seeds a left end from i up again.
    row.saturatedEnd = std::min(row.saturatedEnd, i);
    std::int32_t& narrow = row.cost[i];
    if (narrow == kNoSeed) continue;
    const std::uint32_t node = grammar_.slotNode[slot];
    if (allowed(node, i, l)) {
      value_[node] = narrow == kWideSeed ? row.wide[i] : Cost{narrow};
      ways_[node] = row.count[i];
      touch(node);
    }
    narrow = kNoSeed;
    if (!row.wide.empty()) row.wide[i] = kInf;
    row.count[i] = 0;
  }
  for (std::size_t word = 0; word < componentBits_.size(); ++word) {
    while (componentBits_[word] != 0) {
      const auto c = static_cast<std::uint32_t>(
          word * 64 + static_cast<std::size_t>(std::countr_zero(componentBits_[word])));
      componentBits_[word] &= componentBits_[word] - 1;
      closeComponent(c, i, l);
    }
  }
  storeSpan(i, l);
}

void SpanParser::closeComponent(std::uint32_t c, std::uint32_t i, std::uint32_t l) {
  const std::uint32_t* first = componentNodes_.data() + componentStart_[c];
  const std::uint32_t* last = componentNodes_.data() + componentStart_[c + 1];
  if (cyclic_[c] != 0) {
    bool any = false;
    for (const std::uint32_t* v = first; v != last; ++v) any = any || value_[*v] != kInf;
    if (!any) return;
    // Relax the component's own edges as often as it has nodes.
    for (std::ptrdiff_t round = 0; round < last - first; ++round) {
      bool changed = false;
      for (const std::uint32_t* v = first; v != last; ++v) {
        if (value_[*v] == kInf) continue;
        for (std::uint32_t e = edgeStart_[*v]; e < edgeStart_[*v + 1]; ++e) {
          const SpanEdge& edge = edges_[e];
          if (!allowed(edge.to, i, l)) continue;
          const Cost next = addCost(value_[*v], edge.weight);
          if (next < value_[edge.to]) value_[edge.to] = next, changed = true, touch(edge.to);
        }
      }
      if (!changed) break;
    }
    for (const std::uint32_t* v = first; v != last; ++v) {
      if (value_[*v] != kInf) ways_[*v] = kInfiniteCount;
    }
  }
  for (const std::uint32_t* v = first; v != last; ++v) {
    const Cost value = value_[*v];
    if (value == kInf) continue;
    const Count ways = ways_[*v];
    for (std::uint32_t e = edgeStart_[*v]; e < edgeStart_[*v + 1]; ++e) {
      const SpanEdge& edge = edges_[e];
      if (!allowed(edge.to, i, l)) continue;
      value_[edge.to] = std::min(value_[edge.to], addCost(value, edge.weight));
      if (countTrees_) {
        ways_[edge.to] = counting_.add(ways_[edge.to], counting_.mul(ways, edge.ways));
      }
      touch(edge.to);
    }
  }
}

void SpanParser::storeSpan(std::uint32_t i, std::uint32_t l) {
  const std::size_t first = entries_.size();
  reserveCharged(entries_, touchedNodes_.size());
  for (const std::uint32_t v : touchedNodes_) {
    if (value_[v] != kInf && (v < grammar_.nonterminalCount() || grammar_.stored[v])) {
      entries_.push_back({v, i, value_[v], static_cast<std::uint32_t>(ways_[v]), l});
    }
    value_[v] = kInf;
    ways_[v] = 0;
    touched_[v] = 0;
  }
  touchedNodes_.clear();
  for (const std::uint32_t c : queuedComponents_) componentQueued_[c] = 0;
  queuedComponents_.clear();
  for (std::size_t e = first; e < entries_.size(); ++e) {
    if (entries_[e].node < grammar_.nonterminalCount()) completeWaiters(entries_[e]);
  }
}

namespace {

// Counting::add and Counting::mul for 32-bit counts, without branches: a
// finite count is below 2^31, kInfiniteCount has that bit.
std::uint32_t addCounts(std::uint32_t a, std::uint32_t b, std::uint64_t saturated) {
  const auto sum =
      static_cast<std::uint32_t>(std::min<std::uint64_t>(std::uint64_t{a} + b, saturated));
  return ((a | b) >> 31) != 0 ? kInfiniteCount : sum;
}

std::uint32_t mulCounts(std::uint32_t a, std::uint32_t b, std::uint64_t saturated) {
  const auto product =
      static_cast<std::uint32_t>(std::min<std::uint64_t>(std::uint64_t{a} * b, saturated));
  return ((a | b) >> 31) != 0 && a != 0 && b != 0 ? kInfiniteCount : product;
}

// to[t] = min(to[t], from[t] + cost), where the sum stays below kWideSeed;
// without branches, since which side wins is not predictable.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
// With AVX2 the minimum of 64-bit numbers runs four at a time.
__attribute__((target_clones("avx2", "default")))
#endif
void relaxCosts(std::int32_t* __restrict to, const std::int16_t* __restrict from,
                std::size_t size, std::int32_t cost) {
  for (std::size_t t = 0; t < size; ++t) {
    const std::int32_t total = from[t] + cost;
    const std::int32_t before = to[t];
    to[t] = total < before ? total : before;
  }
}

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
__attribute__((target_clones("avx2", "default")))
#endif
void relaxCounts(std::uint32_t* __restrict to, const std::uint32_t* __restrict from,
                 std::size_t size, std::uint32_t count, std::uint64_t saturated) {
  if (count != saturated) {
    for (std::size_t t = 0; t < size; ++t) {
      to[t] = addCounts(to[t], mulCounts(from[t], count, saturated), saturated);
    }
    return;
  }
  // "More than the cap" times anything but none is more than the cap: all in
  // 32 bits, which a dense chart meets nearly everywhere.
  const auto most = static_cast<std::uint32_t>(saturated);
  for (std::size_t t = 0; t < size; ++t) {
    const std::uint32_t ways = from[t];
    const std::uint32_t product = ways == 0 ? 0 : (ways >> 31 != 0 ? kInfiniteCount : most);
    const std::uint32_t before = to[t];
    const std::uint32_t sum = before + product;  // both finite: below 2^32
    to[t] = ((before | product) >> 31) != 0 ? kInfiniteCount : (sum < most ? sum : most);
  }
}

// "More than the cap" times a count from 1 to the cap plus one, added to a
// count: more than the cap, or infinitely many.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
__attribute__((target_clones("avx2", "default")))
#endif
void saturateCounts(std::uint32_t* to, std::size_t size, std::uint32_t most) {
  for (std::size_t t = 0; t < size; ++t) to[t] = to[t] == kInfiniteCount ? kInfiniteCount : most;
}

}  // namespace

// "More than the cap" added to the counts of [from, to): only to those not
// yet at it. Left ends are closed from the right, so what was saturated stays
// one interval, and a dense chart saturates each part once instead of once
// per split.
void SpanParser::saturateSeeds(SeedRow& row, std::uint32_t from, std::uint32_t to) {
  const auto most = static_cast<std::uint32_t>(counting_.saturated);
  std::uint32_t* counts = row.count.data();
  std::uint32_t& begin = row.saturatedBegin;
  std::uint32_t& end = row.saturatedEnd;
  if (end <= begin || to < begin || from > end) {
    saturateCounts(counts + from, to - from, most);
    if (end <= begin || to - from >= end - begin) begin = from, end = to;
    return;
  }
  if (from < begin) saturateCounts(counts + from, begin - from, most), begin = from;
  if (to > end) saturateCounts(counts + end, to - end, most), end = to;
}

// C(B, j, l) is done: every stored P(r, k, i, j) waiting for B adds to
// P(r, k + 1, i, l). The costs and counts here are all of derivable items, so
// the loop, the hottest of the parse, needs fewer checks than addCost; a run
// of consecutive left ends reads only its costs and counts.
void SpanParser::completeWaiters(const Entry& complete) {
  const std::uint32_t j = complete.start;
  const Cost cost = complete.cost;
  const auto count = complete.count;
  const std::uint64_t saturated = counting_.saturated;
  // A complete item cheaper than this adds to a hot run's costs in 32 bits.
  constexpr Cost kHotSeedCost = kWideSeed - kHotCostMax;
  for (const auto& [waiter, target] : grammar_.waiters[complete.node]) {
    const Run* run = runOf(waiter, j);
    if (run == nullptr) continue;
    const Entry* begin = entries_.data() + run->begin;
    const Entry* end = entries_.data() + run->end;
    const auto slot = static_cast<std::size_t>(grammar_.seedSlot[target]);
    SeedRow& row = seeds_[slot];
    if (row.cost.empty()) seed(target, run->firstStart, kInf, 0);
    std::uint32_t* counts = row.count.data();
    if (run->hot != kNoHot && cost < kHotSeedCost) {
      const std::uint32_t first = run->firstStart;
      const auto last = first + static_cast<std::uint32_t>(run->end - run->begin);
      relaxCosts(row.cost.data() + first, hotCost_.data() + run->hot, last - first,
                 static_cast<std::int32_t>(cost));
      if (countTrees_ && run->countable && count == saturated) {
        saturateSeeds(row, first, last);
      } else if (countTrees_) {
        relaxCounts(counts + first, hotCount_.data() + run->hot, last - first, count, saturated);
      }
      queueStarts(first, last);
      continue;
    }
    for (const Entry* head = begin; head != end; ++head) {
      const std::uint32_t i = head->start;
      offerCost(row, i, std::min(head->cost + cost, kCostCap));
      if (countTrees_)
        counts[i] = addCounts(counts[i], mulCounts(head->count, count, saturated), saturated);
      queueStart(i);
    }
  }
}

}  // namespace chaingen::span
