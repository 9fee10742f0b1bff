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
// the last one. A nonterminal with few chains in its room has them listed
// once, with no prefix (a leaf): those rows are then a masked copy each, as
// the stored walk copies a block it listed before. Only for chains packed
// in a word (symbol_codes.h), whose keys this gives as the stored list's
// would be.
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
  std::uint64_t tableBytes() const {
    return (counts_.size() + leafAt_.size() + leaves_.size()) * sizeof(std::uint64_t);
  }

  // The key of the chain at `rank`, below `size()`; rows read in order cost
  // a descent a block (each thread keeps the block it read last).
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
  static constexpr std::uint64_t kNoLeaf = ~std::uint64_t{0};

  // The cell of `node` within the room left.
  std::uint64_t cell(std::uint32_t node, std::uint64_t lengthRoom, std::uint64_t stepRoom) const {
    const std::uint64_t layer = stepRoom < lastLayer_ ? stepRoom : lastLayer_;
    return (layer * nodes_ + node) * lengths_ + lengthRoom;
  }
  // Lists the leaves of the cells of at most `most` chains, when they take
  // at most `mostBytes`.
  void makeLeaves(std::uint64_t most, std::uint64_t mostBytes);

  std::vector<FlatRule> rules_;
  std::vector<std::uint32_t> first_;  // node -> its first rule; one more at the end
  // counts_[(layer * nodes_ + node) * lengths_ + l]: the chains of `node`
  // of at most l symbols and `layer` steps, saturated.
  std::vector<std::uint64_t> counts_;
  // Per cell: where its leaf starts in `leaves_`, or kNoLeaf. A leaf's keys
  // hold the chains of the cell from the top of the word.
  std::vector<std::uint64_t> leafAt_;
  std::vector<std::uint64_t> leaves_;
  std::uint64_t nodes_ = 0;
  std::uint64_t lengths_ = 0;
  std::uint64_t lastLayer_ = 0;
  std::uint32_t start_ = 0;
  std::uint64_t maxLength_ = 0;
  std::uint64_t maxDepth_ = 0;
  unsigned bits_ = 1;
  std::uint64_t size_ = 0;
  std::uint64_t id_ = 0;  // this walk's own number (a thread's last keys read)
};

}  // namespace chaingen::detail
