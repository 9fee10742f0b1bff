// The listing by lengths; see level_engine.h.
#include "grammar/generation/level_engine.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <optional>

#include "grammar/core/text.h"
#include "grammar/generation/level_dense.h"
#include "grammar/generation/level_merge.h"
#include "grammar/generation/level_plan.h"
#include "grammar/generation/pieces.h"
#include "grammar/generation/symbol_codes.h"

namespace chaingen::detail {
namespace {

// The most chains of one length a dense level holds (level_dense.h).
constexpr std::uint64_t kMostDense = std::uint64_t{1} << 26;

// Whether keys of one word (or of two, `wide`) hold every chain of the
// run, and its step limit fits a level's costs.
bool fitsLevels(const Grammar& grammar, const GrammarState& state, const RunControl& control,
                bool wide) {
  if (!control.compactPieces || grammar.nonterminalCount == 0 || state.MaxDepth < 0 ||
      static_cast<std::uint32_t>(state.MaxDepth) > kMostLevelCost || state.MaxChainLength < 0) {
    return false;
  }
  const unsigned bits = bitsPerSymbol(grammar.terminalPoints.size());
  const auto longest = static_cast<std::uint64_t>(state.MaxChainLength);
  // A two-word chain keeps whole symbols in each word (chain_store.h).
  return wide ? longest <= 2 * (64 / bits) : longest * bits <= 64;
}

template <class Key>
class LevelRun {
  using Level = detail::Level<Key>;
  using ProductStream = detail::ProductStream<Key>;
  static constexpr std::uint64_t kLevelBytes = sizeof(Key) + sizeof(LevelCost);

 public:
  LevelRun(LevelPlan plan, const Grammar& grammar, const GrammarState& state,
           const RunControl& control, MemoryBudget& budget)
      : plan_(std::move(plan)),
        control_(control),
        budget_(budget),
        bits_(bitsPerSymbol(grammar.terminalPoints.size())),
        shape_{grammar.terminalPoints.size(), bits_},
        lengths_(static_cast<std::size_t>(state.MaxChainLength) + 1),
        levels_(plan_.nodes.size()),
        lastReport_(std::chrono::steady_clock::now()) {}

  // Every level of every node, shortest first.
  void run() {
    budget_.charge(plan_.nodes.size() * lengths_ * sizeof(Level));
    for (std::vector<Level>& node : levels_) node.resize(lengths_);
    setSingle(empty_, 0, 0);
    empty_.dense = LargeArray<std::uint8_t>(1);
    for (std::uint32_t n = 0; n < plan_.nodes.size(); ++n) seed(n);
    findReaders();
    for (std::size_t length = 1; length < lengths_; ++length) {
      markSkipped(length);
      for (const std::uint32_t n : plan_.order) {
        if (!skipped_[n]) fill(n, length);
      }
    }
  }

  // When the start symbol's longest pieces are merged straight into the
  // list, how many there are (for a count).
  void countStreamed() {
    for (const Streamed& level : streamedLevels_) {
      std::size_t count = 0;
      mergeStreamed(level, [&](Key, std::uint32_t) {
        if ((++count & 0xFFFF) == 0) tick();
      });
      levels_[plan_.start][level.length].size = count;
    }
  }

  // The start symbol's pieces of each length.
  std::vector<std::uint64_t> byLength() const {
    std::vector<std::uint64_t> sizes(lengths_);
    for (std::size_t l = 0; l < lengths_; ++l) sizes[l] = levels_[plan_.start][l].size;
    return sizes;
  }

  // Whether the start symbol has a piece of `length` symbols with this key.
  bool listed(std::size_t length, Key key) {
    if (length >= lengths_) return false;
    if (!denseListed_.costs.empty() && denseListed_.length == length) {
      return denseListed_.costs[rankOf(key, length, shape_)] <= denseListed_.limit;
    }
    for (const Streamed& streamed : streamedLevels_) {
      if (streamed.length != length) continue;
      bool found = false;
      mergeStreamed(streamed, [&](Key made, std::uint32_t) { found = found || made == key; });
      return found;
    }
    const Level& level = levels_[plan_.start][length];
    if (level.isNarrow) {
      const auto first = static_cast<std::uint64_t>(key >> (kKeyBits<Key> - 64));
      return Key{first} << (kKeyBits<Key> - 64) == key &&
             std::binary_search(level.narrow.begin(), level.narrow.begin() + level.size, first);
    }
    return std::binary_search(level.keys.begin(), level.keys.begin() + level.size, key);
  }

