// The walk's chains by rank; see ranked_walk.h.
#include "grammar/generation/ranked_walk.h"

#include <algorithm>
#include <atomic>
#include <utility>

#include "grammar/core/saturating.h"
#include "grammar/generation/rule_plans.h"

namespace chaingen::detail {

namespace {

// Each walk's own number, so that a thread's block of keys is never taken
// for another walk's.
std::atomic<std::uint64_t> walksMade{0};

// The keys of the rows from `first` on that a thread read last: rows read
// one by one in order cost a descent a block. A thread keeps two such
// blocks, one a walk, so that a merge of two lists made on demand reads
// each in blocks rather than filling one block anew at every row.
struct KeyBlock {
  std::uint64_t walk = 0;
  std::uint64_t first = 0;
  std::uint64_t held = 0;
  std::uint64_t keys[256];
};
thread_local KeyBlock lastRead[2];
thread_local unsigned lastFilled = 0;  // the block filled last

}  // namespace

std::optional<RankedWalk> RankedWalk::make(std::vector<std::vector<RankedRule>> rulesOf,
                                           std::uint32_t start, std::uint64_t maxLength,
                                           std::uint64_t maxDepth, unsigned bits,
                                           std::uint64_t mostBytes, const RunControl& control) {
  RankedWalk walk;
  walk.id_ = walksMade.fetch_add(1, std::memory_order_relaxed) + 1;
  walk.nodes_ = rulesOf.size();
  walk.lengths_ = maxLength + 1;
  walk.start_ = start;
  walk.maxLength_ = maxLength;
  walk.maxDepth_ = maxDepth;
  walk.bits_ = bits;
  for (const std::vector<RankedRule>& rules : rulesOf) {
    walk.first_.push_back(static_cast<std::uint32_t>(walk.rules_.size()));
    for (const RankedRule& rule : rules) {
      walk.rules_.push_back({rule.packed, rule.next, rule.terminals});
    }
  }
  walk.first_.push_back(static_cast<std::uint32_t>(walk.rules_.size()));
  const std::uint64_t cells = walk.nodes_ * walk.lengths_;
  const std::uint64_t mostCells = mostBytes / sizeof(std::uint64_t);
  // Layer 0: no chain takes no step.
  if (cells > mostCells) return std::nullopt;
  walk.counts_.assign(cells, 0);
  for (std::uint64_t layer = 1; layer <= maxDepth; ++layer) {
    if (walk.counts_.size() + cells > mostCells) return std::nullopt;
    checkStop(control.stop);
    const std::size_t below = walk.counts_.size() - cells;
    walk.counts_.resize(walk.counts_.size() + cells, 0);
    std::uint64_t* row = walk.counts_.data() + below + cells;
    const std::uint64_t* before = walk.counts_.data() + below;
    for (std::uint64_t node = 0; node < walk.nodes_; ++node) {
      std::uint64_t* out = row + node * walk.lengths_;
      for (std::uint32_t r = walk.first_[node]; r < walk.first_[node + 1]; ++r) {
        const FlatRule& rule = walk.rules_[r];
        if (rule.next == kNone) {
          for (std::uint64_t l = rule.terminals; l < walk.lengths_; ++l) {
            out[l] = addSaturating(out[l], 1);
          }
          continue;
        }
        const std::uint64_t* in = before + rule.next * walk.lengths_;
        for (std::uint64_t l = rule.terminals; l < walk.lengths_; ++l) {
          out[l] = addSaturating(out[l], in[l - rule.terminals]);
        }
      }
    }
    if (std::equal(row, row + cells, before)) {
      walk.counts_.resize(walk.counts_.size() - cells);
      break;
    }
    walk.lastLayer_ = layer;
  }
  walk.counts_.shrink_to_fit();
  walk.size_ = walk.counts_[walk.cell(start, maxLength, maxDepth)];
  // Leaves of up to 256 chains, in what the table leaves of the bytes.
  checkStop(control.stop);
  walk.makeLeaves(256, mostBytes - walk.tableBytes());
  return walk;
}

namespace {

// The key with a chain from the top of `suffix` put after the prefix's
// `shift` bits (a shift of the whole word leaves no room for more).
inline std::uint64_t after(std::uint64_t key, std::uint64_t suffix, unsigned shift) {
  return shift < 64 ? key | suffix >> shift : key;
}

}  // namespace

void RankedWalk::makeLeaves(std::uint64_t most, std::uint64_t mostBytes) {
  const std::uint64_t cells = nodes_ * lengths_;
  // A cell with as many chains as the layer below holds the same chains.
  const auto sameAsBelow = [&](std::uint64_t at) {
    return at >= 2 * cells && counts_[at] == counts_[at - cells];
  };
  // The largest leaves that fit, in steps of four.
  for (;; most /= 4) {
    if (most == 0) return;
    std::uint64_t keys = 0;
    for (std::uint64_t at = cells; at < counts_.size(); ++at) {
      if (counts_[at] != 0 && counts_[at] <= most && !sameAsBelow(at)) keys += counts_[at];
    }
    if ((keys + counts_.size()) * sizeof(std::uint64_t) <= mostBytes) break;
  }
  leafAt_.assign(counts_.size(), kNoLeaf);
  for (std::uint64_t at = cells; at < counts_.size(); ++at) {
    const std::uint64_t chains = counts_[at];
    if (chains == 0 || chains > most) continue;
    if (sameAsBelow(at)) {
      leafAt_[at] = leafAt_[at - cells];
      continue;
    }
    leafAt_[at] = leaves_.size();
    const std::uint64_t node = (at / lengths_) % nodes_;
    const std::uint64_t lengthRoom = at % lengths_;
    const std::uint64_t below = at - cells - (at % cells);
    for (std::uint32_t r = first_[node]; r < first_[node + 1]; ++r) {
      const FlatRule& rule = rules_[r];
      if (rule.terminals > lengthRoom) continue;
      if (rule.next == kNone) {
        leaves_.push_back(rule.packed);
        continue;
      }
      // Its chains are fewer: a leaf already.
      const std::uint64_t from = below + rule.next * lengths_ + (lengthRoom - rule.terminals);
      if (counts_[from] == 0) continue;
      const std::uint64_t start = leafAt_[from];
      const auto shift = static_cast<unsigned>(bits_ * rule.terminals);
      for (std::uint64_t k = 0; k < counts_[from]; ++k) {
        leaves_.push_back(after(rule.packed, leaves_[start + k], shift));
      }
    }
  }
}

std::uint64_t RankedWalk::keyAt(std::uint64_t rank) const {
  const unsigned mine = lastRead[0].walk == id_ ? 0 : lastRead[1].walk == id_ ? 1 : 1 - lastFilled;
  KeyBlock& block = lastRead[mine];
  if (block.walk != id_ || rank - block.first >= block.held) {
    lastFilled = mine;
    block.walk = id_;
    block.first = rank;
    block.held = std::min<std::uint64_t>(std::size(block.keys), size_ - rank);
    keys(rank, block.held, block.keys);
  }
  return block.keys[rank - block.first];
}

void RankedWalk::keys(std::uint64_t first, std::uint64_t count, std::uint64_t* out) const {
  if (count == 0) return;
  std::uint64_t skip = first;
  std::uint64_t* const end = out + count;
  // The chains of a cell after the prefix `key` of `length` symbols: passed
  // over while skipped, copied from its leaf, or gone down into.
  std::vector<Frame> stack;
  stack.reserve(maxLength_ + 2);
  const auto enter = [&](std::uint32_t node, std::uint64_t length, std::uint64_t steps,
                         std::uint64_t key) {
    const std::uint64_t at = cell(node, maxLength_ - length, maxDepth_ - steps);
    const std::uint64_t chains = counts_[at];
    if (skip >= chains) {
      skip -= chains;
      return;
    }
    if (!leafAt_.empty() && leafAt_[at] != kNoLeaf) {
      const std::uint64_t* leaf = leaves_.data() + leafAt_[at];
      const std::uint64_t take = std::min(chains - skip, static_cast<std::uint64_t>(end - out));
      const auto shift = static_cast<unsigned>(bits_ * length);
      for (std::uint64_t k = 0; k < take; ++k) out[k] = after(key, leaf[skip + k], shift);
      out += take;
      skip = 0;
      return;
    }
    stack.push_back({first_[node], first_[node + 1], static_cast<std::uint32_t>(length),
                     static_cast<std::uint32_t>(steps), key});
  };
  enter(start_, 0, 0, 0);
  while (out != end && !stack.empty()) {
    Frame& frame = stack.back();
    if (frame.next == frame.end) {
      stack.pop_back();
      continue;
    }
    const FlatRule& rule = rules_[frame.next++];
    const std::uint64_t length = frame.length + rule.terminals;
    const std::uint64_t steps = frame.steps + std::uint64_t{1};
    if (length > maxLength_ || steps > maxDepth_) continue;
    // A rule with terminals leaves room for them: the shift stays below 64.
    const std::uint64_t key =
        rule.terminals != 0 ? frame.key | rule.packed >> (bits_ * frame.length) : frame.key;
    if (rule.next != kNone) {
      enter(rule.next, length, steps, key);
    } else if (skip != 0) {
      --skip;
    } else {
      *out++ = key;
    }
  }
}

}  // namespace chaingen::detail
