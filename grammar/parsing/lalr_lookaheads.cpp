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
namespace {

// The automaton's nonterminal transitions, numbered state by state.
struct NonterminalMoves {
  std::vector<std::uint32_t> firstOfState;  // by state, and one past the last
  std::vector<std::uint32_t> firstMove;     // by state: index of its first nonterminal move
  std::vector<std::pair<std::uint32_t, std::uint32_t>> transitions;  // (state, symbol)

  // The number of the transition of `s` on the nonterminal `symbol`.
  std::uint32_t of(const LrAutomaton& lr0, std::uint32_t s, std::uint32_t symbol) const {
    const auto& moves = lr0.states[s].transitions;
    const auto found = std::lower_bound(moves.begin(), moves.end(), symbol,
                                        [](const std::pair<std::uint32_t, std::uint32_t>& m,
                                           std::uint32_t x) { return m.first < x; });
    if (found == moves.end() || found->first != symbol) return kNoSymbol;
    return firstOfState[s] + static_cast<std::uint32_t>(found - moves.begin()) - firstMove[s];
  }
};

NonterminalMoves nonterminalMoves(const ParsingGrammar& pg, const LrAutomaton& lr0) {
  const std::size_t stateCount = lr0.states.size();
  NonterminalMoves out;
  out.firstOfState.assign(stateCount + 1, 0);
  out.firstMove.assign(stateCount, 0);
  for (std::uint32_t s = 0; s < stateCount; ++s) {
    out.firstOfState[s] = static_cast<std::uint32_t>(out.transitions.size());
    const auto& moves = lr0.states[s].transitions;
    const auto firstNonterminal = std::find_if(
        moves.begin(), moves.end(), [&pg](const auto& move) { return !pg.isTerminal(move.first); });
    out.firstMove[s] = static_cast<std::uint32_t>(firstNonterminal - moves.begin());
    for (auto move = firstNonterminal; move != moves.end(); ++move) {
      out.transitions.emplace_back(s, move->first);
    }
  }
  out.firstOfState[stateCount] = static_cast<std::uint32_t>(out.transitions.size());
  return out;
}

// By item: whether the symbols of its rule from its dot on all vanish.
std::vector<bool> vanishingRests(const ParsingGrammar& pg, const FirstFollow& ff) {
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
  return vanishes;
}

// Read, by transition: FIRST of what follows the nonterminal in the kernel
// items it leads to, and end of input where that state accepts.
std::vector<TerminalSet> readSets(const ParsingGrammar& pg, const FirstFollow& ff,
                                  const LrAutomaton& lr0, const NonterminalMoves& moves) {
  std::vector<TerminalSet> sets(moves.transitions.size(), TerminalSet(pg.columnCount()));
  for (std::uint32_t t = 0; t < moves.transitions.size(); ++t) {
    const auto [p, symbol] = moves.transitions[t];
    const LrState& next = lr0.states[lr0.target(p, symbol)];
    for (const std::uint32_t item : next.kernel) {
      const std::vector<std::uint32_t>& right = pg.rules[pg.itemRule[item]].right;
      bool nullable = false;
      sets[t].unite(ff.firstOf(pg, std::span(right).subspan(pg.itemDot(item)), &nullable));
    }
    if (!next.reduceRules.empty() && next.reduceRules.front() == 0) sets[t].insert(pg.endColumn());
  }
  return sets;
}

// A reduce of `rule` in `state` that looks back to `transition`.
struct Lookback {
  std::uint32_t state;
  std::uint32_t rule;
  std::uint32_t transition;
};

// The includes relation, by transition the transitions it includes into
// (`relation`), and the lookbacks.
void includesAndLookbacks(const ParsingGrammar& pg, const LrAutomaton& lr0,
                          const NonterminalMoves& moves, const std::vector<bool>& vanishes,
                          std::vector<std::vector<std::uint32_t>>& relation,
                          std::vector<Lookback>& lookbacks) {
  relation.assign(moves.transitions.size(), {});
  for (std::uint32_t t = 0; t < moves.transitions.size(); ++t) {
    const auto [from, symbol] = moves.transitions[t];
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
          relation[moves.of(lr0, path[k], right[k])].push_back(t);
        }
      }
      lookbacks.push_back(Lookback{q, rule, t});
    }
  }
}

}  // namespace

ReduceLookaheads lalrLookaheads(const ParsingGrammar& pg, const FirstFollow& ff,
                                const LrAutomaton& lr0) {
  const NonterminalMoves moves = nonterminalMoves(pg, lr0);
  std::vector<TerminalSet> sets = readSets(pg, ff, lr0, moves);
  std::vector<std::vector<std::uint32_t>> relation;
  std::vector<Lookback> lookbacks;
  includesAndLookbacks(pg, lr0, moves, vanishingRests(pg, ff), relation, lookbacks);
  digraph(relation, sets);  // Follow

  const std::size_t stateCount = lr0.states.size();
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
