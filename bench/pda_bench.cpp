// chaingen-pda-bench: pushdown automata. The run of a member of an
// unambiguous grammar's top-down automaton (centre-marked palindromes,
// balanced brackets) at growing lengths, with the configurations it
// explores; and the triple construction on random automata of growing
// size, with the rules it writes. Goals: the run linear in the explored
// configurations, the construction linear in its output. `--quick` runs
// tiny sizes as a smoke test.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include "grammar/automata/pda_from_grammar.h"
#include "grammar/automata/pda_run.h"
#include "grammar/automata/pda_to_grammar.h"
#include "grammar/core/text.h"
#include "grammar/core/validation.h"
#include "grammar/core/workbench_grammar.h"

namespace {

using namespace chaingen;
using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Sends the rows through the same readGrammar and lowerGrammar steps as ordinary input before
// building the automaton. The start symbol is fixed to S and the empty symbol to #, so callers
// must write their rows with these.
PushdownAutomaton topDownOf(const std::string& nonterminals, const std::string& terminals,
                            std::vector<RuleRow> rules) {
  RunInput input;
  input.nonterminals = nonterminals;
  input.terminals = terminals;
  input.startSymbol = "S";
  input.emptySymbol = "#";
  input.chainLength = "5";
  input.depth = "5";
  input.rules = std::move(rules);
  input.allRules = true;
  GrammarState state;
  // readGrammar returns a fault when it rejects the input. The grammars are literals in this
  // program, so a fault ends the process instead of becoming a table row.
  if (readGrammar(input, state)) std::abort();
  return topDownAutomaton(lowerGrammar(state, &input));
}

// Returns false when a member is not accepted.
bool runRows(bool quick) {
  const PushdownAutomaton palindromes =
      topDownOf("S", "abc", {{"S", "aSa"}, {"S", "bSb"}, {"S", "c"}});
  // The right side # is the empty symbol set in topDownOf, so S can vanish. Without this row no
  // derivation would end.
  const PushdownAutomaton brackets = topDownOf("S", "()", {{"S", "(S)S"}, {"S", "#"}});
  std::printf(
      "| automaton | chain length | configurations explored | dropped | search, ms | µs per "
      "configuration | with the computation written out, ms |\n");
  std::printf("|---|---|---|---|---|---|---|\n");
  bool ok = true;
  for (std::size_t length :
       quick ? std::vector<std::size_t>{20, 40} : std::vector<std::size_t>{250, 500, 1000, 2000}) {
    // Seeding with the length gives each row the same chain on every run, whichever other lengths
    // are measured.
    std::mt19937 random(static_cast<unsigned>(length));
    std::u32string half;
    for (std::size_t i = 0; i < length / 2; ++i) half += random() % 2 ? U'a' : U'b';
    // The mirrored halves around the single c make the size 2 * (length / 2) + 1, so 250 gives 251
    // symbols. The table therefore prints chain.size(), not the requested length.
    std::u32string palindrome = half + U"c" + std::u32string(half.rbegin(), half.rend());
    std::u32string nested;
    // Each block has six symbols and the division rounds down: 250 gives 41 blocks, or 246
    // symbols.
    for (std::size_t i = 0; i < length / 6; ++i) nested += U"(()())";
    for (const auto& [name, automaton, chain] :
         {std::tuple{"S→aSa \\| bSb \\| c", &palindromes, palindrome},
          std::tuple{"S→(S)S \\| #", &brackets, nested}}) {
      Clock::time_point start = Clock::now();
      const PdaRun run = runPda(*automaton, chain, kDefaultMaxSteps, {}, false);
      const double ms = millisecondsSince(start);
      start = Clock::now();
      // Timed apart from the first search, so the cost of writing out the computation stays out of
      // the time per configuration.
      const PdaRun written = runPda(*automaton, chain);
      const double writtenMs = millisecondsSince(start);
      // A computation lists the starting configuration and one more after each move, hence
      // moveCount + 1. A failed row clears ok for good, but the remaining rows are still measured
      // and printed.
      ok = ok && run.verdict == PdaVerdict::kAccepted && written.moveCount == run.moveCount &&
           written.computation.size() == run.moveCount + 1;
      std::printf("| %s | %zu | %llu | %llu | %.2f | %.3f | %.1f |\n", name, chain.size(),
                  static_cast<unsigned long long>(run.explored),
                  static_cast<unsigned long long>(run.dropped), ms,
                  1000.0 * ms / static_cast<double>(std::max<std::uint64_t>(run.explored, 1)),
                  writtenMs);
    }
  }
  return ok;
}

// A random automaton: `states` states, input {a, b}, stack {Z, A, B}, three
// moves a state and top, pushing at most two symbols.
PushdownAutomaton randomAutomaton(std::uint32_t states, std::mt19937& random) {
  // Makes 3 tops * 3 moves = 9 transitions a state, so 10 states give 90. Repeated transitions are
  // kept. The result depends on the generator's state and on the order of the draws below, so
  // reordering them changes the measured automata.
  PushdownAutomaton a;
  for (std::uint32_t q = 0; q < states; ++q) a.states.push_back("q" + std::to_string(q));
  a.alphabet = U"ab";
  a.stackAlphabet = U"ZAB";
  a.stackStart = U'Z';
  a.acceptance = PdaAcceptance::kEmptyStack;
  for (std::uint32_t q = 0; q < states; ++q) {
    for (char32_t top : a.stackAlphabet) {
      for (int k = 0; k < 3; ++k) {
        PdaTransition t{q, std::nullopt, top, {}, static_cast<std::uint32_t>(random() % states),
                        {}};
        // Three moves in four read a letter; the rest keep nullopt and consume no input.
        if (random() % 4 != 0) t.input = random() % 2 ? U'a' : U'b';
        // Zero, one or two symbols are pushed; zero leaves push empty, so the move only pops its
        // top.
        const auto pushed = static_cast<unsigned>(random() % 3);
        for (unsigned i = 0; i < pushed; ++i) t.push += a.stackAlphabet[random() % 3];
        a.transitions.push_back(std::move(t));
      }
    }
  }
  return a;
}

bool tripleRows(bool quick) {
  std::printf("\n| states | transitions | triple rules | rules kept | time, ms | µs per rule |\n");
  std::printf("|---|---|---|---|---|---|\n");
  bool ok = true;
  for (std::uint32_t states :
       quick ? std::vector<std::uint32_t>{3, 6} : std::vector<std::uint32_t>{10, 20, 30, 40, 50}) {
    std::mt19937 random(states);
    const PushdownAutomaton a = randomAutomaton(states, random);
    const Clock::time_point start = Clock::now();
    const PdaGrammar g = grammarOfPda(a);
    const double ms = millisecondsSince(start);
    ok = ok && !g.error;
    // The time is divided by the triple rules before any are discarded, not by those kept. The
    // lower bound of 1 avoids dividing by zero.
    std::printf("| %u | %zu | %zu | %zu | %.1f | %.3f |\n", states, a.transitions.size(),
                g.tripleRules, g.grammar.ruleCount(), ms,
                1000.0 * ms / static_cast<double>(std::max<std::size_t>(g.tripleRules, 1)));
  }
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  const bool quick = argc > 1 && std::strcmp(argv[1], "--quick") == 0;
  // Both results are stored before they are combined, so a failure in the first table does not
  // skip the second.
  const bool ran = runRows(quick);
  const bool built = tripleRows(quick);
  return ran && built ? 0 : 1;
}
