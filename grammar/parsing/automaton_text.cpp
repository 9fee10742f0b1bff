// States as item lines, and the automaton as a DOT graph.
#include "grammar/parsing/automaton_text.h"

#include <algorithm>

namespace chaingen {
namespace {

// Puts a backslash before quotes and backslashes, so a"b becomes a\"b inside a quoted DOT string.
// It is applied to the item or symbol text before the label is put together; escaping a whole
// label would break its \l marks.
std::string dotEscape(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out;
}

}  // namespace

// Sets up a closure reader for a single state. To print many states, make one reader and use the
// other overload, as automatonDot does.
std::vector<std::string> stateItemLines(const ParsingGrammar& pg, const FirstFollow& ff,
                                        const LrParser& parser, std::uint32_t s) {
  ClosureReader closures(pg, ff, parser.automaton);
  return stateItemLines(pg, parser, closures, s);
}

std::vector<std::string> stateItemLines(const ParsingGrammar& pg, const LrParser& parser,
                                        ClosureReader& closures, std::uint32_t s) {
  std::vector<std::string> lines;
  const LrState& state = parser.automaton.states[s];
  for (const ClosureItem& item : closures.of(s)) {
    std::string line = pg.itemText(item.item);
    if (parser.kind == LrKind::kLr1) {
      line += ", " + columnsText(pg, item.lookahead);
    } else if (parser.kind != LrKind::kLr0 && pg.itemSymbol[item.item] == kNoSymbol) {
      // `reduceRules` is sorted by rule, and `lookaheads[s]` has its sets in the same order, so
      // the rule's position in the one is the index into the other. With reduce rules 2 and 5,
      // rule 5 takes set 1.
      const auto at = std::lower_bound(state.reduceRules.begin(), state.reduceRules.end(),
                                       pg.itemRule[item.item]) -
                      state.reduceRules.begin();
      line += ", " + columnsText(pg, parser.lookaheads[s][static_cast<std::size_t>(at)]);
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

std::string actionText(const LrAction& action) {
  switch (action.kind) {
    case LrAction::Kind::kShift:
      return "s" + std::to_string(action.value);
    case LrAction::Kind::kReduce:
      return "r" + std::to_string(action.value);
    case LrAction::Kind::kAccept:
      return "acc";
  }
  // Reached only if `kind` holds none of the values above.
  return "";
}

std::string automatonDot(const ParsingGrammar& pg, const FirstFollow& ff, const LrParser& parser) {
  const LrAutomaton& automaton = parser.automaton;
  // A state with several conflicts is marked once, and gets one red outline.
  std::vector<bool> conflicted(automaton.states.size(), false);
  for (const LrConflict& c : parser.table.conflicts) conflicted[c.state] = true;
  ClosureReader closures(pg, ff, automaton);
  std::string out = "digraph " + std::string(lrKindName(parser.kind)) +
                    " {\n  rankdir=LR;\n  node [shape=box, fontname=\"monospace\"];\n";
  for (std::uint32_t s = 0; s < automaton.states.size(); ++s) {
    std::string label = std::to_string(s);
    for (const std::string& line : stateItemLines(pg, parser, closures, s)) {
      // In DOT, \l ends the line before it and aligns it left. It is therefore written before each
      // item, closing the state number or the previous item, and once more after the last.
      label += "\\l" + dotEscape(line);
    }
    out += "  s" + std::to_string(s) + " [label=\"" + label + "\\l\"" +
           (conflicted[s] ? ", color=red, penwidth=2" : "") + "];\n";
  }
  for (std::uint32_t s = 0; s < automaton.states.size(); ++s) {
    for (const auto& [symbol, to] : automaton.states[s].transitions) {
      out += "  s" + std::to_string(s) + " -> s" + std::to_string(to) + " [label=\"" +
             dotEscape(pg.symbolName(symbol)) + "\"];\n";
    }
  }
  return out + "}\n";
}

}  // namespace chaingen
