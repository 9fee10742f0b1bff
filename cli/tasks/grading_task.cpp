// --sample, --grade and --compare with --sample.

#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <random>

#include "cli/grading_messages.h"
#include "cli/json_output.h"
#include "cli/messages.h"
#include "cli/regular_grading.h"
#include "cli/task_support.h"
#include "cli/tasks.h"
#include "grammar/automata/pda_file.h"
#include "grammar/automata/pda_to_grammar.h"
#include "grammar/core/messages.h"
#include "grammar/core/text.h"
#include "grammar/core/workbench_grammar.h"
#include "grammar/grading/chain_checks.h"
#include "grammar/grading/chain_sampler.h"
#include "grammar/grading/messages.h"
#include "grammar/grading/sampled_comparison.h"
#include "grammar_file/grammar_file.h"

namespace chaingen::cli {
namespace {

using Json = nlohmann::ordered_json;

// An indent of -1 keeps the value on one line, so each record is one line of output. The replace
// handler puts a substitute character for bytes that are not UTF-8; the strict handler would
// throw, and --check-file does pass such lines here.
std::string compact(const Json& json) {
  return json.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
}

// Whether a file that is not a grammar text (empty, UTF-16, binary, or cut
// by a NUL byte) is a fault, as it is for grading, or loads as it reads.
enum class TextOnly { kNo, kYes };

// A grammar file loaded over the options, as the positional FILE is: the
// file's alphabets, start symbol and rules, then whatever the options set.
// Only regular files are read, so that a named pipe in a folder cannot hold
// the grading up.
std::optional<std::string> loadOver(const Options& request, const std::string& path,
                                    RunInput& input, TextOnly textOnly = TextOnly::kNo) {
  input = request.input;
  GrammarState state;
  LoadedRules loaded = loadOverSample(path, state, FileKinds::kRegularOnly,
                                      input.allRules ? RuleRows::kAll : RuleRows::kGrid);
  if (textOnly == TextOnly::kYes) {
    // The shape of the bytes says more than a rule line read out of them.
    const TextFacts& facts = loaded.facts;
    std::string reason = messages::notText(facts.shape, facts.nulLine, facts.controlLine);
    if (!reason.empty()) return reason;
  }
  if (loaded.error) return loaded.error;
  warnAboutLoad(path, loaded);
  input.nonterminals = request.nonterminals.value_or(state.Nonterminals);
  input.terminals = request.terminals.value_or(state.Terminals);
  input.startSymbol = request.start.value_or(state.StartSymbol);
  input.rules = request.rulesGiven ? request.rules : std::move(loaded.rows);
  return std::nullopt;
}

// A pushdown automaton's text as the grammar the triple construction gives,
// with the request's limits.
std::optional<std::string> loadPdaAsGrammar(const Options& request, std::string_view text,
                                            RunInput& input) {
  PdaReadResult read = readPda(text);
  if (!read.automaton) return read.error;
  RunControl control;
  control.memoryLimit = request.memoryLimit;
  const PdaGrammar grammar = grammarOfPda(*read.automaton, control);
  if (grammar.status == RunStatus::kOutOfMemory) return std::string(messages::kOutOfMemory);
  if (grammar.error) return grammar.error;
  input = toRunInput(grammar.grammar, request.input);
  input.allRules = true;
  return std::nullopt;
}

// A file to grade or the reference, loaded as grading loads a grammar; a
// pushdown automaton through the grammar of its triples.
std::optional<std::string> loadGradedText(const Options& request, const std::string& path,
                                          RunInput& input) {
  if (const std::optional<std::string> text = readFileBytes(path); text && looksLikePda(*text)) {
    return loadPdaAsGrammar(request, *text, input);
  }
  return loadOver(request, path, input, TextOnly::kYes);
}

// Why the file is not a text at all (empty, UTF-16, binary, cut by a NUL),
// if it is not: an automaton or an expression must be text too.
std::optional<std::string> notText(const std::string& path) {
  GrammarState state;
  const LoadedRules loaded = loadGrammarFile(path, state, FileKinds::kRegularOnly, RuleRows::kAll);
  const TextFacts& facts = loaded.facts;
  std::string reason = messages::notText(facts.shape, facts.nulLine, facts.controlLine);
  if (reason.empty()) return std::nullopt;
  return reason;
}

// These are the words for JSON; text and CSV take theirs from the messages. Any number other than
// 0 and 3 counts as an error.
const char* gradeName(int verdict) {
  return verdict == 0 ? "equal" : (verdict == 3 ? "differs" : "error");
}

// RFC 4180: a field with a comma, a quote or a line break is quoted.
std::string csvField(std::string_view text) {
  // Quotes inside a quoted field are doubled: a"b becomes "a""b". Text without special characters
  // goes out unchanged, and an empty text stays an empty field.
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

// One graded file's verdict (0 equal, 3 differs, 1 error), in words, and
// what it rests on.
struct FileGrade {
  int verdict = 1;
  std::string details;
  std::optional<ChainDifference> difference;
  std::string shown;  // the differing chain, the empty one as its grammar's empty symbol
  std::int32_t listed = 0;
  std::uint64_t sampled = 0;
  GrammarState state;
  std::optional<EquivalenceResult> exact;  // when both sides are regular and compared exactly
};

FileGrade gradeFile(const Options& request, const std::string& path,
                    const GradedSide& referenceSide, const GrammarState& referenceState,
                    const WorkbenchGrammar& referenceLowered, ListingCache& referenceListings,
                    const SampledCompareOptions& options, const RunControl& control) {
  FileGrade g;
  RunInput input;
  if (std::optional<std::string> fault =
          loadGradedFile(request, path, referenceSide, loadGradedText, notText, input, g.exact)) {
    g.details = *fault;
  } else if (g.exact) {
    g.verdict = !g.exact->ok() ? 1 : g.exact->equivalent ? 0 : 3;
    g.details = exactGradeText(*g.exact, referenceState.EmptySymbol);
    if (g.verdict == 3) {
      g.difference = ChainDifference{};
      g.difference->chain = *g.exact->counterexample;
      g.difference->grammar = g.exact->acceptedByFirst ? 1 : 2;
      g.shown = g.difference->chain.empty() ? referenceState.EmptySymbol : g.difference->chain;
    }
  } else if (std::optional<std::string> bad = readGrammar(input, g.state)) {
    g.details = *bad;
  } else {
    const SampledComparison result =
        compareBySampling(referenceState, referenceLowered, g.state, lowerGrammar(g.state), options,
                          control, &referenceListings);
    g.listed = result.listedLength;
    g.sampled = result.sampled;
    if (result.status != RunStatus::kOk) {
      g.details = result.message;
    } else if (result.difference) {
      g.verdict = 3;
      g.difference = result.difference;
      g.shown = shownChain(*g.difference, referenceState, g.state);
      g.details = messages::gradeDifference(g.shown, g.difference->grammar == 1,
                                            checkText(g.difference->otherCheck));
    } else {
      g.verdict = 0;
      g.details = messages::agreeBySampling(g.listed, result.maxChainLength, g.sampled);
    }
  }
  return g;
}

// The file's line: tab-separated text, a JSON object or a CSV record.
std::string gradeLine(const Options& request, const std::string& path, const FileGrade& g,
                      const GrammarState& referenceState) {
  const std::string_view word = g.verdict == 0   ? messages::kGradeEqual
                                : g.verdict == 3 ? messages::kGradeDiffers
                                                 : messages::kGradeError;
  std::string line;
  if (request.format == Format::kJson) {
    Json json{{"file", path}, {"verdict", gradeName(g.verdict)}, {"text", g.details}};
    if (g.verdict != 1 && !g.exact) json["listedLength"] = g.listed, json["sampled"] = g.sampled;
    if (g.exact && g.verdict != 1) json["exact"] = true;
    if (g.exact && g.difference) {
      json["chain"] = g.difference->chain;
      json["inReference"] = g.difference->grammar == 1;
    } else if (g.difference) {
      json["chain"] = g.difference->chain;  // the empty chain is "" in JSON
      json["inReference"] = g.difference->grammar == 1;
      Json other = Json::parse(
          checkJson(g.difference->chain, g.difference->otherCheck,
                    g.difference->grammar == 1 ? g.state.EmptySymbol : referenceState.EmptySymbol),
          nullptr, false);
      json["otherVerdict"] = other["verdict"];
      json["otherText"] = other["text"];
    }
    line = compact(json);
  } else if (request.format == Format::kCsv) {
    line = csvField(path) + "," + std::string(word) + "," + csvField(g.details) + "," +
           (g.difference ? csvField(g.shown) : "") + "," +
           (g.difference ? (g.difference->grammar == 1 ? "true" : "false") : "") + "\n";
  } else {
    line = path + "\t" + std::string(word) + "\t" + g.details + "\n";
  }
  return line;
}

}  // namespace

// With --at-length both ends are that length, so 5 samples only chains of 5 symbols, even when the
// grammar's own limit is lower. Without it the lengths run from 0 to that limit. The sampler is
// built once for the largest length and serves them all.
int runSample(const Options& request) {
  const std::optional<GrammarState> state = readState(request.input);
  if (!state) return 1;
  const std::int32_t first = request.atLength.value_or(0);
  const std::int32_t last = request.atLength.value_or(state->MaxChainLength);
  if (last > kMaxSampledLength) {
    printError(messages::kSampledLength);
    return 1;
  }
  RunControl control;
  control.memoryLimit = request.memoryLimit;
  const ChainSampler sampler =
      ChainSampler::build(lowerGrammar(*state, &request.input), last, control);
  if (sampler.status() != RunStatus::kOk) {
    printError(sampler.message());
    return 1;
  }
  // One generator serves all lengths, each going on where the previous one stopped. The draws for
  // a length therefore depend on which lengths came before it, and sampling it alone can give
  // other chains for the same seed.
  std::mt19937_64 random(request.seed.value_or(1));
  Output out;
  for (std::int32_t length = first; length <= last; ++length) {
    if (sampler.trees(length) <= 0) {
      // The chains so far are sent before the message, so that output and errors appear in order
      // when both go to one terminal. A length without chains is skipped and does not change the
      // exit code.
      if (!out.flush()) return cannotWrite();
      printError(messages::noChainOfLength(length));
      continue;
    }
    // The number of samples has no default here, unlike in runGrade, so it must be set before this
    // task is called.
    for (std::uint64_t i = 0; i < *request.samples; ++i) {
      const std::string chain = sampler.draw(length, random).value_or("");
      if (!out.add((chain.empty() ? state->EmptySymbol : chain) + "\n")) return cannotWrite();
    }
  }
  return out.ok() ? 0 : cannotWrite();
}

int runGrade(const Options& request) {
  const std::optional<GradedSide> referenceSide = loadReference(request, loadGradedText, notText);
  if (!referenceSide) return 1;
  const RunInput& referenceInput = referenceSide->input;
  GrammarState referenceState;
  if (std::optional<std::string> fault = readGrammar(referenceInput, referenceState)) {
    printError(std::string(messages::kReferenceGrammar) + *fault);
    return 1;
  }
  if (referenceState.MaxChainLength > kMaxSampledLength) {
    printError(messages::kSampledLength);
    return 1;
  }
  RunControl control;
  control.memoryLimit = request.memoryLimit;
  SampledCompareOptions options;
  options.samplesPerLength = request.samples.value_or(kDefaultSamples);
  options.seed = request.seed.value_or(1);
  // The reference is lowered once for every file, each file once; the
  // reference's listings are kept for the files after.
  const WorkbenchGrammar referenceLowered = lowerGrammar(referenceState);
  ListingCache referenceListings;
  Output out;
  if (request.format == Format::kCsv && !out.add("file,verdict,details,chain,inReference\n")) {
    return cannotWrite();
  }
  int exitCode = 0;
  for (const std::string& path : request.graded) {
    const FileGrade grade = gradeFile(request, path, *referenceSide, referenceState,
                                      referenceLowered, referenceListings, options, control);
    exitCode = exitCode == 1 || grade.verdict == 1 ? 1 : std::max(exitCode, grade.verdict);
    if (!out.add(gradeLine(request, path, grade, referenceState)) || !out.flush()) {
      return cannotWrite();
    }
  }
  return out.ok() ? exitCode : cannotWrite();
}

int runSampledCompare(const Options& request) {
  const std::string& secondFile = request.file2;
  const std::optional<GrammarState> first = readState(request.input);
  if (!first) return 1;
  if (first->MaxChainLength > kMaxSampledLength) {
    printError(messages::kSampledLength);
    return 1;
  }
  RunInput secondInput;
  GrammarState second;
  if (std::optional<std::string> fault = loadOver(request, secondFile, secondInput)) {
    printError(*fault);
    return 1;
  }
  if (std::optional<std::string> fault = readGrammar(secondInput, second)) {
    printError(messages::secondGrammar(*fault));
    return 1;
  }
  RunControl control;
  control.memoryLimit = request.memoryLimit;
  SampledCompareOptions options;
  options.samplesPerLength = request.samples.value_or(kDefaultSamples);
  options.seed = request.seed.value_or(1);
  const SampledComparison result = compareBySampling(*first, second, options, control);
  if (result.status != RunStatus::kOk) {
    printError(result.failedGrammar == 2 ? messages::secondGrammar(result.message)
                                         : result.message);
    return 1;
  }
  Output out;
  if (request.format == Format::kJson) {
    Json json{{"agree", result.agree()},
              {"maxChainLength", result.maxChainLength},
              {"listedLength", result.listedLength},
              {"sampled", result.sampled},
              {"listing",
               Json::parse(comparisonJson(result.listing, first->EmptySymbol), nullptr, false)}};
    if (result.difference) {
      Json other = Json::parse(
          checkJson(result.difference->chain, result.difference->otherCheck,
                    result.difference->grammar == 1 ? second.EmptySymbol : first->EmptySymbol),
          nullptr, false);
      json["difference"] = {{"chain", result.difference->chain},
                            {"grammar", result.difference->grammar},
                            {"otherVerdict", other["verdict"]},
                            {"otherText", other["text"]}};
    } else {
      json["difference"] = nullptr;
    }
    out.add(json.dump(2, ' ', false, Json::error_handler_t::replace) + "\n");
  } else {
    for (const std::string& line : describe(result, *first, second)) out.add(line + "\n");
  }
  if (!out.ok()) return cannotWrite();
  return result.agree() ? 0 : 3;
}

}  // namespace chaingen::cli
