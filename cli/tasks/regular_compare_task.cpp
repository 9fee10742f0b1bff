// --compare and --grade with an automaton or an expression on one side (see
// cli/regular_grading.h).
#include "cli/automaton_output.h"
#include "cli/grading_messages.h"
#include "cli/json_output.h"
#include "cli/messages.h"
#include "cli/regular_grading.h"
#include "cli/task_support.h"
#include "cli/tasks.h"
#include "grammar/analysis/comparison.h"
#include "grammar/automata/automaton_file.h"

namespace chaingen::cli {

namespace {

bool isGrammar(const Description& d) { return d.kind == SourceKind::kGrammar; }

}  // namespace

// Prepares the reference once for grading. The result carries a description for the exact
// comparison and a grammar input for the comparison by chains; an empty result means the message
// is already printed.
std::optional<GradedSide> loadReference(const Options& request, LoadGrammar loadGrammar,
                                        NotText notText) {
  GradedSide side;
  const std::optional<SourceKind> kind = fileKind(request.reference);
  std::string fault;
  // A file of undetermined kind is not rejected here: it takes the grammar path below, whose
  // loader reports what is wrong.
  if (kind && *kind != SourceKind::kGrammar) {
    if (std::optional<std::string> bad = notText(request.reference)) {
      printError(std::string(messages::kReferenceGrammar) + *bad);
      return std::nullopt;
    }
    side.description = fileDescription(request.reference, request, false, &fault);
    std::optional<RunInput> input;
    // The conversion runs only if the description was read. Either step leaves its message in
    // fault, so the single test of input covers both failures.
    if (side.description) input = grammarInputOf(*side.description, request.input, &fault);
    if (!input) {
      printError(std::string(messages::kReferenceGrammar) + fault);
      return std::nullopt;
    }
    side.input = *input;
    return side;
  }
  if (std::optional<std::string> bad = loadGrammar(request, request.reference, side.input)) {
    printError(std::string(messages::kReferenceGrammar) + *bad);
    return std::nullopt;
  }
  // A grammar that does not read is reported by the caller as before.
  side.description = grammarDescription(side.input, request, false, &fault);
  // The description may be empty here although the input is filled. loadGradedFile counts such a
  // reference as a grammar.
  return side;
}

// An empty result means success and a string is the error message. On success either exact holds
// the finished verdict or input holds a grammar still to be compared, so the caller must look at
// exact first.
std::optional<std::string> loadGradedFile(const Options& request, const std::string& path,
                                          const GradedSide& reference, LoadGrammar loadGrammar,
                                          NotText notText, RunInput& input,
                                          std::optional<EquivalenceResult>& exact) {
  const std::optional<SourceKind> kind = fileKind(path);
  const bool referenceGrammar = !reference.description || isGrammar(*reference.description);
  // Two grammars keep to the ordinary loading and comparison by chains, even if both are regular.
  // The exact check needs an automaton or an expression on at least one side.
  if (!kind || (*kind == SourceKind::kGrammar && referenceGrammar)) {
    return loadGrammar(request, path, input);
  }
  std::string fault;
  std::optional<Description> graded;
  if (*kind == SourceKind::kGrammar) {
    if (std::optional<std::string> bad = loadGrammar(request, path, input)) return bad;
    graded = grammarDescription(input, request, false, &fault);
  } else {
    if (std::optional<std::string> bad = notText(path)) return bad;
    graded = fileDescription(path, request, false, &fault);
  }
  if (!graded) return fault;
  // The reference is passed first, which fixes the meaning of acceptedByFirst in exactGradeText.
  // For an automaton or expression file, input has not been filled at this point.
  if (reference.description && regular(*reference.description) && regular(*graded)) {
    exact =
        compareAutomata(reference.description->automaton, graded->automaton, runControl(request));
    return std::nullopt;
  }
  // A grammar was already loaded into input above, so only the other kinds still need converting.
  if (*kind == SourceKind::kGrammar) return std::nullopt;
  std::optional<RunInput> asGrammar = grammarInputOf(*graded, request.input, &fault);
  if (!asGrammar) return fault;
  input = *asGrammar;
  return std::nullopt;
}

std::string exactGradeText(const EquivalenceResult& result, std::string_view emptySymbol) {
  if (!result.ok()) return result.message;
  if (result.equivalent) return "Языки совпадают (точная проверка)";
  // Languages that differ must come with a counterexample, as it is dereferenced here. An empty
  // one would leave a hole in the sentence, so the empty symbol is shown, for instance ε.
  const std::string chain =
      result.counterexample->empty() ? std::string(emptySymbol) : *result.counterexample;
  return "Цепочка " + chain +
         (result.acceptedByFirst ? " есть в языке эталона, но не в этом"
                                 : " есть в этом языке, но не в языке эталона") +
         " (точная проверка, кратчайшая)";
}

int runRegularCompare(const Options& options) {
  std::optional<Description> first = sourceDescription(options, false);
  if (!first) return 1;
  std::optional<Description> second = fileDescription(options.file2, options, false);
  if (!second) return 1;
  // Two regular sides are compared as automata, so the answer does not depend on a chain length. A
  // failed comparison gives 1, which keeps it apart from 3 for different languages.
  if (regular(*first) && regular(*second)) {
    const EquivalenceResult result =
        compareAutomata(first->automaton, second->automaton, runControl(options));
    if (!result.ok()) {
      printError(result.message);
      return 1;
    }
    return writeOr(equivalenceOutput(result, first->automaton.emptySymbol, options.format),
                   result.equivalent ? 0 : 3);
  }
  // A grammar that is not regular: the listings up to the length, each side
  // with the depth that lists all its chains.
  const std::optional<RunInput> a = grammarInputOf(*first, options.input);
  // The second side is converted only if the first succeeded, so testing b alone covers both. The
  // states x and y below are chained the same way.
  const std::optional<RunInput> b = a ? grammarInputOf(*second, options.input) : std::nullopt;
  if (!b) return 1;
  const std::optional<GrammarState> x = readState(*a), y = x ? readState(*b) : std::nullopt;
  if (!y) return 1;
  ProgressLine progress;
  CompareOptions compareOptions;
  compareOptions.unboundedDepth = true;
  // The length limit comes from the first side and applies to the whole comparison.
  compareOptions.maxChainLength = x->MaxChainLength;
  const GrammarComparison comparison =
      compareGrammars(*x, *y, compareOptions, runControl(options, &progress));
  progress.clear();
  if (comparison.status != RunStatus::kOk) return stopped(comparison.status);
  // Agreement here holds only for chains up to that length, unlike the exact result above, though
  // both use 0 and 3.
  const int code = comparison.agree() ? 0 : 3;
  if (options.format == Format::kJson) {
    return writeOr(comparisonJson(comparison, x->EmptySymbol), code);
  }
  std::string out;
  for (const std::string& line : describe(comparison)) out += line + "\n";
  return writeOr(out, code);
}

}  // namespace chaingen::cli
