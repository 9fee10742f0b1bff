// The search: least-steps computation of the pieces each nonterminal
// derives, within the length and step limits, cheapest first; see engine.h
// for why this equals the literal search.
//
// Its self-contained parts are small classes: `CostQueue` (items waiting, by
// cost), `PieceTable` (the distinct pieces of one nonterminal) and the
// `MemoryBudget` (engine_limits.h). `Engine` is the loop over them, a
// template over the piece representation (pieces.h) and over whether it
// records how each piece was made (only the derivation of one chain does).
#include "grammar/generation/engine.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <optional>
#include <type_traits>

#include "grammar/core/engine_limits.h"
#include "grammar/generation/large_array.h"
#include "grammar/generation/pieces.h"
#include "grammar/generation/radix_sort.h"

namespace chaingen::detail {
namespace {

constexpr std::uint64_t kInfinite = std::uint64_t{1} << 62;

std::uint64_t addSaturating(std::uint64_t a, std::uint64_t b) {
  return (a >= kInfinite || b >= kInfinite || a + b >= kInfinite) ? kInfinite : a + b;
}

// Items waiting to be finalized, by cost: one bucket of (node, id) entries
// per cost, taken cheapest first. Buckets are made of blocks that
// are reused from bucket to bucket.
class CostQueue {
 public:
  struct Entry {
    std::uint32_t node;  // a nonterminal, or a rule's partial items
    std::uint32_t id;
  };

  explicit CostQueue(MemoryBudget& budget) : budget_(budget) {}

  bool empty() const { return buckets_.empty(); }

  void push(std::uint32_t node, std::uint32_t id, std::uint64_t cost) {
    if (cached_ == nullptr || cachedCost_ != cost) {
      cached_ = &buckets_[cost];
      cachedCost_ = cost;
    }
    Bucket& bucket = *cached_;
    if (bucket.blocks.empty() || bucket.lastSize == kBlock) {
      if (freeBlocks_.empty()) {
        budget_.charge(kBlock * sizeof(Entry));
        freeBlocks_.push_back(std::make_unique_for_overwrite<Entry[]>(kBlock));
      }
      bucket.blocks.push_back(std::move(freeBlocks_.back()));
      freeBlocks_.pop_back();
      bucket.lastSize = 0;
    }
    bucket.blocks.back()[bucket.lastSize++] = {node, id};
  }

  // Takes the cheapest bucket out and calls `visit(cost, entry)` for each of
  // its entries; what `visit` pushes at the same cost comes in a new bucket.
  template <class Visit>
  void popCheapest(Visit&& visit) {
    auto next = buckets_.begin();
    const std::uint64_t cost = next->first;
    Bucket batch = std::move(next->second);
    if (cached_ == &next->second) cached_ = nullptr;
    buckets_.erase(next);
    for (std::size_t b = 0; b < batch.blocks.size(); ++b) {
      const Entry* block = batch.blocks[b].get();
      const std::size_t size = b + 1 < batch.blocks.size() ? kBlock : batch.lastSize;
      for (std::size_t i = 0; i < size; ++i) visit(cost, block[i]);
    }
    for (auto& block : batch.blocks) freeBlocks_.push_back(std::move(block));
  }

  void release() {
    buckets_.clear();
    cached_ = nullptr;
    freeBlocks_ = decltype(freeBlocks_)();
  }

 private:
  static constexpr std::size_t kBlock = 8192;
  struct Bucket {
    std::vector<std::unique_ptr<Entry[]>> blocks;  // all full but the last
    std::size_t lastSize = 0;
  };

  MemoryBudget& budget_;
  std::map<std::uint64_t, Bucket> buckets_;
  Bucket* cached_ = nullptr;  // the bucket of the last cost pushed
  std::uint64_t cachedCost_ = 0;
  std::vector<std::unique_ptr<Entry[]>> freeBlocks_;
};

// The distinct pieces of one node: open addressing over slots of
// hash << 32 | (id + 1), 0 being free, at most 60% full.
class PieceTable {
 public:
  std::size_t used() const { return used_; }

  // Makes the first slots; the table is empty until then.
  void open(MemoryBudget& budget) {
    if (!slots_.empty()) return;
    slots_ = LargeArray<std::uint64_t>(16);
    budget.charge(16 * sizeof(std::uint64_t));
  }

  void prefetch(std::uint32_t hash) const {
    __builtin_prefetch(&slots_[hash & (slots_.size() - 1)]);
  }