  // The start symbol's levels merged into one sorted array of keys, as
  // the chain store holds them: `keys`, and the second words `lowKeys` of
  // two-word keys, kept only when a listed chain passes one word.
  void list(ChainStore& store) {
    std::vector<Level>& start = levels_[plan_.start];
    bool twoWords = false;
    for (std::size_t l = 0; l < start.size(); ++l) {
      twoWords = twoWords || (start[l].size > 0 && !narrowAt(l));
    }
    for (const Streamed& level : streamedLevels_) twoWords = twoWords || !narrowAt(level.length);
    const std::size_t wordBytes = twoWords ? sizeof(Key) : sizeof(std::uint64_t);
    std::size_t total = 0;
    for (const Level& level : start) total += level.size;
    // The longest pieces, when merged in here, are charged as they come.
    budget_.charge(total * wordBytes);
    const std::size_t stored = total;
    for (const Streamed& level : streamedLevels_) {
      for (const Offer& offer : level.offers) total = pairsBound(total, *offer.left, *offer.right);
    }
    // More than the budget holds is never written: it runs out first.
    total = std::min<std::size_t>(total, budget_.limit() / wordBytes + 0x20000);
    auto keys = LargeArray<std::uint64_t>::reserved(total);
    auto lowKeys = LargeArray<std::uint64_t>::reserved(twoWords ? total : 0);
    // The first word keeps whole symbols: the rest go to the second.
    const unsigned firstBits = 64 / bits_ * bits_;
    const std::uint64_t firstMask = ~std::uint64_t{0} << (64 - firstBits);
    std::size_t written = 0;
    std::size_t charged = stored;
    const auto put = [&](auto key) {
      if ((written & 0xFFFF) == 0) {
        found_ = written;
        tick();
        if (written + 0x10000 > charged) {
          budget_.charge(0x10000 * wordBytes);
          charged += 0x10000;
        }
      }
      if constexpr (sizeof(key) > 8) {
        keys[written] = static_cast<std::uint64_t>(key >> 64) & firstMask;
        if (twoWords) lowKeys[written] = static_cast<std::uint64_t>((key << firstBits) >> 64);
      } else {
        keys[written] = key;
      }
      ++written;
    };
    // Every level's pieces as a stream of `Word` keys, merged.
    const auto merge = [&]<class Word>(std::vector<detail::ProductStream<Word>> streams) {
      for (const Level& level : start) {
        // (The dense level read as it is has no keys.)
        if (level.size == 0 || (level.keys.empty() && level.narrow.empty())) continue;
        if constexpr (sizeof(Word) < sizeof(Key)) {
          streams.emplace_back(narrowPart(empty_), narrowPart(level), 0, 0, 0, 0, kMostLevelCost);
        } else {
          streams.emplace_back(empty_, level, 0, 0, 0, 0, kMostLevelCost);
        }
      }
      // The dense level read as it is, its chains put in among the others.
      std::optional<DenseCursor<Word>> dense;
      if (!denseListed_.costs.empty()) {
        dense.emplace(denseListed_.costs, denseListed_.length, shape_, denseListed_.limit);
      }
      mergeStreams(streams, [&](Word key, std::uint32_t) {
        for (; dense && !dense->done() && dense->key < key; dense->next()) put(dense->key);
        put(key);
      });
      for (; dense && !dense->done(); dense->next()) put(dense->key);
    };
    bool narrowList = false;
    if constexpr (sizeof(Key) > 8) {
      if (!twoWords) {
        // Every listed chain fits one word: the merge works on one-word keys.
        std::vector<detail::ProductStream<std::uint64_t>> streams;
        for (const Streamed& level : streamedLevels_) {
          for (auto& stream : narrowStreamsOf(level.offers, level.limit)) streams.push_back(stream);
        }
        merge(std::move(streams));
        narrowList = true;
      }
    }
    if (!narrowList) {
      std::vector<ProductStream> streams;
      for (const Streamed& level : streamedLevels_) {
        for (ProductStream& stream : streamsOf(level.offers, level.limit))
          streams.push_back(stream);
      }
      merge(std::move(streams));
    }
    budget_.refund((std::max(charged, written) - written) * wordBytes);
    keys.truncate(written);
    lowKeys.truncate(twoWords ? written : 0);
    store.keys = std::move(keys);
    store.lowKeys = std::move(lowKeys);
  }

