// LALR(1) lookaheads by DeRemer and Pennello's relations on the live LR(0)
// automaton (the cores of the canonical LR(1) states). For a nonterminal
// transition (p, A):
//   Read         FIRST of what follows A in the kernel items of goto(p, A),
//                and end of input when that state accepts: the terminals
//                shifted there closed under reading nullable nonterminals
//                (DR and reads) when every item is there, and what the
//                LR(1) items carry when the live collection leaves some out;
//   includes     (p, A) includes (p′, B) when B → βAγ, γ is nullable and p′
//                reaches p on β;
//   Follow       Read closed under includes;
//   lookback     (q, A → ω) looks back to (p, A) when p reaches q on ω, and
//                its lookaheads are the union of those Follow sets.
// A rule whose items the live collection leaves out of p adds no relation.
#include <algorithm>

#include "grammar/parsing/digraph.h"
#include "grammar/parsing/lookaheads.h"

namespace chaingen {

ReduceLookaheads lalrLookaheads(const ParsingGrammar& pg, const FirstFollow& ff,
                                const LrAutomaton& lr0) {
  const std::size_t stateCount = lr0.states.size();
  // Nonterminal transitions, numbered state by state.
  std::vector<std::uint32_t> firstOfState(stateCount + 1, 0);
  std::vector<std::uint32_t> firstMove(stateCount, 0);  // index of the first nonterminal move
  std::vector<std::pair<std::uint32_t, std::uint32_t>> transitions;  // (state, symbol)
  for (std::uint32_t s = 0; s < stateCount; ++s) {
    firstOfState[s] = static_cast<std::uint32_t>(transitions.size());
    const auto& moves = lr0.states[s].transitions;
    const auto firstNonterminal = std::find_if(
        moves.begin(), moves.end(), [&pg](const auto& move) { return !pg.isTerminal(move.first); });
    firstMove[s] = static_cast<std::uint32_t>(firstNonterminal - moves.begin());
    for (auto move = firstNonterminal; move != moves.end(); ++move) {
      transitions.emplace_back(s, move->first);
    }
  }
  firstOfState[stateCount] = static_cast<std::uint32_t>(transitions.size());
  auto transitionOf = [&](std::uint32_t s, std::uint32_t symbol) -> std::uint32_t {
    const auto& moves = lr0.states[s].transitions;
    const auto found = std::lower_bound(moves.begin(), moves.end(), symbol,
                                        [](const std::pair<std::uint32_t, std::uint32_t>& m,
                                           std::uint32_t x) { return m.first < x; });
    if (found == moves.end() || found->first != symbol) return kNoSymbol;
    return firstOfState[s] + static_cast<std::uint32_t>(found - moves.begin()) - firstMove[s];
  };

  // Whether the symbols of a rule from the item's dot on all vanish.
  std::vector<bool> vanishes(pg.itemRule.size(), false);
  for (std::uint32_t r = 0; r < pg.rules.size(); ++r) {
    const std::vector<std::uint32_t>& right = pg.rules[r].right;
    bool all = true;
    for (std::size_t k = right.size() + 1; k-- > 0;) {
      if (k < right.size()) {
        all = all && !pg.isTerminal(right[k]) && ff.nullable[pg.nonterminalOf(right[k])];
      }
      vanishes[pg.ruleStart[r] + k] = all;
    }
  }

  const std::size_t count = transitions.size();
  std::vector<TerminalSet> sets(count, TerminalSet(pg.columnCount()));
  std::vector<std::vector<std::uint32_t>> relation(count);
  for (std::uint32_t t = 0; t < count; ++t) {
    const auto [p, symbol] = transitions[t];
    const LrState& next = lr0.states[lr0.target(p, symbol)];
    for (const std::uint32_t item : next.kernel) {
      const std::vector<std::uint32_t>& right = pg.rules[pg.itemRule[item]].right;
      bool nullable = false;
      sets[t].unite(ff.firstOf(pg, std::span(right).subspan(pg.itemDot(item)), &nullable));
    }
    if (!next.reduceRules.empty() && next.reduceRules.front() == 0) sets[t].insert(pg.endColumn());
  }

  for (auto& edges : relation) edges.clear();
  struct Lookback {
    std::uint32_t state;
    std::uint32_t rule;
    std::uint32_t transition;
  };
  std::vector<Lookback> lookbacks;
  for (std::uint32_t t = 0; t < count; ++t) {
    const auto [from, symbol] = transitions[t];
    for (const std::uint32_t rule : pg.rulesOf[pg.nonterminalOf(symbol)]) {
      const std::vector<std::uint32_t>& right = pg.rules[rule].right;
      std::vector<std::uint32_t> path = {from};  // the states the rule's items go through
      for (std::uint32_t k = 0; k < right.size() && path.back() != kNoSymbol; ++k) {
        path.push_back(lr0.target(path.back(), right[k]));
      }
      // The rule's items are in `from` only when its reduce is where they
      // lead: the live collection leaves out the items no lookahead can
      // follow, and such a rule adds no relation.
      const std::uint32_t q = path.back();
      if (q == kNoSymbol || !std::binary_search(lr0.states[q].reduceRules.begin(),
                                                lr0.states[q].reduceRules.end(), rule)) {
        continue;
      }
      for (std::uint32_t k = 0; k < right.size(); ++k) {
        if (!pg.isTerminal(right[k]) && vanishes[pg.ruleStart[rule] + k + 1]) {
          relation[transitionOf(path[k], right[k])].push_back(t);
        }
      }
      lookbacks.push_back(Lookback{q, rule, t});
    }
  }
  digraph(relation, sets);  // Follow

  ReduceLookaheads out(stateCount);
  for (std::size_t s = 0; s < stateCount; ++s) {
    out[s].assign(lr0.states[s].reduceRules.size(), TerminalSet(pg.columnCount()));
    if (!lr0.states[s].reduceRules.empty() && lr0.states[s].reduceRules.front() == 0) {
      out[s].front().insert(pg.endColumn());
    }
  }
  for (const Lookback& back : lookbacks) {
    const std::vector<std::uint32_t>& rules = lr0.states[back.state].reduceRules;
    const auto at = std::lower_bound(rules.begin(), rules.end(), back.rule) - rules.begin();
    out[back.state][static_cast<std::size_t>(at)].unite(sets[back.transition]);
  }
  return out;
}

}  // namespace chaingen
