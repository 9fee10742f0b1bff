// LR(0), SLR(1) and canonical LR(1) lookaheads: each a plain reading of what
// the automaton or FOLLOW already hold.
#include "grammar/parsing/lookaheads.h"

namespace chaingen {
namespace {

// Rule 0 is accepted only once the whole input is read, so LR(0) and SLR(1) both give it this
// one-column set.
TerminalSet endOnly(const ParsingGrammar& pg) {
  TerminalSet set(pg.columnCount());
  set.insert(pg.endColumn());
  return set;
}

}  // namespace

// The result is indexed by state, then by position in that state's `reduceRules`. LR(0) looks at
// no input, so a rule other than 0 may reduce on any column.
ReduceLookaheads lr0Lookaheads(const ParsingGrammar& pg, const LrAutomaton& lr0) {
  TerminalSet every(pg.columnCount());
  for (std::uint32_t c = 0; c < pg.columnCount(); ++c) every.insert(c);
  ReduceLookaheads out(lr0.states.size());
  for (std::size_t s = 0; s < lr0.states.size(); ++s) {
    for (const std::uint32_t rule : lr0.states[s].reduceRules) {
      out[s].push_back(rule == 0 ? endOnly(pg) : every);
    }
  }
  return out;
}

ReduceLookaheads slrLookaheads(const ParsingGrammar& pg, const FirstFollow& ff,
                               const LrAutomaton& lr0) {
  ReduceLookaheads out(lr0.states.size());
  for (std::size_t s = 0; s < lr0.states.size(); ++s) {
    for (const std::uint32_t rule : lr0.states[s].reduceRules) {
      // FOLLOW depends only on the left side, so a rule gets the same set in every state that
      // reduces it.
      out[s].push_back(rule == 0 ? endOnly(pg) : ff.follow[pg.rules[rule].left]);
    }
  }
  return out;
}

ReduceLookaheads lr1Lookaheads(const LrAutomaton& lr1) {
  ReduceLookaheads out(lr1.states.size());
  // Canonical LR(1) states already carry their own sets, which are copied unchanged.
  for (std::size_t s = 0; s < lr1.states.size(); ++s) out[s] = lr1.states[s].reduceLookaheads;
  return out;
}

}  // namespace chaingen
