// What the window "Конечные автоматы" computes, with no Qt in it: the
// automaton a source describes (a regular grammar, a regular expression, an
// automaton file's text) and each construction a student chooses on it, with
// every step from the source to the result, so that the window only shows
// what comes back and the work runs off the GUI thread as one call.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "grammar/automata/automaton.h"
#include "grammar/automata/regex.h"
#include "grammar/core/validation.h"

namespace chaingen::ui {

enum class AutomatonSourceKind { kGrammar, kRegex, kFile };

// A source as the user gave it.
struct AutomatonSource {
  AutomatonSourceKind kind = AutomatonSourceKind::kGrammar;
  RunInput grammar;       // kGrammar: the main window's fields
  std::string text;       // kRegex: the expression; kFile: the file's text
  std::string fileName;   // kFile: shown in the messages
  std::string terminals;  // kRegex: the alphabet, empty for the expression's symbols
  std::string emptySymbol = "#";
};

// The constructions, in the order the window offers them.
enum class Construction {
  kSource,           // the source's own automaton (NFA of the grammar, Thompson's ε-NFA)
  kWithoutEpsilon,   // ε-transitions removed
  kSubsets,          // DFA by subsets
  kCompleteDfa,      // complete DFA, with the dead state where needed
  kMinimalByRounds,  // minimal DFA, classes refined round by round
  kMinimalHopcroft,  // minimal DFA by Hopcroft's algorithm
  kFollowpos,        // an expression straight to a DFA
  kComplement,
  kReverse,
  kRegex,         // an expression by eliminating states
  kRightGrammar,  // a right-linear grammar
  kLeftGrammar,   // a left-linear grammar
};
inline constexpr int kConstructionCount = 12;

// What a construction gives: the automaton to draw (the source's when the
// result is text), the steps from the source on, and the result's text when
// it is an expression or a grammar.
struct PipelineResult {
  RunStatus status = RunStatus::kOk;
  std::string message;  // Russian, when status is not kOk
  FiniteAutomaton automaton;
  std::vector<ConstructionStep> steps;
  std::string resultText;           // the expression, or the grammar's rules a line each
  std::optional<RunInput> grammar;  // the grammar as rule rows, for the main window
  bool ok() const { return status == RunStatus::kOk; }
};

// The source's automaton and its steps (status and message set on a fault:
// a grammar that is not regular, an expression or a file with a fault).
PipelineResult sourceAutomaton(const AutomatonSource& source, const RunControl& control);

// `construction` applied to the source.
PipelineResult construct(const AutomatonSource& source, Construction construction,
                         const RunControl& control);

// Reads a second description for the equivalence check: an automaton file's
// or a grammar file's text (told apart by their content), or an expression.
PipelineResult otherAutomaton(std::string_view text, bool isRegex, std::string_view emptySymbol,
                              const RunControl& control);

// The run's DOT with the given states marked, as the drawing of a chain run.
std::string markedDot(const FiniteAutomaton& automaton, const std::vector<std::uint32_t>& marked);

}  // namespace chaingen::ui
