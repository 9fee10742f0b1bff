// The automaton tasks that answer a question about the source: --run,
// --equivalent, --to-grammar, and the listing (--count, --by-length) of an
// automaton or expression. --run and --to-grammar switch on the kind of the
// source, so that another kind of machine is one more case.
#include <nlohmann/json.hpp>

#include "cli/automaton_output.h"
#include "cli/automaton_source.h"
#include "cli/messages.h"
#include "cli/task_support.h"
#include "cli/tasks.h"
#include "grammar/automata/automaton_chains.h"
#include "grammar/automata/automaton_grammar.h"
#include "grammar/automata/chain_run.h"
#include "grammar/automata/equivalence.h"
#include "grammar/automata/followpos.h"
#include "grammar/core/int_conversion.h"
#include "grammar_file/grammar_writer.h"

namespace chaingen::cli {

namespace {

// The chain of a finite automaton's run: a DFA's states for an expression
// (by the direct construction), the source's own automaton otherwise.
int runFiniteAutomatonChain(const Options& options) {
  std::optional<Description> d = sourceDescription(options);
  if (!d) return 1;
  // A run needs no complete DFA, so the third argument is false where dfaOf in automaton_task.cpp
  // passes true. The construction's steps are turned off even under --steps, because only the
  // automaton is used.
  const FiniteAutomaton automaton =
      d->regex ? followposDfa(*d->regex, d->alphabet, false, {runControl(options), false}).automaton
               : d->automaton;
  const ChainRun run = runChain(automaton, options.chain);
  // A rejected chain is a normal answer with exit code 3; code 1 is kept for faults.
  return writeOr(runOutput(automaton, run, options.format), run.accepted ? 0 : 3);
}

int finiteAutomatonGrammar(const Options& options) {
  std::optional<Description> d = sourceDescription(options);
  if (!d) return 1;
  GrammarResult result =
      automatonToGrammar(d->automaton, options.leftLinear, {runControl(options), options.steps});
  if (!result.ok()) {
    printError(result.message);
    return 1;
  }
  // The steps that made the source's automaton come first and those of the conversion follow, so
  // they read in the order the work was done.
  std::vector<ConstructionStep> steps = std::move(d->steps);
  for (ConstructionStep& step : result.steps) steps.push_back(std::move(step));
  // The source may bring steps of its own whether or not they were asked for, so the joined list
  // is emptied here for both output formats.
  if (!options.steps) steps.clear();
  // The request's fields go along with the grammar, but the empty symbol is the automaton's, which
  // may differ from the one in the options.
  RunInput limits = options.input;
  limits.emptySymbol = d->automaton.emptySymbol;
  const RunInput written = toRunInput(result.grammar, limits);
  if (options.format == Format::kJson) {
    // Starting from an explicit array makes a grammar without rules come out as [] and not null.
    // Each rule becomes a pair such as ["S", "aS"].
    nlohmann::json rules = nlohmann::json::array();
    for (const RuleRow& row : written.rules) rules.push_back({row.left, row.right});
    // nlohmann::json sorts its keys, so the order written here is not the order printed. The steps
    // arrive as JSON text and are parsed first; otherwise they would be embedded as one quoted
    // string.
    const nlohmann::json json = {{"grammar",
                                  {{"nonterminals", written.nonterminals},
                                   {"terminals", written.terminals},
                                   {"start", written.startSymbol},
                                   {"empty", result.grammar.emptySymbol},
                                   {"rules", rules}}},
                                 {"steps", nlohmann::json::parse(stepsJson(steps))}};
    return writeOr(json.dump(2) + "\n", 0);
  }
  // The file text can be refused, and this is found out before anything reaches standard output.
  // The JSON branch above does not pass through this check.
  const GrammarFileText file = grammarFileText(written);
  if (file.error) {
    printError(*file.error);
    return 1;
  }
  return writeOr(stepsText(steps) + file.text, 0);
}

// The listing's length: the --length field read as the window reads it.
std::optional<std::int32_t> listingLength(const Options& options) {
  // The fallback 0 falls under the same refusal as a typed zero or negative length.
  const std::int32_t length = fieldIntOr(options.input.chainLength, 0);
  if (length <= 0) {
    printError(messages::kChainLength);
    return std::nullopt;
  }
  return length;
}

}  // namespace

int runRun(const Options& options) {
  // There is no default case, so a compiler that warns about unhandled enumerators points here
  // when SourceKind grows. The return after the switch serves only a value that no case covers.
  switch (sourceKind(options)) {
    case SourceKind::kGrammar:
    case SourceKind::kAutomaton:
    case SourceKind::kRegex:
      return runFiniteAutomatonChain(options);
  }
  return 1;
}

int runToGrammar(const Options& options) {
  switch (sourceKind(options)) {
    case SourceKind::kGrammar:
    case SourceKind::kAutomaton:
    case SourceKind::kRegex:
      return finiteAutomatonGrammar(options);
  }
  return 1;
}

int runEquivalent(const Options& options) {
  std::optional<Description> first = sourceDescription(options);
  if (!first) return 1;
  std::optional<Description> second = fileDescription(options.other, options);
  if (!second) return 1;
  const EquivalenceResult result =
      compareAutomata(first->automaton, second->automaton, runControl(options));
  if (!result.ok()) {
    printError(result.message);
    return 1;
  }
  // Exit code 3 means the two languages differ, 1 that the comparison failed. The first
  // automaton's empty symbol is used for the whole answer.
  return writeOr(equivalenceOutput(result, first->automaton.emptySymbol, options.format),
                 result.equivalent ? 0 : 3);
}

int runAutomatonList(const Options& options) {
  // The length is checked before the source is read, so a bad length is the only fault printed.
  const std::optional<std::int32_t> length = listingLength(options);
  if (!length) return 1;
  std::optional<Description> d = sourceDescription(options);
  if (!d) return 1;
  ProgressLine progress;
  AutomatonChains chains =
      listAutomatonChains(d->automaton, *length, runControl(options, &progress));
  // The count is wiped before any message or chain is printed, so neither is appended to the
  // progress line.
  progress.clear();
  if (chains.status != RunStatus::kOk) return stopped(chains.status);
  // As the main listing prints them: the empty chain under the empty symbol,
  // in its sorted place.
  if (!chains.chains.empty() && chains.chains.front().empty()) {
    // The list must be sorted bytewise, which puts the empty chain first. With the symbol "b", the
    // list "", "a", "c" gives `at` on "c"; the rotation makes it "a", "", "c", and the slot before
    // `at` becomes "b". If "b" is already listed as a chain, the empty entry is erased instead, so
    // the same text is not printed twice. The rotation moves elements without reallocating, so
    // `at` stays valid.
    const std::string empty = d->automaton.emptySymbol;
    auto at = std::lower_bound(chains.chains.begin() + 1, chains.chains.end(), empty);
    if (at == chains.chains.end() || *at != empty) {
      std::rotate(chains.chains.begin(), chains.chains.begin() + 1, at);
      *(at - 1) = empty;
    } else {
      chains.chains.erase(chains.chains.begin());
    }
  }
  std::string out;
  for (const std::string& chain : chains.chains) out += chain + "\n";
  return writeOr(out, 0);
}

int runAutomatonCount(const Options& options, bool byLength) {
  const std::optional<std::int32_t> length = listingLength(options);
  if (!length) return 1;
  std::optional<Description> d = sourceDescription(options);
  if (!d) return 1;
  const std::vector<std::uint64_t> counts =
      countAutomatonChains(d->automaton, *length, runControl(options));
  // No counts at all is read as running out of memory, so a language without chains has to come
  // back as zeros.
  if (counts.empty()) return stopped(RunStatus::kOutOfMemory);
  std::string out;
  std::uint64_t total = 0;
  for (std::size_t k = 0; k < counts.size(); ++k) {
    // The sum sticks at the maximum instead of wrapping round. With `total` one below UINT64_MAX
    // and a count of 5, the room left is 1, so the total becomes UINT64_MAX.
    total = counts[k] > UINT64_MAX - total ? UINT64_MAX : total + counts[k];
    // The index is the chain length, starting at 0 for the empty chain, and lengths with no chains
    // are printed too.
    if (byLength) out += std::to_string(k) + " " + std::to_string(counts[k]) + "\n";
  }
  if (!byLength) out = std::to_string(total) + "\n";
  return writeOr(out, 0);
}

}  // namespace chaingen::cli
