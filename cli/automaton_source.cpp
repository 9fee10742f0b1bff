// Reading the description an automaton task works on.
#include "cli/automaton_source.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "cli/task_support.h"
#include "grammar/automata/automaton_file.h"
#include "grammar/automata/automaton_grammar.h"
#include "grammar/automata/grammar_nfa.h"
#include "grammar/automata/pda_file.h"
#include "grammar/automata/thompson.h"
#include "grammar/core/text.h"
#include "grammar/core/workbench_grammar.h"
#include "grammar_file/grammar_file.h"

namespace chaingen::cli {

namespace {

// Says a fault: into `fault` when given, else on standard error.
void report(std::string* fault, const std::string& message) {
  // With no `fault` the message goes to standard error at once; with one, nothing is printed and
  // the caller decides what to show.
  if (fault != nullptr) {
    *fault = message;
  } else {
    printError(message);
  }
}

}  // namespace

std::optional<Description> grammarDescription(RunInput input, const Options& options,
                                              bool needAutomaton, std::string* fault) {
  // `input` is the function's own copy, so setting the flag here changes nothing for the caller.
  // It must be set before `readGrammar` reads the rules.
  input.allRules = true;
  GrammarState readInto;
  if (std::optional<std::string> bad = readGrammar(input, readInto)) {
    report(fault, *bad);
    return std::nullopt;
  }
  // This holds a value from here on, so the dereference below needs no test.
  const std::optional<GrammarState> state = std::move(readInto);
  Description d;
  d.kind = SourceKind::kGrammar;
  d.grammar = fromWorkbench(lowerGrammar(*state, &input));
  // The fields are kept with `allRules` set; `grammarInputOf` later hands out this very copy.
  d.input = input;
  AutomatonResult nfa =
      grammarToNfa(*d.grammar, ConstructionOptions{runControl(options), options.steps});
  if (!nfa.ok()) {
    // Only an invalid grammar is let through, and only when the caller can do without an
    // automaton. `d` then has no states, which is what `regular` tests. Other failures, such as a
    // stopped run, are still faults.
    if (!needAutomaton && nfa.status == RunStatus::kInvalidGrammar) return d;
    report(fault, nfa.message);
    return std::nullopt;
  }
  d.automaton = std::move(nfa.automaton);
  d.steps = std::move(nfa.steps);
  return d;
}

namespace {

std::optional<Description> regexDescription(std::string_view text, const Options& options,
                                            std::string_view where, std::string* fault = nullptr) {
  // An expression needs some way to write the empty chain, so "#" stands in when the options name
  // no symbol.
  const std::string empty = options.input.emptySymbol.empty() ? "#" : options.input.emptySymbol;
  RegexParseResult parsed = parseRegex(text, empty);
  if (!parsed.regex) {
    report(fault, std::string(where) + parsed.message);
    return std::nullopt;
  }
  Description d;
  d.kind = SourceKind::kRegex;
  // The symbols are taken as code points, so a letter of several bytes is one entry. Without
  // --terminals the list stays empty.
  if (options.terminals) {
    const std::u32string symbols = decodeUtf8(*options.terminals);
    d.alphabet.assign(symbols.begin(), symbols.end());
  }
  AutomatonResult nfa = thompsonNfa(*parsed.regex, d.alphabet,
                                    ConstructionOptions{runControl(options), options.steps});
  if (!nfa.ok()) {
    report(fault, std::string(where) + nfa.message);
    return std::nullopt;
  }
  d.automaton = std::move(nfa.automaton);
  d.steps = std::move(nfa.steps);
  // The tree is moved out last, because `thompsonNfa` above still reads it through `parsed`.
  d.regex = std::move(parsed.regex);
  return d;
}

// An automaton read from a file was not constructed, so `steps` stays empty. `read` is const, so
// the automaton is copied out of it.
std::optional<Description> automatonDescription(const AutomatonFileResult& read,
                                                const std::string& path,
                                                std::string* fault = nullptr) {
  if (!read.automaton) {
    report(fault, path + ": " + read.message);
    return std::nullopt;
  }
  Description d;
  d.kind = SourceKind::kAutomaton;
  d.automaton = *read.automaton;
  return d;
}

// Whether a line is a grammar file's key or rule line ("VN=", "S=aA").
bool grammarLine(std::string_view line) {
  // At most two symbols may stand before the first "=", and at least one must: "VN=" has two and
  // "S=aA" one, while "=a" and "abc=d" do not count as grammar lines.
  const std::size_t equals = line.find('=');
  return equals != std::string_view::npos && equals > 0 && symbolCount(line.substr(0, equals)) <= 2;
}

}  // namespace

SourceKind sourceKind(const Options& options) {
  // When both are set, the automaton file wins over the expression, and either wins over the
  // grammar.
  if (options.automatonFile) return SourceKind::kAutomaton;
  if (options.regex) return SourceKind::kRegex;
  return SourceKind::kGrammar;
}

// Only the grammar case uses `needAutomaton`, since the other two kinds either give an automaton
// or fail.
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
  // Reached only by a value outside the enumeration.
  return std::nullopt;
}

