// ACTION and GOTO tables and their conflicts.
#include "grammar/parsing/lr_table.h"

#include <algorithm>

namespace chaingen {

std::string_view lrKindName(LrKind kind) {
  switch (kind) {
    case LrKind::kLr0:
      return "lr0";
    case LrKind::kSlr1:
      return "slr1";
    case LrKind::kLalr1:
      return "lalr1";
    case LrKind::kLr1:
      return "lr1";
  }
  return "";
}

std::string_view lrKindTitle(LrKind kind) {
  switch (kind) {
    case LrKind::kLr0:
      return "LR(0)";
    case LrKind::kSlr1:
      return "SLR(1)";
    case LrKind::kLalr1:
      return "LALR(1)";
    case LrKind::kLr1:
      return "LR(1)";
  }
  return "";
}

// Compares against lrKindName itself, so the spellings live in one place. The match is exact:
// "lalr1" gives kLalr1, while "LALR(1)" or "LR1" gives nothing.
std::optional<LrKind> lrKindFromName(std::string_view name) {
  for (const LrKind kind : {LrKind::kLr0, LrKind::kSlr1, LrKind::kLalr1, LrKind::kLr1}) {
    if (name == lrKindName(kind)) return kind;
  }
  return std::nullopt;
}

// Scans the whole row of `state`, which must be a valid index, and keeps the row's order. A cell
// without an action gives an empty vector; one in conflict gives several actions, as lrTable drops
// none of them.
std::vector<LrAction> LrTable::cell(std::uint32_t state, std::uint32_t column) const {
  std::vector<LrAction> out;
  for (const LrAction& action : actions[state]) {
    if (action.column == column) out.push_back(action);
  }
  return out;
}

// `lookaheads` must be parallel to the automaton's states and to each state's reduceRules, since
// both are indexed together below.
LrTable lrTable(const ParsingGrammar& pg, const LrAutomaton& automaton,
                const ReduceLookaheads& lookaheads, LrKind kind) {
  LrTable table;
  table.kind = kind;
  table.actions.resize(automaton.states.size());
  for (std::uint32_t s = 0; s < automaton.states.size(); ++s) {
    const LrState& state = automaton.states[s];
    std::vector<LrAction>& actions = table.actions[s];
    bool shiftsTerminal = false;
    for (const auto& [symbol, to] : state.transitions) {
      // Transitions on nonterminals are the GOTO part; they stay in the automaton and get no
      // action here.
      if (!pg.isTerminal(symbol)) continue;
      actions.push_back(LrAction{symbol, LrAction::Kind::kShift, to});
      shiftsTerminal = true;
    }
    for (std::size_t k = 0; k < state.reduceRules.size(); ++k) {
      const std::uint32_t rule = state.reduceRules[k];
      lookaheads[s][k].forEach([&](std::size_t column) {
        actions.push_back(LrAction{static_cast<std::uint32_t>(column),
                                   rule == 0 ? LrAction::Kind::kAccept : LrAction::Kind::kReduce,
                                   rule});
      });
    }
    // Groups a row by column, which the run scan below relies on. Within a column the order of
    // LrAction::Kind decides: shift, reduce, accept.
    std::stable_sort(actions.begin(), actions.end(), [](const LrAction& x, const LrAction& y) {
      return x.column != y.column ? x.column < y.column : x.kind < y.kind;
    });

    if (kind == LrKind::kLr0) {
      std::vector<std::uint32_t> reducing;
      // Rule 0 acts on end of input only, which no state shifts, so it can't clash with a shift.
      // With reduceRules {0, 3} and a terminal shift, the shift-reduce conflict lists {3} and the
      // reduce-reduce conflict lists {0, 3}.
      for (const std::uint32_t rule : state.reduceRules) {
        if (rule != 0) reducing.push_back(rule);
      }
      if (shiftsTerminal && !reducing.empty()) {
        table.conflicts.push_back(
            LrConflict{s, kNoSymbol, LrConflict::Kind::kShiftReduce, reducing});
      }
      if (state.reduceRules.size() >= 2) {
        table.conflicts.push_back(
            LrConflict{s, kNoSymbol, LrConflict::Kind::kReduceReduce, state.reduceRules});
      }
      continue;
    }
    // Each pass takes one column's run [i, j). A run of shift, reduce 3, reduce 5 yields two
    // conflicts, both with rules {3, 5}.
    for (std::size_t i = 0; i < actions.size();) {
      std::size_t j = i;
      bool shift = false;
      std::vector<std::uint32_t> rules;
      for (; j < actions.size() && actions[j].column == actions[i].column; ++j) {
        if (actions[j].kind == LrAction::Kind::kShift) {
          shift = true;
        } else {
          rules.push_back(actions[j].value);
        }
      }
      // Accept sorts behind the reduces, so a run may collect {4, 0}; this restores increasing
      // rule order, {0, 4}.
      std::sort(rules.begin(), rules.end());
      if (shift && !rules.empty()) {
        table.conflicts.push_back(
            LrConflict{s, actions[i].column, LrConflict::Kind::kShiftReduce, rules});
      }
      if (rules.size() >= 2) {
        table.conflicts.push_back(
            LrConflict{s, actions[i].column, LrConflict::Kind::kReduceReduce, rules});
      }
      i = j;
    }
  }
  return table;
}

LrParser lrParser(const ParsingGrammar& pg, const FirstFollow& ff, LrKind kind,
                  const RunControl& control) {
  LrParser parser;
  parser.kind = kind;
  parser.automaton = kind == LrKind::kLr1     ? lr1Automaton(pg, ff, control)
                     : kind == LrKind::kLalr1 ? liveLr0Automaton(pg, ff, control)
                                              : lr0Automaton(pg, ff, control);
  // The states are incomplete here, so neither lookaheads nor table are built. The empty table has
  // no conflicts and answers deterministic() with true, so callers must look at the status first.
  if (parser.automaton.status != RunStatus::kOk) return parser;
  switch (kind) {
    case LrKind::kLr0:
      parser.lookaheads = lr0Lookaheads(pg, parser.automaton);
      break;
    case LrKind::kSlr1:
      parser.lookaheads = slrLookaheads(pg, ff, parser.automaton);
      break;
    case LrKind::kLalr1:
      parser.lookaheads = lalrLookaheads(pg, ff, parser.automaton);
      break;
    case LrKind::kLr1:
      parser.lookaheads = lr1Lookaheads(parser.automaton);
      break;
  }
  parser.table = lrTable(pg, parser.automaton, parser.lookaheads, kind);
  return parser;
}

}  // namespace chaingen
