// The walk down rules sorted by their terminals; see ordered_walk.h.
#include "grammar/generation/ordered_walk.h"

#include <algorithm>
#include <chrono>
#include <new>
#include <string>
#include <vector>

#include "grammar/generation/engine_grammar.h"
#include "grammar/generation/large_array.h"
#include "grammar/generation/mirror_grammar.h"
#include "grammar/generation/pieces.h"
#include "grammar/generation/ranked_walk.h"
#include "grammar/generation/rule_plans.h"

namespace chaingen::detail {
namespace {

// The fewest-steps table's cells (nonterminals x lengths) and the work of
// filling it (rules x lengths) at most.
constexpr std::uint64_t kMostCells = std::uint64_t{1} << 22;
constexpr std::uint64_t kMostWork = std::uint64_t{1} << 25;
// Listed chains at most: item ids are 32 bits, one kept free.
constexpr std::uint64_t kMostChains = 0xFFFFFFFEu;

// The table of a list made on demand at most, and a size it may have
// whatever the list's.
constexpr std::uint64_t kMostTableBytes = std::uint64_t{64} << 20;
constexpr std::uint64_t kSmallTableBytes = std::uint64_t{1} << 20;

// A rule's `next` when a nonterminal is not last, or not alone.
constexpr std::uint32_t kNotLast = kNone - 1;

// A rule as the walk takes it: terminals u, then nonterminal `next` or none.
struct WalkRule {
  std::vector<std::uint32_t> terminals;  // code indices
  std::uint32_t next = kNone;
  std::uint32_t applyCost = 1;
  std::uint64_t packed = 0;  // u as ranks from the top of a word (packed lists)
  std::string bytes;         // u as byte codes (lists in the arena)
};

// The rules of each nonterminal the start symbol reaches, sorted, when the
// grammar has the form ordered_walk.h describes; empty otherwise.
std::vector<std::vector<WalkRule>> orderedRules(const Grammar& grammar, const RulePlans& plans) {
  std::vector<std::vector<WalkRule>> rulesOf(grammar.nonterminalCount);
  for (const Rule& rule : grammar.rules) {
    WalkRule walkRule;
    walkRule.applyCost = rule.applyCost;
    for (std::size_t i = 0; i < rule.rhs.size(); ++i) {
      const Symbol& symbol = rule.rhs[i];
      if (!symbol.nonterminal) {
        walkRule.terminals.push_back(symbol.id);
      } else if (i + 1 == rule.rhs.size() && walkRule.next == kNone) {
        walkRule.next = symbol.id;
      } else {
        walkRule.next = kNotLast;
        break;
      }
    }
    rulesOf[rule.lhs].push_back(std::move(walkRule));
  }
  std::vector<char> reached(grammar.nonterminalCount, 0);
  std::vector<std::uint32_t> stack{grammar.start};
  reached[grammar.start] = 1;
  while (!stack.empty()) {
    const std::uint32_t node = stack.back();
    stack.pop_back();
    std::vector<WalkRule>& rules = rulesOf[node];
    for (const WalkRule& rule : rules) {
      if (rule.next == kNotLast) return {};
      if (rule.next != kNone && !reached[rule.next]) {
        reached[rule.next] = 1;
        stack.push_back(rule.next);
      }
    }
    std::sort(rules.begin(), rules.end(), [](const WalkRule& a, const WalkRule& b) {
      if (a.terminals != b.terminals) return a.terminals < b.terminals;
      return a.next == kNone && b.next != kNone;
    });
    for (std::size_t i = 0; i + 1 < rules.size(); ++i) {
      const WalkRule& rule = rules[i];
      const WalkRule& after = rules[i + 1];
      const bool begins =
          after.terminals.size() >= rule.terminals.size() &&
          std::equal(rule.terminals.begin(), rule.terminals.end(), after.terminals.begin());
      if (rule.next != kNone && begins) return {};
      if (rule.next == kNone && after.next != kNone && after.terminals == rule.terminals &&
          plans.minLength[after.next] == 0) {
        return {};
      }
    }
  }
  for (std::uint32_t node = 0; node < grammar.nonterminalCount; ++node) {
    if (!reached[node]) rulesOf[node].clear();
  }
  return rulesOf;
}

// fewest[node * lengths + l]: the fewest steps of a chain of `node` with at
// most l symbols (kInfinite when none).
std::vector<std::uint64_t> fewestSteps(const std::vector<std::vector<WalkRule>>& rulesOf,
                                       std::size_t lengths) {
  const std::size_t nodes = rulesOf.size();
  std::vector<std::uint64_t> exact(nodes * lengths, kInfinite);
  for (std::size_t l = 0; l < lengths; ++l) {
    // Rules whose u is empty read the same length: go on until nothing
    // changes (a nonterminal at a time at the least).
    for (bool changed = true; changed;) {
      changed = false;
      for (std::size_t node = 0; node < nodes; ++node) {
        std::uint64_t& best = exact[node * lengths + l];
        for (const WalkRule& rule : rulesOf[node]) {
          const std::size_t terminals = rule.terminals.size();
          if (terminals > l) continue;
          std::uint64_t steps = kInfinite;
          if (rule.next == kNone) {
            if (terminals == l) steps = rule.applyCost;
          } else {
            const std::uint64_t rest = exact[rule.next * lengths + (l - terminals)];
            if (rest < kInfinite) steps = rest + rule.applyCost;
          }
          if (steps < best) best = steps, changed = true;
        }
      }
    }
  }
  for (std::size_t node = 0; node < nodes; ++node) {
    for (std::size_t l = 1; l < lengths; ++l) {
      std::uint64_t& cell = exact[node * lengths + l];
      cell = std::min(cell, exact[node * lengths + l - 1]);
    }
  }
  return exact;
}

// The depth-first walk; `kPacked`: chains as words of ranks in the store's
// keys, otherwise as byte codes in its arena.
template <bool kPacked>
class Walk {
 public:
  Walk(const std::vector<std::vector<WalkRule>>& rulesOf, const std::vector<std::uint64_t>& fewest,
       std::size_t lengths, const RunControl& control, MemoryBudget& budget, ChainStore& store,
       unsigned bits)
      : fewest_(fewest),
        lengths_(lengths),
        control_(control),
        budget_(budget),
        store_(store),
        bits_(bits) {
    // The rules of all nonterminals in one array, each nonterminal's in a
    // row, so that the walk reads them in order.
    for (const std::vector<WalkRule>& rules : rulesOf) {
      first_.push_back(static_cast<std::uint32_t>(rules_.size()));
      for (const WalkRule& rule : rules) {
        rules_.push_back({rule.packed, rule.next, rule.applyCost,
                          static_cast<std::uint32_t>(rule.terminals.size()),
                          static_cast<std::uint32_t>(bytes_.size())});
        bytes_ += rule.bytes;
      }
    }
    first_.push_back(static_cast<std::uint32_t>(rules_.size()));
    nodes_ = rulesOf.size();
  }