 private:
  // Level 0 (the empty piece) of every node.
  void seed(std::uint32_t n) {
    const LevelNode& node = plan_.nodes[n];
    if (node.emptyCost >= 0 && node.emptyCost <= node.maxCost && node.maxLength >= 0) {
      setSingle(levels_[n][0], 0, static_cast<std::uint32_t>(node.emptyCost));
    }
  }
  // (Only the empty piece: one word in any run.)
  void setSingle(Level& level, Key key, std::uint32_t cost) {
    budget_.charge(kLevelBytes);
    level.keys = LargeArray<Key>(1);
    level.costs = LargeArray<LevelCost>(1);
    level.keys[0] = key;
    if constexpr (sizeof(Key) > 8) {
      level.narrow = LargeArray<std::uint64_t>(1);
      level.narrow[0] = static_cast<std::uint64_t>(key >> 64);
      level.isNarrow = true;
    }
    level.costs[0] = static_cast<LevelCost>(cost);
    level.size = 1;
    level.least = cost;
  }

  // One product that makes pieces of a level: left part, right part, and
  // the terminals around them.
  struct Offer {
    Level* left;
    std::size_t leftLength;
    Level* right;
    std::size_t rightLength;
    Key constant;
    unsigned leftShift, rightShift;
    std::uint32_t add;
    std::uint32_t leftNode, rightNode;  // kNoLevelNode for none
  };

  // Who reads each node's pieces at the same length, and up to which
  // length a piece of it can be part of a longer one (a product with
  // terminals or with a piece of another node that is not empty).
  void findReaders() {
    readers_.assign(plan_.nodes.size(), {});
    productLive_.assign(plan_.nodes.size(), -1);
    std::vector<std::uint32_t> sources;
    for (std::uint32_t q = 0; q < plan_.nodes.size(); ++q) {
      const LevelNode& node = plan_.nodes[q];
      if (node.maxCost < 0) continue;
      for (const LevelContribution& c : node.contributions) {
        sources.clear();
        sameLengthSources(plan_, q, c, sources);
        for (const std::uint32_t source : sources) readers_[source].push_back(q);
        const auto terminals = static_cast<std::int64_t>(c.terminals());
        const auto live = [&](std::uint32_t part, std::uint32_t other) {
          if (part == kNoLevelNode) return;
          // With no terminals, a longer piece needs a piece of the other
          // part that is not empty.
          std::int64_t least = other == kNoLevelNode ? 0 : plan_.nodes[other].minLength;
          if (terminals == 0 && other != kNoLevelNode) least = std::max<std::int64_t>(least, 1);
          if (terminals + least == 0) return;
          productLive_[part] = std::max(productLive_[part], node.maxLength - terminals - least);
        };
        live(c.left, c.right);
        live(c.right, c.left);
      }
    }
  }

  // Which nodes' pieces of `length` are made only inside their readers'
  // (none of them is part of a longer piece, and every node that reads
  // them at this length is the start symbol or such a node too), and
  // whether the start symbol's are merged straight into the list.
  void markSkipped(std::size_t length) {
    const auto at = static_cast<std::int64_t>(length);
    skipped_.assign(plan_.nodes.size(), 0);
    const auto reads = [&](std::uint32_t q) {
      return plan_.nodes[q].maxCost >= 0 && plan_.nodes[q].maxLength >= at;
    };
    // Readers come after what they read in the order.
    for (std::size_t i = plan_.order.size(); i-- > 0;) {
      const std::uint32_t n = plan_.order[i];
      if (n == plan_.start || at <= productLive_[n]) continue;
      bool all = true;
      for (const std::uint32_t q : readers_[n]) {
        all = all && (!reads(q) || q == plan_.start || skipped_[q]);
      }
      skipped_[n] = all ? 1 : 0;
    }
    startStreamed_ = at > productLive_[plan_.start];
    for (const std::uint32_t q : readers_[plan_.start]) {
      startStreamed_ = startStreamed_ && !reads(q);
    }
  }

