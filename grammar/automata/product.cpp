// The product construction over the reachable pairs of two complete DFAs
// (each first completed or determinized over the union of the alphabets),
// and the complement of one complete DFA.
#include "grammar/automata/product.h"

#include <unordered_map>

#include "grammar/automata/automaton_support.h"
#include "grammar/automata/subset_construction.h"

namespace chaingen {

using namespace automata;

namespace {

// Decides whether a pair is final from the finality of its two halves. kDifference reads `!second`
// as "the second automaton rejects the input", which holds only because both automata are
// completed first: each input then leads to a state in both, never to a missing transition.
bool accepts(ProductOperation operation, bool first, bool second) {
  switch (operation) {
    case ProductOperation::kUnion:
      return first || second;
    case ProductOperation::kIntersection:
      return first && second;
    case ProductOperation::kDifference:
      return first && !second;
  }
  return false;
}

std::string_view operationName(ProductOperation operation) {
  switch (operation) {
    case ProductOperation::kUnion:
      return "union";
    case ProductOperation::kIntersection:
      return "intersection";
    case ProductOperation::kDifference:
      return "difference";
  }
  return {};
}

std::string finalsRule(ProductOperation operation) {
  switch (operation) {
    case ProductOperation::kUnion:
      return "пары, в которых заключительное хотя бы одно из состояний (объединение)";
    case ProductOperation::kIntersection:
      return "пары, в которых заключительны оба состояния (пересечение)";
    case ProductOperation::kDifference:
      return "пары, в которых первое состояние заключительное, а второе нет (разность)";
  }
  return {};
}

}  // namespace

AutomatonResult productAutomaton(const FiniteAutomaton& first, const FiniteAutomaton& second,
                                 ProductOperation operation, const ConstructionOptions& options) {
  // Both automata are widened to one common alphabet, since the loop below uses the same column k
  // for a symbol in x and in y.
  const std::vector<char32_t> alphabet = alphabetUnion(first.alphabet, second.alphabet);
  AutomatonResult a = toCompleteDfa(first, alphabet, options);
  // A failed operand result is returned whole, so the caller sees the status of the conversion
  // that stopped.
  if (!a.ok()) return a;
  AutomatonResult b = toCompleteDfa(second, alphabet, options);
  if (!b.ok()) return b;
  const DenseDfa x = denseDfa(a.automaton), y = denseDfa(b.automaton);
  AutomatonResult result;
  FiniteAutomaton& out = result.automaton;
  out.alphabet = x.symbols;
  out.emptySymbol = first.emptySymbol;
  std::unordered_map<std::uint64_t, std::uint32_t> ids;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> pairs;
  MemoryBudget budget(memoryLimitOf(options.control));
  auto find = [&](std::uint32_t p, std::uint32_t q) {
    // The key packs p into the high 32 bits and q into the low ones: the pair (1,2) becomes
    // 0x100000002. The offered id, the current size of `pairs`, is stored only when the pair is
    // new.
    auto [it, added] =
        ids.emplace(std::uint64_t{p} << 32 | q, static_cast<std::uint32_t>(pairs.size()));
    if (added) {
      budget.charge(96);
      // `pairs` and the states of `out` grow together, so a pair's index in one is its state
      // number in the other.
      pairs.emplace_back(p, q);
      out.addState("(" + a.automaton.states[p] + "," + b.automaton.states[q] + ")",
                   accepts(operation, x.finals[p], y.finals[q]));
    }
    return it->second;
  };
  try {
    // The start pair is looked up first and so takes id 0.
    find(x.start, y.start);
    // `pairs` is also the work list: `find` appends new pairs while the loop runs, and the loop
    // ends once no unread pair is left.
    for (std::uint32_t s = 0; s < pairs.size(); ++s) {
      checkStop(options.control.stop);
      // The pair is copied, because `find` may reallocate `pairs` while p and q are still in use.
      const auto [p, q] = pairs[s];
      for (std::size_t k = 0; k < x.symbols.size(); ++k) {
        out.transitions.push_back({s, x.symbols[k], find(x.at(p, k), y.at(q, k))});
      }
    }
  } catch (const RunStopped& stopped) {
    return stoppedResult(stopped, "Произведение", pairs.size());
  }
  if (options.steps) {
    // The operands' own conversion steps go before the product step, in the order in which they
    // were carried out.
    for (ConstructionStep& step : a.steps) result.steps.push_back(std::move(step));
    for (ConstructionStep& step : b.steps) result.steps.push_back(std::move(step));
    addTableStep(
        result.steps, operationName(operation),
        "Произведение автоматов: состояния — достижимые пары (p,q), переход по символу ведёт в "
        "пару переходов обоих автоматов; заключительные — " +
            finalsRule(operation) + ".",
        out);
  }
  return result;
}

AutomatonResult complementAutomaton(const FiniteAutomaton& automaton,
                                    const ConstructionOptions& options) {
  // The swap below is right only for a complete deterministic automaton. With several paths for
  // one input, an accepting and a rejecting one could both exist, and an input without a path
  // would stay rejected. The empty list adds no symbols to the automaton's own alphabet.
  AutomatonResult result = toCompleteDfa(automaton, {}, options);
  if (!result.ok()) return result;
  // A dead state added by the completion is swapped too and becomes final, which accepts the
  // inputs that had no path before.
  for (std::size_t q = 0; q < result.automaton.stateCount(); ++q) {
    result.automaton.finals[q] = !result.automaton.finals[q];
  }
  if (options.steps) {
    addTableStep(result.steps, "complement",
                 "Дополнение: в полном ДКА заключительные и остальные "
                 "состояния меняются ролями.",
                 result.automaton);
  }
  return result;
}

}  // namespace chaingen
