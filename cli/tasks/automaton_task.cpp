// The automaton tasks that make an automaton: --nfa, --dfa, --minimize, the
// operations (--union, --intersect, --minus, --complement, --reverse) and
// --to-regex, each on the source of the options, with the steps of every
// construction on the way when --steps asks.
#include <nlohmann/json.hpp>
#include <utility>

#include "cli/automaton_output.h"
#include "cli/automaton_source.h"
#include "cli/task_support.h"
#include "cli/tasks.h"
#include "grammar/automata/closure_operations.h"
#include "grammar/automata/epsilon_removal.h"
#include "grammar/automata/equivalence.h"
#include "grammar/automata/followpos.h"
#include "grammar/automata/minimization.h"
#include "grammar/automata/product.h"
#include "grammar/automata/state_elimination.h"
#include "grammar/automata/subset_construction.h"

namespace chaingen::cli {

namespace {

// No ProgressLine is handed over, so the constructions show no live count; they get the memory
// limit and whether to record steps.
ConstructionOptions constructionOptions(const Options& options) {
  return {runControl(options), options.steps};
}

// Appends `result`'s steps to `steps`; prints its fault and gives false.
bool took(AutomatonResult& result, std::vector<ConstructionStep>& steps) {
  // On a fault `steps` is left unchanged. On success the result's own steps are moved from, so
  // callers use only its automaton afterwards.
  if (!result.ok()) {
    printError(result.message);
    return false;
  }
  for (ConstructionStep& step : result.steps) steps.push_back(std::move(step));
  return true;
}

// The complete DFA of the description: an expression's by the direct
// construction, any other by subsets (a DFA only completed).
std::optional<FiniteAutomaton> dfaOf(const Description& d, const Options& options,
                                     std::vector<ConstructionStep>& steps) {
  // The expression is tested first, so `d.automaton` is not used at all when there is one. Both
  // other branches start from `d.automaton`, and determinism decides whether subsets are needed.
  AutomatonResult dfa = d.regex
                            ? followposDfa(*d.regex, d.alphabet, true, constructionOptions(options))
                        : d.automaton.deterministic()
                            ? toCompleteDfa(d.automaton, {}, constructionOptions(options))
                            : subsetConstruction(d.automaton, true, constructionOptions(options));
  if (!took(dfa, steps)) return std::nullopt;
  return std::move(dfa.automaton);
}

// The DFA comes from dfaOf and is then minimized, with the steps of both stages appended to
// `steps` in that order. When the second stage fails, the steps of the first are already in the
// list, but callers print nothing then.
std::optional<FiniteAutomaton> minimalDfaOf(const Description& d, const Options& options,
                                            std::vector<ConstructionStep>& steps) {
  std::optional<FiniteAutomaton> dfa = dfaOf(d, options, steps);
  if (!dfa) return std::nullopt;
  // Minimizing by rounds is chosen when its steps are to be shown, Hopcroft's algorithm when only
  // the result counts. A minimal DFA is unique up to the names of its states, so the choice does
  // not change the language or the number of states.
  AutomatonResult min = options.steps ? minimizeByRounds(*dfa, constructionOptions(options))
                                      : minimizeHopcroft(*dfa, constructionOptions(options));
  if (!took(min, steps)) return std::nullopt;
  return std::move(min.automaton);
}

int print(const FiniteAutomaton& automaton, const std::vector<ConstructionStep>& steps,
          const Options& options) {
  return writeOr(automatonOutput(automaton, steps, options), 0);
}

// The operands go to productAutomaton as their sources give them, without dfaOf. Their order
// matters for the difference, which takes the chains of the options' source that OTHER does not
// accept.
int runProduct(const Options& options, ProductOperation operation) {
  std::optional<Description> first = sourceDescription(options);
  if (!first) return 1;
  std::optional<Description> second = fileDescription(options.other, options);
  if (!second) return 1;
  // The steps of the first operand, the second and the product follow one another, so a reader
  // meets each operand before it is combined.
  std::vector<ConstructionStep> steps = std::move(first->steps);
  for (ConstructionStep& step : second->steps) steps.push_back(std::move(step));
  AutomatonResult product = productAutomaton(first->automaton, second->automaton, operation,
                                             constructionOptions(options));
  if (!took(product, steps)) return 1;
  return print(product.automaton, steps, options);
}

}  // namespace

int runNfa(const Options& options) {
  std::optional<Description> d = sourceDescription(options);
  if (!d) return 1;
  // Here the source's steps are kept for an expression too, since the result is made from
  // `d->automaton`, unlike in runDfa.
  AutomatonResult plain = removeEpsilon(d->automaton, constructionOptions(options));
  if (!took(plain, d->steps)) return 1;
  return print(plain.automaton, d->steps, options);
}

int runDfa(const Options& options) {
  std::optional<Description> d = sourceDescription(options);
  if (!d) return 1;
  // For an expression, dfaOf builds the DFA straight from `d->regex`, so the steps that led to
  // `d->automaton` are not on the way to the result and are left out. Moving the steps out is
  // harmless to dfaOf, which does not read them.
  std::vector<ConstructionStep> steps =
      d->regex ? std::vector<ConstructionStep>{} : std::move(d->steps);
  const std::optional<FiniteAutomaton> dfa = dfaOf(*d, options, steps);
  return dfa ? print(*dfa, steps, options) : 1;
}

int runMinimize(const Options& options) {
  std::optional<Description> d = sourceDescription(options);
  if (!d) return 1;
  std::vector<ConstructionStep> steps =
      d->regex ? std::vector<ConstructionStep>{} : std::move(d->steps);
  const std::optional<FiniteAutomaton> min = minimalDfaOf(*d, options, steps);
  return min ? print(*min, steps, options) : 1;
}

int runToRegex(const Options& options) {
  std::optional<Description> d = sourceDescription(options);
  if (!d) return 1;
  std::vector<ConstructionStep> steps =
      d->regex ? std::vector<ConstructionStep>{} : std::move(d->steps);
  // Elimination starts from the minimal DFA because fewer states to remove tend to give a shorter
  // expression. The automaton is also kept as the yardstick for the comparison below.
  const std::optional<FiniteAutomaton> min = minimalDfaOf(*d, options, steps);
  if (!min) return 1;
  RegexResult regex = eliminateStates(*min, constructionOptions(options));
  if (!regex.ok()) {
    printError(regex.message);
    return 1;
  }
  for (ConstructionStep& step : regex.steps) steps.push_back(std::move(step));
  // The expression is checked against the automaton it came from.
  const EquivalenceResult check = compareAutomata(
      *min, followposDfa(regex.regex, min->alphabet).automaton, runControl(options));
  if (!check.ok()) return stopped(check.status);
  // An expression that fails the comparison is not printed at all: the difference goes to standard
  // error and the exit code is 1.
  if (!check.equivalent) {
    printError("выражение не равносильно автомату: " + describe(check, min->emptySymbol));
    return 1;
  }
  if (options.steps) {
    // This step claims that the check succeeded, so it may be added only after both tests above
    // have passed.
    steps.push_back({"elimination", "Проверка: ДКА выражения эквивалентен исходному.", {}});
  }
  if (options.format == Format::kJson) {
    // The "steps" key is present even without --steps, then made from an empty list, so readers of
    // the JSON can rely on it. The expression is given as `regex.text`, while the comparison used
    // `regex.regex`.
    const nlohmann::json json = {
        {"regex", regex.text},
        {"steps", nlohmann::json::parse(
                      stepsJson(options.steps ? steps : std::vector<ConstructionStep>{}))}};
    return writeOr(json.dump(2) + "\n", 0);
  }
  // Without --steps the output is the expression alone on one line, ready to be passed on to
  // another program.
  return writeOr((options.steps ? stepsText(steps) : std::string()) + regex.text + "\n", 0);
}

int runUnion(const Options& options) { return runProduct(options, ProductOperation::kUnion); }
int runIntersect(const Options& options) {
  return runProduct(options, ProductOperation::kIntersection);
}
int runMinus(const Options& options) { return runProduct(options, ProductOperation::kDifference); }

int runComplement(const Options& options) {
  std::optional<Description> d = sourceDescription(options);
  if (!d) return 1;
  // Swapping accepting and other states gives the complement only on a complete DFA. No DFA is
  // made here, so complementAutomaton must accept a nondeterministic automaton as it comes.
  AutomatonResult complement = complementAutomaton(d->automaton, constructionOptions(options));
  if (!took(complement, d->steps)) return 1;
  return print(complement.automaton, d->steps, options);
}

int runReverse(const Options& options) {
  std::optional<Description> d = sourceDescription(options);
  if (!d) return 1;
  // Reversal can turn a deterministic automaton into a nondeterministic one, and the result is
  // printed without passing through dfaOf.
  AutomatonResult reversed = reverseAutomaton(d->automaton, constructionOptions(options));
  if (!took(reversed, d->steps)) return 1;
  return print(reversed.automaton, d->steps, options);
}

}  // namespace chaingen::cli