  // `bound` and the pairs of two levels, at most 2^56 (a bound on what a
  // merge may write, never reached: the budget runs out first).
  static std::size_t pairsBound(std::size_t bound, const Level& left, const Level& right) {
    constexpr std::size_t kMost = std::size_t{1} << 56;
    std::size_t pairs = 0;
    if (__builtin_mul_overflow(left.size, right.size, &pairs) || pairs > kMost) pairs = kMost;
    return std::min(bound + pairs, kMost);
  }

  // Terminals `codes` from symbol `at` on, as a key.
  Key literal(const std::vector<std::uint32_t>& codes, std::size_t at) const {
    Key key = 0;
    for (std::size_t i = 0; i < codes.size(); ++i) {
      key |= Key{codes[i] + 1u} << (kKeyBits<Key> - bits_ * static_cast<unsigned>(at + i + 1));
    }
    return key;
  }

  // The offers of a contribution to a node's pieces of `length` symbols.
  template <class Add>
  void offersOf(std::uint32_t n, const LevelContribution& c, std::size_t length, Add&& add) {
    const std::size_t terminals = c.terminals();
    if (terminals > length) return;
    const std::size_t room = length - terminals;
    for (std::size_t a = 0; a <= room; ++a) {
      const std::size_t b = room - a;
      if ((c.left == kNoLevelNode && a != 0) || (c.right == kNoLevelNode && b != 0)) continue;
      // A node's own pieces of this length (or its circle's) never lower
      // their cost; the circle's come in its contributions.
      if ((a == length && sameCircle(plan_, n, c.left)) ||
          (b == length && sameCircle(plan_, n, c.right))) {
        continue;
      }
      Level& left = c.left == kNoLevelNode ? empty_ : levels_[c.left][a];
      Level& right = c.right == kNoLevelNode ? empty_ : levels_[c.right][b];
      const std::size_t between = c.before.size() + a;
      const Key constant = literal(c.before, 0) | literal(c.between, between) |
                           literal(c.after, length - c.after.size());
      const auto leftShift = static_cast<unsigned>(a == 0 ? 0 : bits_ * c.before.size());
      const auto rightShift =
          static_cast<unsigned>(b == 0 ? 0 : bits_ * (between + c.between.size()));
      add(Offer{&left, a, &right, b, constant, leftShift, rightShift, c.add,
                c.left == kNoLevelNode ? kNoLevelNode : c.left,
                c.right == kNoLevelNode ? kNoLevelNode : c.right});
    }
  }

