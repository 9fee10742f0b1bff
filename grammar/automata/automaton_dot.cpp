// Writing an automaton as DOT: left to right, a point with an arrow into the
// start state, double circles for the final states, one edge per pair of
// states with its symbols joined by commas.
#include "grammar/automata/automaton_dot.h"

#include <map>

#include "grammar/core/text.h"

namespace chaingen {

std::string dotQuoted(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '\n') {  // labels of several lines
      out += "\\n";
      continue;
    }
    if (c == '"' || c == '\\') out.push_back('\\');
    out.push_back(c);
  }
  return out + "\"";
}

std::string automatonDot(const FiniteAutomaton& automaton) {
  // The arrow into the start state leaves a point whose name holds a blank,
  // which no state's name does.
  std::string out = "digraph automaton {\n  rankdir=LR;\n  \"start point\" [shape=point];\n";
  for (std::uint32_t q = 0; q < automaton.stateCount(); ++q) {
    // A long name (a subset, a class) would swell a circle: it gets an oval.
    const bool round = symbolCount(automaton.states[q]) <= 3;
    const char* shape = round ? (automaton.finals[q] ? "doublecircle" : "circle") : "ellipse";
    out += "  " + dotQuoted(automaton.states[q]) + " [shape=" + shape +
           (!round && automaton.finals[q] ? ", peripheries=2" : "") + "];\n";
  }
  out += "  \"start point\" -> " + dotQuoted(automaton.states[automaton.start]) + ";\n";
  std::map<std::pair<std::uint32_t, std::uint32_t>, std::string> labels;
  for (const Transition& t : automaton.transitions) {
    std::string& label = labels[{t.from, t.to}];
    if (!label.empty()) label += ",";
    label += automaton.symbolText(t.symbol);
  }
  for (const auto& [edge, label] : labels) {
    out += "  " + dotQuoted(automaton.states[edge.first]) + " -> " +
           dotQuoted(automaton.states[edge.second]) + " [label=" + dotQuoted(label) + "];\n";
  }
  return out + "}\n";
}

}  // namespace chaingen
