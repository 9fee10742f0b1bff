// Reading the parse back (see span_parser.h): finding an item among the
// stored ones, its cost, the root's count, and the steps that derive an item
// in the fixed order the trees follow.
#include <algorithm>

#include "grammar/explain/span_parser.h"

namespace chaingen::span {

// Answers questions about a finished parse: whether an item was built, what it costs, how many
// derivations the whole chain has, and by which steps an item arises. Lookups by right end search
// the sorted runs of a block, while lookups by left end use the start index, so finishPosition and
// buildStartIndex must have run first. Whole right-hand sides are not stored, so their cost is
// worked out from their steps, which in turn search the stored items for split points. An absent
// item shows as a null pointer, an empty range or kInf.
SpanParser::Range SpanParser::blockRange(std::uint32_t node, std::uint32_t l) const {
  const Run* run = runOf(node, l);
  if (run == nullptr) return {nullptr, nullptr};
  return {entries_.data() + run->begin, entries_.data() + run->end};
}

const SpanParser::Entry* SpanParser::find(std::uint32_t node, std::uint32_t i,
                                          std::uint32_t l) const {
  const Run* begin = runs_.data() + runStart_[l];
  const Run* end = runs_.data() + runStart_[std::size_t{l} + 1];
  const Run* run =
      std::lower_bound(begin, end, node, [](const Run& r, std::uint32_t v) { return r.node < v; });
  if (run == end || run->node != node) return nullptr;
  const Entry* first = entries_.data() + run->begin;
  const Entry* last = entries_.data() + run->end;
  // Left ends without gaps make the position a subtraction. With first start 3 and four entries, i
  // = 5 is entry 2, and i = 7 gives 4, past the end. The test i < first->start comes first because
  // the unsigned difference would wrap.
  if (run->contiguous) {
    if (i < first->start || static_cast<std::ptrdiff_t>(i - first->start) >= last - first) {
      return nullptr;
    }
    return first + (i - first->start);
  }
  const Entry* found = std::lower_bound(
      first, last, i, [](const Entry& entry, std::uint32_t start) { return entry.start < start; });
  return found != last && found->start == i ? found : nullptr;
}

Cost SpanParser::storedCost(std::uint32_t node, std::uint32_t i, std::uint32_t l) const {
  const Run* run = runOf(node, l);
  if (run == nullptr) return kInf;
  if (run->contiguous) {
    // May wrap when i is left of the run; the next line rejects that case before the value is
    // used.
    const std::size_t at = i - std::size_t{run->firstStart};
    if (i < run->firstStart || at >= run->end - run->begin) return kInf;
    // The 16-bit copy holds the same costs: a run gets one only if its costs are all at most
    // kHotCostMax.
    return run->hot != kNoHot ? Cost{hotCost_[run->hot + at]} : entries_[run->begin + at].cost;
  }
  const Entry* found = find(node, i, l);
  return found ? found->cost : kInf;
}

// Two binary searches inside the slice of left end i. The result is ordered by right end, which
// splitSteps relies on, and holds stored prefixes only, never complete items.
std::pair<const std::uint32_t*, const std::uint32_t*> SpanParser::byStart(std::uint32_t node,
                                                                          std::uint32_t i) const {
  const std::uint32_t* begin = startIndex_.data() + startOffset_[i];
  const std::uint32_t* end = startIndex_.data() + startOffset_[std::size_t{i} + 1];
  begin = std::lower_bound(begin, end, node,
                           [&](std::uint32_t e, std::uint32_t v) { return entries_[e].node < v; });
  end = std::upper_bound(begin, end, node,
                         [&](std::uint32_t v, std::uint32_t e) { return v < entries_[e].node; });
  return {begin, end};
}

Cost SpanParser::cost(const Item& item, Cost floor) const {
  if (item.complete) {
    if (item.i == item.l) return grammar_.emptyCost[item.id];
    const Entry* entry = find(item.id, item.i, item.l);
    return entry ? entry->cost : kInf;
  }
  if (item.i == item.l) return grammar_.prefixCost[item.id][item.k];
  // The empty prefix derives no nonempty part, and node() cannot take k = 0.
  if (item.k == 0) return kInf;
  const std::uint32_t node = grammar_.node(item.id, item.k);
  if (grammar_.stored[node]) {
    const Entry* entry = find(node, item.i, item.l);
    return entry ? entry->cost : kInf;
  }
  // A whole right-hand side: the cheapest of its steps.
  std::vector<Step> options;
  // `floor` ends the search at the first split that costs exactly that much, so it must not exceed
  // the true cost, or a cheaper split further right could be missed.
  steps(item, options, floor);
  Cost best = kInf;
  for (const Step& step : options) {
    Cost total = step.weight;
    for (int t = 0; t < step.tailCount; ++t) total = addCost(total, tailCost(step, t));
    best = std::min(best, total);
  }
  return best;
}

Count SpanParser::rootCount() const {
  // Empty parts have no entries, so the empty chain is answered from the grammar's table.
  if (n_ == 0) return static_cast<std::uint32_t>(grammar_.emptyCount[grammar_.start]);
  const Entry* entry = find(grammar_.start, 0, n_);
  return entry ? entry->count : 0;
}

void SpanParser::steps(const Item& item, std::vector<Step>& out, Cost until) const {
  out.clear();
  if (item.complete) {
    // One step for each rule, in table order, whether or not the rule derives this part. The
    // weight 1 is the rule application; steps inside a right-hand side weigh 0.
    for (const std::uint32_t r : grammar_.rulesOf[item.id]) {
      const auto m = static_cast<std::uint32_t>(grammar_.rules[r].rhs.size());
      out.push_back({1, {{false, r, m, item.i, item.l}, {}}, 1});
    }
    return;
  }
  if (item.k == 0) {
    if (item.i == item.l) out.push_back({0, {}, 0});
    return;
  }
  const GrammarSymbol& symbol = grammar_.rules[item.id].rhs[item.k - 1];
  if (symbol.nonterminal) {
    // Tests the length first, so chain_ is not read before its beginning when l is 0.
    splitSteps(item, out, until);
  } else if (item.l > item.i && static_cast<std::uint32_t>(chain_[item.l - 1]) == symbol.id) {
    out.push_back({0, {{false, item.id, item.k - 1, item.i, item.l - 1}, {}}, 1});
  }
}

// The first k - 1 symbols derive w[i, j) and the k-th, B, derives w[j, l):
// j = i first, then every j with both parts stored, from left to right, each
// with the costs of its parts.
void SpanParser::splitSteps(const Item& item, std::vector<Step>& out, Cost until) const {
  const std::uint32_t b = grammar_.rules[item.id].rhs[item.k - 1].id;
  // Adds the split at j; true when it reaches `until`.
  const auto split = [&](std::uint32_t j, Cost headCost, Cost tailCost) {
    out.push_back({0,
                   {{false, item.id, item.k - 1, item.i, j}, {true, b, 0, j, item.l}},
                   2,
                   {headCost, tailCost}});
    return headCost != kUnknownCost && addCost(headCost, tailCost) == until;
  };
  // Offered without looking anything up, so its costs stay unknown and it never ends the search.
  split(item.i, kUnknownCost, kUnknownCost);
  // With one symbol the head is empty, and with an empty part there is no other split point, so j
  // = i was the only choice.
  if (item.k < 2 || item.l == item.i) return;
  const std::uint32_t head = grammar_.node(item.id, item.k - 1);
  auto [cBegin, cEnd] = blockRange(b, item.l);
  // Skips left ends up to i, since j = i is already in the list.
  cBegin = std::upper_bound(cBegin, cEnd, item.i,
                            [](std::uint32_t i, const Entry& entry) { return i < entry.start; });
  auto [pBegin, pEnd] = byStart(head, item.i);
  // Keeps right ends below l; j = l means B derives the empty chain and is handled last.
  pEnd = std::lower_bound(pBegin, pEnd, item.l,
                          [&](std::uint32_t e, std::uint32_t l) { return entries_[e].end < l; });
  // Walks the shorter list and looks up the partner of each entry: 3 complete items against 200
  // prefixes take 3 lookups. Both lists run by rising j, so the steps come out in the same order
  // either way.
  if (cEnd - cBegin <= pEnd - pBegin) {
    for (const Entry* c = cBegin; c != cEnd; ++c) {
      const Cost headCost = storedCost(head, item.i, c->start);
      if (headCost != kInf && split(c->start, headCost, c->cost)) return;
    }
  } else {
    for (const std::uint32_t* p = pBegin; p != pEnd; ++p) {
      const Entry& part = entries_[*p];
      const Entry* c = find(b, part.end, item.l);
      if (c != nullptr && split(part.end, part.cost, c->cost)) return;
    }
  }
  // Comes last to keep the splits in order from left to right.
  if (grammar_.emptyCost[b] != kInf) {
    const Cost headCost = storedCost(head, item.i, item.l);
    if (headCost != kInf) split(item.l, headCost, grammar_.emptyCost[b]);
  }
}

}  // namespace chaingen::span
