// Small pieces the constructions share: the transitions grouped by state, a
// set of states written by its names, names that do not clash, the dense
// table of a complete DFA, and adding a step.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "grammar/automata/automaton.h"

namespace chaingen::automata {

// The transitions grouped by source state: `at(q)` are q's transitions,
// sorted by symbol then target (ε, the largest value, last).
class TransitionIndex {
 public:
  explicit TransitionIndex(const FiniteAutomaton& automaton);
  std::span<const Transition> at(std::uint32_t state) const {
    return {sorted_.data() + offsets_[state], sorted_.data() + offsets_[state + 1]};
  }

 private:
  std::vector<Transition> sorted_;
  std::vector<std::size_t> offsets_;
};

// "{A,B}" for the states `ids` of `automaton`; "∅" for none.
std::string setName(const FiniteAutomaton& automaton, std::span<const std::uint32_t> ids);
// "{1,2,3}" for numbers.
std::string numberSetName(std::span<const std::uint32_t> numbers);

// Names not yet used: `take("F")` gives "F", then "F'", "F''", ...
class UniqueNames {
 public:
  explicit UniqueNames(const FiniteAutomaton& automaton);
  std::string take(std::string wanted);

 private:
  std::unordered_set<std::string> used_;
};

// The alphabet in code point order.
std::vector<char32_t> sortedAlphabet(const FiniteAutomaton& automaton);
// The union of two alphabets: the first's order, then the second's new symbols.
std::vector<char32_t> alphabetUnion(const std::vector<char32_t>& first,
                                    const std::vector<char32_t>& second);

// A complete DFA as a table: `next[state * symbols.size() + k]` for the
// k-th symbol in code point order.
struct DenseDfa {
  std::vector<char32_t> symbols;
  std::vector<std::uint32_t> next;
  std::vector<bool> finals;
  std::uint32_t start = 0;
  std::size_t stateCount() const { return finals.size(); }
  std::uint32_t at(std::uint32_t state, std::size_t k) const {
    return next[state * symbols.size() + k];
  }
};
// Requires `dfa.complete()`.
DenseDfa denseDfa(const FiniteAutomaton& dfa);

ConstructionStep& addStep(std::vector<ConstructionStep>& steps, std::string_view construction,
                          std::string text);

// A step with the automaton's transition table, cut at kMaxTableRows rows.
ConstructionStep& addTableStep(std::vector<ConstructionStep>& steps, std::string_view construction,
                               std::string text, const FiniteAutomaton& automaton);

// The result of a construction that `stopped`: "Отменено", or the budget's
// message with the states reached.
AutomatonResult stoppedResult(const RunStopped& stopped, std::string_view construction,
                              std::uint64_t states);

// "a", or the empty symbol for the empty chain.
std::string chainText(std::u32string_view chain, std::string_view emptySymbol);

}  // namespace chaingen::automata
