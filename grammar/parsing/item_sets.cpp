// Item sets built breadth-first. A closure with lookaheads gives every rule
// of a nonterminal B the same lookahead set la[B], so it is computed per
// nonterminal: la[B] takes FIRST of what follows B in an item, and that
// item's own lookaheads when what follows can vanish, until nothing grows.
// An item exists only with a lookahead: B's items whose la[B] stays empty
// (B stands before a symbol that derives no form starting with a terminal,
// as Z in Z → ZZ with no other rule of Z) are not made, nor anything from
// them. The live LR(0) collection, on which the LALR(1) lookaheads are
// computed, leaves out the same items, so its states are the cores of the
// canonical LR(1) states.
#include "grammar/parsing/item_sets.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <deque>
#include <unordered_map>

namespace chaingen {

// The binary search relies on the transitions being sorted by symbol, as Builder::expand leaves
// them. kNoSymbol means that the state has no move on the symbol.
std::uint32_t LrAutomaton::target(std::uint32_t state, std::uint32_t symbol) const {
  const auto& moves = states[state].transitions;
  const auto found = std::lower_bound(moves.begin(), moves.end(), symbol,
                                      [](const std::pair<std::uint32_t, std::uint32_t>& move,
                                         std::uint32_t s) { return move.first < s; });
  return found != moves.end() && found->first == symbol ? found->second : kNoSymbol;
}

namespace item_sets {

class Builder {
 public:
  Builder(const ParsingGrammar& pg, const FirstFollow& ff, bool lookaheads, bool liveOnly)
      : pg_(pg),
        lookaheads_(lookaheads),
        liveOnly_(liveOnly),
        words_((pg.columnCount() + 63) / 64) {
    const std::size_t items = pg.itemRule.size();
    reachedAt_.assign(pg.nonterminalCount, 0);
    queued_.assign(pg.nonterminalCount, false);
    bucketAt_.assign(pg.symbolCount(), 0);
    buckets_.resize(pg.symbolCount());
    if (lookaheads_ || liveOnly_) {
      restFirst_.assign(items, TerminalSet());
      restNullable_.assign(items, false);
      la_.assign(pg.nonterminalCount, TerminalSet(pg.columnCount()));
      for (std::size_t i = 0; i < items; ++i) {
        if (pg.itemSymbol[i] == kNoSymbol || pg.isTerminal(pg.itemSymbol[i])) continue;
        const std::uint32_t rule = pg.itemRule[i];
        const std::vector<std::uint32_t>& right = pg.rules[rule].right;
        bool nullable = false;
        restFirst_[i] = ff.firstOf(
            pg, std::span(right).subspan(pg.itemDot(static_cast<std::uint32_t>(i)) + 1), &nullable);
        restNullable_[i] = nullable;
      }
    }
  }

  // The closure of `state`: fills `order_` with the nonterminals reached, in
  // the order reached, and la_ with their lookaheads.
  void close(const LrState& state) {
    ++stamp_;
    order_.clear();
    for (std::size_t k = 0; k < state.kernel.size(); ++k) {
      const std::uint32_t item = state.kernel[k];
      const std::uint32_t symbol = pg_.itemSymbol[item];
      if (symbol == kNoSymbol || pg_.isTerminal(symbol)) continue;
      const std::uint32_t b = pg_.nonterminalOf(symbol);
      if (blind(item)) continue;
      reach(b);
      if (lookaheads_) {
        la_[b].unite(restFirst_[item]);
        if (restNullable_[item]) la_[b].unite(state.lookaheads[k]);
      }
    }
    if (!lookaheads_) {
      for (std::size_t j = 0; j < order_.size(); ++j) {
        for (const std::uint32_t r : pg_.rulesOf[order_[j]]) {
          const std::uint32_t item = pg_.ruleStart[r];
          const std::uint32_t symbol = pg_.itemSymbol[item];
          if (symbol != kNoSymbol && !pg_.isTerminal(symbol) && !blind(item)) {
            reach(pg_.nonterminalOf(symbol));
          }
        }
      }
      return;
    }
    // With lookaheads: a worklist that starts with the reached nonterminals in
    // order and takes a nonterminal again whenever its set grows.
    std::deque<std::uint32_t> work(order_.begin(), order_.end());
    for (const std::uint32_t b : order_) queued_[b] = true;
    while (!work.empty()) {
      const std::uint32_t b = work.front();
      work.pop_front();
      queued_[b] = false;
      if (la_[b].empty()) continue;  // no item of b has a lookahead (yet)
      for (const std::uint32_t r : pg_.rulesOf[b]) {
        const std::uint32_t item = pg_.ruleStart[r];
        const std::uint32_t symbol = pg_.itemSymbol[item];
        if (symbol == kNoSymbol || pg_.isTerminal(symbol)) continue;
        const std::uint32_t c = pg_.nonterminalOf(symbol);
        const bool fresh = reachedAt_[c] != stamp_;
        if (fresh) reach(c);
        bool grew = la_[c].unite(restFirst_[item]);
        if (restNullable_[item] && c != b) grew |= la_[c].unite(la_[b]);
        if ((fresh || grew) && !queued_[c]) {
          queued_[c] = true;
          work.push_back(c);
        }
      }
    }
  }

