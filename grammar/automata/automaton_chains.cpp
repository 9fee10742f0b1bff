// The chains of an automaton up to a length: its DFA walked depth first with
// the symbols in code point order, so that the chains come out sorted and,
// the automaton being deterministic, each once. A walk never enters a state
// from which no final state is reachable within the length left.
#include "grammar/automata/automaton_chains.h"

#include <algorithm>
#include <limits>

#include "grammar/automata/automaton_support.h"
#include "grammar/automata/subset_construction.h"
#include "grammar/core/saturating.h"
#include "grammar/core/text.h"

namespace chaingen {

using namespace automata;

namespace {

// Fewest symbols from each state to a final state; max for none.
std::vector<std::uint32_t> distanceToFinal(const DenseDfa& dfa) {
  const std::size_t n = dfa.stateCount(), k = dfa.symbols.size();
  std::vector<std::vector<std::uint32_t>> reverse(n);
  for (std::uint32_t q = 0; q < n; ++q) {
    for (std::size_t s = 0; s < k; ++s) reverse[dfa.at(q, s)].push_back(q);
  }
  std::vector<std::uint32_t> distance(n, std::numeric_limits<std::uint32_t>::max()), queue;
  for (std::uint32_t q = 0; q < n; ++q) {
    if (dfa.finals[q]) {
      distance[q] = 0;
      queue.push_back(q);
    }
  }
  for (std::size_t i = 0; i < queue.size(); ++i) {
    for (std::uint32_t p : reverse[queue[i]]) {
      if (distance[p] == std::numeric_limits<std::uint32_t>::max()) {
        distance[p] = distance[queue[i]] + 1;
        queue.push_back(p);
      }
    }
  }
  return distance;
}

AutomatonResult dfaOf(const FiniteAutomaton& automaton, const RunControl& control) {
  return toCompleteDfa(automaton, {}, ConstructionOptions{control, false});
}

}  // namespace

AutomatonChains listAutomatonChains(const FiniteAutomaton& automaton, std::int32_t maxLength,
                                    const RunControl& control) {
  AutomatonChains result;
  const AutomatonResult dfa = dfaOf(automaton, control);
  if (!dfa.ok()) return {dfa.status, dfa.message, {}};
  const DenseDfa dense = denseDfa(dfa.automaton);
  const std::vector<std::uint32_t> distance = distanceToFinal(dense);
  const auto limit = static_cast<std::uint32_t>(std::max(maxLength, 0));
  MemoryBudget budget(memoryLimitOf(control));
  // The walk's stack: the state at each depth and the next symbol to try.
  std::vector<std::pair<std::uint32_t, std::size_t>> stack{{dense.start, 0}};
  std::u32string chain;
  try {
    if (distance[dense.start] <= limit && dense.finals[dense.start]) result.chains.emplace_back();
    std::uint64_t visited = 0;
    while (!stack.empty()) {
      if ((++visited & 0xFFFF) == 0) checkStop(control.stop);
      auto& [state, next] = stack.back();
      if (next == dense.symbols.size() || chain.size() == limit) {
        stack.pop_back();
        if (!chain.empty()) chain.pop_back();
        continue;
      }
      const std::size_t s = next++;
      const std::uint32_t to = dense.at(state, s);
      if (distance[to] > limit - chain.size() - 1) continue;
      chain.push_back(dense.symbols[s]);
      if (dense.finals[to]) {
        result.chains.push_back(encodeUtf8(chain));
        budget.charge(result.chains.back().size() + sizeof(std::string));
        if (control.progress && (result.chains.size() & 0xFFFF) == 0) {
          control.progress(result.chains.size());
        }
      }
      stack.emplace_back(to, 0);
    }
  } catch (const RunStopped& stopped) {
    result.status = stopped.status;
    result.message = stopped.status == RunStatus::kCancelled ? "Cancelled" : "Out of memory";
    result.chains.clear();
  }
  return result;
}

std::vector<std::uint64_t> countAutomatonChains(const FiniteAutomaton& automaton,
                                                std::int32_t maxLength, const RunControl& control) {
  const AutomatonResult dfa = dfaOf(automaton, control);
  if (!dfa.ok()) return {};
  const DenseDfa dense = denseDfa(dfa.automaton);
  const std::size_t n = dense.stateCount();
  // ways[q]: chains of the current length leading from the start to q.
  std::vector<std::uint64_t> ways(n, 0), next(n);
  ways[dense.start] = 1;
  std::vector<std::uint64_t> counts;
  for (std::int32_t length = 0; length <= maxLength; ++length) {
    if (stopRequested(control.stop)) return {};
    std::uint64_t total = 0;
    for (std::uint32_t q = 0; q < n; ++q) {
      if (dense.finals[q]) total = addSaturating(total, ways[q]);
    }
    counts.push_back(total);
    std::fill(next.begin(), next.end(), 0);
    for (std::uint32_t q = 0; q < n; ++q) {
      if (ways[q] == 0) continue;
      for (std::size_t s = 0; s < dense.symbols.size(); ++s) {
        std::uint64_t& to = next[dense.at(q, s)];
        to = addSaturating(to, ways[q]);
      }
    }
    ways.swap(next);
  }
  return counts;
}

}  // namespace chaingen
