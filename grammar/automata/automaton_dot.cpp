// Writing an automaton as DOT: left to right, a point with an arrow into the
// start state, double circles for the final states, one edge per pair of
// states with its symbols joined by commas.
#include "grammar/automata/automaton_dot.h"

#include <map>

namespace chaingen {

namespace {

std::string quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out.push_back('\\');
    out.push_back(c);
  }
  return out + "\"";
}

}  // namespace

std::string automatonDot(const FiniteAutomaton& automaton) {
  std::string out = "digraph automaton {\n  rankdir=LR;\n  start [shape=point];\n";
  for (std::uint32_t q = 0; q < automaton.stateCount(); ++q) {
    out += "  " + quoted(automaton.states[q]) +
           " [shape=" + (automaton.finals[q] ? "doublecircle" : "circle") + "];\n";
  }
  out += "  start -> " + quoted(automaton.states[automaton.start]) + ";\n";
  std::map<std::pair<std::uint32_t, std::uint32_t>, std::string> labels;
  for (const Transition& t : automaton.transitions) {
    std::string& label = labels[{t.from, t.to}];
    if (!label.empty()) label += ",";
    label += automaton.symbolText(t.symbol);
  }
  for (const auto& [edge, label] : labels) {
    out += "  " + quoted(automaton.states[edge.first]) + " -> " +
           quoted(automaton.states[edge.second]) + " [label=" + quoted(label) + "];\n";
  }
  return out + "}\n";
}

}  // namespace chaingen