  // The id under `hash` that `same(id)` accepts, or nothing; `slot` is then
  // where it would go.
  template <class Same>
  std::optional<std::uint32_t> find(std::uint32_t hash, Same&& same, std::size_t& slot) const {
    const std::size_t mask = slots_.size() - 1;
    for (slot = hash & mask;; slot = (slot + 1) & mask) {
      const std::uint64_t entry = slots_[slot];
      if (entry == 0) return std::nullopt;
      const auto id = static_cast<std::uint32_t>((entry & 0xFFFFFFFFu) - 1);
      if ((entry >> 32) == hash && same(id)) return id;
    }
  }

  // Stores `id` in the free `slot` that `find` returned.
  void insert(std::size_t slot, std::uint32_t hash, std::uint32_t id, MemoryBudget& budget) {
    slots_[slot] = (std::uint64_t{hash} << 32) | (std::uint64_t{id} + 1);
    if (++used_ * 10 > slots_.size() * 6) grow(budget);
  }

  template <class Visit>
  void forEachId(Visit&& visit) const {
    for (std::uint64_t entry : slots_) {
      if (entry != 0) visit(static_cast<std::uint32_t>((entry & 0xFFFFFFFFu) - 1));
    }
  }

  // The slots, for reuse as working memory; the table is closed.
  LargeArray<std::uint64_t> takeSlots() { return std::move(slots_); }

 private:
  void grow(MemoryBudget& budget) {
    LargeArray<std::uint64_t> bigger(slots_.size() * 2);
    budget.charge(bigger.size() * sizeof(std::uint64_t));
    const std::size_t mask = bigger.size() - 1;
    for (std::uint64_t entry : slots_) {
      if (entry == 0) continue;
      std::size_t slot = (entry >> 32) & mask;
      while (bigger[slot] != 0) slot = (slot + 1) & mask;
      bigger[slot] = entry;
    }
    budget.refund(slots_.size() * sizeof(std::uint64_t));
    slots_ = std::move(bigger);
  }

  LargeArray<std::uint64_t> slots_;
  std::size_t used_ = 0;
};

struct NoRecord {};

constexpr std::uint32_t kNone = 0xFFFFFFFFu;

// What a run of the engine is for.
enum class Task {
  kList,       // every chain's least cost
  kAmbiguity,  // every chain's two cheapest distinct trees (2-best)
};

// What a 2-best run keeps besides the least costs: the cost of each item's
// second-cheapest distinct tree, and how many of its two trees are final.
struct SecondBest {
  std::vector<std::uint32_t> cost;
  std::vector<unsigned char> final;
};

template <PieceRepresentation Pieces, Task kTask>
class Engine {
  static constexpr bool kTwoBest = kTask == Task::kAmbiguity;

 public:
  Engine(Grammar grammar, const GrammarState& state, const RunControl& control,
         std::uint64_t memoryLimit)
      : grammar_(std::move(grammar)),
        control_(control),
        budget_(memoryLimit),
        queue_(budget_),
        store_(std::make_shared<ChainStore>()),
        pieces_(*store_),
        maxLength_(state.MaxChainLength),
        maxDepth_(state.MaxDepth) {}

  EngineOutput list() {
    EngineOutput output;
    output.store = store_;
    try {
      search();
      // Every stored piece of the start symbol is listed.
      const std::size_t listed = tables_[grammar_.start].used();
      if constexpr (Pieces::kPacked) {
        // The pieces' words are all the list needs.
        budget_.charge(2 * listed * sizeof(std::uint64_t));
        store_->keys = LargeArray<std::uint64_t>(listed);
        // Items in id order lie in memory in that order.
        std::size_t filled = 0;
        for (std::uint32_t id = 0; id < startItems_.size(); ++id) {
          if (startItems_[id]) store_->keys[filled++] = pieces_.key(id);
        }
        releaseSearch();
        pieces_.release();
        sortKeys(store_->keys, control_.stop);
      } else {
        budget_.charge(listed * (sizeof(std::uint32_t) + sortBytesPerPiece()));
        output.sortedIds.reserve(listed);
        tables_[grammar_.start].forEachId(
            [&](std::uint32_t id) { output.sortedIds.push_back(id); });
        // In id order, a rope's listed parts are bytes already when it is
        // turned into bytes itself.
        std::sort(output.sortedIds.begin(), output.sortedIds.end());
        for (std::size_t i = 0; i < output.sortedIds.size(); ++i) {
          if ((i & 4095) == 0) checkStop(control_.stop);
          budget_.charge(pieces_.settle(output.sortedIds[i]));
        }
        // The rest of the search can go now, and the start symbol's table
        // makes room for sorting.
        LargeArray<std::uint64_t> sortSpace = tables_[grammar_.start].takeSlots();
        releaseSearch();
        sortPieces(*store_, output.sortedIds, std::move(sortSpace), control_.stop);
      }
    } catch (const OutOfBudget&) {
      output.status = RunStatus::kOutOfMemory;
    } catch (const Stopped&) {
      output.status = RunStatus::kCancelled;
    }
    return output;
  }