  // `states` is both the result and the breadth-first queue: expand() appends new states at the
  // end, and the loop runs until it has caught up. When stopped early, the automaton is returned
  // as far as it was built, with `status` saying why.
  LrAutomaton run(const RunControl& control) {
    LrAutomaton automaton;
    automaton.canonical = lookaheads_;
    LrState first;
    // State 0 starts from the first item of rule 0, with end of input as its only lookahead.
    first.kernel = {pg_.ruleStart[0]};
    if (lookaheads_) {
      first.lookaheads.emplace_back(pg_.columnCount());
      first.lookaheads.back().insert(pg_.endColumn());
    }
    insert(automaton, std::move(first));
    const std::uint64_t budget = memoryLimitOf(control);
    auto lastProgress = std::chrono::steady_clock::now();
    for (std::uint32_t s = 0; s < automaton.states.size(); ++s) {
      // The stop flag, the memory estimate and the progress are looked at once in 64 states, so
      // the estimate can pass the budget somewhat before the build stops.
      if ((s & 63) == 0) {
        if (control.stop != nullptr && control.stop->load(std::memory_order_relaxed)) {
          automaton.status = RunStatus::kCancelled;
          return automaton;
        }
        if (bytes_ > budget) {
          automaton.status = RunStatus::kOutOfMemory;
          return automaton;
        }
        if (control.progress) {
          const auto now = std::chrono::steady_clock::now();
          if (now - lastProgress > std::chrono::milliseconds(100)) {
            control.progress(s);
            lastProgress = now;
          }
        }
      }
      expand(automaton, s);
    }
    return automaton;
  }

  std::vector<ClosureItem> closureOf(const LrState& state) {
    close(state);
    std::vector<ClosureItem> items;
    for (std::size_t k = 0; k < state.kernel.size(); ++k) {
      items.push_back(
          ClosureItem{state.kernel[k], lookaheads_ ? state.lookaheads[k] : TerminalSet()});
    }
    for (const std::uint32_t b : order_) {
      if (!present(b)) continue;
      for (const std::uint32_t r : pg_.rulesOf[b]) {
        items.push_back(ClosureItem{pg_.ruleStart[r], lookaheads_ ? la_[b] : TerminalSet()});
      }
    }
    return items;
  }

 private:
  struct Move {
    std::uint32_t item;    // the item after the move
    std::uint32_t source;  // lookaheads: kernel index, or kFromClosure + nonterminal
  };
  // The top bit tells the two kinds of source apart: nonterminal 5 is stored as 0x80000005, kernel
  // index 5 as 5. Both numbers must therefore stay below 2^31.
  static constexpr std::uint32_t kFromClosure = 0x80000000u;

  // An item A → α·Bβ whose β derives no form that starts with a terminal and
  // cannot vanish: no lookahead can follow B there, so B's items are not
  // made from it (LR(1) and the live LR(0) items; plain LR(0) makes them).
  bool blind(std::uint32_t item) const {
    return liveOnly_ && restFirst_[item].empty() && !restNullable_[item];
  }
  // Whether the closure's items of b exist: with lookaheads, only with some.
  bool present(std::uint32_t b) const { return !lookaheads_ || !la_[b].empty(); }