  // Lists (or only counts) the chains of `start` within `maxDepth` steps.
  void run(std::uint32_t start, std::uint64_t maxDepth, bool countOnly,
           std::vector<std::uint32_t>& ids) {
    countOnly_ = countOnly;
    ids_ = &ids;
    if (countOnly) {
      budget_.charge(lengths_ * sizeof(std::uint64_t));
      byLength_.assign(lengths_, 0);
    }
    lastReport_ = std::chrono::steady_clock::now();
    if (!countOnly && kPacked) {
      keys_ = LargeArray<std::uint64_t>::reserved(
          std::min<std::uint64_t>(budget_.limit() / sizeof(std::uint64_t) + 1, kMostChains));
    }
    const std::uint64_t maxLength = lengths_ - 1;
    if (fewest_[start * lengths_ + maxLength] > maxDepth) return finish();
    if constexpr (kPacked) {
      if (!countOnly) memo_ = LargeArray<Block>(nodes_ * lengths_);
    }
    push(start, 0, 0, 0);
    while (!stack_.empty()) {
      Frame& frame = stack_.back();
      if (frame.next == frame.end) {
        if constexpr (kPacked) remember(frame, maxLength, maxDepth);
        stack_.pop_back();
        continue;
      }
      const FlatRule& rule = rules_[frame.next++];
      const std::uint64_t length = frame.length + rule.terminals;
      const std::uint64_t steps = frame.steps + rule.applyCost;
      if (length > maxLength || steps > maxDepth) continue;
      std::uint64_t key = frame.key;
      if constexpr (kPacked) {
        if (rule.terminals != 0) key |= rule.packed >> (bits_ * frame.length);
      } else {
        prefix_.resize(frame.bytes);
        prefix_.append(bytes_, rule.bytesBegin, (length - frame.length) * store_.width);
      }
      if (rule.next == kNone) {
        emit(key, steps, length);
        continue;
      }
      if (fewest_[rule.next * lengths_ + (maxLength - length)] > maxDepth - steps) continue;
      tick();
      if constexpr (kPacked) {
        if (repeat(rule.next, length, key, maxLength - length, maxDepth - steps)) continue;
      }
      push(rule.next, length, steps, key);
    }
    finish();
  }