  // The start symbol's items whose second-cheapest tree is within the
  // limits.
  AmbiguousPieces ambiguous() requires kTwoBest {
    AmbiguousPieces output;
    try {
      search();
      std::vector<std::uint32_t> ids;
      tables_[grammar_.start].forEachId([&](std::uint32_t id) {
        if (second_.final[id] == 2) ids.push_back(id);
      });
      std::sort(ids.begin(), ids.end());
      for (std::size_t i = 0; i < ids.size(); ++i) {
        if ((i & 1023) == 0) checkStop(control_.stop);
        const std::uint32_t id = ids[i];
        std::string text;
        if constexpr (Pieces::kPacked) {
          store_->appendPackedText(pieces_.key(id), text);
        } else {
          budget_.charge(pieces_.settle(id));
          store_->appendText(store_->piece(id), text);
        }
        budget_.charge(text.size() + sizeof(AmbiguousPieces::Piece));
        output.pieces.push_back(
            {std::move(text), pieces_.symbols(id), pieces_.cost(id), second_.cost[id]});
      }
    } catch (const OutOfBudget&) {
      output = {};
      output.status = RunStatus::kOutOfMemory;
    } catch (const Stopped&) {
      output = {};
      output.status = RunStatus::kCancelled;
    }
    return output;
  }

 private:
  // Item ids are 32 bits; one id is kept free.
  static constexpr std::size_t kMaxItems = 0xFFFFFFFEu;

  // A rule as the search combines it, one nonterminal at a time (as a
  // binarized grammar would): the terminals before its first nonterminal,
  // then each nonterminal with the terminals after it. Those terminals are
  // stored once, as literal pieces. The pieces of the first j + 1
  // nonterminals with their terminals are partial items of the rule, kept
  // at their least cost in a node of their own (for 1 <= j <= n - 2); the
  // last position makes items of the rule's left side.
  struct Position {
    std::uint32_t nonterminal = 0;
    std::uint32_t literal = kNone;  // the terminals after it
    std::int64_t literalLength = 0;
    std::size_t literalBegin = 0;  // where they start in the rule's right side
    std::uint32_t node = 0;        // where partial items up to here go
    std::int64_t restLength = 0;   // least symbols of the positions after it
    std::int64_t restCost = 0;     // least steps of the positions after it
  };
  struct Plan {
    std::uint32_t lhs = 0;
    std::uint32_t applyCost = 0;
    std::uint32_t prefix = kNone;  // the terminals before the first nonterminal
    std::int64_t prefixLength = 0;
    std::vector<Position> positions;
  };
  // Where a nonterminal occurs: rule `plan`, position `position`.
  struct Use {
    std::uint32_t plan;
    std::uint32_t position;
  };

  // A candidate waiting for its table lookup; see `offer`.
  struct Deferred {
    std::uint32_t node = 0;
    std::uint32_t hash = 0;
    std::uint64_t cost = 0;
    typename Pieces::Candidate piece{};
  };

  // The cheapest-first loop: every item is finalized at its least cost, and
  // then combined into the candidates it is part of.
  void search() {
    setUpCodes();
    computeLowerBounds();
    computeBudgets();
    makePlans();
    lastReport_ = std::chrono::steady_clock::now();
    seed();
    flushOffers();
    while (!queue_.empty()) {
      queue_.popCheapest([&](std::uint64_t cost, const CostQueue::Entry& entry) {
        // Entries whose item got cheaper since are stale.
        if constexpr (kTwoBest) {
          unsigned char& done = second_.final[entry.id];
          if (done == 0 && pieces_.cost(entry.id) == cost) {
            done = 1;
            finalize(entry.node, refOf(entry.id, 0));
          } else if (done == 1 && second_.cost[entry.id] == cost) {
            done = 2;
            finalize(entry.node, refOf(entry.id, 1));
          }
        } else if (pieces_.cost(entry.id) == cost) {
          finalize(entry.node, entry.id);
        }
      });
      flushOffers();
    }
  }