  // Adds `b` to the closure once; on later calls within the same closure its lookaheads are left
  // as they are.
  void reach(std::uint32_t b) {
    if (reachedAt_[b] == stamp_) return;
    reachedAt_[b] = stamp_;
    order_.push_back(b);
    if (lookaheads_) la_[b].clear();
  }

  void addMove(std::uint32_t item, std::uint32_t source) {
    const std::uint32_t symbol = pg_.itemSymbol[item];
    // A finished item has no symbol after its dot, so it makes no move.
    if (symbol == kNoSymbol) return;
    // A bucket is emptied when its symbol first turns up in this state, so symbols that do not
    // occur cost nothing.
    if (bucketAt_[symbol] != stamp_) {
      bucketAt_[symbol] = stamp_;
      buckets_[symbol].clear();
      symbols_.push_back(symbol);
    }
    // The items of a rule are numbered in a row, so moving the dot over one symbol is adding 1.
    buckets_[symbol].push_back(Move{item + 1, source});
  }

  void expand(LrAutomaton& automaton, std::uint32_t s) {
    close(automaton.states[s]);
    symbols_.clear();
    std::vector<std::uint32_t> reduce;
    std::vector<TerminalSet> reduceLookaheads;
    {
      const LrState& state = automaton.states[s];
      for (std::uint32_t k = 0; k < state.kernel.size(); ++k) {
        const std::uint32_t item = state.kernel[k];
        if (pg_.itemSymbol[item] == kNoSymbol) {
          reduce.push_back(pg_.itemRule[item]);
          if (lookaheads_) reduceLookaheads.push_back(state.lookaheads[k]);
        }
        addMove(item, k);
      }
    }
    for (const std::uint32_t b : order_) {
      if (!present(b)) continue;
      for (const std::uint32_t r : pg_.rulesOf[b]) {
        const std::uint32_t item = pg_.ruleStart[r];
        if (pg_.itemSymbol[item] == kNoSymbol) {
          reduce.push_back(r);
          if (lookaheads_) reduceLookaheads.push_back(la_[b]);
        }
        addMove(item, kFromClosure | b);
      }
    }
    if (lookaheads_) {
      std::vector<std::size_t> order(reduce.size());
      for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
      std::sort(order.begin(), order.end(),
                [&reduce](std::size_t x, std::size_t y) { return reduce[x] < reduce[y]; });
      std::vector<std::uint32_t> sortedRules;
      std::vector<TerminalSet> sortedSets;
      for (const std::size_t k : order) {
        sortedRules.push_back(reduce[k]);
        sortedSets.push_back(std::move(reduceLookaheads[k]));
      }
      reduce = std::move(sortedRules);
      reduceLookaheads = std::move(sortedSets);
    } else {
      std::sort(reduce.begin(), reduce.end());
    }
    std::vector<std::pair<std::uint32_t, std::uint32_t>> transitions;
    for (const std::uint32_t symbol : symbols_) {
      std::vector<Move>& moves = buckets_[symbol];
      std::sort(moves.begin(), moves.end(),
                [](const Move& x, const Move& y) { return x.item < y.item; });
      LrState next;
      next.symbol = symbol;
      next.parent = s;
      for (const Move& move : moves) {
        next.kernel.push_back(move.item);
        if (!lookaheads_) continue;
        next.lookaheads.push_back((move.source & kFromClosure) != 0
                                      ? la_[move.source & ~kFromClosure]
                                      : automaton.states[s].lookaheads[move.source]);
      }
      transitions.emplace_back(symbol, insert(automaton, std::move(next)));
    }
    std::sort(transitions.begin(), transitions.end());
    LrState& state = automaton.states[s];
    bytes_ += transitions.size() * 8 + reduce.size() * (4 + 8 * words_ + 32);
    state.transitions = std::move(transitions);
    state.reduceRules = std::move(reduce);
    state.reduceLookaheads = std::move(reduceLookaheads);
  }