  // The node's pieces of `length` symbols, from its contributions.
  void fill(std::uint32_t n, std::size_t length) {
    const LevelNode& node = plan_.nodes[n];
    if (node.maxCost < 0 || static_cast<std::int64_t>(length) > node.maxLength) return;
    const auto limit = static_cast<std::uint32_t>(node.maxCost);
    std::vector<Offer> offers;
    std::size_t bound = 0;
    bool pure = true;  // products with no terminals, or terminals alone
    // An offer of a node's longest pieces merged into this one's: that
    // node's offers, at the steps of the other part (empty) and this
    // contribution's more.
    const auto expand = [&](const Offer& offer, auto& take) -> bool {
      const bool leftWhole = offer.leftNode != kNoLevelNode && offer.leftLength == length;
      const std::uint32_t whole = leftWhole ? offer.leftNode : offer.rightNode;
      if (whole == kNoLevelNode || whole == plan_.start || !skipped_[whole] ||
          (!leftWhole && offer.rightLength != length)) {
        return false;
      }
      const Level& empty = leftWhole ? *offer.right : *offer.left;
      if (empty.size == 0) return true;
      const std::uint32_t more = offer.add + empty.least;
      for (const LevelContribution& c : plan_.nodes[whole].contributions) {
        offersOf(whole, c, length, [&](Offer inner) {
          inner.add += more;
          take(inner, take);
        });
      }
      return true;
    };
    const auto take = [&](const Offer& offer, auto& self) -> void {
      if (expand(offer, self)) return;
      if (offer.left->size == 0 || offer.right->size == 0 || offer.add > limit) return;
      if (offer.left->least + offer.right->least > limit - offer.add) return;
      const bool alone = offer.left == &empty_ && offer.right == &empty_;
      pure = pure && (alone || (offer.constant == 0 && offer.leftShift == 0));
      offers.push_back(offer);
      bound = pairsBound(bound, *offer.left, *offer.right);
    };
    for (const LevelContribution& c : node.contributions) {
      offersOf(n, c, length, [&](const Offer& offer) { take(offer, take); });
    }
    if (offers.empty()) return;
    Level& level = levels_[n][length];
    const std::uint64_t dense = denseSize(shape_, length, kMostDense);
    if (pure && limit < kNoDenseCost && dense != 0 && offers.size() * dense <= 32 * bound &&
        dense <= 8 * bound) {
      // One dense level of the start symbol's that go into the list is
      // read there as it is.
      const bool listedAsIs = n == plan_.start && startStreamed_ && denseListed_.costs.empty();
      fillDense(level, length, dense, limit, offers, !listedAsIs);
    } else if (n == plan_.start && startStreamed_) {
      // Only the list reads them: they are merged straight into it.
      streamedLevels_.push_back({std::move(offers), limit, length});
      return;
    } else {
      fillMerged(level, length, bound, limit, offers);
    }
    if (n == plan_.start) found_ += level.size;
  }

  // Through an array of every chain's cost (level_dense.h).
  // Through an array of every chain's cost; kept only as that array when
  // `keep` is false (the start symbol's level that goes into the list).
  void fillDense(Level& level, std::size_t length, std::uint64_t size, std::uint32_t limit,
                 std::vector<Offer>& offers, bool keep = true) {
    budget_.charge(size);
    LargeArray<std::uint8_t> costs(size);
    std::memset(costs.data(), kNoDenseCost, size);
    for (const Offer& offer : offers) {
      tick();
      if (offer.left == &empty_ && offer.right == &empty_) {
        // Terminals alone: one chain.
        std::uint8_t& cost = costs[rankOf(offer.constant, length, shape_)];
        cost = std::min(cost, static_cast<std::uint8_t>(offer.add));
        continue;
      }
      addDenseProduct(costs, denseCosts(*offer.left, offer.leftLength),
                      denseCosts(*offer.right, offer.rightLength),
                      static_cast<std::uint8_t>(offer.add));
    }
    tick();
    if (!keep) {
      std::size_t count = 0;
      for (const std::uint8_t cost : costs) count += cost <= limit ? 1 : 0;
      level.size = count;
      denseListed_ = {std::move(costs), length, limit};
      return;
    }
    if (narrowAt(length)) {
      detail::Level<std::uint64_t> narrow;
      budget_.charge(levelOfDense(costs, length, shape_, limit, narrow) * levelBytes(length));
      level.narrow = std::move(narrow.keys);
      level.isNarrow = true;
      level.costs = std::move(narrow.costs);
      level.size = narrow.size;
      level.least = narrow.least;
    } else {
      budget_.charge(levelOfDense(costs, length, shape_, limit, level) * levelBytes(length));
    }
    level.dense = std::move(costs);
  }

  LargeArray<std::uint8_t>& denseCosts(Level& level, std::size_t length) {
    if (level.dense.empty()) {
      budget_.charge(denseSize(shape_, length, ~std::uint64_t{0}));
      level.dense = denseOf(level, length, shape_);
    }
    return level.dense;
  }

  std::vector<ProductStream> streamsOf(const std::vector<Offer>& offers,
                                       std::uint32_t limit) const {
    std::vector<ProductStream> streams;
    streams.reserve(offers.size());
    for (const Offer& offer : offers) {
      streams.emplace_back(*offer.left, *offer.right, offer.constant, offer.leftShift,
                           offer.rightShift, offer.add, limit - offer.add);
    }
    return streams;
  }

