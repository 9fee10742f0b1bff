// The constructions' shared pieces (see automaton_support.h).
#include "grammar/automata/automaton_support.h"

#include <algorithm>

#include "grammar/core/text.h"

namespace chaingen::automata {

// Gives the constructions what they share: transitions looked up by state, state names for
// display, and step and failure records. TransitionIndex and denseDfa turn the flat transition
// list into arrays addressed by state id, so each `from` must be below the state count.
// addTableStep builds on addStep and then fills in the table. stoppedResult turns a caught
// RunStopped into a result that holds no automaton.
TransitionIndex::TransitionIndex(const FiniteAutomaton& automaton)
    : sorted_(automaton.transitions), offsets_(automaton.stateCount() + 1, 0) {
  std::sort(sorted_.begin(), sorted_.end());
  // Each count goes one place late, at from + 1, so that the running sum leaves in offsets_[q] the
  // number of transitions of the states before q. With 2, 0 and 1 transitions the array 0,2,0,1
  // becomes 0,2,2,3, and state 1 gets the empty range from 2 to 2.
  for (const Transition& t : sorted_) ++offsets_[t.from + 1];
  for (std::size_t i = 1; i < offsets_.size(); ++i) offsets_[i] += offsets_[i - 1];
}

std::string setName(const FiniteAutomaton& automaton, std::span<const std::uint32_t> ids) {
  if (ids.empty()) return "∅";
  std::string name = "{";
  for (std::size_t i = 0; i < ids.size(); ++i) {
    if (i > 0) name += ",";
    name += automaton.states[ids[i]];
  }
  return name + "}";
}

std::string numberSetName(std::span<const std::uint32_t> numbers) {
  if (numbers.empty()) return "∅";
  std::string name = "{";
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    if (i > 0) name += ",";
    name += std::to_string(numbers[i]);
  }
  return name + "}";
}

UniqueNames::UniqueNames(const FiniteAutomaton& automaton)
    : used_(automaton.states.begin(), automaton.states.end()) {}

// The accepted name is recorded too, so asking twice for the same name gives two different ones.
std::string UniqueNames::take(std::string wanted) {
  while (!used_.insert(wanted).second) wanted += "'";
  return wanted;
}

std::vector<char32_t> sortedAlphabet(const FiniteAutomaton& automaton) {
  std::vector<char32_t> symbols = automaton.alphabet;
  std::sort(symbols.begin(), symbols.end());
  return symbols;
}

std::vector<char32_t> alphabetUnion(const std::vector<char32_t>& first,
                                    const std::vector<char32_t>& second) {
  std::vector<char32_t> out = first;
  for (char32_t symbol : second) {
    // The search covers `out`, not `first`, so a symbol repeated in `second` is added once.
    if (std::find(out.begin(), out.end(), symbol) == out.end()) out.push_back(symbol);
  }
  return out;
}

DenseDfa denseDfa(const FiniteAutomaton& dfa) {
  DenseDfa dense;
  dense.symbols = sortedAlphabet(dfa);
  dense.finals = dfa.finals;
  dense.start = dfa.start;
  dense.next.assign(dfa.stateCount() * dense.symbols.size(), kNoState);
  for (const Transition& t : dfa.transitions) {
    // The column is the symbol's rank in the sorted alphabet, which lower_bound finds only for a
    // symbol that is in it.
    const auto k = static_cast<std::size_t>(
        std::lower_bound(dense.symbols.begin(), dense.symbols.end(), t.symbol) -
        dense.symbols.begin());
    dense.next[t.from * dense.symbols.size() + k] = t.to;
  }
  return dense;
}

ConstructionStep& addStep(std::vector<ConstructionStep>& steps, std::string_view construction,
                          std::string text) {
  steps.push_back({std::string(construction), std::move(text), {}});
  // The reference points into the vector, so finish filling the step before adding another, which
  // may move the elements.
  return steps.back();
}

ConstructionStep& addTableStep(std::vector<ConstructionStep>& steps, std::string_view construction,
                               std::string text, const FiniteAutomaton& automaton) {
  ConstructionStep& step = addStep(steps, construction, std::move(text));
  step.table = transitionTable(automaton);
  if (step.table.rows.size() > kMaxTableRows) step.table.rows.resize(kMaxTableRows);
  return step;
}

AutomatonResult stoppedResult(const RunStopped& stopped, std::string_view construction,
                              std::uint64_t states) {
  AutomatonResult result;
  result.status = stopped.status;
  result.message =
      stopped.status == RunStatus::kCancelled ? "Отменено" : budgetMessage(construction, states);
  return result;
}

std::string chainText(std::u32string_view chain, std::string_view emptySymbol) {
  if (chain.empty()) return std::string(emptySymbol);
  return encodeUtf8(chain);
}

}  // namespace chaingen::automata
