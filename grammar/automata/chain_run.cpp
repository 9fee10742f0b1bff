// Running a chain: the current set of states (ε-closed), moved symbol by
// symbol; a DFA's set has one state throughout.
#include "grammar/automata/chain_run.h"

#include <algorithm>

#include "grammar/automata/automaton_support.h"
#include "grammar/core/text.h"

namespace chaingen {

using namespace automata;

namespace {

// Decides whether an automaton accepts a chain by moving a set of states through it. runChain
// starts from the closure of the start state, and for each symbol gathers the targets and closes
// them again. closure gives sorted sets without duplicates, so they are recorded as steps
// unchanged. A run that gets stuck returns early, with `accepted` still false and the steps up to
// the last symbol read.
std::string statesText(const FiniteAutomaton& automaton, const std::vector<std::uint32_t>& states) {
  return states.size() == 1 ? automaton.states[states[0]] : setName(automaton, states);
}

std::vector<std::uint32_t> closure(const TransitionIndex& index, std::vector<std::uint32_t> seeds,
                                   std::size_t stateCount) {
  std::vector<bool> in(stateCount, false);
  std::vector<std::uint32_t> out, stack;
  for (std::uint32_t q : seeds) {
    // A state is marked when pushed, not when popped, so it enters the stack at most once. This
    // ends ε-cycles and drops repeated seeds.
    if (!in[q]) {
      in[q] = true;
      stack.push_back(q);
    }
  }
  while (!stack.empty()) {
    const std::uint32_t p = stack.back();
    stack.pop_back();
    out.push_back(p);
    for (const Transition& t : index.at(p)) {
      if (t.symbol == kEpsilon && !in[t.to]) {
        in[t.to] = true;
        stack.push_back(t.to);
      }
    }
  }
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace

ChainRun runChain(const FiniteAutomaton& automaton, std::string_view chain) {
  ChainRun run;
  std::u32string symbols = decodeUtf8(chain);
  // This precedes the alphabet check, so the empty symbol alone is read as no symbols at all.
  // Inside a longer chain it stays an ordinary symbol.
  if (encodeUtf8(symbols) == automaton.emptySymbol) symbols.clear();
  const TransitionIndex index(automaton);
  std::vector<std::uint32_t> current = closure(index, {automaton.start}, automaton.stateCount());
  run.steps.push_back({0, current});
  for (std::size_t k = 0; k < symbols.size(); ++k) {
    const std::string symbol = encodeUtf8(symbols.substr(k, 1));
    const std::string where = " (символ " + std::to_string(k + 1) + ")";
    // Checked before the transitions, to tell a foreign symbol from a missing transition in the
    // reason.
    if (std::find(automaton.alphabet.begin(), automaton.alphabet.end(), symbols[k]) ==
        automaton.alphabet.end()) {
      run.reason = "Цепочка не допущена: символ «" + symbol + "»" + where + " не входит в алфавит";
      return run;
    }
    std::vector<std::uint32_t> targets;
    for (std::uint32_t q : current) {
      for (const Transition& t : index.at(q)) {
        if (t.symbol == symbols[k]) targets.push_back(t.to);
      }
    }
    // Returning here keeps `current` nonempty: a closure holds its seeds, and the first seed is
    // the start state. The reasons after the loop rely on it when they read current[0].
    if (targets.empty()) {
      run.reason = "Цепочка не допущена: нет перехода из " +
                   std::string(current.size() == 1 ? "состояния " : "состояний ") +
                   statesText(automaton, current) + " по символу «" + symbol + "»" + where;
      return run;
    }
    current = closure(index, std::move(targets), automaton.stateCount());
    run.steps.push_back({k + 1, current});
  }
  // The ids are in increasing order, so among several final states the one with the smallest id is
  // named.
  const auto final = std::find_if(current.begin(), current.end(),
                                  [&](std::uint32_t q) { return automaton.finals[q]; });
  run.accepted = final != current.end();
  if (run.accepted) {
    run.reason = "Цепочка допущена: чтение закончилось в заключительном состоянии " +
                 automaton.states[*final];
  } else if (current.size() == 1) {
    run.reason = "Цепочка не допущена: чтение закончилось в состоянии " +
                 automaton.states[current[0]] + ", оно не заключительное";
  } else {
    run.reason = "Цепочка не допущена: чтение закончилось в состояниях " +
                 setName(automaton, current) + ", ни одно из них не заключительное";
  }
  return run;
}

}  // namespace chaingen
