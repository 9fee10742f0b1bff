// The automaton's small queries and its transition table.
#include "grammar/automata/automaton.h"

#include <algorithm>
#include <map>

#include "grammar/core/text.h"

namespace chaingen {

bool FiniteAutomaton::hasEpsilon() const {
  return std::any_of(transitions.begin(), transitions.end(),
                     [](const Transition& t) { return t.symbol == kEpsilon; });
}

// Sorts a copy, which leaves the stored order alone and brings transitions with the same source
// and symbol next to each other, so comparing neighbours is enough. Targets are not compared: a
// transition stored twice also gives false until `normalize` removes the copy.
bool FiniteAutomaton::deterministic() const {
  std::vector<Transition> sorted = transitions;
  std::sort(sorted.begin(), sorted.end());
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    if (sorted[i].symbol == kEpsilon) return false;
    if (i > 0 && sorted[i - 1].from == sorted[i].from && sorted[i - 1].symbol == sorted[i].symbol) {
      return false;
    }
  }
  return true;
}

bool FiniteAutomaton::complete() const {
  if (!deterministic()) return false;
  // Deterministic, so the transitions on alphabet symbols are distinct pairs.
  const std::size_t onAlphabet = static_cast<std::size_t>(
      std::count_if(transitions.begin(), transitions.end(), [&](const Transition& t) {
        // Transitions on symbols outside the alphabet are left out, or they could make up for a
        // missing one in the total. With 3 states and 2 symbols, exactly 6 must remain.
        return std::find(alphabet.begin(), alphabet.end(), t.symbol) != alphabet.end();
      }));
  return onAlphabet == states.size() * alphabet.size();
}

std::string FiniteAutomaton::symbolText(char32_t symbol) const {
  if (symbol == kEpsilon) return emptySymbol;
  std::string text;
  appendUtf8(text, symbol);
  return text;
}

// Linear search. `addState` does not check for repeated names, so if two states share one, the
// lower id is returned.
std::uint32_t FiniteAutomaton::stateId(std::string_view name) const {
  for (std::uint32_t id = 0; id < states.size(); ++id) {
    if (states[id] == name) return id;
  }
  return kNoState;
}

// `states` and `finals` are parallel and must grow together; the new state's id is its index, and
// earlier ids stay valid.
std::uint32_t FiniteAutomaton::addState(std::string name, bool final) {
  states.push_back(std::move(name));
  finals.push_back(final);
  return static_cast<std::uint32_t>(states.size() - 1);
}

void FiniteAutomaton::normalize() {
  // `unique` removes only adjacent equals, so the sort has to come first.
  std::sort(transitions.begin(), transitions.end());
  transitions.erase(std::unique(transitions.begin(), transitions.end()), transitions.end());
}

StepTable transitionTable(const FiniteAutomaton& automaton) {
  StepTable table;
  std::vector<char32_t> columns = automaton.alphabet;
  // The epsilon column comes last and appears only when some transition uses it.
  if (automaton.hasEpsilon()) columns.push_back(kEpsilon);
  table.header.push_back("");
  for (char32_t symbol : columns) table.header.push_back(automaton.symbolText(symbol));
  // Groups the targets by state and symbol, keeping the order in which the transitions are stored;
  // that is also their order within a cell.
  std::map<std::pair<std::uint32_t, char32_t>, std::vector<std::uint32_t>> targets;
  for (const Transition& t : automaton.transitions) targets[{t.from, t.symbol}].push_back(t.to);
  for (std::uint32_t state = 0; state < automaton.stateCount(); ++state) {
    // A state that is both start and final gets both marks, as in "→*S".
    std::string mark = state == automaton.start ? "→" : "";
    if (automaton.finals[state]) mark += "*";
    std::vector<std::string> row{mark + automaton.states[state]};
    for (char32_t symbol : columns) {
      auto found = targets.find({state, symbol});
      if (found == targets.end()) {
        // An absent transition still fills its cell, which keeps the row aligned with the header.
        row.push_back("—");
        continue;
      }
      std::string cell;
      for (std::uint32_t to : found->second) {
        if (!cell.empty()) cell += ",";
        cell += automaton.states[to];
      }
      row.push_back(cell);
    }
    table.rows.push_back(std::move(row));
  }
  return table;
}

std::string budgetMessage(std::string_view construction, std::uint64_t states) {
  std::string text(construction);
  text += ": не хватило памяти, построено состояний: " + std::to_string(states);
  return text;
}

}  // namespace chaingen