  std::uint64_t count() const { return count_; }
  // With `countOnly`: the chains of each length.
  std::vector<std::uint64_t> takeByLength() { return std::move(byLength_); }
  LargeArray<std::uint64_t> takeKeys() { return std::move(keys_); }

 private:
  struct FlatRule {
    std::uint64_t packed;
    std::uint32_t next;
    std::uint32_t applyCost;
    std::uint32_t terminals;
    std::uint32_t bytesBegin;  // where its byte codes start in `bytes_`
  };
  struct Frame {
    std::uint32_t node;
    std::uint32_t next, end;  // the rules still to take
    std::uint64_t length;
    std::uint64_t steps;
    std::uint64_t key;    // packed: the chain so far
    std::size_t bytes;    // in the arena: the prefix's size
    std::uint64_t first;  // the first chain it lists
  };
  // The chains a nonterminal listed last with so much room left for length
  // (its index in `memo_`; the prefix before them had as many symbols as
  // now) and for steps: `count` keys from `first`.
  struct Block {
    std::uint64_t first;
    std::uint64_t stepRoom;
    std::uint64_t count;  // 0: none
  };
  // Blocks shorter than this are made again rather than copied.
  static constexpr std::uint64_t kShortestCopy = 8;

  void push(std::uint32_t node, std::uint64_t length, std::uint64_t steps, std::uint64_t key) {
    stack_.push_back({node, first_[node], first_[node + 1], length, steps, key,
                      kPacked ? 0 : prefix_.size(), count_});
  }

  // The chains of a nonterminal depend only on the room left, not on the
  // prefix: keeps the finished frame's chains for the next frame like it.
  void remember(const Frame& frame, std::uint64_t maxLength, std::uint64_t maxDepth) {
    const std::uint64_t count = count_ - frame.first;
    if (countOnly_ || count < kShortestCopy) return;
    memo_[frame.node * lengths_ + (maxLength - frame.length)] = {frame.first,
                                                                 maxDepth - frame.steps, count};
  }

  // Lists the chains of `node` after the prefix `key` of `length` symbols
  // by copying those it listed last with the same room, if it did, each
  // with the new prefix.
  bool repeat(std::uint32_t node, std::uint64_t length, std::uint64_t key, std::uint64_t lengthRoom,
              std::uint64_t stepRoom) {
    if (countOnly_) return false;
    const Block block = memo_[node * lengths_ + lengthRoom];
    if (block.count == 0 || block.stepRoom != stepRoom) return false;
    if (count_ + block.count > std::min<std::uint64_t>(keys_.size(), kMostChains)) {
      throw OutOfBudget{};
    }
    budget_.charge(block.count * sizeof(std::uint64_t));
    const unsigned prefixBits = bits_ * static_cast<unsigned>(length);
    const std::uint64_t suffix = prefixBits < 64 ? ~std::uint64_t{0} >> prefixBits : 0;
    const std::uint64_t* from = keys_.data() + block.first;
    for (std::uint64_t done = 0; done < block.count;) {
      const std::uint64_t end = std::min<std::uint64_t>(block.count, done + (1u << 20));
      std::uint64_t* to = keys_.data() + count_;
      for (std::uint64_t i = done; i < end; ++i) to[i - done] = key | (from[i] & suffix);
      count_ += end - done;
      done = end;
      report();
    }
    return true;
  }

  // A chain of `length` symbols: its key, or the prefix in the arena's
  // codes; or, when only counted, one more of its length.
  void emit(std::uint64_t key, std::uint64_t steps, std::uint64_t length) {
    ++count_;
    tick();
    if (countOnly_) {
      ++byLength_[length];
      return;
    }
    if (count_ > kMostChains) throw OutOfBudget{};
    if constexpr (kPacked) {
      if (count_ > keys_.size()) throw OutOfBudget{};
      budget_.charge(sizeof(std::uint64_t));
      keys_[count_ - 1] = key;
    } else {
      const Item item{store_.store(prefix_), static_cast<std::uint32_t>(prefix_.size()),
                      static_cast<std::uint32_t>(steps)};
      budget_.charge(sizeof(Item) + sizeof(std::uint32_t) + prefix_.size());
      ids_->push_back(static_cast<std::uint32_t>(store_.items.size()));
      store_.items.push_back(item);
    }
  }

