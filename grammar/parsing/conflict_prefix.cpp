// Prefixes of states: the breadth-first parent path, and a cheapest path by
// terminal length.
#include "grammar/parsing/conflict_prefix.h"

#include <algorithm>
#include <functional>
#include <queue>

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
