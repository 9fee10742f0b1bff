// The search: least-steps computation of the pieces each nonterminal
// derives, within the length and step limits, cheapest first; see engine.h
// for why this equals the literal search.
//
// Its self-contained parts are small classes: `CostQueue` (items waiting, by
// cost), `PieceTable` (the distinct pieces of one nonterminal) and the
// `MemoryBudget` (engine_limits.h). `Engine` is the loop over them, a
// template over the piece representation (pieces.h) and over whether it
// records how each piece was made (only the derivation of one chain does).
#include "grammar/engine.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <optional>
#include <type_traits>
#include <unordered_map>

#include "grammar/engine_limits.h"
#include "grammar/large_array.h"
#include "grammar/pieces.h"
#include "grammar/radix_sort.h"

namespace chaingen::detail {
namespace {

constexpr std::uint64_t kInfinite = std::uint64_t{1} << 62;

std::uint64_t addSaturating(std::uint64_t a, std::uint64_t b) {
  return (a >= kInfinite || b >= kInfinite || a + b >= kInfinite) ? kInfinite : a + b;
}

// Items waiting to be finalized, by cost: one bucket of (nonterminal, id)
// entries per cost, taken cheapest first. Buckets are made of blocks that
// are reused from bucket to bucket.
class CostQueue {
 public:
  struct Entry {
    std::uint32_t nonterminal;
    std::uint32_t id;
  };

  explicit CostQueue(MemoryBudget& budget) : budget_(budget) {}

  bool empty() const { return buckets_.empty(); }