  void tick() {
    if ((++ticks_ & 4095) == 0) report();
  }

  void report() {
    checkStop(control_.stop);
    const auto now = std::chrono::steady_clock::now();
    if (control_.progress && now - lastReport_ >= std::chrono::milliseconds(100)) {
      lastReport_ = now;
      control_.progress(count_);
    }
  }

  void finish() {
    if constexpr (kPacked) keys_.truncate(count_);
  }

  std::size_t nodes_ = 0;
  LargeArray<Block> memo_;  // per nonterminal and length room
  std::vector<FlatRule> rules_;
  std::vector<std::uint32_t> first_;  // node -> its first rule; one more at the end
  std::string bytes_;                 // the rules' terminals as byte codes
  const std::vector<std::uint64_t>& fewest_;
  std::size_t lengths_;
  const RunControl& control_;
  MemoryBudget& budget_;
  ChainStore& store_;
  unsigned bits_;
  bool countOnly_ = false;
  std::vector<std::uint32_t>* ids_ = nullptr;
  std::vector<Frame> stack_;
  std::string prefix_;  // in the arena: the chain so far
  LargeArray<std::uint64_t> keys_;
  std::uint64_t count_ = 0;
  std::vector<std::uint64_t> byLength_;  // when only counted
  std::uint64_t ticks_ = 0;
  std::chrono::steady_clock::time_point lastReport_;
};

}  // namespace

namespace {

// A grammar the walk takes (the one given or its mirror), pruned to the
// rules that can be part of a listed chain, with those rules as the walk
// reads them.
struct WalkGrammar {
  Grammar grammar;
  std::vector<std::vector<WalkRule>> rulesOf;
};

std::optional<WalkGrammar> walkGrammar(const Grammar& built, const GrammarState& state) {
  if (state.MaxChainLength < 0 || state.MaxDepth < 0) return std::nullopt;
  const auto lengths = static_cast<std::uint64_t>(state.MaxChainLength) + 1;
  // The mirror has one nonterminal more and up to twice the rules.
  const std::uint64_t nodes = std::uint64_t{built.nonterminalCount} + 1;
  if (lengths > kMostCells / nodes ||
      lengths > kMostWork / (2 * std::max<std::uint64_t>(built.rules.size(), 1))) {
    return std::nullopt;
  }
  const auto prune = [&](WalkGrammar& walk) {
    RulePlans plans;
    plans.plan(walk.grammar, state.MaxChainLength, state.MaxDepth, false,
               [](const Symbol*, std::size_t) { return kNone; });
    walk.rulesOf = orderedRules(walk.grammar, plans);
    return !walk.rulesOf.empty();
  };
  WalkGrammar walk{built, {}};
  if (prune(walk)) return walk;
  std::optional<Grammar> mirror = mirrorLeftLinear(walk.grammar);
  if (!mirror) return std::nullopt;
  walk.grammar = std::move(*mirror);
  if (prune(walk)) return walk;
  return std::nullopt;
}

// Makes the list on demand (ranked_walk.h) when its table is a small share
// of the budget and not much more than the stored list, each rule costs one
// step, and the stored list would have fitted the budget (`budget` holds what the walk charged so
// far), so that every result and every message stays the stored walk's; or whenever it can, when
// the control asks for it.
bool listOnDemand(const std::vector<std::vector<WalkRule>>& rulesOf, std::uint32_t start,
                  std::uint64_t maxLength, std::uint64_t maxDepth, unsigned bits,
                  const RunControl& control, MemoryBudget& budget, ChainStore& store) {
  const bool forced = control.listing == RunControl::Listing::kOnDemand;
  std::vector<std::vector<RankedRule>> ranked(rulesOf.size());
  for (std::size_t node = 0; node < rulesOf.size(); ++node) {
    for (const WalkRule& rule : rulesOf[node]) {
      if (rule.applyCost != 1) return false;
      ranked[node].push_back(
          {rule.packed, rule.next, static_cast<std::uint32_t>(rule.terminals.size())});
    }
  }
  const std::uint64_t room = budget.limit() - std::min(budget.used(), budget.limit());
  const std::uint64_t mostBytes =
      forced ? room : std::min({room, budget.limit() / 16, kMostTableBytes});
  std::optional<RankedWalk> walk =
      RankedWalk::make(std::move(ranked), start, maxLength, maxDepth, bits, mostBytes, control);
  if (!walk) return false;
  if (!forced && (walk->size() > kMostChains || walk->size() > room / sizeof(std::uint64_t) ||
                  walk->tableBytes() > walk->size() * sizeof(std::uint64_t) + kSmallTableBytes)) {
    return false;
  }
  budget.charge(walk->tableBytes());
  store.ranked = std::make_shared<const RankedWalk>(std::move(*walk));
  return true;
}

}  // namespace

bool walkApplies(const Grammar& grammar, const GrammarState& state) {
  return walkGrammar(grammar, state).has_value();
}

std::optional<EngineOutput> listInOrder(const Grammar& built, const GrammarState& state,
                                        const RunControl& control, std::uint64_t memoryLimit,
                                        Answer answer) {
  std::optional<WalkGrammar> walkable = walkGrammar(built, state);
  if (!walkable) return std::nullopt;
  const Grammar& grammar = walkable->grammar;
  std::vector<std::vector<WalkRule>>& rulesOf = walkable->rulesOf;
  const auto lengths = static_cast<std::uint64_t>(state.MaxChainLength) + 1;
  bool countOnly = answer != Answer::kList;

  EngineOutput output;
  output.store = std::make_shared<ChainStore>();
  ChainStore& store = *output.store;
  const bool packed = control.compactPieces &&
                      PackedPieces::fits(grammar.terminalPoints.size(), state.MaxChainLength);
  unsigned bits = 0;
  if (packed) {
    PackedPieces(store).setUp(grammar.terminalPoints);
    bits = store.bits;
  }
  const std::vector<std::string> codes =
      packed ? std::vector<std::string>() : setUpByteCodes(store, grammar.terminalPoints);
  for (std::vector<WalkRule>& rules : rulesOf) {
    for (WalkRule& rule : rules) {
      for (std::size_t i = 0; i < rule.terminals.size(); ++i) {
        if (packed) {
          rule.packed |= std::uint64_t{rule.terminals[i] + 1u} << (64 - bits * (i + 1));
        } else {
          rule.bytes += codes[rule.terminals[i]];
        }
      }
    }
  }
  try {
    MemoryBudget budget(memoryLimit);
    budget.charge(rulesOf.size() * lengths * sizeof(std::uint64_t));
    const std::vector<std::uint64_t> fewest = fewestSteps(rulesOf, lengths);
    const auto maxDepth = static_cast<std::uint64_t>(state.MaxDepth);
    // The empty chain is listed under the empty symbol's text, which may
    // equal a listed chain: only the list tells, so it is made then.
    if (fewest[grammar.start * lengths] <= maxDepth) countOnly = false;
    using Listing = RunControl::Listing;
    if (answer == Answer::kList && control.listing != Listing::kStoredWalk) {
      if (packed && listOnDemand(rulesOf, grammar.start, lengths - 1, maxDepth, bits, control,
                                 budget, store)) {
        return output;
      }
      if (control.listing == Listing::kOnDemand) {
        output = {};
        output.status = RunStatus::kInvalidGrammar;
        return output;
      }
    }
    if (packed) {
      Walk<true> walk(rulesOf, fewest, lengths, control, budget, store, bits);
      walk.run(grammar.start, maxDepth, countOnly, output.sortedIds);
      store.keys = walk.takeKeys();
      if (countOnly) output.counted = walk.count(), output.byLength = walk.takeByLength();
    } else {
      Walk<false> walk(rulesOf, fewest, lengths, control, budget, store, bits);
      walk.run(grammar.start, maxDepth, countOnly, output.sortedIds);
      if (countOnly) output.counted = walk.count(), output.byLength = walk.takeByLength();
    }
  } catch (const RunStopped& stopped) {
    output = {};
    output.status = stopped.status;
  } catch (const std::bad_alloc&) {
    output = {};
    output.status = RunStatus::kOutOfMemory;
  }
  return output;
}

}  // namespace chaingen::detail