namespace {

// The file's text and what it holds: its kind, and for an expression its
// line.
struct FileContent {
  std::string text;
  SourceKind kind = SourceKind::kRegex;
  std::string expression;
};

// The tests run in a fixed order: pushdown automaton, finite automaton, then the lines one by one.
// What none of them claims stays an expression, the initial kind.
std::optional<FileContent> fileContent(const std::string& path) {
  // A pipe or a device would wait for its writer: only regular files are
  // looked into, the others are left to the grammar loader's message.
  std::error_code error;
  // The overload with an error code does not throw: a missing path simply counts as not regular.
  if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
  std::string bytes;
  if (readAutomatonBytes(path, bytes)) return std::nullopt;
  FileContent content;
  content.text = decodeGrammarBytes(std::move(bytes));
  // A pushdown automaton is no regular description: the grammar loaders
  // read it, through the grammar of its triples where they take one.
  if (looksLikePda(content.text)) {
    content.kind = SourceKind::kGrammar;
    return content;
  }
  if (looksLikeAutomatonText(content.text)) {
    content.kind = SourceKind::kAutomaton;
    return content;
  }
  // One grammar line anywhere decides for a grammar, even after an expression line was noted:
  // "a*b" followed by "S=aA" is a grammar. So the loop has to reach the end before the text can be
  // called an expression.
  for (std::string_view line : TextLines(content.text)) {
    if (grammarLine(line)) {
      content.kind = SourceKind::kGrammar;
      return content;
    }
    const std::size_t at = line.find_first_not_of(" \t");
    // Only the first fitting line is kept, with its leading blanks; later ones are passed over.
    if (content.expression.empty() && at != std::string_view::npos &&
        !line.substr(at).starts_with("//")) {
      content.expression = line;
    }
  }
  // An empty file, or one with comments only, also ends here, with an empty expression left for
  // the parser to judge.
  return content;
}

}  // namespace

std::optional<SourceKind> fileKind(const std::string& path) {
  const std::optional<FileContent> content = fileContent(path);
  if (!content) return std::nullopt;
  return content->kind;
}

std::optional<Description> fileDescription(const std::string& path, const Options& options,
                                           bool needAutomaton, std::string* fault) {
  const std::optional<FileContent> content = fileContent(path);
  // A path that is not a regular file gives this message too, not only one that fails to open.
  if (!content) {
    report(fault, "Cannot open file " + path);
    return std::nullopt;
  }
  switch (content->kind) {
    case SourceKind::kAutomaton:
      return automatonDescription(readAutomatonText(content->text), path, fault);
    case SourceKind::kGrammar: {
      // Starting from a copy of the options' fields carries the limits over and leaves the options
      // as they are.
      RunInput input = options.input;
      input.allRules = true;
      // `loadFile` gives an exit code on failure; the number is dropped and the path reported
      // instead.
      if (loadFile(path, input)) {
        report(fault, "Cannot read file " + path);
        return std::nullopt;
      }
      return grammarDescription(input, options, needAutomaton, fault);
    }
    case SourceKind::kRegex:
      break;
  }
  return regexDescription(content->expression, options, path + ": ", fault);
}

std::optional<RunInput> grammarInputOf(const Description& description, const RunInput& limits,
                                       std::string* fault) {
  // A grammar's fields come back as they were stored, so `limits` has no effect in this case.
  if (description.kind == SourceKind::kGrammar) return description.input;
  // An expression takes this way too, through the automaton built from it.
  GrammarResult grammar = automatonToGrammar(description.automaton, false, {{}, false});
  if (!grammar.ok()) {
    report(fault, grammar.message);
    return std::nullopt;
  }
  RunInput input = toRunInput(grammar.grammar, limits);
  // Set after the conversion, so that the automaton's own spelling of the empty chain wins over
  // the one in `limits`.
  input.emptySymbol = description.automaton.emptySymbol;
  return input;
}

}  // namespace chaingen::cli
