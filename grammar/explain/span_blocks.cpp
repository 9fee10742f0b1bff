// The blocks of stored items (see span_parser.h): each right end's block
// sorted by node and left end when it is done, with its runs and their hot
// costs and counts, and at the end of the parse the index of the stored
// partial items by left end.
#include <algorithm>
#include <utility>

#include "grammar/explain/span_parser.h"

namespace chaingen::span {

// Sorts the block of right end l and reads what is predicted at l.
void SpanParser::finishPosition(std::uint32_t l) {
  sortBlock(l);
  const std::size_t begin = blockStart_[l];
  for (std::size_t e = begin; e < entries_.size();) {
    const std::uint32_t node = entries_[e].node;
    std::size_t end = e + 1;
    while (end < entries_.size() && entries_[end].node == node) ++end;
    const bool contiguous = entries_[end - 1].start - entries_[e].start == end - e - 1;
    reserveCharged(runs_, 1);
    Run& run = runs_.emplace_back(Run{node, entries_[e].start, contiguous, e, end, kNoHot});
    bool small = true;
    for (std::size_t h = e; h < end; ++h) small = small && entries_[h].cost <= kHotCostMax;
    if (contiguous && small && end - e >= kHotRun && grammar_.stored[node] &&
        grammar_.waitsForNonterminal[node]) {
      reserveCharged(hotCost_, end - e);
      reserveCharged(hotCount_, end - e);
      run.hot = hotCost_.size();
      run.countable = true;
      for (std::size_t h = e; h < end; ++h) {
        hotCost_.push_back(static_cast<std::int16_t>(entries_[h].cost));
        hotCount_.push_back(entries_[h].count);
        run.countable =
            run.countable && entries_[h].count != 0 && entries_[h].count <= counting_.saturated;
      }
    }
    if (l < n_ && grammar_.stored[node]) predicted_.merge(l, grammar_.predictAfter, node);
    e = end;
  }
}

// By node, then left end. The spans of a block were closed from right to
// left, so a stable counting sort by node of the block read backwards does
// it, where there are not far more nodes than entries.
void SpanParser::sortBlock(std::uint32_t l) {
  const auto begin = entries_.begin() + static_cast<std::ptrdiff_t>(blockStart_[l]);
  const std::size_t size = static_cast<std::size_t>(entries_.end() - begin);
  if (size < 2) return;
  if (grammar_.nodeCount > 4 * size) {
    std::sort(begin, entries_.end(), [](const Entry& a, const Entry& b) {
      return a.node != b.node ? a.node < b.node : a.start < b.start;
    });
    return;
  }
  std::vector<std::size_t> at(grammar_.nodeCount + 1, 0);
  for (auto e = begin; e != entries_.end(); ++e) ++at[e->node + 1];
  for (std::size_t v = 0; v < grammar_.nodeCount; ++v) at[v + 1] += at[v];
  if (size > sorting_.size()) reserveCharged(sorting_, size - sorting_.size());
  sorting_.resize(size);
  for (auto e = entries_.end(); e != begin;) {
    --e;
    sorting_[at[e->node]++] = *e;
  }
  std::copy(sorting_.begin(), sorting_.end(), begin);
}

// Stored partial entries by left end, then node, then right end: a stable
// counting sort of the entries, which come by right end already, by left end
// and node together where those keys are few beside the entries (a dense
// chart), otherwise by node and then by left end.
void SpanParser::buildStartIndex() {
  std::size_t stored = 0;
  for (const Entry& entry : entries_) stored += grammar_.stored[entry.node] ? 1 : 0;
  const std::size_t nodes = grammar_.nodeCount;
  const std::size_t starts = std::size_t{n_} + 1;
  const bool together = nodes > 0 && starts * nodes <= 2 * stored;
  checkMemory(2 * stored * sizeof(std::uint32_t) + (std::size_t{n_} + 2) * sizeof(std::uint32_t) +
              (together ? starts * nodes * sizeof(std::uint32_t) : 0));
  std::vector<std::uint32_t> partial;
  partial.reserve(stored);
  for (std::size_t e = 0; e < entries_.size(); ++e) {
    if (grammar_.stored[entries_[e].node]) partial.push_back(static_cast<std::uint32_t>(e));
  }
  std::vector<std::uint32_t> sorted(partial.size());
  std::vector<std::uint32_t> at;
  const auto countingSort = [&](std::size_t keys, auto key) {
    at.assign(keys + 1, 0);
    for (const std::uint32_t e : partial) ++at[key(entries_[e]) + 1];
    for (std::size_t k = 0; k < keys; ++k) at[k + 1] += at[k];
    for (const std::uint32_t e : partial) sorted[at[key(entries_[e])]++] = e;
    partial.swap(sorted);
  };
  // After the last sort, at[k] is where key k + 1 begins.
  startOffset_.assign(std::size_t{n_} + 2, 0);
  if (together) {
    countingSort(starts * nodes,
                 [&](const Entry& e) { return std::size_t{e.start} * nodes + e.node; });
    for (std::size_t i = 0; i <= n_; ++i) startOffset_[i + 1] = at[(i + 1) * nodes - 1];
  } else {
    countingSort(nodes, [](const Entry& e) { return std::size_t{e.node}; });
    countingSort(starts, [](const Entry& e) { return std::size_t{e.start}; });
    for (std::size_t i = 0; i <= n_; ++i) startOffset_[i + 1] = at[i];
  }
  startIndex_ = std::move(partial);
}

}  // namespace chaingen::span