  // A level of one-word pieces in a run of two-word keys, read as one-word keys.
  static LevelPart<std::uint64_t> narrowPart(const Level& level) {
    return {level.narrow.data(), nullptr, level.costs.data(), level.size, level.least};
  }

  // In a run of two-word keys, the streams of offers whose parts and
  // pieces all fit one word, on one-word keys.
  std::vector<detail::ProductStream<std::uint64_t>> narrowStreamsOf(
      const std::vector<Offer>& offers, std::uint32_t limit) const {
    std::vector<detail::ProductStream<std::uint64_t>> streams;
    streams.reserve(offers.size());
    for (const Offer& offer : offers) {
      streams.emplace_back(narrowPart(*offer.left), narrowPart(*offer.right),
                           static_cast<std::uint64_t>(offer.constant >> (kKeyBits<Key> - 64)),
                           offer.leftShift, offer.rightShift, offer.add, limit - offer.add);
    }
    return streams;
  }

  // The start symbol's longest pieces, merged, when the list takes them so.
  template <class Emit>
  void mergeStreamed(const auto& level, Emit&& emit) {
    std::vector<ProductStream> streams = streamsOf(level.offers, level.limit);
    mergeStreams(streams, emit);
  }

  // Through a merge of the sorted products (level_merge.h).
  void fillMerged(Level& level, std::size_t length, std::size_t bound, std::uint32_t limit,
                  const std::vector<Offer>& offers) {
    if constexpr (sizeof(Key) > 8) {
      if (narrowAt(length)) {
        // Every part is one word too: the merge works on one-word keys.
        std::vector<detail::ProductStream<std::uint64_t>> streams = narrowStreamsOf(offers, limit);
        fillMergedAs(level, level.narrow, bound, streams);
        level.isNarrow = true;
        return;
      }
    }
    std::vector<ProductStream> streams = streamsOf(offers, limit);
    fillMergedAs(level, level.keys, bound, streams);
  }
  template <class Stored>
  void fillMergedAs(Level& level, LargeArray<Stored>& keys, std::size_t bound,
                    std::vector<detail::ProductStream<Stored>>& streams) {
    constexpr std::uint64_t kBytes = sizeof(Stored) + sizeof(LevelCost);
    // More than the budget holds is never written: it runs out first.
    bound = std::min<std::size_t>(bound, budget_.limit() / kBytes + 0x20000);
    keys = LargeArray<Stored>::reserved(bound);
    level.costs = LargeArray<LevelCost>::reserved(bound);
    std::size_t size = 0;
    std::uint32_t least = kMostLevelCost + 1;
    mergeStreams(streams, [&](Stored key, std::uint32_t cost) {
      if ((size & 0xFFFF) == 0) {
        budget_.charge(0x10000 * kBytes);
        tick();
      }
      keys[size] = key;
      level.costs[size] = static_cast<LevelCost>(cost);
      least = std::min(least, cost);
      ++size;
    });
    // Charged by blocks of 2^16 pieces as they were written; the rest of the
    // last block goes back.
    budget_.refund(((0x10000 - (size & 0xFFFF)) & 0xFFFF) * kBytes);
    keys.truncate(size);
    level.costs.truncate(size);
    level.size = size;
    level.least = least;
  }

  // Whether a level of `length` keeps one word a piece in a run of two.
  bool narrowAt(std::size_t length) const { return sizeof(Key) > 8 && length * bits_ <= 64; }
  std::uint64_t levelBytes(std::size_t length) const {
    return (narrowAt(length) ? sizeof(std::uint64_t) : sizeof(Key)) + sizeof(LevelCost);
  }

  void tick() {
    checkStop(control_.stop);
    const auto now = std::chrono::steady_clock::now();
    if (control_.progress && now - lastReport_ >= std::chrono::milliseconds(100)) {
      lastReport_ = now;
      control_.progress(found_);
    }
  }

