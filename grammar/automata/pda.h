// The pushdown automaton: states by number with their names, the input and
// stack alphabets (single characters), the start state and start stack
// symbol, the final states, the acceptance mode and the transitions, each
// with the rule or terminal it was made from when a construction made it.
//
// A transition `q a Z -> p XY` reads `a` (or nothing), pops `Z` and pushes
// `XY` with `X` on top. The file format is in pda_file.h; the constructions
// are pda_from_grammar.h, pda_acceptance.h and pda_to_grammar.h; the run is
// pda_run.h.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace chaingen {

enum class PdaAcceptance { kFinalState, kEmptyStack };

struct PdaTransition {
  std::uint32_t from = 0;
  std::optional<char32_t> input;  // nothing: an ε-move
  char32_t pop = 0;
  std::u32string push;  // first symbol on top; empty pushes nothing
  std::uint32_t to = 0;
  std::string origin;  // the rule ("S→aSb") or terminal ("a") it comes from; may be empty
};

struct PushdownAutomaton {
  std::vector<std::string> states;  // id -> name (a word)
  std::u32string alphabet;          // the input alphabet, each symbol once
  std::u32string stackAlphabet;     // each symbol once
  std::uint32_t start = 0;
  char32_t stackStart = 0;
  std::vector<std::uint32_t> finals;  // ascending, each once
  PdaAcceptance acceptance = PdaAcceptance::kFinalState;
  char32_t empty = U'#';  // the symbol written for ε
  std::vector<PdaTransition> transitions;

  bool isFinal(std::uint32_t state) const;
  // The state's id, or nothing.
  std::optional<std::uint32_t> stateId(const std::string& name) const;
  // "q a Z -> p XY", with the empty symbol for ε.
  std::string transitionText(const PdaTransition& transition) const;
  // Transition indices by state and popped symbol: at
  // `state * stackAlphabet.size() + index of the symbol`.
  std::vector<std::vector<std::uint32_t>> movesByStateAndTop() const;
  // The chain (stack contents, rest of input) as text: the empty symbol when empty.
  std::string symbolsText(std::u32string_view symbols) const;
};

// Two automata are the same when everything but the origins agrees.
bool sameAutomaton(const PushdownAutomaton& a, const PushdownAutomaton& b);

// The name `base`, or `base` with primes added, that no state has yet.
std::string freshStateName(const PushdownAutomaton& automaton, const std::string& base);
// The first of `candidates` in neither alphabet nor the empty symbol; then
// the first such symbol from U+2460 on.
char32_t freshStackSymbol(const PushdownAutomaton& automaton, std::u32string_view candidates);

}  // namespace chaingen
