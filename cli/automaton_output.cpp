// The automaton tasks' output (see automaton_output.h).
#include "cli/automaton_output.h"

#include <nlohmann/json.hpp>

#include "grammar/automata/automaton_dot.h"
#include "grammar/automata/automaton_file.h"

namespace chaingen::cli {

namespace {

// Both stepsJson and automatonJson build their steps here, so the two outputs keep one shape.
nlohmann::json stepsArray(const std::vector<ConstructionStep>& steps) {
  // Made an array explicitly: a default json value is null, and an empty step list would then
  // print as null instead of [].
  nlohmann::json array = nlohmann::json::array();
  for (const ConstructionStep& step : steps) {
    nlohmann::json entry = {{"construction", step.construction}, {"text", step.text}};
    // A step without a table has no "table" key at all, so readers must test for the key.
    if (!step.table.empty()) {
      entry["table"] = {{"header", step.table.header}, {"rows", step.table.rows}};
    }
    array.push_back(std::move(entry));
  }
  return array;
}

// Transitions and the start hold indices into a.states; the output replaces them with state names.
// a.start is read unchecked, so the automaton needs at least one state.
nlohmann::json automatonJson(const FiniteAutomaton& a, const std::vector<ConstructionStep>& steps) {
  nlohmann::json finals = nlohmann::json::array(), transitions = nlohmann::json::array();
  for (std::uint32_t q = 0; q < a.stateCount(); ++q) {
    if (a.finals[q]) finals.push_back(a.states[q]);
  }
  for (const Transition& t : a.transitions) {
    // Three strings in braces make a JSON array: from, symbol, to.
    transitions.push_back({a.states[t.from], a.symbolText(t.symbol), a.states[t.to]});
  }
  std::string alphabet;
  for (char32_t s : a.alphabet) alphabet += a.symbolText(s);
  return {{"states", a.states},
          {"alphabet", alphabet},
          {"empty", a.emptySymbol},
          {"start", a.states[a.start]},
          {"finals", finals},
          {"transitions", transitions},
          {"deterministic", a.deterministic()},
          {"steps", stepsArray(steps)}};
}

}  // namespace

// Every line starts with "//". A step c with text t, header A, B and a row 1, 2 gives "// c: t",
// then "// A", tab, "B", then "// 1", tab, "2".
std::string stepsText(const std::vector<ConstructionStep>& steps) {
  std::string out;
  for (const ConstructionStep& step : steps) {
    out += "// " + step.construction + ": " + step.text + "\n";
    std::vector<std::vector<std::string>> rows;
    // An empty header is skipped, as it would print a bare "//" line.
    if (!step.table.header.empty()) rows.push_back(step.table.header);
    rows.insert(rows.end(), step.table.rows.begin(), step.table.rows.end());
    for (const std::vector<std::string>& row : rows) {
      out += "//";
      for (std::size_t i = 0; i < row.size(); ++i) out += (i == 0 ? " " : "\t") + row[i];
      out += "\n";
    }
  }
  return out;
}

// Unlike automatonOutput, this adds no final newline.
std::string stepsJson(const std::vector<ConstructionStep>& steps) {
  return stepsArray(steps).dump(2);
}

std::string automatonOutput(const FiniteAutomaton& automaton,
                            const std::vector<ConstructionStep>& steps, const Options& options) {
  // A named empty list lets the reference below bind to either vector without a copy.
  const std::vector<ConstructionStep> none;
  const std::vector<ConstructionStep>& shown = options.steps ? steps : none;
  switch (options.format) {
    case Format::kJson:
      return automatonJson(automaton, shown).dump(2) + "\n";
    // DOT output leaves the steps out even when options.steps is set.
    case Format::kDot:
      return automatonDot(automaton);
    default:
      return stepsText(shown) + writeAutomatonText(automaton);
  }
}

// The run holds state indices, so it must come from this same automaton for the names to match.
std::string runOutput(const FiniteAutomaton& automaton, const ChainRun& run, Format format) {
  auto names = [&](const std::vector<std::uint32_t>& states) {
    std::vector<std::string> out;
    for (std::uint32_t q : states) out.push_back(automaton.states[q]);
    return out;
  };
  if (format == Format::kJson) {
    nlohmann::json steps = nlohmann::json::array();
    for (const ChainRunStep& step : run.steps) {
      steps.push_back({{"position", step.position}, {"states", names(step.states)}});
    }
    return nlohmann::json{{"accepted", run.accepted}, {"steps", steps}, {"reason", run.reason}}
               .dump(2) +
           "\n";
  }
  std::string out;
  for (const ChainRunStep& step : run.steps) {
    std::string states;
    // The space goes before each name but the first: q0 and q2 at position 1 give "1: q0 q2", and
    // no states give "1: ".
    for (const std::string& name : names(step.states)) states += (states.empty() ? "" : " ") + name;
    out += std::to_string(step.position) + ": " + states + "\n";
  }
  return out + run.reason + "\n";
}

std::string equivalenceOutput(const EquivalenceResult& result, std::string_view emptySymbol,
                              Format format) {
  if (format == Format::kJson) {
    // Stays null when there is no counterexample, so the key is present either way.
    nlohmann::json counterexample = nullptr;
    if (result.counterexample) counterexample = *result.counterexample;
    return nlohmann::json{{"equivalent", result.equivalent},
                          {"counterexample", counterexample},
                          {"acceptedByFirst", result.acceptedByFirst}}
               .dump(2) +
           "\n";
  }
  return describe(result, emptySymbol) + "\n";
}

}  // namespace chaingen::cli