  LevelPlan plan_;
  const RunControl& control_;
  MemoryBudget& budget_;
  unsigned bits_;
  DenseShape shape_;
  std::size_t lengths_;
  std::vector<std::vector<Level>> levels_;  // node -> length -> its pieces
  Level empty_;                             // the empty piece at no cost: a copy's left part
  // The start symbol's longest pieces, when merged straight into the list.
  struct Streamed {
    std::vector<Offer> offers;
    std::uint32_t limit;
    std::size_t length;
  };
  std::vector<Streamed> streamedLevels_;
  // A level of the start symbol's that goes into the list as its costs by
  // rank (level_dense.h), when there is one.
  struct DenseListed {
    LargeArray<std::uint8_t> costs;
    std::size_t length = 0;
    std::uint32_t limit = 0;
  };
  DenseListed denseListed_;
  // Per node: the nodes that read its pieces at their own length, and the
  // most symbols a piece of it may have and be part of a longer one.
  std::vector<std::vector<std::uint32_t>> readers_;
  std::vector<std::int64_t> productLive_;
  // At the length being made: the nodes whose pieces of that length only
  // those that read them at that length need, merged into those; and
  // whether the start symbol's go straight into the list.
  std::vector<unsigned char> skipped_;
  bool startStreamed_ = false;
  std::uint64_t found_ = 0;
  std::chrono::steady_clock::time_point lastReport_;
};

// Whether the empty chain's text, `emptyText`, is a listed chain too (it
// is then listed once).
template <class Key>
bool emptyTextListed(LevelRun<Key>& run, const Grammar& grammar, const std::string& emptyText) {
  const std::u32string symbols = decodeUtf8(emptyText);
  if (symbols.empty()) return false;
  const unsigned bits = bitsPerSymbol(grammar.terminalPoints.size());
  if (symbols.size() * bits > kKeyBits<Key>) return false;
  Key key = 0;
  for (std::size_t i = 0; i < symbols.size(); ++i) {
    const auto& points = grammar.terminalPoints;
    const auto at = std::lower_bound(points.begin(), points.end(), symbols[i]);
    if (at == points.end() || *at != symbols[i]) return false;
    key |= Key{static_cast<std::uint64_t>(at - points.begin() + 1)}
           << (kKeyBits<Key> - bits * static_cast<unsigned>(i + 1));
  }
  return run.listed(symbols.size(), key);
}

template <class Key>
EngineOutput listWith(LevelPlan plan, const Grammar& grammar, const GrammarState& state,
                      const RunControl& control, std::uint64_t memoryLimit, Answer answer) {
  EngineOutput output;
  output.store = std::make_shared<ChainStore>();
  try {
    MemoryBudget budget(memoryLimit);
    LevelRun<Key> run(std::move(plan), grammar, state, control, budget);
    run.run();
    if (answer != Answer::kList) {
      run.countStreamed();
      std::vector<std::uint64_t> sizes = run.byLength();
      // The empty chain is listed under the empty symbol's text, once.
      if (sizes[0] != 0 && emptyTextListed(run, grammar, state.EmptySymbol)) sizes[0] = 0;
      output.counted = 0;
      for (const std::uint64_t size : sizes) *output.counted += size;
      output.byLength = std::move(sizes);
      return output;
    }
    PackedPieces(*output.store).setUp(grammar.terminalPoints);
    run.list(*output.store);
  } catch (const RunStopped& stopped) {
    output = {};
    output.status = stopped.status;
  } catch (const std::bad_alloc&) {
    output = {};
    output.status = RunStatus::kOutOfMemory;
  }
  return output;
}

}  // namespace

bool levelsApply(const Grammar& grammar, const GrammarState& state, const RunControl& control) {
  return fitsLevels(grammar, state, control, true) &&
         planLevels(grammar, state.MaxChainLength, state.MaxDepth).has_value();
}

std::optional<EngineOutput> listByLevels(const Grammar& grammar, const GrammarState& state,
                                         const RunControl& control, std::uint64_t memoryLimit,
                                         Answer answer) {
  if (!fitsLevels(grammar, state, control, true)) return std::nullopt;
  std::optional<LevelPlan> plan = planLevels(grammar, state.MaxChainLength, state.MaxDepth);
  if (!plan) return std::nullopt;
  if (fitsLevels(grammar, state, control, false)) {
    return listWith<std::uint64_t>(std::move(*plan), grammar, state, control, memoryLimit, answer);
  }
  return listWith<WideKey>(std::move(*plan), grammar, state, control, memoryLimit, answer);
}

}  // namespace chaingen::detail
