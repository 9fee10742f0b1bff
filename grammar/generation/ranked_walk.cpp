// The walk's chains by rank; see ranked_walk.h.
#include "grammar/generation/ranked_walk.h"

#include <algorithm>
#include <utility>

#include "grammar/core/saturating.h"
#include "grammar/generation/rule_plans.h"

namespace chaingen::detail {

std::optional<RankedWalk> RankedWalk::make(std::vector<std::vector<RankedRule>> rulesOf,
                                           std::uint32_t start, std::uint64_t maxLength,
                                           std::uint64_t maxDepth, unsigned bits,
                                           std::uint64_t mostBytes, const RunControl& control) {
  RankedWalk walk;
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
  walk.size_ = walk.count(start, maxLength, maxDepth);
  return walk;
}

void RankedWalk::push(std::vector<Frame>& stack, std::uint32_t node, std::uint64_t length,
                      std::uint64_t steps, std::uint64_t key) const {
  stack.push_back({first_[node], first_[node + 1], static_cast<std::uint32_t>(length),
                   static_cast<std::uint32_t>(steps), key});
}

std::uint64_t RankedWalk::seek(std::uint64_t rank, std::vector<Frame>& stack) const {
  stack.clear();
  push(stack, start_, 0, 0, 0);
  for (;;) {
    Frame& frame = stack.back();
    const FlatRule& rule = rules_[frame.next++];
    const std::uint64_t length = frame.length + rule.terminals;
    const std::uint64_t steps = frame.steps + std::uint64_t{1};
    if (length > maxLength_ || steps > maxDepth_) continue;
    // A rule with terminals leaves room for them: the shift stays below 64.
    const std::uint64_t key =
        rule.terminals != 0 ? frame.key | rule.packed >> (bits_ * frame.length) : frame.key;
    if (rule.next == kNone) {
      if (rank == 0) return key;
      --rank;
      continue;
    }
    const std::uint64_t below = count(rule.next, maxLength_ - length, maxDepth_ - steps);
    if (rank < below) {
      push(stack, rule.next, length, steps, key);
    } else {
      rank -= below;
    }
  }
}

std::uint64_t RankedWalk::advance(std::vector<Frame>& stack) const {
  for (;;) {
    Frame& frame = stack.back();
    if (frame.next == frame.end) {
      stack.pop_back();
      continue;
    }
    const FlatRule& rule = rules_[frame.next++];
    const std::uint64_t length = frame.length + rule.terminals;
    const std::uint64_t steps = frame.steps + std::uint64_t{1};
    if (length > maxLength_ || steps > maxDepth_) continue;
    const std::uint64_t key =
        rule.terminals != 0 ? frame.key | rule.packed >> (bits_ * frame.length) : frame.key;
    if (rule.next == kNone) return key;
    if (count(rule.next, maxLength_ - length, maxDepth_ - steps) != 0) {
      push(stack, rule.next, length, steps, key);
    }
  }
}

std::uint64_t RankedWalk::keyAt(std::uint64_t rank) const {
  std::vector<Frame> stack;
  return seek(rank, stack);
}

void RankedWalk::keys(std::uint64_t first, std::uint64_t count, std::uint64_t* out) const {
  if (count == 0) return;
  std::vector<Frame> stack;
  stack.reserve(maxLength_ + 2);
  out[0] = seek(first, stack);
  for (std::uint64_t i = 1; i < count; ++i) out[i] = advance(stack);
}

}  // namespace chaingen::detail