  // Frees what only the search needs, once the list has what it needs.
  void releaseSearch() {
    tables_ = decltype(tables_)();
    finals_ = decltype(finals_)();
    queue_.release();
  }

  void setUpCodes() {
    if (codesSet_) return;
    codesSet_ = true;
    pieces_.setUp(grammar_.terminalPoints);
  }

  // Fewest steps and fewest symbols of any terminal piece, per nonterminal.
  void computeLowerBounds() {
    minCost_.assign(grammar_.nonterminalCount, kInfinite);
    minLength_.assign(grammar_.nonterminalCount, kInfinite);
    for (bool changed = true; changed;) {
      changed = false;
      for (const Rule& rule : grammar_.rules) {
        const std::uint64_t cost = ruleMinCost(rule);
        const std::uint64_t length = ruleMinLength(rule);
        if (cost < minCost_[rule.lhs]) minCost_[rule.lhs] = cost, changed = true;
        if (length < minLength_[rule.lhs]) minLength_[rule.lhs] = length, changed = true;
      }
    }
  }

  std::uint64_t ruleMinCost(const Rule& rule) const {
    std::uint64_t cost = rule.applyCost;
    for (const Symbol& s : rule.rhs) cost = addSaturating(cost, s.nonterminal ? minCost_[s.id] : 0);
    return cost;
  }
  std::uint64_t ruleMinLength(const Rule& rule) const {
    std::uint64_t length = 0;
    for (const Symbol& s : rule.rhs)
      length = addSaturating(length, s.nonterminal ? minLength_[s.id] : 1);
    return length;
  }
  bool ruleFits(const Rule& rule) const {
    const std::int64_t costBudget = maxCost_[rule.lhs];
    const std::int64_t lengthBudget = maxLen_[rule.lhs];
    if (costBudget < 0 || lengthBudget < 0) return false;
    const std::uint64_t cost = ruleMinCost(rule);
    const std::uint64_t length = ruleMinLength(rule);
    return cost < kInfinite && length < kInfinite &&
           cost <= static_cast<std::uint64_t>(costBudget) &&
           length <= static_cast<std::uint64_t>(lengthBudget);
  }

  // The most steps and symbols a piece of each nonterminal may take and still
  // be part of a listed chain; -1 for nonterminals that can't be.
  void computeBudgets() {
    maxCost_.assign(grammar_.nonterminalCount, -1);
    maxLen_.assign(grammar_.nonterminalCount, -1);
    maxCost_[grammar_.start] = maxDepth_;
    maxLen_[grammar_.start] = maxLength_;
    for (bool changed = true; changed;) {
      changed = false;
      for (const Rule& rule : grammar_.rules) {
        if (!ruleFits(rule)) continue;
        const auto cost = static_cast<std::int64_t>(ruleMinCost(rule));
        const auto length = static_cast<std::int64_t>(ruleMinLength(rule));
        for (const Symbol& symbol : rule.rhs) {
          if (!symbol.nonterminal) continue;
          const std::int64_t costShare =
              maxCost_[rule.lhs] - (cost - static_cast<std::int64_t>(minCost_[symbol.id]));
          const std::int64_t lengthShare =
              maxLen_[rule.lhs] - (length - static_cast<std::int64_t>(minLength_[symbol.id]));
          if (costShare > maxCost_[symbol.id]) maxCost_[symbol.id] = costShare, changed = true;
          if (lengthShare > maxLen_[symbol.id]) maxLen_[symbol.id] = lengthShare, changed = true;
        }
      }
    }
  }

  // A literal piece of `count` terminals from `symbols`; kNone when empty.
  std::uint32_t literal(const Symbol* symbols, std::size_t count) {
    if (count == 0) return kNone;
    pieces_.clearScratch();
    for (std::size_t i = 0; i < count; ++i) pieces_.appendCode(symbols[i].id);
    typename Pieces::Candidate piece{};
    pieces_.copyScratch(piece);
    pieces_.hash(piece);
    if (pieces_.size() >= kMaxItems) throw OutOfBudget{};
    const auto id = static_cast<std::uint32_t>(pieces_.size());
    budget_.charge(pieces_.add(piece, 0));
    return id;
  }

