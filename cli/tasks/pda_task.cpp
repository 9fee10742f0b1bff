// The pushdown automaton's tasks: --to-pda from the grammar; with --pda FILE
// as the source, --to-grammar, --to-empty-stack, --to-final-state,
// --deterministic, --run CHAIN, and the automaton's chains up to the length
// when no task is asked. An automaton is written in the automaton file
// format (text), as JSON, or as a Graphviz graph (dot) with edges labelled
// "a, Z / XY".

#include <nlohmann/json.hpp>

#include "cli/task_support.h"
#include "cli/tasks.h"
#include "grammar/automata/pda_acceptance.h"
#include "grammar/automata/pda_chains.h"
#include "grammar/automata/pda_determinism.h"
#include "grammar/automata/pda_dot.h"
#include "grammar/automata/pda_file.h"
#include "grammar/automata/pda_from_grammar.h"
#include "grammar/automata/pda_run.h"
#include "grammar/automata/pda_to_grammar.h"
#include "grammar/core/int_conversion.h"
#include "grammar/core/messages.h"
#include "grammar/core/text.h"
#include "grammar/core/workbench_grammar.h"
#include "grammar_file/grammar_writer.h"

namespace chaingen::cli {
namespace {

// --run: the bound reached without a verdict.
constexpr int kNoVerdict = 5;

// Encodes one code point as a UTF-8 string, because JSON text is UTF-8 and a char32_t handed to
// the library directly would be stored as a number.
std::string symbolText(char32_t c) {
  std::string text;
  appendUtf8(text, c);
  return text;
}

// Resolves the indices that transitions, finals and start hold into state names, so the reader of
// the JSON needs no numbering. Those indices are used unchecked and must lie within a.states.
nlohmann::json pdaJson(const PushdownAutomaton& a, const std::vector<std::string>& steps) {
  // Starting from array() keeps an automaton without transitions as [] instead of null.
  nlohmann::json transitions = nlohmann::json::array();
  for (const PdaTransition& t : a.transitions) {
    // Each transition becomes a flat array of six strings in a fixed order: from, input, popped,
    // to, pushed, origin. A move that reads nothing has no t.input and shows the automaton's empty
    // symbol, so with ε as that symbol the second item is "ε".
    transitions.push_back({a.states[t.from], symbolText(t.input.value_or(a.empty)),
                           symbolText(t.pop), a.states[t.to], a.symbolsText(t.push), t.origin});
  }
  nlohmann::json finals = nlohmann::json::array();
  for (std::uint32_t f : a.finals) finals.push_back(a.states[f]);
  // The nested braces become a JSON object only because each entry is a pair that begins with a
  // string. One entry of another shape would turn the whole value into an array.
  return {{"states", a.states},
          {"alphabet", encodeUtf8(a.alphabet)},
          {"stack", encodeUtf8(a.stackAlphabet)},
          {"start", a.states[a.start]},
          {"stackStart", symbolText(a.stackStart)},
          {"finals", finals},
          {"accept", a.acceptance == PdaAcceptance::kFinalState ? "final-state" : "empty-stack"},
          {"empty", symbolText(a.empty)},
          {"transitions", transitions},
          {"deterministic", determinismConflicts(a).empty()},
          {"steps", steps}};
}

// Shared by the construction from a grammar and both acceptance conversions. The steps go into the
// JSON as a list and into the text as leading // lines, while the graph leaves them out.
int writePdaAs(const Options& options, const PushdownAutomaton& a,
               const std::vector<std::string>& steps) {
  if (options.format == Format::kJson) return writeOr(pdaJson(a, steps).dump(2) + "\n", 0);
  if (options.format == Format::kDot) return writeOr(pdaDot(a), 0);
  std::string out;
  for (const std::string& step : steps) out += "// " + step + "\n";
  return writeOr(out + writePda(a), 0);
}

// Common body of the two acceptance conversions, which differ only in the function passed in.
// options.pdaFile is dereferenced without a test, so the caller must have chosen the automaton
// file as the source.
int conversion(const Options& options, PdaConversion (*convert)(const PushdownAutomaton&)) {
  const std::optional<PushdownAutomaton> a = loadPdaFile(*options.pdaFile);
  if (!a) return 1;
  const PdaConversion converted = convert(*a);
  return writePdaAs(options, converted.automaton, converted.steps);
}

}  // namespace

int runToPda(const Options& options) {
  RunInput input = options.input;
  // The options are const, so the flag is set on a copy. Without it the row limit could drop rules
  // and the automaton would describe a smaller grammar.
  input.allRules = true;
  const std::optional<GrammarState> state = readState(input);
  if (!state) return 1;
  const WorkbenchGrammar g = lowerGrammar(*state, &input);
  // Only the exact word "top-down" selects that construction; any other value gives the bottom-up
  // one.
  const bool topDown = options.pdaConstruction == "top-down";
  // No conversion took place, so the step list is empty: the text gets no // lines and the JSON
  // gets [].
  return writePdaAs(options, topDown ? topDownAutomaton(g) : bottomUpAutomaton(g), {});
}

int runToEmptyStack(const Options& options) { return conversion(options, toEmptyStack); }
int runToFinalState(const Options& options) { return conversion(options, toFinalState); }

int runDeterministic(const Options& options) {
  const std::optional<PushdownAutomaton> a = loadPdaFile(*options.pdaFile);
  if (!a) return 1;
  const std::vector<PdaConflict> conflicts = determinismConflicts(*a);
  // Determinism is reported through the exit code in both formats: 0 without conflicts, 3 with at
  // least one.
  const int code = conflicts.empty() ? 0 : 3;
  if (options.format == Format::kJson) {
    nlohmann::json pairs = nlohmann::json::array();
    // A conflict stores two positions in the transitions of this automaton, so it can be read only
    // together with the automaton it was computed from.
    for (const PdaConflict& c : conflicts) {
      pairs.push_back({{"first", a->transitionText(a->transitions[c.first])},
                       {"second", a->transitionText(a->transitions[c.second])},
                       {"epsilon", c.epsilon}});
    }
    return writeOr(
        nlohmann::json{{"deterministic", conflicts.empty()}, {"conflicts", pairs}}.dump(2) + "\n",
        code);
  }
  std::string out;
  for (const std::string& line : describeDeterminism(*a, conflicts)) out += line + "\n";
  return writeOr(out, code);
}

int runPdaRun(const Options& options) {
  const std::optional<PushdownAutomaton> a = loadPdaFile(*options.pdaFile);
  if (!a) return 1;
  // Decoding to code points makes one element one symbol, so positions in the run count symbols
  // and not bytes.
  std::u32string chain = decodeUtf8(options.chain);
  // The empty chain may be typed as the empty symbol. Only a chain that is exactly that one symbol
  // is cleared: with ε as the symbol, "ε" becomes the empty chain, but "aε" stays as it is.
  if (chain == std::u32string(1, a->empty)) chain.clear();
  const std::uint64_t maxSteps = options.maxSteps.value_or(kDefaultMaxSteps);
  ProgressLine progress;
  const PdaRun run = runPda(*a, chain, maxSteps, runControl(options, &progress));
  // The progress line is cleared before anything else is printed, including the message of a
  // stopped run.
  progress.clear();
  // These two verdicts must leave here. Further down, whatever is neither accepted nor rejected
  // counts as the bound being reached, so a cancelled run would be reported as one without a
  // verdict.
  if (run.verdict == PdaVerdict::kCancelled) return stopped(RunStatus::kCancelled);
  if (run.verdict == PdaVerdict::kOutOfMemory) return stopped(RunStatus::kOutOfMemory);
  const int code = run.verdict == PdaVerdict::kAccepted   ? 0
                   : run.verdict == PdaVerdict::kRejected ? 3
                                                          : kNoVerdict;
  if (options.format == Format::kJson) {
    nlohmann::json steps = nlohmann::json::array();
    // Configurations and moves are offset by one: moves[i - 1] leads to computation[i]. Three
    // configurations therefore use moves[0] and moves[1], and the first has no transition.
    for (std::size_t i = 0; i < run.computation.size(); ++i) {
      const PdaConfiguration& c = run.computation[i];
      // The rest is cut from the decoded chain: for "ab" at position 1 it is "b", and at position
      // 2 it is empty. A position beyond the length would make substr throw.
      nlohmann::json step = {{"state", a->states[c.state]},
                             {"position", c.position},
                             {"rest", encodeUtf8(chain.substr(c.position))},
                             {"stack", encodeUtf8(c.stack)}};
      if (i > 0) {
        const PdaTransition& t = a->transitions[run.moves[i - 1]];
        step["transition"] = a->transitionText(t);
        step["origin"] = t.origin;
      }
      steps.push_back(std::move(step));
    }
    const char* verdict = run.verdict == PdaVerdict::kAccepted   ? "accepted"
                          : run.verdict == PdaVerdict::kRejected ? "rejected"
                                                                 : "bound";
    const nlohmann::json json = {{"accepted", run.verdict == PdaVerdict::kAccepted},
                                 {"verdict", verdict},
                                 {"steps", steps},
                                 {"explored", run.explored},
                                 {"dropped", run.dropped},
                                 {"maxSteps", maxSteps},
                                 {"reason", verdictLine(run, maxSteps)}};
    return writeOr(json.dump(2) + "\n", code);
  }
  std::string out;
  for (const std::string& line : runLines(*a, chain, run, maxSteps)) out += line + "\n";
  return writeOr(out, code);
}

int runPdaToGrammar(const Options& options) {
  const std::optional<PushdownAutomaton> a = loadPdaFile(*options.pdaFile);
  if (!a) return 1;
  const PdaGrammar g = grammarOfPda(*a, runControl(options));
  // A stopped run is handled before the error, since it has its own message and exit code, while a
  // refused automaton gives 1.
  if (g.status != RunStatus::kOk) return stopped(g.status);
  if (g.error) {
    printError(*g.error);
    return 1;
  }
  // Both formats are written from this one value, so the JSON and the file text describe the same
  // grammar.
  const RunInput written = toRunInput(g.grammar, options.input);
  if (options.format == Format::kJson) {
    nlohmann::json rules = nlohmann::json::array();
    for (const RuleRow& row : written.rules) rules.push_back({row.left, row.right});
    nlohmann::json names = nlohmann::json::object();
    // names runs parallel to the grammar's nonterminals: names[i] explains the symbol
    // nonterminals[i]. The loop is bounded by names, which therefore must not be the longer of the
    // two.
    for (std::size_t i = 0; i < g.names.size(); ++i) {
      names[symbolText(g.grammar.nonterminals[i])] = g.names[i];
    }
    const nlohmann::json json = {{"grammar",
                                  {{"nonterminals", written.nonterminals},
                                   {"terminals", written.terminals},
                                   {"start", written.startSymbol},
                                   {"empty", written.emptySymbol},
                                   {"rules", rules}}},
                                 {"names", names},
                                 {"triples", g.triples},
                                 {"tripleRules", g.tripleRules},
                                 {"steps", g.steps}};
    return writeOr(json.dump(2) + "\n", 0);
  }
  // The file format can refuse a grammar, in which case the message is printed and the code is 1.
  // The JSON branch has returned by now and does not depend on this check.
  const GrammarFileText file = grammarFileText(written);
  if (file.error) {
    printError(*file.error);
    return 1;
  }
  return writeOr(file.text, 0);
}

int runPdaList(const Options& options) {
  const std::optional<PushdownAutomaton> a = loadPdaFile(*options.pdaFile);
  if (!a) return 1;
  const std::int32_t length = fieldIntOr(options.input.chainLength, 0);
  // The fallback 0 and a typed zero or negative length all end here. The check must stay ahead of
  // the cast to size_t, where -1 would become a huge length.
  if (length <= 0) {
    printError(chaingen::messages::kChainLength);
    return 1;
  }
  const PdaChains chains =
      pdaChains(*a, static_cast<std::size_t>(length), options.maxSteps.value_or(kDefaultMaxSteps),
                runControl(options));
  if (chains.status != RunStatus::kOk) return stopped(chains.status);
  std::string out;
  for (const std::u32string& chain : chains.chains) out += a->symbolsText(chain) + "\n";
  // Running out of configurations is not a failure: the chains found so far are still written, the
  // warning goes out separately, and the exit code 5 marks the list as possibly partial.
  if (!chains.complete) {
    printError("Предел в " + std::to_string(options.maxSteps.value_or(kDefaultMaxSteps)) +
               " конфигураций исчерпан: список может быть неполным");
  }
  return writeOr(out, chains.complete ? 0 : kNoVerdict);
}

}  // namespace chaingen::cli
