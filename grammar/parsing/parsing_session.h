// One grammar's parsers, read by the command line and the window alike: the
// grammar lowered once into its parsing form with its FIRST and FOLLOW, and
// each table made the first time it is asked for and kept: the LL(1) table,
// and an LR parser of each kind with the prefixes that reach its states and
// the closures its item lines read. Beside them, the texts that describe the
// tables' conflicts, so both front ends say them the same way.
//
// An LR build is charged to the budget of the `RunControl` it is given; one
// that stops or runs out of budget is not kept, and a later call builds
// again. A window that builds off its own thread makes the parser with
// `makeLr` (which reads the session only) and keeps it with `keepLr` back on
// its thread. The session is neither copied nor moved: what it keeps refers
// to its grammar.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "grammar/core/run_control.h"
#include "grammar/core/workbench_grammar.h"
#include "grammar/parsing/conflict_prefix.h"
#include "grammar/parsing/first_follow.h"
#include "grammar/parsing/ll1_table.h"
#include "grammar/parsing/lr_table.h"
#include "grammar/parsing/parsing_grammar.h"

namespace chaingen {

// "перенос/свёртка" or "свёртка/свёртка"; "shift-reduce" or "reduce-reduce".
std::string_view lrConflictKindText(LrConflict::Kind kind);
std::string_view lrConflictKindName(LrConflict::Kind kind);

class ParsingSession {
 public:
  explicit ParsingSession(WorkbenchGrammar workbench);
  ~ParsingSession();
  ParsingSession(const ParsingSession&) = delete;
  ParsingSession& operator=(const ParsingSession&) = delete;

  const WorkbenchGrammar& workbench() const { return workbench_; }
  const ParsingGrammar& grammar() const { return pg_; }
  const FirstFollow& firstFollow() const { return ff_; }
  // The LL(1) table, made on the first call.
  const Ll1Table& ll1();

  // Builds the parser of `kind` unless one is kept; gives kOk when one is
  // kept now, or the status of the build that stopped.
  RunStatus buildLr(LrKind kind, const RunControl& control = {});
  // The parser of `kind`, made without keeping it; and keeping one so made
  // (a complete one, whose kind is not kept yet).
  LrParser makeLr(LrKind kind, const RunControl& control = {}) const;
  void keepLr(LrParser parser);
  bool built(LrKind kind) const;
  // The kept parser of `kind`.
  const LrParser& lr(LrKind kind) const;
  // How many parsers the session has kept.
  int lrBuildCount() const { return lrBuilds_; }

  // Of the kept parser of `kind`: the prefixes that reach its states, made
  // on the first call; a state's item lines; the automaton in DOT.
  const StatePrefixes& prefixes(LrKind kind);
  std::vector<std::string> stateItems(LrKind kind, std::uint32_t state);
  std::string automatonDot(LrKind kind);

  // Terminal indices as the chain they spell; a text in «», the empty one
  // as the empty symbol.
  std::string chainText(const std::vector<std::uint32_t>& terminals) const;
  std::string quoted(const std::string& text) const;

  // An LL(1) conflict's cell, "(S, a)"; its reason with the prefix that
  // reaches it, "…; префикс «ab»"; and its line, "(S, a): …", which says
  // when no chain of the language reaches the cell.
  std::string ll1ConflictCell(const Ll1Conflict& conflict) const;
  std::string ll1ConflictReason(const Ll1Conflict& conflict) const;
  std::string ll1ConflictLine(const Ll1Conflict& conflict) const;

  // An LR conflict of the kept parser of `kind`: where it is, "состояние 2,
  // =" (without the lookahead for LR(0)); its rules, "R → L; S → R"; the
  // symbols of the path to its state, "L" (nothing for state 0); the chain
  // it gives: one after which the parser is in the state with the lookahead
  // next (or word that there is none), for LR(0) one into the state, nothing
  // when none is known; and the whole line the command line prints.
  std::string lrConflictPlace(const LrConflict& conflict) const;
  std::string lrConflictRules(const LrConflict& conflict) const;
  std::string lrConflictPath(LrKind kind, const LrConflict& conflict);
  std::optional<LookaheadChain> lrConflictChain(LrKind kind, const LrConflict& conflict);
  std::string lrConflictLine(LrKind kind, const LrConflict& conflict);

 private:
  // What is kept of one LR kind.
  struct Kept;
  Kept& kept(LrKind kind);
  const Kept& kept(LrKind kind) const;

  WorkbenchGrammar workbench_;
  ParsingGrammar pg_;
  FirstFollow ff_;
  std::optional<Ll1Table> ll1_;
  std::array<std::unique_ptr<Kept>, 4> lr_;  // by LrKind
  int lrBuilds_ = 0;
};

}  // namespace chaingen
