// The pushdown automaton's Graphviz graph (pda_dot.h).
#include "grammar/automata/pda_dot.h"

#include <map>
#include <utility>

#include "grammar/automata/automaton_dot.h"
#include "grammar/core/text.h"

namespace chaingen {
// Writes the automaton as Graphviz text: first the states with their attributes, then the arrow to
// the start state, then the edges. pdaEdgeLabel words one move, and pdaDot joins the words of all
// moves between the same two states into one edge label. The start index and the ends of each
// transition must be valid state ids, as names are looked up without a check.
std::string pdaEdgeLabel(const PushdownAutomaton& a, const PdaTransition& t) {
  std::string label;
  appendUtf8(label, t.input.value_or(a.empty));
  label += ", ";
  appendUtf8(label, t.pop);
  return label + " / " + a.symbolsText(t.push);
}

std::string pdaDot(const PushdownAutomaton& a, std::optional<std::uint32_t> marked) {
  std::string out = "digraph pda {\n  rankdir=LR;\n  node [shape=circle];\n";
  // The point's name holds a blank, which no state's name does.
  out += "  \"start point\" [shape=point];\n";
  for (std::uint32_t q = 0; q < a.states.size(); ++q) {
    std::string attributes;
    if (a.isFinal(q)) attributes = "shape=doublecircle";
    // False for every state when nothing is marked. A marked final state gets both parts, joined
    // by a comma.
    if (marked == q)
      attributes +=
          std::string(attributes.empty() ? "" : ", ") + "style=filled, fillcolor=lightblue";
    out +=
        "  " + dotQuoted(a.states[q]) + (attributes.empty() ? "" : " [" + attributes + "]") + ";\n";
  }
  out += "  \"start point\" -> " + dotQuoted(a.states[a.start]) + ";\n";
  std::map<std::pair<std::uint32_t, std::uint32_t>, std::string> labels;
  for (const PdaTransition& t : a.transitions) {
    // The first move between two states creates an empty label; later ones add a line break first,
    // so lines are separated without a trailing break. The map also fixes the edge order by state
    // ids.
    std::string& label = labels[{t.from, t.to}];
    if (!label.empty()) label += "\n";
    label += pdaEdgeLabel(a, t);
  }
  for (const auto& [edge, label] : labels) {
    out += "  " + dotQuoted(a.states[edge.first]) + " -> " + dotQuoted(a.states[edge.second]) +
           " [label=" + dotQuoted(label) + "];\n";
  }
  return out + "}\n";
}

}  // namespace chaingen
