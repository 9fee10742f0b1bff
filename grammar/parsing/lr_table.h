// ACTION and GOTO tables of an LR automaton with the lookaheads of one kind,
// and their conflicts. Accepting (S′ → S· on end of input) is the action of
// the end-of-input column only and counts as a reduce, so a reduce beside it
// is a reduce-reduce conflict; one cell can hold a shift-reduce and a
// reduce-reduce conflict at once. LR(0) reports one conflict per state and
// kind, without a lookahead.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "grammar/parsing/lookaheads.h"
#include "grammar/parsing/lr_automaton.h"

namespace chaingen {

enum class LrKind { kLr0, kSlr1, kLalr1, kLr1 };

// "lr0", "slr1", "lalr1", "lr1"; and "LR(0)" ... for people.
std::string_view lrKindName(LrKind kind);
std::string_view lrKindTitle(LrKind kind);
std::optional<LrKind> lrKindFromName(std::string_view name);

struct LrAction {
  enum class Kind { kShift, kReduce, kAccept };
  std::uint32_t column = 0;
  Kind kind = Kind::kShift;
  std::uint32_t value = 0;  // the state shifted to, or the rule reduced by
  friend bool operator==(const LrAction&, const LrAction&) = default;
};

struct LrConflict {
  enum class Kind { kShiftReduce, kReduceReduce };
  std::uint32_t state = 0;
  std::uint32_t column = kNoSymbol;  // the lookahead; kNoSymbol for LR(0)
  Kind kind = Kind::kShiftReduce;
  std::vector<std::uint32_t> rules;  // the reduce rules in it (rule 0 is accepting)
};

struct LrTable {
  LrKind kind = LrKind::kLalr1;
  // By state: the actions, by column, shifts before reduces.
  std::vector<std::vector<LrAction>> actions;
  std::vector<LrConflict> conflicts;
  bool deterministic() const { return conflicts.empty(); }
  // The actions of one cell.
  std::vector<LrAction> cell(std::uint32_t state, std::uint32_t column) const;
};

LrTable lrTable(const ParsingGrammar& pg, const LrAutomaton& automaton,
                const ReduceLookaheads& lookaheads, LrKind kind);

// Everything one kind needs: the automaton, its lookaheads and its table.
struct LrParser {
  LrKind kind = LrKind::kLalr1;
  LrAutomaton automaton;
  ReduceLookaheads lookaheads;
  LrTable table;
};

// Builds the automaton of `kind` (LR(0) for the first three, canonical LR(1)
// for the last), its lookaheads and its table. On a stop or an exhausted
// budget, `automaton.status` says so and the table is empty.
LrParser lrParser(const ParsingGrammar& pg, const FirstFollow& ff, LrKind kind,
                  const RunControl& control = {});

}  // namespace chaingen