  // Plans for the rules that can be part of a listed chain, and the nodes
  // of their partial items.
  void makePlans() {
    std::vector<Rule> usable;
    for (Rule& rule : grammar_.rules) {
      if (ruleFits(rule)) usable.push_back(std::move(rule));
    }
    grammar_.rules = std::move(usable);
    const std::uint32_t nonterminals = grammar_.nonterminalCount;
    uses_.assign(nonterminals, {});
    recorded_.assign(nonterminals, 0);
    partials_.clear();
    plans_.clear();
    for (std::uint32_t r = 0; r < grammar_.rules.size(); ++r) {
      const Rule& rule = grammar_.rules[r];
      Plan plan;
      plan.lhs = rule.lhs;
      plan.applyCost = rule.applyCost;
      const std::vector<Symbol>& rhs = rule.rhs;
      std::size_t p = 0;
      while (p < rhs.size() && !rhs[p].nonterminal) ++p;
      if (p == rhs.size()) {
        plans_.push_back(std::move(plan));  // terminals only: a seed
        continue;
      }
      plan.prefix = literal(rhs.data(), p);
      plan.prefixLength = static_cast<std::int64_t>(p);
      while (p < rhs.size()) {
        Position position;
        position.nonterminal = rhs[p].id;
        const std::size_t first = ++p;
        while (p < rhs.size() && !rhs[p].nonterminal) ++p;
        position.literal = literal(rhs.data() + first, p - first);
        position.literalLength = static_cast<std::int64_t>(p - first);
        position.literalBegin = first;
        plan.positions.push_back(position);
      }
      const std::size_t n = plan.positions.size();
      std::int64_t restLength = 0;
      std::int64_t restCost = 0;
      for (std::size_t j = n; j-- > 0;) {
        Position& position = plan.positions[j];
        position.restLength = restLength;
        position.restCost = restCost;
        restLength +=
            static_cast<std::int64_t>(minLength_[position.nonterminal]) + position.literalLength;
        restCost += static_cast<std::int64_t>(minCost_[position.nonterminal]);
      }
      for (std::size_t j = 0; j < n; ++j) {
        Position& position = plan.positions[j];
        uses_[position.nonterminal].push_back({r, static_cast<std::uint32_t>(j)});
        if (n >= 2) recorded_[position.nonterminal] = 1;
        if (j >= 1 && j + 1 < n) {
          position.node = nonterminals + static_cast<std::uint32_t>(partials_.size());
          partials_.push_back({r, static_cast<std::uint32_t>(j)});
        } else {
          position.node = plan.lhs;
        }
      }
      plans_.push_back(std::move(plan));
    }
    // Budgets of the partial nodes: their rule's, less what the rest needs.
    const std::size_t nodes = nonterminals + partials_.size();
    maxCost_.resize(nodes);
    maxLen_.resize(nodes);
    recorded_.resize(nodes, 1);
    for (std::size_t i = 0; i < partials_.size(); ++i) {
      const Plan& plan = plans_[partials_[i].plan];
      const Position& position = plan.positions[partials_[i].position];
      maxCost_[nonterminals + i] = maxCost_[plan.lhs] - plan.applyCost - position.restCost;
      maxLen_[nonterminals + i] = maxLen_[plan.lhs] - position.restLength;
    }
    tables_.clear();
    tables_.resize(nodes);
    finals_.assign(nodes, {});
  }

  // The rules without nonterminals give the first candidates.
  void seed() {
    for (std::uint32_t r = 0; r < grammar_.rules.size(); ++r) {
      if (!plans_[r].positions.empty()) continue;
      const Rule& rule = grammar_.rules[r];
      pieces_.clearScratch();
      for (const Symbol& symbol : rule.rhs) pieces_.appendCode(symbol.id);
      offer(rule.lhs, rule.applyCost);
    }
  }

  void tick() {
    if ((++ticks_ & 1023) != 0) return;
    checkStop(control_.stop);
    const auto now = std::chrono::steady_clock::now();
    if (control_.progress && now - lastReport_ >= std::chrono::milliseconds(100)) {
      lastReport_ = now;
      control_.progress(found_);
    }
  }

  // The scratch piece as a candidate of `node` with `cost` steps. Its table
  // slot is fetched from memory now and the lookup done a few candidates
  // later, so that the cache misses of several lookups overlap. Candidates
  // only need to be in place before the next batch of costs.
  void offer(std::uint32_t node, std::uint64_t cost) {
    tick();
    if (cost > static_cast<std::uint64_t>(maxCost_[node])) return;
    if (deferredCount_ == kDeferred) {
      lookUp(deferred_[deferredHead_]);
      deferredHead_ = (deferredHead_ + 1) % kDeferred;
      --deferredCount_;
    }
    Deferred& entry = deferred_[(deferredHead_ + deferredCount_) % kDeferred];
    pieces_.copyScratch(entry.piece);
    PieceTable& table = tables_[node];
    table.open(budget_);
    const std::uint32_t hash = pieces_.hash(entry.piece);
    table.prefetch(hash);
    ++deferredCount_;
    entry.node = node;
    entry.hash = hash;
    entry.cost = cost;
  }

