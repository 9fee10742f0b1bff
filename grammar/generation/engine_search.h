// The search: least-steps computation of the pieces each nonterminal
// derives, within the length and step limits, cheapest first; see engine.h
// for why this equals the literal search. Internal to the generation room.
//
// Its self-contained parts live in files of their own: `CostQueue` (items
// waiting, by cost; cost_queue.h), `PieceTable` (the distinct pieces of one
// node; piece_table.h), `FinalLists` (the finalized items a rule walks;
// final_lists.h), `RulePlans` (the rules split into positions, and
// each node's limits; rule_plans.h) and the `MemoryBudget`
// (run_control.h). `Engine` is the loop over them, a template over the
// piece representation (pieces.h) and over the task: listing, or the two
// cheapest trees of every item (2-best), which keeps a second cost an item.
// What each task makes of the finished search is in engine_listing.cpp and
// engine_two_best.cpp, which instantiate the engine for their task; the
// choice of engine and the entry points are in engine.cpp.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

#include "grammar/core/run_control.h"
#include "grammar/generation/cost_queue.h"
#include "grammar/generation/engine.h"
#include "grammar/generation/final_lists.h"
#include "grammar/generation/large_array.h"
#include "grammar/generation/piece_table.h"
#include "grammar/generation/pieces.h"
#include "grammar/generation/rule_plans.h"

namespace chaingen::detail {

// What a run of the engine is for.
enum class Task {
  kList,       // every chain's least cost
  kAmbiguity,  // every chain's two cheapest distinct trees (2-best)
};

// What a 2-best run keeps besides the least costs: the cost of each item's
// second-cheapest distinct tree, and how many of its two trees are final.
// (Both are final at once when they cost the same; see engine.h.)
struct SecondBest {
  struct Item {
    std::uint32_t cost = kNone;
    unsigned char final = 0;
  };
  std::vector<Item> items;  // both in one place: a look-up reads one line
};
struct NoSecondBest {};
struct NoTrees {
  constexpr NoTrees() = default;
  constexpr explicit NoTrees(unsigned char) {}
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

  // The sorted list; with `countOnly`, only its size when that needs no
  // list (the empty piece, listed under the empty symbol's text, may equal a
  // listed chain, and only the list tells). In engine_listing.cpp.
  EngineOutput list(bool countOnly);

  // The start symbol's items whose second-cheapest tree is within the
  // limits: how many, and the first `most` in list order. In
  // engine_two_best.cpp.
  AmbiguousPieces ambiguous(std::size_t most);

 private:
  // Packed pieces: their words are all the list needs.
  void listPacked(std::size_t listed);
  // Pieces in the arena: their ids, sorted by their bytes.
  void listBytes(std::size_t listed, std::vector<std::uint32_t>& ids);

  // Packed pieces: the start symbol's items are marked in id order, and
  // words order the pieces of one length as their texts do, so the first
  // `most` are picked from the words and only they are turned into text.
  void firstPacked(std::size_t most, AmbiguousPieces& output);
  // Pieces in the arena: all of them as text, then the first `most`.
  void firstBytes(std::size_t most, AmbiguousPieces& output);
  // Adds the ambiguous item `id` to `output`, with its text.
  void addAmbiguous(std::uint32_t id, AmbiguousPieces& output);

  // Item ids are 32 bits; one id is kept free.
  static constexpr std::size_t kMaxItems = 0xFFFFFFFEu;

  // A candidate waiting for its table lookup; see `offer`.
  struct Deferred {
    std::uint32_t node = 0;
    std::uint32_t hash = 0;
    std::uint64_t cost = 0;
    typename Pieces::Candidate piece{};
    // 2-best: the candidate's trees at its cost, 1 or 2 (two or more).
    [[no_unique_address]] std::conditional_t<kTwoBest, unsigned char, NoTrees> trees{};
  };