  // Covers the kernel and its lookaheads, the two parts that insert() compares. Equal hashes only
  // select candidates.
  std::uint64_t hashOf(const LrState& state) const {
    std::uint64_t h = 0x9E3779B97F4A7C15ull;
    auto mix = [&h](std::uint64_t v) { h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2); };
    for (const std::uint32_t item : state.kernel) mix(item);
    for (const TerminalSet& set : state.lookaheads) {
      for (const std::uint64_t word : set.words()) mix(word);
    }
    return h;
  }

  // The state with this kernel: an existing one, or a new one at the end.
  std::uint32_t insert(LrAutomaton& automaton, LrState&& state) {
    const std::uint64_t h = hashOf(state);
    auto [slot, added] = byHash_.try_emplace(h, kNoSymbol);
    // States with the same hash form a linked list that starts in `byHash_` and goes on through
    // `sameHash_`. Each is compared in full, so a collision cannot merge different states.
    for (std::uint32_t id = slot->second; id != kNoSymbol; id = sameHash_[id]) {
      const LrState& other = automaton.states[id];
      if (other.kernel == state.kernel && other.lookaheads == state.lookaheads) return id;
    }
    const auto id = static_cast<std::uint32_t>(automaton.states.size());
    // The new state becomes the head of its list. If states 4 and 9 share a hash, `byHash_` holds
    // 9, `sameHash_[9]` is 4 and `sameHash_[4]` is kNoSymbol. One entry is added per state, so the
    // state's number is its index.
    sameHash_.push_back(slot->second);
    slot->second = id;
    bytes_ +=
        sizeof(LrState) + 48 + state.kernel.size() * (4 + (lookaheads_ ? 8 * words_ + 32 : 0));
    automaton.states.push_back(std::move(state));
    return id;
  }

  const ParsingGrammar& pg_;
  bool lookaheads_;
  bool liveOnly_;  // items only where a lookahead can follow, as LR(1) has them
  std::size_t words_;
  std::vector<TerminalSet> restFirst_;  // by item before a nonterminal: FIRST of what follows it
  std::vector<bool> restNullable_;
  std::vector<TerminalSet> la_;  // by nonterminal, in the current closure
  std::vector<std::uint32_t> reachedAt_;
  std::vector<bool> queued_;
  std::vector<std::uint32_t> order_;
  std::uint32_t stamp_ = 0;
  std::vector<std::uint32_t> bucketAt_;
  std::vector<std::vector<Move>> buckets_;
  std::vector<std::uint32_t> symbols_;
  std::unordered_map<std::uint64_t, std::uint32_t> byHash_;
  std::vector<std::uint32_t> sameHash_;
  std::uint64_t bytes_ = 0;
};

LrAutomaton build(const ParsingGrammar& pg, const FirstFollow& ff, bool lookaheads, bool liveOnly,
                  const RunControl& control) {
  Builder builder(pg, ff, lookaheads, liveOnly || lookaheads);
  LrAutomaton automaton = builder.run(control);
  automaton.liveItems = liveOnly || lookaheads;
  return automaton;
}

std::vector<ClosureItem> closure(const ParsingGrammar& pg, const FirstFollow& ff,
                                 const LrAutomaton& automaton, std::uint32_t state) {
  Builder builder(pg, ff, automaton.canonical, automaton.liveItems);
  return builder.closureOf(automaton.states[state]);
}

}  // namespace item_sets

ClosureReader::ClosureReader(const ParsingGrammar& pg, const FirstFollow& ff,
                             const LrAutomaton& automaton)
    : automaton_(automaton),
      builder_(
          std::make_unique<item_sets::Builder>(pg, ff, automaton.canonical, automaton.liveItems)) {}

// Defined here, where Builder is a complete type, because destroying the owning pointer needs its
// definition.
ClosureReader::~ClosureReader() = default;

// Each call overwrites the builder's working tables, so one reader must not be used from two
// threads at once.
std::vector<ClosureItem> ClosureReader::of(std::uint32_t state) {
  return builder_->closureOf(automaton_.states[state]);
}

}  // namespace chaingen