  void flushOffers() {
    while (deferredCount_ > 0) {
      lookUp(deferred_[deferredHead_]);
      deferredHead_ = (deferredHead_ + 1) % kDeferred;
      --deferredCount_;
    }
  }

  // Stores a new piece, or lowers the cost of a known one.
  void lookUp(const Deferred& candidate) {
    PieceTable& table = tables_[candidate.node];
    std::size_t slot = 0;
    const std::optional<std::uint32_t> known = table.find(
        candidate.hash, [&](std::uint32_t id) { return pieces_.equals(id, candidate.piece); },
        slot);
    const auto cost = static_cast<std::uint32_t>(candidate.cost);
    if (!known) {
      if (pieces_.size() >= kMaxItems) throw OutOfBudget{};
      const auto id = static_cast<std::uint32_t>(pieces_.size());
      budget_.charge(pieces_.add(candidate.piece, cost));
      table.insert(slot, candidate.hash, id, budget_);
      if constexpr (kTwoBest) {
        second_.cost.resize(id + 1, kNone);
        second_.final.resize(id + 1, 0);
        budget_.charge(sizeof(std::uint32_t) + 1);
      }
      queue_.push(candidate.node, id, cost);
    } else if constexpr (kTwoBest) {
      // Every candidate is a tree of its own: the two cheapest are kept.
      const std::uint32_t id = *known;
      std::uint32_t& second = second_.cost[id];
      if (second_.final[id] == 0 && cost < pieces_.cost(id)) {
        // The best so far becomes the second; its queue entry serves it.
        second = pieces_.cost(id);
        pieces_.setCost(id, cost);
        queue_.push(candidate.node, id, cost);
      } else if (second_.final[id] < 2 && cost < second) {
        second = cost;
        queue_.push(candidate.node, id, cost);
      }
    } else if (cost < pieces_.cost(*known)) {
      pieces_.setCost(*known, cost);
      queue_.push(candidate.node, *known, cost);
    }
  }

  // A finalized tree of an item: its id, and in 2-best runs which of its
  // two trees (bit 0).
  using Ref = std::conditional_t<kTwoBest, std::uint64_t, std::uint32_t>;
  static Ref refOf(std::uint32_t id, unsigned tree) {
    if constexpr (kTwoBest) {
      return (Ref{id} << 1) | tree;
    } else {
      return id;
    }
  }
  static std::uint32_t idOf(Ref ref) {
    if constexpr (kTwoBest) {
      return static_cast<std::uint32_t>(ref >> 1);
    } else {
      return ref;
    }
  }
  std::uint32_t costOf(Ref ref) const {
    if constexpr (kTwoBest) {
      if ((ref & 1) != 0) return second_.cost[idOf(ref)];
    }
    return pieces_.cost(idOf(ref));
  }

  // The item's cost is final: list it, then combine it with the finalized
  // pieces next to it in every rule where it occurs. Each pair is combined
  // once, when the second of the two is finalized.
  void finalize(std::uint32_t node, Ref ref) {
    tick();
    const std::uint32_t id = idOf(ref);
    if (node == grammar_.start && ref == refOf(id, 0)) {
      ++found_;
      if constexpr (Pieces::kPacked) {
        if (startItems_.size() <= id)
          startItems_.resize(std::max<std::size_t>(id + 1, 2 * startItems_.size()));
        startItems_[id] = 1;
      }
    }
    if (recorded_[node]) record(node, ref);
    if (node >= grammar_.nonterminalCount) {
      const Use& partial = partials_[node - grammar_.nonterminalCount];
      asLeft(partial.plan, partial.position + 1, ref);
      return;
    }
    for (const Use& use : uses_[node]) {
      const Plan& plan = plans_[use.plan];
      if (plan.positions.size() == 1) {
        // The piece with the rule's terminals around it.
        pieces_.clearScratch();
        appendFirst(plan, use.plan, id);
        if (static_cast<std::int64_t>(pieces_.symbols(id)) + plan.prefixLength +
                plan.positions[0].literalLength <=
            maxLen_[plan.lhs]) {
          offer(plan.lhs, std::uint64_t{costOf(ref)} + plan.applyCost);
        }
      } else if (use.position == 0) {
        asLeft(use.plan, 1, ref);
      } else {
        asRight(use.plan, use.position, ref);
      }
    }
  }