  // The cheapest-first loop: every item is finalized at its least cost, and
  // then combined into the candidates it is part of.
  void search() {
    setUpCodes();
    rules_.plan(
        grammar_, maxLength_, maxDepth_, !kTwoBest,
        [this](const Symbol* symbols, std::size_t count) { return literal(symbols, count); });
    tables_.clear();
    tables_.resize(rules_.nodes());
    finals_.assign(rules_.nodes(), {});
    lastReport_ = std::chrono::steady_clock::now();
    seed();
    flushOffers();
    while (!queue_.empty()) {
      queue_.popCheapest([&](std::uint64_t cost, const CostQueue::Entry& entry) {
        // Entries whose item got cheaper since are stale.
        if constexpr (kTwoBest) {
          SecondBest::Item& item = second_.items[entry.id];
          if (item.final == 0 && pieces_.cost(entry.id) == cost) {
            // Every tree of this cost is known by now (a candidate costs
            // more than its parts): a second one as cheap is final too.
            const bool both = item.cost == cost;
            item.final = both ? 2 : 1;
            finalize(entry.node, both ? twoTreesOf(entry.id) : refOf(entry.id, 0));
          } else if (item.final == 1 && item.cost == cost) {
            item.final = 2;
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

  // The rules without nonterminals give the first candidates.
  void seed() {
    for (std::uint32_t r = 0; r < grammar_.rules.size(); ++r) {
      if (!rules_.plans[r].positions.empty()) continue;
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
    if (cost > static_cast<std::uint64_t>(rules_.maxCost[node])) return;
    if (rules_.distinct[node]) {
      storeDistinct(node, cost);
      return;
    }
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
    if constexpr (kTwoBest) entry.trees = offerTrees_;
  }

  // A candidate of a node whose candidates are all distinct (see
  // `markDistinct`): new, at the cost of its only tree, so no lookup.
  void storeDistinct(std::uint32_t node, std::uint64_t cost) {
    pieces_.copyScratch(distinctPiece_);
    if constexpr (Pieces::kPacked) {
      if (node == grammar_.start && dead(node, cost, pieces_.symbolsOf(distinctPiece_))) {
        // A packed piece that is only listed needs no item: its word goes
        // straight into the list.
        if (listedKeys_.empty()) {
          listedKeys_ = LargeArray<std::uint64_t>::reserved(
              std::min<std::uint64_t>(budget_.limit() / sizeof(std::uint64_t) + 1, kMaxItems));
        }
        if (listedCount_ >= listedKeys_.size()) throw OutOfBudget{};
        budget_.charge(sizeof(std::uint64_t));
        listedKeys_[listedCount_++] = distinctPiece_;
        ++startStored_;
        ++found_;
        if (distinctPiece_ == 0) emptyListed_ = true;
        return;
      }
    }
    if (pieces_.size() >= kMaxItems) throw OutOfBudget{};
    const auto id = static_cast<std::uint32_t>(pieces_.size());
    budget_.charge(pieces_.add(distinctPiece_, static_cast<std::uint32_t>(cost)));
    if (node == grammar_.start) ++startStored_;
    if (dead(node, cost, pieces_.symbols(id))) {
      // Too dear or too long to be part of any candidate: its only use is to
      // be listed, and its cost is final already, so it skips the queue.
      if (node == grammar_.start) listStart(id);
      return;
    }
    queue_.push(node, id, cost);
  }

  // Whether a piece of `node` is too dear or too long to be part of any
  // rule's candidate.
  bool dead(std::uint32_t node, std::uint64_t cost, std::uint64_t symbols) const {
    return static_cast<std::int64_t>(cost) > rules_.liveCost[node] ||
           static_cast<std::int64_t>(symbols) > rules_.liveLength[node];
  }

  // A finalized item of the start symbol (its first tree in a 2-best run).
  void listStart(std::uint32_t id) {
    ++found_;
    if (pieces_.symbols(id) == 0) emptyListed_ = true;
    if (Pieces::kPacked || rules_.distinct[grammar_.start]) {
      if (startItems_.size() <= id)
        startItems_.resize(std::max<std::size_t>(id + 1, 2 * startItems_.size()));
      startItems_[id] = true;
    }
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
        second_.items.resize(id + 1);
        budget_.charge(sizeof(SecondBest::Item));
        if (candidate.trees == 2) second_.items[id].cost = cost;
      }
      queue_.push(candidate.node, id, cost);
    } else if constexpr (kTwoBest) {
      // Each candidate is one tree, or two of the same cost, that no other
      // candidate is: the two cheapest are kept.
      const std::uint32_t id = *known;
      SecondBest::Item& item = second_.items[id];
      if (item.final == 0 && cost < pieces_.cost(id)) {
        // The best so far becomes the second; its queue entry serves it.
        item.cost = candidate.trees == 2 ? cost : pieces_.cost(id);
        pieces_.setCost(id, cost);
        queue_.push(candidate.node, id, cost);
      } else if (item.final < 2 && cost < item.cost) {
        // The first tree's own queue entry serves a second one as cheap.
        item.cost = cost;
        if (item.final == 1 || cost != pieces_.cost(id)) queue_.push(candidate.node, id, cost);
      }
    } else if (cost < pieces_.cost(*known)) {
      pieces_.setCost(*known, cost);
      queue_.push(candidate.node, *known, cost);
    }
  }

  // A finalized tree of an item: its id, and in 2-best runs which of its
  // two trees (bit 0: the second), or both when they cost the same (bit 1).
  using Ref = std::conditional_t<kTwoBest, std::uint64_t, std::uint32_t>;
  static constexpr Ref kSecondTree = 1;
  static constexpr Ref kTwoTrees = 2;
  static Ref refOf(std::uint32_t id, unsigned tree) {
    if constexpr (kTwoBest) {
      return (Ref{id} << 2) | tree;
    } else {
      return id;
    }
  }
  static Ref twoTreesOf(std::uint32_t id) requires kTwoBest { return (Ref{id} << 2) | kTwoTrees; }
  static std::uint32_t idOf(Ref ref) {
    if constexpr (kTwoBest) {
      return static_cast<std::uint32_t>(ref >> 2);
    } else {
      return ref;
    }
  }
  std::uint32_t costOf(Ref ref) const {
    if constexpr (kTwoBest) {
      if ((ref & kSecondTree) != 0) return second_.items[idOf(ref)].cost;
    }
    return pieces_.cost(idOf(ref));
  }
  // 2-best: the trees a ref stands for, 1 or 2.
  static unsigned char treesOf(Ref ref) requires kTwoBest { return (ref & kTwoTrees) != 0 ? 2 : 1; }

  // The item's cost is final: list it, then combine it with the finalized
  // pieces next to it in every rule where it occurs. Each pair is combined
  // once, when the second of the two is finalized.
  void finalize(std::uint32_t node, Ref ref) {
    tick();
    const std::uint32_t id = idOf(ref);
    if constexpr (kTwoBest) {
      if (node == grammar_.start && (ref & kSecondTree) == 0) listStart(id);
    } else if (node == grammar_.start) {
      listStart(id);
    }
    if (rules_.recorded[node]) record(node, ref);
    if (node >= grammar_.nonterminalCount) {
      const Use& partial = rules_.partials[node - grammar_.nonterminalCount];
      asLeft(partial.plan, partial.position + 1, ref);
      return;
    }
    for (const Use& use : rules_.uses[node]) {
      const Plan& plan = rules_.plans[use.plan];
      if (plan.positions.size() == 1) {
        // The piece with the rule's terminals around it.
        pieces_.clearScratch();
        appendFirst(plan, use.plan, id);
        if (static_cast<std::int64_t>(pieces_.symbols(id)) + plan.prefixLength +
                plan.positions[0].literalLength <=
            rules_.maxLength[plan.lhs]) {
          if constexpr (kTwoBest) offerTrees_ = treesOf(ref);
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
    budget_.charge(finals_[node].add(pieces_.symbols(idOf(ref)), ref));
  }

  // Calls visit(ref) for each finalized piece of `node` with at most
  // `lengthRoom` symbols and `costRoom` steps.
  template <class Visit>
  void forEachFinal(std::uint32_t node, std::int64_t lengthRoom, std::int64_t costRoom,
                    Visit&& visit) {
    finals_[node].forEach(
        lengthRoom, costRoom, [this](Ref ref) { return costOf(ref); }, visit);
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
    const Plan& plan = rules_.plans[planIndex];
    const Position& position = plan.positions[j];
    const std::int64_t lengthRoom = rules_.maxLength[plan.lhs] - position.restLength -
                                    position.literalLength - leftLength(plan, j, left);
    const std::int64_t costRoom = rules_.maxCost[plan.lhs] - plan.applyCost - position.restCost -
                                  static_cast<std::int64_t>(costOf(left));
    forEachFinal(position.nonterminal, lengthRoom, costRoom,
                 [&](Ref right) { join(planIndex, j, left, right); });
  }

  // A finalized piece of the nonterminal at position j meets the finalized
  // left pieces (positions 0..j-1).
  void asRight(std::uint32_t planIndex, std::size_t j, Ref right) {
    const Plan& plan = rules_.plans[planIndex];
    const Position& position = plan.positions[j];
    std::int64_t lengthRoom = rules_.maxLength[plan.lhs] - position.restLength -
                              position.literalLength -
                              static_cast<std::int64_t>(pieces_.symbols(idOf(right)));
    const std::int64_t costRoom = rules_.maxCost[plan.lhs] - plan.applyCost - position.restCost -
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
    if constexpr (kTwoBest) {
      // A second tree is joined only with a lone first tree: with another
      // second tree, or with two trees of one cost, the first tree in its
      // place makes two trees as cheap (engine.h).
      const auto dominated = [](Ref second, Ref other) {
        return (second & kSecondTree) != 0 && (other & (kSecondTree | kTwoTrees)) != 0;
      };
      if (dominated(left, right) || dominated(right, left)) return;
      offerTrees_ = treesOf(left) * treesOf(right) > 1 ? 2 : 1;
    }
    const Plan& plan = rules_.plans[planIndex];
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

  RulePlans rules_;               // the rules as the search combines them, and each node's limits
  std::vector<bool> startItems_;  // item ids of the start symbol (packed or distinct)
  std::size_t startStored_ = 0;
  bool emptyListed_ =
      false;  // the start symbol derives the empty piece   // items of a distinct start symbol
  typename Pieces::Candidate distinctPiece_{};
  // Packed words of the start symbol listed during the search, with no item
  // (`storeDistinct`); pages are taken as they are written.
  LargeArray<std::uint64_t> listedKeys_;
  std::size_t listedCount_ = 0;
  std::vector<PieceTable> tables_;
  std::vector<FinalLists<Ref>> finals_;

  static constexpr std::size_t kDeferred = 16;
  Deferred deferred_[kDeferred];
  std::size_t deferredHead_ = 0;
  std::size_t deferredCount_ = 0;

  [[no_unique_address]] std::conditional_t<kTwoBest, SecondBest, NoSecondBest> second_;
  // 2-best: the trees of the candidate `offer` is given (see `Deferred`).
  [[no_unique_address]] std::conditional_t<kTwoBest, unsigned char, NoTrees> offerTrees_{1};

  std::uint64_t ticks_ = 0;
  std::uint64_t found_ = 0;
  std::chrono::steady_clock::time_point lastReport_;
};

extern template class Engine<PackedPieces, Task::kList>;
extern template class Engine<BytePieces, Task::kList>;
extern template class Engine<PackedPieces, Task::kAmbiguity>;
extern template class Engine<BytePieces, Task::kAmbiguity>;

}  // namespace chaingen::detail