  void push(std::uint32_t nonterminal, std::uint32_t id, std::uint64_t cost) {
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
    bucket.blocks.back()[bucket.lastSize++] = {nonterminal, id};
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

// The distinct pieces of one nonterminal: open addressing over slots of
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
  bool isOpen() const { return !slots_.empty(); }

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

// What a run that parses one chain keeps besides the costs: the chain, and
// how each piece was made at its least cost. Listing runs keep none of it.
template <class Pieces>
struct TreeRecord {
  struct Made {
    std::uint32_t rule = 0;               // the rule applied at the top
    std::vector<std::uint32_t> children;  // its nonterminals' pieces
  };
  typename Pieces::Candidate target{};
  std::unordered_map<std::uint32_t, Made> best;
  Made current;  // how the candidate being offered is made
};

template <PieceRepresentation Pieces, bool kParse>
class Engine {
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

  // A least-steps parse tree of `chain` (a terminal chain, as code points),
  // or none when the limits allow none. Only pieces of the chain itself are
  // computed.
  ParseTree parse(const std::u32string& chain) requires kParse {
    ParseTree tree;
    if (static_cast<std::int64_t>(chain.size()) > maxLength_) return tree;
    setUpCodes();
    pieces_.clearScratch();
    for (char32_t symbol : chain) {
      const auto& points = grammar_.terminalPoints;
      const auto found = std::lower_bound(points.begin(), points.end(), symbol);
      if (found == points.end() || *found != symbol) return tree;  // not a terminal
      pieces_.appendCode(static_cast<std::uint32_t>(found - points.begin()));
    }
    pieces_.copyScratch(record_.target);
    try {
      search();
    } catch (const OutOfBudget&) {
      tree.status = RunStatus::kOutOfMemory;
      return tree;
    } catch (const Stopped&) {
      tree.status = RunStatus::kCancelled;
      return tree;
    }
    const std::optional<std::uint32_t> root = find(grammar_.start, record_.target);
    if (!root) return tree;
    // Items to nodes, breadth first (no recursion).
    std::vector<std::uint32_t> items{*root};
    for (std::size_t next = 0; next < items.size(); ++next) {
      const auto& made = record_.best.at(items[next]);
      ParseTree::Node node{made.rule, {}};
      for (std::uint32_t child : made.children) {
        node.children.push_back(static_cast<std::uint32_t>(items.size()));
        items.push_back(child);
      }
      tree.nodes.push_back(std::move(node));
    }
    tree.found = true;
    tree.grammar = std::move(grammar_);
    return tree;
  }

 private:
  // Item ids are 32 bits; one id is kept free.
  static constexpr std::size_t kMaxItems = 0xFFFFFFFEu;

  struct Occurrence {
    std::uint32_t rule;
    std::uint32_t position;
  };

  // A candidate waiting for its table lookup; see `offer`.
  struct Deferred {
    std::uint32_t nonterminal = 0;
    std::uint32_t hash = 0;
    std::uint64_t cost = 0;
    typename Pieces::Candidate piece{};
    [[no_unique_address]] std::conditional_t<kParse, typename TreeRecord<Pieces>::Made, NoRecord>
        made;
  };

  struct Frame {
    std::int64_t length;  // symbols before this position
    std::int64_t cost;    // steps before this position
    std::size_t mark;     // scratch size before this position
    std::size_t cursorLength;
    std::size_t cursorIndex;
  };

  // The cheapest-first loop: every item is finalized at its least cost, and
  // then combined into the candidates it is part of.
  void search() {
    setUpCodes();
    computeLowerBounds();
    computeBudgets();
    selectRules();
    lastReport_ = std::chrono::steady_clock::now();
    seed();
    flushOffers();
    while (!queue_.empty()) {
      queue_.popCheapest([&](std::uint64_t cost, const CostQueue::Entry& entry) {
        // Entries whose item got cheaper since are stale.
        if (pieces_.cost(entry.id) == cost) finalize(entry.nonterminal, entry.id);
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

  std::optional<std::uint32_t> find(std::uint32_t nonterminal,
                                    const typename Pieces::Candidate& piece) const {
    const PieceTable& table = tables_[nonterminal];
    if (!table.isOpen()) return std::nullopt;
    std::size_t slot = 0;
    return table.find(
        Pieces::hash(piece), [&](std::uint32_t id) { return pieces_.equals(id, piece); }, slot);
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

  void selectRules() {
    std::vector<Rule> usable;
    for (Rule& rule : grammar_.rules) {
      if (ruleFits(rule)) usable.push_back(std::move(rule));
    }
    grammar_.rules = std::move(usable);
    occurrences_.assign(grammar_.nonterminalCount, {});
    for (std::uint32_t r = 0; r < grammar_.rules.size(); ++r) {
      const Rule& rule = grammar_.rules[r];
      for (std::uint32_t p = 0; p < rule.rhs.size(); ++p) {
        if (rule.rhs[p].nonterminal) occurrences_[rule.rhs[p].id].push_back({r, p});
      }
    }
    // Finalized pieces are looked up only at positions that a rule walks,
    // i.e. nonterminals sharing a rule with another nonterminal.
    enumerated_.assign(grammar_.nonterminalCount, 0);
    singleNonterminal_.assign(grammar_.rules.size(), 0);
    for (std::size_t r = 0; r < grammar_.rules.size(); ++r) {
      const Rule& rule = grammar_.rules[r];
      const auto nonterminals = std::count_if(rule.rhs.begin(), rule.rhs.end(),
                                              [](const Symbol& s) { return s.nonterminal; });
      singleNonterminal_[r] = nonterminals == 1 ? 1 : 0;
      if (nonterminals < 2) continue;
      for (const Symbol& symbol : rule.rhs) {
        if (symbol.nonterminal) enumerated_[symbol.id] = 1;
      }
    }
    tables_.clear();
    tables_.resize(grammar_.nonterminalCount);
    finals_.assign(grammar_.nonterminalCount, {});
  }

  // The rules without nonterminals give the first candidates.
  void seed() {
    for (std::uint32_t r = 0; r < grammar_.rules.size(); ++r) {
      const Rule& rule = grammar_.rules[r];
      if (std::any_of(rule.rhs.begin(), rule.rhs.end(),
                      [](const Symbol& s) { return s.nonterminal; })) {
        continue;
      }
      if constexpr (kParse) record_.current = {r, {}};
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

  // The scratch piece as a candidate of `nonterminal` with `cost` steps. Its
  // table slot is fetched from memory now and the lookup done a few
  // candidates later, so that the cache misses of several lookups overlap.
  // Candidates only need to be in place before the next batch of costs.
  void offer(std::uint32_t nonterminal, std::uint64_t cost) {
    tick();
    if (cost > static_cast<std::uint64_t>(maxCost_[nonterminal])) return;
    if (deferredCount_ == kDeferred) {
      lookUp(deferred_[deferredHead_]);
      deferredHead_ = (deferredHead_ + 1) % kDeferred;
      --deferredCount_;
    }
    Deferred& entry = deferred_[(deferredHead_ + deferredCount_) % kDeferred];
    pieces_.copyScratch(entry.piece);
    if constexpr (kParse) {
      if (!pieces_.within(record_.target, entry.piece)) return;
      entry.made = record_.current;
    }
    PieceTable& table = tables_[nonterminal];
    table.open(budget_);
    const std::uint32_t hash = Pieces::hash(entry.piece);
    table.prefetch(hash);
    ++deferredCount_;
    entry.nonterminal = nonterminal;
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
    PieceTable& table = tables_[candidate.nonterminal];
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
      if constexpr (kParse) record_.best[id] = candidate.made;
      queue_.push(candidate.nonterminal, id, cost);
    } else if (cost < pieces_.cost(*known)) {
      pieces_.setCost(*known, cost);
      if constexpr (kParse) record_.best[*known] = candidate.made;
      queue_.push(candidate.nonterminal, *known, cost);
    }
  }

  // The item's cost is final: list it, then combine it with every finalized
  // piece in each rule where its nonterminal occurs.
  void finalize(std::uint32_t nonterminal, std::uint32_t id) {
    tick();
    if (nonterminal == grammar_.start) {
      ++found_;
      if constexpr (Pieces::kPacked) {
        if (startItems_.size() <= id)
          startItems_.resize(std::max<std::size_t>(id + 1, 2 * startItems_.size()));
        startItems_[id] = 1;
      }
    }
    if (enumerated_[nonterminal]) record(nonterminal, id);
    for (const Occurrence& occurrence : occurrences_[nonterminal]) {
      combine(occurrence.rule, occurrence.position, nonterminal, id);
    }
  }

  void record(std::uint32_t nonterminal, std::uint32_t id) {
    const std::uint64_t length = pieces_.symbols(id);
    auto& byLength = finals_[nonterminal];
    if (byLength.size() <= length) byLength.resize(length + 1);
    std::vector<std::uint32_t>& list = byLength[length];
    const std::size_t capacity = list.capacity();
    list.push_back(id);
    if (list.capacity() != capacity) {
      budget_.charge((list.capacity() - capacity) * sizeof(std::uint32_t));
    }
  }

  // Every combination of finalized pieces for `rule` that holds the new item
  // at `fixed` and nowhere before it (so each combination is made once, when
  // its last piece is finalized). An explicit stack walks the positions.
  void combine(std::uint32_t ruleIndex, std::uint32_t fixed, std::uint32_t newNonterminal,
               std::uint32_t newId) {
    const Rule& rule = grammar_.rules[ruleIndex];
    const std::size_t k = rule.rhs.size();
    const std::uint64_t newLength = pieces_.symbols(newId);
    const std::uint32_t newCost = pieces_.cost(newId);
    const std::int64_t lengthBudget = maxLen_[rule.lhs];
    const std::int64_t costBudget = maxCost_[rule.lhs] - rule.applyCost;

    if (singleNonterminal_[ruleIndex]) {
      // The new piece with the rule's terminals around it: nothing to walk.
      const std::size_t terminals = k - 1;
      if (static_cast<std::int64_t>(newLength + terminals) > lengthBudget ||
          static_cast<std::int64_t>(newCost) > costBudget) {
        return;
      }
      pieces_.clearScratch();
      for (std::size_t p = 0; p < k; ++p) {
        if (p == fixed) {
          pieces_.appendItem(newId);
        } else {
          pieces_.appendCode(rule.rhs[p].id);
        }
      }
      if constexpr (kParse) record_.current = {ruleIndex, {newId}};
      offer(rule.lhs, std::uint64_t{newCost} + rule.applyCost);
      return;
    }

    // Least length and cost of positions p.. to the end.
    restLength_.assign(k + 1, 0);
    restCost_.assign(k + 1, 0);
    for (std::size_t p = k; p-- > 0;) {
      const Symbol& symbol = rule.rhs[p];
      std::int64_t length = 1;
      std::int64_t cost = 0;
      if (p == fixed) {
        length = static_cast<std::int64_t>(newLength);
        cost = newCost;
      } else if (symbol.nonterminal) {
        length = static_cast<std::int64_t>(minLength_[symbol.id]);
        cost = static_cast<std::int64_t>(minCost_[symbol.id]);
      }
      restLength_[p] = restLength_[p + 1] + length;
      restCost_[p] = restCost_[p + 1] + cost;
    }
    if (restLength_[0] > lengthBudget || restCost_[0] > costBudget) return;

    frames_.resize(k + 1);
    pieces_.clearScratch();
    frames_[0] = {0, 0, 0, 0, 0};
    std::size_t p = 0;
    bool descending = true;
    while (true) {
      if (descending) {
        if (p == k) {
          if constexpr (kParse) recordChildren(ruleIndex, fixed, newId);
          offer(rule.lhs, static_cast<std::uint64_t>(frames_[k].cost) + rule.applyCost);
          descending = false;
          if (p == 0) return;
          --p;
          continue;
        }
        Frame& frame = frames_[p];
        frame.mark = pieces_.scratchMark();
        const Symbol& symbol = rule.rhs[p];
        if (p == fixed || !symbol.nonterminal) {
          std::uint64_t pieceLength = 1;
          std::uint64_t pieceCost = 0;
          if (p == fixed) {
            pieces_.appendItem(newId);
            pieceLength = newLength;
            pieceCost = newCost;
          } else {
            pieces_.appendCode(symbol.id);
          }
          frames_[p + 1].length = frame.length + static_cast<std::int64_t>(pieceLength);
          frames_[p + 1].cost = frame.cost + static_cast<std::int64_t>(pieceCost);
          ++p;
          continue;
        }
        frame.cursorLength = minLength_[symbol.id];
        frame.cursorIndex = 0;
      } else {
        // Back at position p: try its next choice, or go further back.
        Frame& frame = frames_[p];
        pieces_.truncateScratch(frame.mark);
        if (p == fixed || !rule.rhs[p].nonterminal) {
          if (p == 0) return;
          --p;
          continue;
        }
        ++frame.cursorIndex;
      }
      Frame& frame = frames_[p];
      const std::uint32_t nonterminal = rule.rhs[p].id;
      const std::int64_t lengthRoom = lengthBudget - frame.length - restLength_[p + 1];
      const std::int64_t costRoom = costBudget - frame.cost - restCost_[p + 1];
      const auto& byLength = finals_[nonterminal];
      bool found = false;
      while (!found && static_cast<std::int64_t>(frame.cursorLength) <= lengthRoom &&
             frame.cursorLength < byLength.size()) {
        const std::vector<std::uint32_t>& list = byLength[frame.cursorLength];
        while (frame.cursorIndex < list.size()) {
          const std::uint32_t id = list[frame.cursorIndex];
          if (static_cast<std::int64_t>(pieces_.cost(id)) > costRoom) break;
          if (p < fixed && nonterminal == newNonterminal && id == newId) {
            ++frame.cursorIndex;
            continue;
          }
          found = true;
          break;
        }
        if (!found) ++frame.cursorLength, frame.cursorIndex = 0;
      }
      if (!found) {
        descending = false;
        if (p == 0) return;
        --p;
        continue;
      }
      const std::uint32_t chosen = byLength[frame.cursorLength][frame.cursorIndex];
      pieces_.appendItem(chosen);
      frames_[p + 1].length = frame.length + static_cast<std::int64_t>(frame.cursorLength);
      frames_[p + 1].cost = frame.cost + pieces_.cost(chosen);
      ++p;
      descending = true;
      tick();
    }
  }

  void recordChildren(std::uint32_t ruleIndex, std::uint32_t fixed,
                      std::uint32_t newId) requires kParse {
    const Rule& rule = grammar_.rules[ruleIndex];
    record_.current.rule = ruleIndex;
    record_.current.children.clear();
    for (std::size_t p = 0; p < rule.rhs.size(); ++p) {
      if (!rule.rhs[p].nonterminal) continue;
      record_.current.children.push_back(
          p == fixed ? newId
                     : finals_[rule.rhs[p].id][frames_[p].cursorLength][frames_[p].cursorIndex]);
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

  std::vector<std::uint64_t> minCost_, minLength_;
  std::vector<std::int64_t> maxCost_, maxLen_;
  std::vector<std::vector<Occurrence>> occurrences_;
  std::vector<unsigned char> enumerated_;         // nonterminal whose finalized pieces a rule walks
  std::vector<unsigned char> singleNonterminal_;  // rule with exactly one nonterminal
  std::vector<unsigned char> startItems_;         // item ids of the start symbol (packed pieces)
  std::vector<PieceTable> tables_;
  // Finalized items per nonterminal and length, in cost order.
  std::vector<std::vector<std::vector<std::uint32_t>>> finals_;

  static constexpr std::size_t kDeferred = 16;
  Deferred deferred_[kDeferred];
  std::size_t deferredHead_ = 0;
  std::size_t deferredCount_ = 0;

  [[no_unique_address]] std::conditional_t<kParse, TreeRecord<Pieces>, NoRecord> record_;

  std::vector<Frame> frames_;
  std::vector<std::int64_t> restLength_, restCost_;

  std::uint64_t ticks_ = 0;
  std::uint64_t found_ = 0;
  std::chrono::steady_clock::time_point lastReport_;
};

// Runs `work` on the engine that suits the grammar's terminals and the length
// limit: packed words when every piece fits one, strings otherwise.
template <bool kParse, class Output, class Work>
Output withEngine(const GrammarState& state, const RunControl& control, std::uint64_t memoryLimit,
                  Work&& work) {
  try {
    Grammar grammar = buildGrammar(state);
    if (control.compactPieces &&
        PackedPieces::fits(grammar.terminalPoints.size(), state.MaxChainLength)) {
      Engine<PackedPieces, kParse> engine(std::move(grammar), state, control, memoryLimit);
      return work(engine);
    }
    Engine<BytePieces, kParse> engine(std::move(grammar), state, control, memoryLimit);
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
  return withEngine<false, EngineOutput>(state, control, memoryLimit,
                                         [](auto& engine) { return engine.list(); });
}

ParseTree parseWithEngine(const GrammarState& state, const std::u32string& chain,
                          const RunControl& control, std::uint64_t memoryLimit) {
  return withEngine<true, ParseTree>(state, control, memoryLimit,
                                     [&](auto& engine) { return engine.parse(chain); });
}

}  // namespace chaingen::detail
