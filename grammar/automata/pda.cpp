// The automaton's small helpers: lookups, text of a transition, fresh names.
#include "grammar/automata/pda.h"

#include <algorithm>

#include "grammar/core/text.h"

namespace chaingen {

// Helpers over a pushdown automaton whose states are referred to by index and whose symbols are
// single code points. They look up states, group transitions for a simulation or construction,
// print them, compare two automata and pick names not yet in use. The binary search here needs
// `finals` in ascending order; nothing in these helpers sorts it.
bool PushdownAutomaton::isFinal(std::uint32_t state) const {
  return std::binary_search(finals.begin(), finals.end(), state);
}

// A linear scan that gives the first match, or nullopt for an unknown name.
std::optional<std::uint32_t> PushdownAutomaton::stateId(const std::string& name) const {
  const auto found = std::find(states.begin(), states.end(), name);
  if (found == states.end()) return std::nullopt;
  return static_cast<std::uint32_t>(found - states.begin());
}

std::vector<std::vector<std::uint32_t>> PushdownAutomaton::movesByStateAndTop() const {
  std::vector<std::vector<std::uint32_t>> moves(states.size() * stackAlphabet.size());
  for (std::size_t i = 0; i < transitions.size(); ++i) {
    const PdaTransition& t = transitions[i];
    // One flat row per state: with 3 stack symbols, state 2 and the symbol at position 1 share
    // slot 2·3+1 = 7. The popped symbol must occur in stackAlphabet, or the index is meaningless.
    // Slots keep the transitions in table order.
    moves[t.from * stackAlphabet.size() + stackAlphabet.find(t.pop)].push_back(
        static_cast<std::uint32_t>(i));
  }
  return moves;
}

std::string PushdownAutomaton::symbolsText(std::u32string_view symbols) const {
  return symbols.empty() ? encodeUtf8(std::u32string(1, empty)) : encodeUtf8(symbols);
}

std::string PushdownAutomaton::transitionText(const PdaTransition& t) const {
  std::string text = states[t.from] + " ";
  // A transition that reads no input has no value here and is shown with the empty symbol, as is
  // an empty push.
  appendUtf8(text, t.input.value_or(empty));
  text += ' ';
  appendUtf8(text, t.pop);
  text += " -> " + states[t.to] + " " + symbolsText(t.push);
  return text;
}

// Equality is literal: the same transitions in another order, or renamed states, make the automata
// differ.
bool sameAutomaton(const PushdownAutomaton& a, const PushdownAutomaton& b) {
  if (a.states != b.states || a.alphabet != b.alphabet || a.stackAlphabet != b.stackAlphabet ||
      a.start != b.start || a.stackStart != b.stackStart || a.finals != b.finals ||
      a.acceptance != b.acceptance || a.empty != b.empty ||
      a.transitions.size() != b.transitions.size()) {
    return false;
  }
  for (std::size_t i = 0; i < a.transitions.size(); ++i) {
    const PdaTransition& s = a.transitions[i];
    const PdaTransition& t = b.transitions[i];
    if (s.from != t.from || s.input != t.input || s.pop != t.pop || s.push != t.push ||
        s.to != t.to) {
      return false;
    }
  }
  return true;
}

// With q and q' taken, base q gives q''.
std::string freshStateName(const PushdownAutomaton& automaton, const std::string& base) {
  std::string name = base;
  while (automaton.stateId(name)) name += "'";
  return name;
}

char32_t freshStackSymbol(const PushdownAutomaton& automaton, std::u32string_view candidates) {
  const auto used = [&](char32_t c) {
    return c == automaton.empty || automaton.alphabet.find(c) != std::u32string::npos ||
           automaton.stackAlphabet.find(c) != std::u32string::npos;
  };
  // The candidates are tried in order of preference; once they run out, the search goes upward
  // from U+2460.
  for (char32_t c : candidates) {
    if (!used(c)) return c;
  }
  char32_t c = 0x2460;
  while (used(c)) ++c;
  return c;
}

}  // namespace chaingen
