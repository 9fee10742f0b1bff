// The pushdown automaton's Graphviz graph (pda_dot.h).
#include "grammar/automata/pda_dot.h"

#include <map>
#include <utility>

#include "grammar/core/text.h"

namespace chaingen {
namespace {

std::string quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '\n') {
      out += "\\n";
      continue;
    }
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

}  // namespace

std::string pdaEdgeLabel(const PushdownAutomaton& a, const PdaTransition& t) {
  std::string label;
  appendUtf8(label, t.input.value_or(a.empty));
  label += ", ";
  appendUtf8(label, t.pop);
  return label + " / " + a.symbolsText(t.push);
}

std::string pdaDot(const PushdownAutomaton& a, std::optional<std::uint32_t> marked) {
  std::string out = "digraph pda {\n  rankdir=LR;\n  node [shape=circle];\n";
  out += "  start [shape=point];\n";
  for (std::uint32_t q = 0; q < a.states.size(); ++q) {
    std::string attributes;
    if (a.isFinal(q)) attributes = "shape=doublecircle";
    if (marked == q)
      attributes +=
          std::string(attributes.empty() ? "" : ", ") + "style=filled, fillcolor=lightblue";
    out += "  " + quoted(a.states[q]) + (attributes.empty() ? "" : " [" + attributes + "]") + ";\n";
  }
  out += "  start -> " + quoted(a.states[a.start]) + ";\n";
  std::map<std::pair<std::uint32_t, std::uint32_t>, std::string> labels;
  for (const PdaTransition& t : a.transitions) {
    std::string& label = labels[{t.from, t.to}];
    if (!label.empty()) label += "\n";
    label += pdaEdgeLabel(a, t);
  }
  for (const auto& [edge, label] : labels) {
    out += "  " + quoted(a.states[edge.first]) + " -> " + quoted(a.states[edge.second]) +
           " [label=" + quoted(label) + "];\n";
  }
  return out + "}\n";
}

}  // namespace chaingen
