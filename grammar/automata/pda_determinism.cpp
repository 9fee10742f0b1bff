// The pairs of transitions that make a pushdown automaton nondeterministic
// (pda_determinism.h): the moves are grouped by state and popped symbol,
// and the pairs of each group compared.
#include "grammar/automata/pda_determinism.h"

#include <algorithm>
#include <map>
#include <utility>

namespace chaingen {

// Finds the pairs of moves that could both be open in one configuration. That takes the same state
// and the same popped symbol, so determinismConflicts groups transition indices by those two and
// compares pairs only inside a group. describeDeterminism words the result and looks the indices
// up again, so it must be given the same automaton with its transitions in the same order.
std::vector<PdaConflict> determinismConflicts(const PushdownAutomaton& a) {
  std::map<std::pair<std::uint32_t, char32_t>, std::vector<std::size_t>> groups;
  for (std::size_t i = 0; i < a.transitions.size(); ++i) {
    // Indices enter each group in ascending order, which gives every pair first < second.
    groups[{a.transitions[i].from, a.transitions[i].pop}].push_back(i);
  }
  std::vector<PdaConflict> conflicts;
  for (const auto& [where, moves] : groups) {
    for (std::size_t i = 0; i < moves.size(); ++i) {
      for (std::size_t j = i + 1; j < moves.size(); ++j) {
        const PdaTransition& s = a.transitions[moves[i]];
        const PdaTransition& t = a.transitions[moves[j]];
        const bool epsilon = !s.input || !t.input;
        // An ε-move clashes with any other move of the group, another ε-move included. Inputs a, a
        // and ε give three pairs: one for the shared symbol and two marked epsilon.
        if (epsilon || s.input == t.input) conflicts.push_back({moves[i], moves[j], epsilon});
      }
    }
  }
  // The groups come ordered by state and symbol; sorting by index puts the pairs in the order of
  // the transition list.
  std::sort(conflicts.begin(), conflicts.end(), [](const PdaConflict& x, const PdaConflict& y) {
    return std::pair(x.first, x.second) < std::pair(y.first, y.second);
  });
  return conflicts;
}

std::vector<std::string> describeDeterminism(const PushdownAutomaton& a,
                                             const std::vector<PdaConflict>& conflicts) {
  if (conflicts.empty()) return {"Автомат детерминированный"};
  std::vector<std::string> lines = {
      "Автомат недетерминированный: пар переходов, нарушающих "
      "детерминированность, — " +
      std::to_string(conflicts.size())};
  for (const PdaConflict& c : conflicts) {
    lines.push_back(a.transitionText(a.transitions[c.first]) + " и " +
                    a.transitionText(a.transitions[c.second]) +
                    (c.epsilon ? ": ε-переход рядом с другим переходом при том же символе магазина"
                               : ": два перехода по одному символу при том же символе магазина"));
  }
  return lines;
}

}  // namespace chaingen