  void record(std::uint32_t node, Ref ref) {
    const std::uint64_t length = pieces_.symbols(idOf(ref));
    Finals& finals = finals_[node];
    std::size_t lists = finals.byLength.size();
    if (lists == 0) finals.shortest = length;
    if (length < finals.shortest) {
      finals.byLength.insert(finals.byLength.begin(), finals.shortest - length, {});
      finals.shortest = length;
    }
    if (length - finals.shortest >= finals.byLength.size()) {
      finals.byLength.resize(length - finals.shortest + 1);
    }
    budget_.charge((finals.byLength.size() - lists) * sizeof(std::vector<Ref>));
    std::vector<Ref>& list = finals.byLength[length - finals.shortest];
    const std::size_t capacity = list.capacity();
    list.push_back(ref);
    if (list.capacity() != capacity) budget_.charge((list.capacity() - capacity) * sizeof(Ref));
  }

  // Calls visit(id) for each finalized piece of `node` with at most
  // `lengthRoom` symbols and `costRoom` steps.
  template <class Visit>
  void forEachFinal(std::uint32_t node, std::int64_t lengthRoom, std::int64_t costRoom,
                    Visit&& visit) {
    const Finals& finals = finals_[node];
    if (costRoom < 0 || lengthRoom < static_cast<std::int64_t>(finals.shortest)) return;
    const std::size_t end = std::min<std::size_t>(
        finals.byLength.size(), static_cast<std::size_t>(lengthRoom) - finals.shortest + 1);
    for (std::size_t i = 0; i < end; ++i) {
      for (Ref ref : finals.byLength[i]) {
        if (static_cast<std::int64_t>(costOf(ref)) > costRoom) break;
        visit(ref);
      }
    }
  }

  // The first nonterminal's piece with the terminals before and after it.
  void appendFirst(const Plan& plan, std::uint32_t rule, std::uint32_t id) {
    if (plan.prefix != kNone) appendLiteral(rule, 0, plan.prefixLength, plan.prefix);
    pieces_.appendItem(id);
    appendLiteral(rule, plan.positions[0]);
  }

  // The terminals after a position. Packed pieces take them a code at a
  // time (cheaper than a stored piece); general ones as the stored literal,
  // which can be part of a rope.
  void appendLiteral(std::uint32_t rule, const Position& position) {
    if (position.literal == kNone) return;
    appendLiteral(rule, position.literalBegin, position.literalLength, position.literal);
  }
  void appendLiteral(std::uint32_t rule, std::size_t begin, std::int64_t length,
                     std::uint32_t literal) {
    if constexpr (Pieces::kPacked) {
      const std::vector<Symbol>& rhs = grammar_.rules[rule].rhs;
      for (std::size_t i = begin; i < begin + static_cast<std::size_t>(length); ++i) {
        pieces_.appendCode(rhs[i].id);
      }
    } else {
      pieces_.appendItem(literal);
    }
  }

  // Symbols of a left piece for position j, terminals included.
  std::int64_t leftLength(const Plan& plan, std::size_t j, Ref left) const {
    std::int64_t length = static_cast<std::int64_t>(pieces_.symbols(idOf(left)));
    if (j == 1) length += plan.prefixLength + plan.positions[0].literalLength;
    return length;
  }

  // A finalized left piece (positions 0..j-1) meets the finalized pieces of
  // the nonterminal at position j.
  void asLeft(std::uint32_t planIndex, std::size_t j, Ref left) {
    const Plan& plan = plans_[planIndex];
    const Position& position = plan.positions[j];
    const std::int64_t lengthRoom = maxLen_[plan.lhs] - position.restLength -
                                    position.literalLength - leftLength(plan, j, left);
    const std::int64_t costRoom = maxCost_[plan.lhs] - plan.applyCost - position.restCost -
                                  static_cast<std::int64_t>(costOf(left));
    forEachFinal(position.nonterminal, lengthRoom, costRoom,
                 [&](Ref right) { join(planIndex, j, left, right); });
  }

