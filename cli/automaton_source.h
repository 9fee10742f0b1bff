// The description an automaton task works on: the grammar (the default),
// --automaton FILE or --regex EXPR, or a file named by OTHER whose kind is
// told by its content. Each gives its finite automaton (ε-transitions
// allowed) and the steps that made it; an expression keeps its tree, a
// grammar its rules. Faults are printed here.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli/options.h"
#include "grammar/automata/automaton.h"
#include "grammar/automata/regex.h"
#include "grammar/transform/transform_grammar.h"

namespace chaingen::cli {

// Where a description comes from. A task that reads the source switches on
// it, so that a new kind of source is one more case there.
enum class SourceKind { kGrammar, kAutomaton, kRegex };

SourceKind sourceKind(const Options& options);

struct Description {
  SourceKind kind = SourceKind::kGrammar;
  FiniteAutomaton automaton;
  std::vector<ConstructionStep> steps;      // how `automaton` was made
  std::optional<Regex> regex;               // kRegex
  std::optional<TransformGrammar> grammar;  // kGrammar
  std::vector<char32_t> alphabet;           // kRegex: --terminals, or empty for its own
};

// The source of the options. With `needAutomaton` false a grammar that is
// not regular is kept (without an automaton) instead of refused.
std::optional<Description> sourceDescription(const Options& options, bool needAutomaton = true);

// The description in the file `path`: an automaton when it has a "states:"
// line, a grammar when it has grammar key or rule lines, else an expression
// on its first line that is neither blank nor a "//" comment.
std::optional<Description> fileDescription(const std::string& path, const Options& options,
                                           bool needAutomaton = true);

// Whether the description has an automaton (a grammar that is not regular
// has none).
inline bool regular(const Description& d) { return !d.automaton.states.empty(); }

}  // namespace chaingen::cli
