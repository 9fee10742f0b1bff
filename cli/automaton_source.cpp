// Reading the description an automaton task works on.
#include "cli/automaton_source.h"

#include <fstream>
#include <sstream>

#include "cli/task_support.h"
#include "grammar/automata/automaton_file.h"
#include "grammar/automata/grammar_nfa.h"
#include "grammar/automata/thompson.h"
#include "grammar/core/text.h"
#include "grammar/core/workbench_grammar.h"
#include "grammar_file/grammar_file.h"

namespace chaingen::cli {

namespace {

// The grammar in `input` (read with every rule) and, when it is regular, its
// automaton.
std::optional<Description> grammarDescription(RunInput input, const Options& options,
                                              bool needAutomaton) {
  input.allRules = true;
  const std::optional<GrammarState> state = readState(input);
  if (!state) return std::nullopt;
  Description d;
  d.kind = SourceKind::kGrammar;
  d.grammar = fromWorkbench(lowerGrammar(*state, &input));
  AutomatonResult nfa =
      grammarToNfa(*d.grammar, ConstructionOptions{runControl(options), options.steps});
  if (!nfa.ok()) {
    if (!needAutomaton && nfa.status == RunStatus::kInvalidGrammar) return d;
    printError(nfa.message);
    return std::nullopt;
  }
  d.automaton = std::move(nfa.automaton);
  d.steps = std::move(nfa.steps);
  return d;
}

std::optional<Description> regexDescription(std::string_view text, const Options& options,
                                            std::string_view where) {
  const std::string empty = options.input.emptySymbol.empty() ? "#" : options.input.emptySymbol;
  RegexParseResult parsed = parseRegex(text, empty);
  if (!parsed.regex) {
    printError(std::string(where) + parsed.message);
    return std::nullopt;
  }
  Description d;
  d.kind = SourceKind::kRegex;
  if (options.terminals) {
    const std::u32string symbols = decodeUtf8(*options.terminals);
    d.alphabet.assign(symbols.begin(), symbols.end());
  }
  AutomatonResult nfa = thompsonNfa(*parsed.regex, d.alphabet,
                                    ConstructionOptions{runControl(options), options.steps});
  if (!nfa.ok()) {
    printError(std::string(where) + nfa.message);
    return std::nullopt;
  }
  d.automaton = std::move(nfa.automaton);
  d.steps = std::move(nfa.steps);
  d.regex = std::move(parsed.regex);
  return d;
}

std::optional<Description> automatonDescription(const AutomatonFileResult& read,
                                                const std::string& path) {
  if (!read.automaton) {
    printError(path + ": " + read.message);
    return std::nullopt;
  }
  Description d;
  d.kind = SourceKind::kAutomaton;
  d.automaton = *read.automaton;
  return d;
}

// Whether a line is a grammar file's key or rule line ("VN=", "S=aA").
bool grammarLine(std::string_view line) {
  const std::size_t equals = line.find('=');
  return equals != std::string_view::npos && equals > 0 && symbolCount(line.substr(0, equals)) <= 2;
}

}  // namespace

SourceKind sourceKind(const Options& options) {
  if (options.automatonFile) return SourceKind::kAutomaton;
  if (options.regex) return SourceKind::kRegex;
  return SourceKind::kGrammar;
}

std::optional<Description> sourceDescription(const Options& options, bool needAutomaton) {
  switch (sourceKind(options)) {
    case SourceKind::kAutomaton:
      return automatonDescription(readAutomatonFile(*options.automatonFile),
                                  *options.automatonFile);
    case SourceKind::kRegex:
      return regexDescription(*options.regex, options, "--regex: ");
    case SourceKind::kGrammar:
      return grammarDescription(options.input, options, needAutomaton);
  }
  return std::nullopt;
}

std::optional<Description> fileDescription(const std::string& path, const Options& options,
                                           bool needAutomaton) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    printError("Cannot open file " + path);
    return std::nullopt;
  }
  std::ostringstream bytes;
  bytes << in.rdbuf();
  const std::string text = decodeGrammarBytes(bytes.str());
  if (looksLikeAutomatonText(text)) return automatonDescription(readAutomatonText(text), path);
  std::string_view first;
  for (std::string_view line : TextLines(text)) {
    if (grammarLine(line)) {
      RunInput input = options.input;
      input.allRules = true;
      if (loadFile(path, input)) return std::nullopt;
      return grammarDescription(input, options, needAutomaton);
    }
    const std::size_t at = line.find_first_not_of(" \t");
    if (first.empty() && at != std::string_view::npos && !line.substr(at).starts_with("//")) {
      first = line;
    }
  }
  return regexDescription(first, options, path + ": ");
}

}  // namespace chaingen::cli
