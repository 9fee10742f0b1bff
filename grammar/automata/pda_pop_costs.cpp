// The least input needed to pop each stack symbol (pda_pop_costs.h).
#include "grammar/automata/pda_pop_costs.h"

#include "grammar/core/saturating.h"

namespace chaingen {

// Lowers costs in place, starting from kNeverPopped, until a round changes nothing; every popped
// or pushed symbol must be in the stack alphabet.
std::vector<std::uint64_t> popCosts(const PushdownAutomaton& a) {
  const std::u32string& gamma = a.stackAlphabet;
  std::vector<std::uint64_t> cost(gamma.size(), kNeverPopped);
  for (std::size_t round = 0; round <= gamma.size(); ++round) {
    bool changed = false;
    for (const PdaTransition& t : a.transitions) {
      std::uint64_t sum = t.input ? 1 : 0;
      for (char32_t pushed : t.push) {
        // With a and b at 1, pushing ab costs 2, while one unpoppable symbol keeps the sum at
        // kNeverPopped.
        sum = addSaturating(sum, cost[gamma.find(pushed)]);
      }
      std::uint64_t& popped = cost[gamma.find(t.pop)];
      if (sum < popped) popped = sum, changed = true;
    }
    if (!changed) break;
  }
  return cost;
}

}  // namespace chaingen
