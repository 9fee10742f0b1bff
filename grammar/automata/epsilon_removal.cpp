// ε-closures by a walk from each state over ε-transitions (an explicit
// stack), and ε-removal: q gets p's transitions on symbols for every p in
// its closure, and is final when its closure holds a final state.
#include "grammar/automata/epsilon_removal.h"

#include <algorithm>

#include "grammar/automata/automaton_support.h"

namespace chaingen {

using namespace automata;

// Rewrites an ε-NFA without ε-transitions, keeping its states, their ids and its start.
// epsilonClosures finds what each state reaches by ε alone, and removeEpsilon gives the state the
// symbol transitions and finality of everything in that set. The rewriting polls the stop flag at
// each state and charges a memory budget, and a stop discards the partial automaton. The steps are
// written last, from the finished result.
std::vector<std::vector<std::uint32_t>> epsilonClosures(const FiniteAutomaton& automaton) {
  const TransitionIndex index(automaton);
  const std::size_t n = automaton.stateCount();
  std::vector<std::vector<std::uint32_t>> closures(n);
  // mark[t] == q means that t is already in q's closure. Storing the id of the walk instead of a
  // flag avoids clearing the array between walks.
  std::vector<std::uint32_t> mark(n, kNoState), stack;
  for (std::uint32_t q = 0; q < n; ++q) {
    stack.assign(1, q);
    mark[q] = q;
    while (!stack.empty()) {
      const std::uint32_t p = stack.back();
      stack.pop_back();
      closures[q].push_back(p);
      for (const Transition& t : index.at(p)) {
        if (t.symbol == kEpsilon && mark[t.to] != q) {
          mark[t.to] = q;
          stack.push_back(t.to);
        }
      }
    }
    std::sort(closures[q].begin(), closures[q].end());
  }
  return closures;
}

AutomatonResult removeEpsilon(const FiniteAutomaton& automaton,
                              const ConstructionOptions& options) {
  AutomatonResult result;
  result.automaton = automaton;
  FiniteAutomaton& out = result.automaton;
  if (!automaton.hasEpsilon()) {
    if (options.steps) {
      addStep(result.steps, "epsilon", "В автомате нет ε-переходов: он остаётся прежним.");
    }
    return result;
  }
  const std::vector<std::vector<std::uint32_t>> closures = epsilonClosures(automaton);
  const TransitionIndex index(automaton);
  MemoryBudget budget(memoryLimitOf(options.control));
  // Only the copy is emptied: `index` and the finality test below read the input automaton.
  out.transitions.clear();
  try {
    for (std::uint32_t q = 0; q < automaton.stateCount(); ++q) {
      checkStop(options.control.stop);
      const std::size_t before = out.transitions.size();
      for (std::uint32_t p : closures[q]) {
        if (automaton.finals[p]) out.finals[q] = true;
        for (const Transition& t : index.at(p)) {
          // With q to p by ε and p to r by a, q gets a transition to r by a. The target needs no
          // closure, since r receives its own closure's transitions and finality in its turn. Two
          // members of a closure may add the same transition twice, and the budget counts both.
          if (t.symbol != kEpsilon) out.transitions.push_back({q, t.symbol, t.to});
        }
      }
      budget.charge((out.transitions.size() - before) * sizeof(Transition));
    }
  } catch (const RunStopped& stopped) {
    return stoppedResult(stopped, "Удаление ε-переходов", automaton.stateCount());
  }
  out.normalize();
  if (!options.steps) return result;
  ConstructionStep& closureStep =
      addStep(result.steps, "epsilon",
              "ε-замыкание состояния — все состояния, достижимые из него по ε-переходам, "
              "включая его само.");
  // The table is filled through a reference into result.steps, so this must end before
  // addTableStep appends to that vector.
  closureStep.table.header = {"состояние", "ε-замыкание"};
  for (std::uint32_t q = 0; q < automaton.stateCount() && q < kMaxTableRows; ++q) {
    closureStep.table.rows.push_back({automaton.states[q], setName(automaton, closures[q])});
  }
  addTableStep(result.steps, "epsilon",
               "Состояние q получает переходы по символам всех состояний своего ε-замыкания; "
               "q заключительное, если его замыкание содержит заключительное состояние. "
               "ε-переходы удалены.",
               out);
  return result;
}

}  // namespace chaingen
