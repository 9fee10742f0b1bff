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
  RunInput input;                           // kGrammar: the fields it was read from
};

// The source of the options (faults on standard error). With `needAutomaton` false a grammar that
// is not regular is kept (without an automaton) instead of refused.
std::optional<Description> sourceDescription(const Options& options, bool needAutomaton = true);

// The description in the file `path`: an automaton when it has a "states:"
// line, a grammar when it has grammar key or rule lines, else an expression
// on its first line that is neither blank nor a "//" comment.
std::optional<Description> fileDescription(const std::string& path, const Options& options,
                                           bool needAutomaton = true, std::string* fault = nullptr);

// The grammar of the fields `input` (read with every rule) as a description.
// Faults go to `fault` when given, else to standard error.
std::optional<Description> grammarDescription(RunInput input, const Options& options,
                                              bool needAutomaton, std::string* fault = nullptr);

// What kind of description the file `path` holds, by its content as
// `fileDescription` tells it; nothing when it cannot be read.
std::optional<SourceKind> fileKind(const std::string& path);

// The description as grammar fields for the listing and the sampling: a
// grammar's own, an automaton's right-linear grammar; the limits and the
// direction from `limits`. Prints the fault and gives nothing.
std::optional<RunInput> grammarInputOf(const Description& description, const RunInput& limits,
                                       std::string* fault = nullptr);

// Whether the description has an automaton (a grammar that is not regular
// has none).
inline bool regular(const Description& d) { return !d.automaton.states.empty(); }

}  // namespace chaingen::cli