  // A finalized piece of the nonterminal at position j meets the finalized
  // left pieces (positions 0..j-1).
  void asRight(std::uint32_t planIndex, std::size_t j, Ref right) {
    const Plan& plan = plans_[planIndex];
    const Position& position = plan.positions[j];
    std::int64_t lengthRoom = maxLen_[plan.lhs] - position.restLength - position.literalLength -
                              static_cast<std::int64_t>(pieces_.symbols(idOf(right)));
    const std::int64_t costRoom = maxCost_[plan.lhs] - plan.applyCost - position.restCost -
                                  static_cast<std::int64_t>(costOf(right));
    std::uint32_t lefts = plan.positions[j - 1].node;
    if (j == 1) {
      lefts = plan.positions[0].nonterminal;
      lengthRoom -= plan.prefixLength + plan.positions[0].literalLength;
    }
    forEachFinal(lefts, lengthRoom, costRoom, [&](Ref left) {
      // The pair of a tree with itself was made when it was the left one.
      if (j != 1 || left != right) join(planIndex, j, left, right);
    });
  }

  // The candidate of positions 0..j from a left piece and a right piece.
  void join(std::uint32_t planIndex, std::size_t j, Ref left, Ref right) {
    const Plan& plan = plans_[planIndex];
    const Position& position = plan.positions[j];
    pieces_.clearScratch();
    if (j == 1) {
      appendFirst(plan, planIndex, idOf(left));
    } else {
      pieces_.appendItem(idOf(left));
    }
    pieces_.appendItem(idOf(right));
    appendLiteral(planIndex, position);
    const std::uint64_t cost = std::uint64_t{costOf(left)} + costOf(right);
    if (j + 1 == plan.positions.size()) {
      offer(plan.lhs, cost + plan.applyCost);
    } else {
      offer(position.node, cost);
    }
  }

  Grammar grammar_;
  const RunControl& control_;
  MemoryBudget budget_;
  CostQueue queue_;
  std::shared_ptr<ChainStore> store_;
  Pieces pieces_;
  bool codesSet_ = false;
  std::int64_t maxLength_ = 0;
  std::int64_t maxDepth_ = 0;

  // Per nonterminal; the budgets and lists also per partial node, whose ids
  // follow the nonterminals'.
  std::vector<std::uint64_t> minCost_, minLength_;
  std::vector<std::int64_t> maxCost_, maxLen_;
  std::vector<Plan> plans_;                // one per rule
  std::vector<std::vector<Use>> uses_;     // where each nonterminal occurs
  std::vector<Use> partials_;              // partial node -> its rule and position
  std::vector<unsigned char> recorded_;    // node whose finalized pieces a rule walks
  std::vector<unsigned char> startItems_;  // item ids of the start symbol (packed pieces)
  std::vector<PieceTable> tables_;
  // Finalized items of one node by length (from the shortest on), each list
  // in cost order.
  struct Finals {
    std::size_t shortest = 0;
    std::vector<std::vector<Ref>> byLength;
  };
  std::vector<Finals> finals_;

  static constexpr std::size_t kDeferred = 16;
  Deferred deferred_[kDeferred];
  std::size_t deferredHead_ = 0;
  std::size_t deferredCount_ = 0;

  [[no_unique_address]] std::conditional_t<kTwoBest, SecondBest, NoRecord> second_;

  std::uint64_t ticks_ = 0;
  std::uint64_t found_ = 0;
  std::chrono::steady_clock::time_point lastReport_;
};

// Runs `work` on the engine that suits the grammar's terminals and the length
// limit: packed words when every piece fits one, strings otherwise.
template <Task kTask, class Output, class Work>
Output withEngine(const GrammarState& state, const RunControl& control, std::uint64_t memoryLimit,
                  Work&& work) {
  try {
    Grammar grammar = buildGrammar(state);
    if (control.compactPieces &&
        PackedPieces::fits(grammar.terminalPoints.size(), state.MaxChainLength)) {
      Engine<PackedPieces, kTask> engine(std::move(grammar), state, control, memoryLimit);
      return work(engine);
    }
    Engine<BytePieces, kTask> engine(std::move(grammar), state, control, memoryLimit);
    return work(engine);
  } catch (const std::bad_alloc&) {
    Output output;
    output.status = RunStatus::kOutOfMemory;
    return output;
  }
}

}  // namespace

EngineOutput runEngine(const GrammarState& state, const RunControl& control,
                       std::uint64_t memoryLimit) {
  return withEngine<Task::kList, EngineOutput>(state, control, memoryLimit,
                                               [](auto& engine) { return engine.list(); });
}

AmbiguousPieces ambiguousWithEngine(const GrammarState& state, const RunControl& control,
                                    std::uint64_t memoryLimit) {
  return withEngine<Task::kAmbiguity, AmbiguousPieces>(
      state, control, memoryLimit, [](auto& engine) { return engine.ambiguous(); });
}

}  // namespace chaingen::detail
