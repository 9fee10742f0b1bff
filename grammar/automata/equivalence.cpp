// Exact equivalence by a breadth-first walk over the pairs of two complete
// DFAs' states; each pair remembers the pair and symbol it was reached by,
// so the first pair that disagrees gives back a shortest separating chain.
#include "grammar/automata/equivalence.h"

#include <unordered_map>

#include "grammar/automata/automaton_support.h"
#include "grammar/automata/subset_construction.h"
#include "grammar/core/text.h"

namespace chaingen {

using namespace automata;

namespace {

// Compares the languages of two automata and, when they differ, finds a chain that only one
// accepts. compareAutomata makes both complete DFAs over one alphabet and walks the reachable
// pairs of their states. PairWalk serves as both the queue and the record of how each pair was
// reached, from which chainTo rebuilds the chain. describe puts the outcome into words.
struct PairWalk {
  std::vector<std::pair<std::uint32_t, std::uint32_t>> pairs;
  std::vector<std::uint32_t> parent;  // pair index, kNoState for the first
  std::vector<char32_t> symbol;       // the symbol it was reached by
};

std::u32string chainTo(const PairWalk& walk, std::uint32_t at) {
  std::u32string chain;
  // Symbols come out last first, hence the reversal: a pair reached by a and then b collects b, a
  // and gives "ab". The first pair gives the empty chain.
  for (; walk.parent[at] != kNoState; at = walk.parent[at]) chain.push_back(walk.symbol[at]);
  return {chain.rbegin(), chain.rend()};
}

}  // namespace

EquivalenceResult compareAutomata(const FiniteAutomaton& first, const FiniteAutomaton& second,
                                  const RunControl& control) {
  EquivalenceResult result;
  // Over a shared alphabet, which denseDfa sorts, column k stands for the same symbol in both
  // tables.
  const std::vector<char32_t> alphabet = alphabetUnion(first.alphabet, second.alphabet);
  ConstructionOptions options{control, false};
  AutomatonResult a = toCompleteDfa(first, alphabet, options);
  AutomatonResult b = a.ok() ? toCompleteDfa(second, alphabet, options) : AutomatonResult{};
  for (const AutomatonResult* r : {&a, &b}) {
    if (!r->ok()) {
      result.status = r->status;
      result.message = r->message;
      return result;
    }
  }
  const DenseDfa x = denseDfa(a.automaton), y = denseDfa(b.automaton);
  PairWalk walk;
  std::unordered_map<std::uint64_t, std::uint32_t> seen;
  MemoryBudget budget(memoryLimitOf(control));
  auto visit = [&](std::uint32_t p, std::uint32_t q, std::uint32_t parent, char32_t symbol) {
    // The key holds p in the upper 32 bits and q in the lower, so different pairs never share one:
    // (1,2) is 4294967298. A pair met again keeps its first parent, which lies on a shortest path.
    if (!seen.emplace(std::uint64_t{p} << 32 | q, static_cast<std::uint32_t>(walk.pairs.size()))
             .second) {
      return;
    }
    budget.charge(64);
    walk.pairs.emplace_back(p, q);
    walk.parent.push_back(parent);
    walk.symbol.push_back(symbol);
  };
  try {
    visit(x.start, y.start, kNoState, 0);
    // The loop appends to the vector it reads, so it goes by index and checks the size anew each
    // time.
    for (std::uint32_t i = 0; i < walk.pairs.size(); ++i) {
      if ((i & 0xFFF) == 0) checkStop(control.stop);
      // A copy, not a reference, since visit may reallocate the vector while p and q are still in
      // use.
      const auto [p, q] = walk.pairs[i];
      if (x.finals[p] != y.finals[q]) {
        result.counterexample = encodeUtf8(chainTo(walk, i));
        result.acceptedByFirst = x.finals[p];
        return result;
      }
      for (std::size_t k = 0; k < x.symbols.size(); ++k) {
        visit(x.at(p, k), y.at(q, k), i, x.symbols[k]);
      }
    }
  } catch (const RunStopped& stopped) {
    result.status = stopped.status;
    result.message = stopped.status == RunStatus::kCancelled
                         ? "Отменено"
                         : budgetMessage("Проверка эквивалентности", walk.pairs.size());
    return result;
  }
  // Reached only when no pair is left to visit, so every reachable pair agrees on acceptance.
  result.equivalent = true;
  return result;
}

std::string describe(const EquivalenceResult& result, std::string_view emptySymbol) {
  if (!result.ok()) return result.message;
  if (result.equivalent) return "Языки совпадают";
  // Needs a counterexample to be set, as compareAutomata does whenever it succeeds and the
  // languages differ.
  const std::string chain =
      result.counterexample->empty() ? std::string(emptySymbol) : *result.counterexample;
  return "Языки различаются: цепочку " + chain + " " +
         (result.acceptedByFirst ? "первое описание допускает, второе нет"
                                 : "второе описание допускает, первое нет");
}

}  // namespace chaingen
