// Prefixes of states: the breadth-first parent path, a cheapest path by
// terminal length, and a cheapest path to a state with a lookahead next.
//
// The parser has state s on top with t next after a chain w exactly when some
// right sentential form γtx (x terminal) has γ leading to s and deriving w.
// The canonical LR(1) states of the rules without unproductive symbols are
// those viable prefixes γ of completable forms, and a state's shifted
// terminals and reduce lookaheads are the t that can follow them; so a
// cheapest path over pairs (LR(1) state, this automaton's state) to a pair
// (q, s) with t among q's next terminals gives γ, spelled out as w.
#include "grammar/parsing/conflict_prefix.h"

#include <algorithm>
#include <functional>
#include <queue>
#include <tuple>
#include <unordered_map>

namespace chaingen {
namespace {

// Chains longer than this are not spelled out.
constexpr std::uint64_t kLongestChain = 100000;

}  // namespace

// Dijkstra's search from state 0, where crossing a symbol costs the length of its shortest
// terminal chain. `dist_` ends up with the cheapest total for each state and `via_` with the last
// step of that path.
StatePrefixes::StatePrefixes(const ParsingGrammar& pg, const LrAutomaton& automaton)
    : pg_(pg), automaton_(automaton), yields_(shortestYields(pg)) {
  const std::size_t n = automaton.states.size();
  dist_.assign(n, kNoYield);
  via_.assign(n, {kNoSymbol, kNoSymbol});
  if (n == 0) return;
  using Entry = std::pair<std::uint64_t, std::uint32_t>;
  std::priority_queue<Entry, std::vector<Entry>, std::greater<>> queue;
  dist_[0] = 0;
  queue.emplace(0, 0);
  while (!queue.empty()) {
    const auto [d, s] = queue.top();
    queue.pop();
    // An entry is not removed from the queue when a shorter way is found; the outdated one is
    // dropped here.
    if (d != dist_[s]) continue;
    for (const auto& [symbol, to] : automaton.states[s].transitions) {
      const std::uint64_t w = yields_.of(pg, symbol);
      // A symbol that derives no terminal chain cannot be crossed, so a state reached only through
      // such symbols keeps kNoYield.
      if (w == kNoYield) continue;
      // The cap keeps a very long but existing path distinct from kNoYield, which means no path.
      const std::uint64_t next = std::min(d + w, kNoYield - 1);
      if (next < dist_[to]) {
        dist_[to] = next;
        via_[to] = {s, symbol};
        queue.emplace(next, to);
      }
    }
  }
}

StatePrefixes::~StatePrefixes() = default;

struct StatePrefixes::Search {
  bool built = false;  // the LR(1) automaton was made within its budget
  LrAutomaton lr1;
  std::vector<TerminalSet> next;  // by LR(1) state: the terminals that can come next
  struct Pair {
    std::uint32_t lr1, state;
    std::uint64_t dist;
    std::uint32_t from, symbol;  // the pair before it, and the symbol between
  };
  std::vector<Pair> pairs;  // in the order their cheapest path was settled
};

StatePrefixes::Search& StatePrefixes::search() const {
  if (search_) return *search_;
  search_ = std::make_unique<Search>();
  Search& found = *search_;
  const ParsingGrammar rules = productiveRules(pg_);
  RunControl control;
  control.memoryLimit = std::min<std::uint64_t>(defaultMemoryLimit(), std::uint64_t{1} << 30);
  found.lr1 = lr1Automaton(rules, firstFollow(productivePart(pg_)), control);
  if (found.lr1.status != RunStatus::kOk || automaton_.states.empty()) return found;
  found.built = true;
  for (const LrState& state : found.lr1.states) {
    TerminalSet next(pg_.columnCount());
    for (const auto& [symbol, to] : state.transitions) {
      if (pg_.isTerminal(symbol)) next.insert(symbol);
    }
    for (const TerminalSet& lookaheads : state.reduceLookaheads) next.unite(lookaheads);
    found.next.push_back(std::move(next));
  }
  // Dijkstra over the pairs, settled in order of the chain's length.
  using Entry = std::tuple<std::uint64_t, std::uint32_t, std::uint32_t, std::uint32_t,
                           std::uint32_t>;  // dist, lr1, state, from, symbol
  std::priority_queue<Entry, std::vector<Entry>, std::greater<>> queue;
  std::unordered_map<std::uint64_t, std::uint32_t> settled;
  queue.emplace(0, 0, 0, kNoSymbol, kNoSymbol);
  while (!queue.empty()) {
    const auto [d, q, s, from, symbol] = queue.top();
    queue.pop();
    const std::uint64_t key = std::uint64_t{q} << 32 | s;
    if (!settled.try_emplace(key, static_cast<std::uint32_t>(found.pairs.size())).second) continue;
    const auto at = static_cast<std::uint32_t>(found.pairs.size());
    found.pairs.push_back({q, s, d, from, symbol});
    for (const auto& [x, to] : found.lr1.states[q].transitions) {
      const std::uint32_t next = automaton_.target(s, x);
      const std::uint64_t w = yields_.of(pg_, x);
      if (next == kNoSymbol || w == kNoYield) continue;
      if (settled.contains(std::uint64_t{to} << 32 | next)) continue;
      queue.emplace(std::min(d + w, kNoYield - 1), to, next, at, x);
    }
  }
  return found;
}

LookaheadChain StatePrefixes::withLookahead(std::uint32_t state, std::uint32_t column) const {
  LookaheadChain result;
  const Search& found = search();
  if (!found.built) return result;
  result.kind = LookaheadChain::Kind::kNone;
  for (std::uint32_t p = 0; p < found.pairs.size(); ++p) {
    const Search::Pair& pair = found.pairs[p];
    if (pair.state != state || !found.next[pair.lr1].contains(column)) continue;
    // The first such pair settled is a cheapest one.
    if (pair.dist > kLongestChain) {
      result.kind = LookaheadChain::Kind::kNotSearched;
      return result;
    }
    std::vector<std::uint32_t> path;
    for (std::uint32_t at = p; found.pairs[at].from != kNoSymbol; at = found.pairs[at].from) {
      path.push_back(found.pairs[at].symbol);
    }
    std::reverse(path.begin(), path.end());
    yields_.spell(pg_, path, result.chain);
    result.kind = LookaheadChain::Kind::kFound;
    return result;
  }
  return result;
}

// Follows two different paths back to state 0: the `parent` links for the symbols and `via_` for
// the chain. State 0 itself gives no symbols and an empty chain, not a missing one.
StatePrefix StatePrefixes::of(std::uint32_t state) const {
  StatePrefix prefix;
  for (std::uint32_t s = state; s != 0; s = automaton_.states[s].parent) {
    prefix.symbols.push_back(automaton_.states[s].symbol);
  }
  std::reverse(prefix.symbols.begin(), prefix.symbols.end());
  // Past this limit the chain is left unset, while the symbols are still returned.
  if (dist_[state] <= kLongestChain) {
    std::vector<std::uint32_t> path;
    for (std::uint32_t s = state; s != 0; s = via_[s].first) path.push_back(via_[s].second);
    std::reverse(path.begin(), path.end());
    std::vector<std::uint32_t> chain;
    yields_.spell(pg_, path, chain);
    prefix.chain = std::move(chain);
  }
  return prefix;
}

}  // namespace chaingen
