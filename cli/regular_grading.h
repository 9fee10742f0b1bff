// Grading and comparing when an automaton or an expression is on one side:
// between two regular descriptions the verdict is exact (a shortest chain
// that only one of them accepts); a grammar that is not regular is compared
// as grammars are, the automaton's side written as its right-linear grammar.
#pragma once

#include <optional>
#include <string>

#include "cli/automaton_source.h"
#include "cli/options.h"
#include "grammar/automata/equivalence.h"

namespace chaingen::cli {

// The reference of --grade as a description when it is an automaton or an
// expression, or a grammar (regular or not: then without an automaton).
struct GradedSide {
  std::optional<Description> description;
  RunInput input;  // the fields the grammar comparison reads
};

// A file to grade, against `reference`: `exact` when both are regular and
// one of them is not a grammar file, else `input` for the grammar
// comparison. `loadGrammar` loads a grammar file the way grading always has.
// Gives the fault's text.
// `notText` gives why a file is not a text at all, if it is not.
using LoadGrammar = std::optional<std::string> (*)(const Options&, const std::string&, RunInput&);
using NotText = std::optional<std::string> (*)(const std::string&);
std::optional<std::string> loadGradedFile(const Options& request, const std::string& path,
                                          const GradedSide& reference, LoadGrammar loadGrammar,
                                          NotText notText, RunInput& input,
                                          std::optional<EquivalenceResult>& exact);

// The reference's side; nothing (with the fault printed) when it has a fault.
std::optional<GradedSide> loadReference(const Options& request, LoadGrammar loadGrammar,
                                        NotText notText);

// The text of an exact verdict for --grade.
std::string exactGradeText(const EquivalenceResult& result, std::string_view emptySymbol);

}  // namespace chaingen::cli
