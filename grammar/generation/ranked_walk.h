// The walk's chains by rank: a list made on demand for walked grammars.
// Internal to the core.
//
// A walked grammar's chains each have one tree, and the walk's rule order
// is their sorted order (ordered_walk.h), so the chain at row i need not be
// stored. A table counts the chains of each nonterminal that fit so much
// room for length and for steps; the chain at row i is found by going down
// the rules in the walk's order, passing over the chains below each rule
// that come before it, until i is used up. The rows from one on are the
// walk resumed there, with the table telling which rules lead to a chain.
// The table has a layer a step of room; once a layer equals the one before,
// every later one would too (each rule costs one step), so more room reads
// the last one. Only for chains packed in a word (symbol_codes.h), whose
// keys this gives as the stored list's would be.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "grammar/core/run_control.h"

namespace chaingen::detail {

// A rule as the ranks read it: terminals u (`terminals` of them, as ranks
// from the top of `packed`), then nonterminal `next` or none (kNone).
struct RankedRule {
  std::uint64_t packed = 0;
  std::uint32_t next = 0;
  std::uint32_t terminals = 0;
};

class RankedWalk {
 public:
  // The ranks of the chains of `start` of at most `maxLength` symbols and
  // `maxDepth` steps, every rule one step, `rulesOf` in the walk's order;
  // nothing when the table would take more than `mostBytes`.
  static std::optional<RankedWalk> make(std::vector<std::vector<RankedRule>> rulesOf,
                                        std::uint32_t start, std::uint64_t maxLength,
                                        std::uint64_t maxDepth, unsigned bits,
                                        std::uint64_t mostBytes, const RunControl& control);

  // The number of chains (kSaturated when past 64 bits).
  std::uint64_t size() const { return size_; }
  std::uint64_t tableBytes() const { return counts_.size() * sizeof(std::uint64_t); }

  // The key of the chain at `rank`, below `size()`.
  std::uint64_t keyAt(std::uint64_t rank) const;
  // The keys of the `count` chains from `first` on, into `out`.
  void keys(std::uint64_t first, std::uint64_t count, std::uint64_t* out) const;

 private:
  struct FlatRule {
    std::uint64_t packed;
    std::uint32_t next;
    std::uint32_t terminals;
  };
  // A nonterminal being gone through: its rules still to take, and the
  // chain so far.
  struct Frame {
    std::uint32_t next, end;
    std::uint32_t length, steps;
    std::uint64_t key;
  };

  // The chains of `node` within the room left.
  std::uint64_t count(std::uint32_t node, std::uint64_t lengthRoom, std::uint64_t stepRoom) const {
    const std::uint64_t layer = stepRoom < lastLayer_ ? stepRoom : lastLayer_;
    return counts_[(layer * nodes_ + node) * lengths_ + lengthRoom];
  }
  void push(std::vector<Frame>& stack, std::uint32_t node, std::uint64_t length,
            std::uint64_t steps, std::uint64_t key) const;
  // Goes down to the chain at `rank`; `stack` is left where the walk goes on.
  std::uint64_t seek(std::uint64_t rank, std::vector<Frame>& stack) const;
  // The next chain of the walk after the one `stack` is at.
  std::uint64_t advance(std::vector<Frame>& stack) const;

  std::vector<FlatRule> rules_;
  std::vector<std::uint32_t> first_;  // node -> its first rule; one more at the end
  // counts_[(layer * nodes_ + node) * lengths_ + l]: the chains of `node`
  // of at most l symbols and `layer` steps, saturated.
  std::vector<std::uint64_t> counts_;
  std::uint64_t nodes_ = 0;
  std::uint64_t lengths_ = 0;
  std::uint64_t lastLayer_ = 0;
  std::uint32_t start_ = 0;
  std::uint64_t maxLength_ = 0;
  std::uint64_t maxDepth_ = 0;
  unsigned bits_ = 1;
  std::uint64_t size_ = 0;
};

}  // namespace chaingen::detail
