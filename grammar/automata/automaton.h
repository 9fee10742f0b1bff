// The finite automaton every construction of this room reads and makes: named
// states, an input alphabet of single characters, one start state, the final
// states and the transitions, ε-transitions among them; and the step a
// construction reports, as a student writes it.
//
// A construction returns the automaton and its steps (`AutomatonResult`); a
// step has the construction's name, its text in Russian and, where the
// student fills one in, its table (the subset table, the classes of a round
// of minimization, the followpos table).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "grammar/core/run_control.h"

namespace chaingen {

// The symbol of an ε-transition.
inline constexpr char32_t kEpsilon = 0xFFFFFFFF;
// The state a transition table shows for "no transition".
inline constexpr std::uint32_t kNoState = 0xFFFFFFFF;

struct Transition {
  std::uint32_t from = 0;
  char32_t symbol = kEpsilon;  // a symbol of the alphabet, or kEpsilon
  std::uint32_t to = 0;
  friend bool operator==(const Transition&, const Transition&) = default;
  friend auto operator<=>(const Transition&, const Transition&) = default;
};

struct FiniteAutomaton {
  std::vector<std::string> states;      // id -> name (UTF-8, no blanks), each name once
  std::vector<char32_t> alphabet;       // the input symbols, each once, in the order given
  std::uint32_t start = 0;              // a state id; the automaton has at least one state
  std::vector<bool> finals;             // by state id
  std::vector<Transition> transitions;  // each once
  std::string emptySymbol = "#";        // how ε is written (UTF-8)

  std::size_t stateCount() const { return states.size(); }
  bool hasEpsilon() const;
  // No ε-transition and at most one transition per state and symbol.
  bool deterministic() const;
  // Deterministic with a transition from every state on every symbol.
  bool complete() const;
  // The symbol as written in a file: the empty symbol for kEpsilon.
  std::string symbolText(char32_t symbol) const;
  // The state's id by name, or kNoState.
  std::uint32_t stateId(std::string_view name) const;
  // Adds a state; returns its id.
  std::uint32_t addState(std::string name, bool final = false);
  // Sorts the transitions (by source, symbol, target) and drops repeats.
  void normalize();
};

// A table of a step: a header row and rows of cells (UTF-8).
struct StepTable {
  std::vector<std::string> header;
  std::vector<std::vector<std::string>> rows;
  bool empty() const { return header.empty() && rows.empty(); }
};

// One step of a construction: what it did and why.
struct ConstructionStep {
  std::string construction;  // e.g. "subsets", "minimization", "thompson"
  std::string text;          // Russian
  StepTable table;           // empty when the step has none
};

// Tables are shown for automata up to this many rows; a larger one's step
// says how many rows it would have.
inline constexpr std::size_t kMaxTableRows = 400;

// What a construction gives: the automaton and its steps, or a message.
struct AutomatonResult {
  RunStatus status = RunStatus::kOk;
  std::string message;  // Russian, when status is not kOk
  FiniteAutomaton automaton;
  std::vector<ConstructionStep> steps;
  bool ok() const { return status == RunStatus::kOk; }
};

// How a construction is run: the run's control and whether it writes steps
// (a large automaton built for the command line needs none).
struct ConstructionOptions {
  RunControl control;
  bool steps = true;
};

// The transition table as a student writes it: a row per state (the start
// marked "→", a final state "*"), a column per symbol (and ε when used),
// each cell the targets separated by commas, "—" for none.
StepTable transitionTable(const FiniteAutomaton& automaton);

// The message of a construction stopped by the memory budget.
std::string budgetMessage(std::string_view construction, std::uint64_t states);

}  // namespace chaingen
