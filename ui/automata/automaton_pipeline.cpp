// The window's constructions as chains of the automata room's functions:
// the source's automaton first, then each construction on it, the steps of
// every stage kept in order.
#include "ui/automata/automaton_pipeline.h"

#include <algorithm>
#include <utility>

#include "grammar/automata/automaton_dot.h"
#include "grammar/automata/automaton_file.h"
#include "grammar/automata/automaton_grammar.h"
#include "grammar/automata/closure_operations.h"
#include "grammar/automata/epsilon_removal.h"
#include "grammar/automata/followpos.h"
#include "grammar/automata/grammar_nfa.h"
#include "grammar/automata/minimization.h"
#include "grammar/automata/product.h"
#include "grammar/automata/state_elimination.h"
#include "grammar/automata/subset_construction.h"
#include "grammar/automata/thompson.h"
#include "grammar/core/text.h"
#include "grammar/core/workbench_grammar.h"
#include "grammar/transform/transform_grammar.h"
#include "grammar_file/grammar_file.h"

namespace chaingen::ui {

namespace {

// Turns a source into an automaton and applies one chosen construction, with everything travelling
// in a PipelineResult passed by value. sourceAutomaton picks a reader by the source's kind;
// construct calls it first, except for followpos, which works straight from the parsed expression.
// The outcome of a stage is joined to what came before by then, toGrammar or toRegex, and these
// keep the earlier steps when the stage fails. Faults come back as a status with a message, so a
// caller has to test ok() before it relies on the automaton.
PipelineResult fault(std::string message, RunStatus status = RunStatus::kInvalidGrammar) {
  PipelineResult result;
  result.status = status;
  result.message = std::move(message);
  return result;
}

// Appends a construction's outcome to what came before it.
PipelineResult then(PipelineResult before, AutomatonResult next) {
  // A failed stage hands over just its status and message. The steps gathered before it stay in
  // the result, so the window can still list how far the work got.
  if (!next.ok()) {
    before.status = next.status;
    before.message = std::move(next.message);
    return before;
  }
  before.automaton = std::move(next.automaton);
  // Appending keeps the order of the work: 2 steps followed by a stage of 3 give 5, the earlier
  // ones first.
  for (ConstructionStep& step : next.steps) before.steps.push_back(std::move(step));
  return before;
}

PipelineResult fromGrammar(const RunInput& input, const ConstructionOptions& options) {
  GrammarState state;
  // The flag is set on a copy, so the caller's input keeps its own setting while readGrammar and
  // lowerGrammar both see allRules switched on.
  RunInput all = input;
  all.allRules = true;
  if (std::optional<std::string> message = readGrammar(all, state)) return fault(*message);
  return then({}, grammarToNfa(fromWorkbench(lowerGrammar(state, &all)), options));
}

// Keeps the first appearance of a symbol and drops repeats, so "abca" gives a, b, c. Decoding
// first makes a letter of several UTF-8 bytes one symbol; empty text gives an empty list.
std::vector<char32_t> symbolsOf(const std::string& text) {
  std::vector<char32_t> symbols;
  for (const char32_t symbol : decodeUtf8(text)) {
    if (std::find(symbols.begin(), symbols.end(), symbol) == symbols.end()) {
      symbols.push_back(symbol);
    }
  }
  return symbols;
}

PipelineResult fromRegex(const AutomatonSource& source, const ConstructionOptions& options) {
  RegexParseResult parsed = parseRegex(source.text, source.emptySymbol);
  if (!parsed.regex) return fault(parsed.message);
  return then({}, thompsonNfa(*parsed.regex, symbolsOf(source.terminals), options));
}

// A file describes its automaton directly, so a good result carries no steps and the step list has
// to cope with being empty.
PipelineResult fromFileText(const std::string& text) {
  AutomatonFileResult read = readAutomatonText(text);
  if (!read.automaton) return fault(read.message);
  PipelineResult result;
  result.automaton = std::move(*read.automaton);
  return result;
}

// The rules of a grammar a line each, as the grammar file writes them.
std::string rulesText(const TransformGrammar& grammar) {
  std::string text;
  // The index into rules is the left side's number. A left side without alternatives adds no line,
  // and the last rule ends with a newline like the others.
  for (std::uint32_t left = 0; left < grammar.rules.size(); ++left) {
    for (const Alternative& right : grammar.rules[left]) {
      text += grammar.ruleText(left, right);
      text += '\n';
    }
  }
  return text;
}

// The automaton in `before` is kept, so the window has something to draw beside the rules. The
// grammar itself is returned twice: as text to read and as a RunInput that the main window can
// take.
PipelineResult toGrammar(PipelineResult before, bool leftLinear,
                         const ConstructionOptions& options) {
  GrammarResult grammar = automatonToGrammar(before.automaton, leftLinear, options);
  if (!grammar.ok()) {
    before.status = grammar.status;
    before.message = std::move(grammar.message);
    return before;
  }
  for (ConstructionStep& step : grammar.steps) before.steps.push_back(std::move(step));
  before.resultText = rulesText(grammar.grammar);
  RunInput limits;
  limits.chainLength = "6";
  limits.depth = "30";
  before.grammar = toRunInput(grammar.grammar, limits);
  return before;
}

// Works as toGrammar does, with the expression as text and no RunInput, so the button to the main
// window stays disabled for it.
PipelineResult toRegex(PipelineResult before, const ConstructionOptions& options) {
  RegexResult regex = eliminateStates(before.automaton, options);
  if (!regex.ok()) {
    before.status = regex.status;
    before.message = std::move(regex.message);
    return before;
  }
  for (ConstructionStep& step : regex.steps) before.steps.push_back(std::move(step));
  before.resultText = regex.text;
  return before;
}

PipelineResult deterministic(PipelineResult before, const ConstructionOptions& options) {
  // An automaton that is deterministic already passes through unchanged, with no step added.
  if (before.automaton.deterministic()) return before;
  return then(std::move(before), subsetConstruction(before.automaton, false, options));
}

}  // namespace

PipelineResult sourceAutomaton(const AutomatonSource& source, const RunControl& control) {
  ConstructionOptions options{control, true};
  switch (source.kind) {
    case AutomatonSourceKind::kGrammar:
      return fromGrammar(source.grammar, options);
    case AutomatonSourceKind::kRegex:
      return fromRegex(source, options);
    case AutomatonSourceKind::kFile:
      return fromFileText(source.text);
  }
  // Reached only by a kind outside the enumeration.
  return {};
}

PipelineResult construct(const AutomatonSource& source, Construction construction,
                         const RunControl& control) {
  const ConstructionOptions options{control, true};
  // Tested before sourceAutomaton is called, because followposDfa needs the parsed expression and
  // a grammar or a file has none to give.
  if (construction == Construction::kFollowpos) {
    if (source.kind != AutomatonSourceKind::kRegex) {
      return fault("Построение по followpos начинается с регулярного выражения");
    }
    RegexParseResult parsed = parseRegex(source.text, source.emptySymbol);
    if (!parsed.regex) return fault(parsed.message);
    return then({}, followposDfa(*parsed.regex, symbolsOf(source.terminals), false, options));
  }
  PipelineResult result = sourceAutomaton(source, control);
  // A source that cannot be read ends the chain here with its own message, before a construction
  // is chosen.
  if (!result.ok()) return result;
  const FiniteAutomaton& a = result.automaton;
  switch (construction) {
    case Construction::kSource:
    // kFollowpos has returned above; its label keeps the switch complete.
    case Construction::kFollowpos:
      return result;
    case Construction::kWithoutEpsilon:
      return then(std::move(result), removeEpsilon(a, options));
    case Construction::kSubsets:
      return then(std::move(result), subsetConstruction(a, false, options));
    case Construction::kCompleteDfa:
      return then(std::move(result), toCompleteDfa(a, {}, options));
    case Construction::kMinimalByRounds:
    case Construction::kMinimalHopcroft: {
      result = deterministic(std::move(result), options);
      // deterministic may have run the subset construction, which can fail, so the status is
      // tested again here.
      if (!result.ok()) return result;
      const FiniteAutomaton& dfa = result.automaton;
      return then(std::move(result), construction == Construction::kMinimalByRounds
                                         ? minimizeByRounds(dfa, options)
                                         : minimizeHopcroft(dfa, options));
    }
    case Construction::kComplement:
      return then(std::move(result), complementAutomaton(a, options));
    case Construction::kReverse:
      return then(std::move(result), reverseAutomaton(a, options));
    case Construction::kRegex:
      return toRegex(std::move(result), options);
    case Construction::kRightGrammar:
    case Construction::kLeftGrammar:
      return toGrammar(std::move(result), construction == Construction::kLeftGrammar, options);
  }
  return result;
}

// Builds an AutomatonSource and sends it through sourceAutomaton, so a second description is read
// by the same code as the first. isRegex is decided by the caller; the content is examined only
// when it is false, and text that does not look like an automaton is read as a grammar.
PipelineResult otherAutomaton(std::string_view text, bool isRegex, std::string_view emptySymbol,
                              const RunControl& control) {
  AutomatonSource source;
  source.emptySymbol = std::string(emptySymbol);
  source.text = std::string(text);
  if (isRegex) {
    source.kind = AutomatonSourceKind::kRegex;
  } else if (looksLikeAutomatonText(text)) {
    source.kind = AutomatonSourceKind::kFile;
  } else {
    // A grammar file, read over the sample grammar as a load is, every rule
    // line kept.
    GrammarState state;
    startFromSample(state);
    LoadedRules loaded = readGrammarBytes(std::string(text), state, RuleRows::kAll);
    if (loaded.error) return fault(*loaded.error);
    source.kind = AutomatonSourceKind::kGrammar;
    // The symbols, the start symbol and the rules are replaced by what was loaded; the remaining
    // fields stay as sampleInput gives them.
    source.grammar = sampleInput();
    source.grammar.nonterminals = state.Nonterminals;
    source.grammar.terminals = state.Terminals;
    source.grammar.startSymbol = state.StartSymbol;
    source.grammar.rules = std::move(loaded.rows);
  }
  return sourceAutomaton(source, control);
}

std::string markedDot(const FiniteAutomaton& automaton, const std::vector<std::uint32_t>& marked) {
  std::string dot = automatonDot(automaton);
  // The last brace closes the graph, while an earlier one may belong to a state's name or a label.
  // The marks go just before it.
  const std::size_t end = dot.rfind('}');
  if (end == std::string::npos) return dot;
  std::string marks;
  for (const std::uint32_t state : marked) {
    // A number that names no state is skipped, since it would index past the end of states.
    if (state >= automaton.stateCount()) continue;
    // DOT merges a repeated node statement into the existing node, so this recolours the state
    // without adding a second one. It needs the name quoted as automatonDot writes it.
    marks += "  " + dotQuoted(automaton.states[state]) +
             " [style=filled, fillcolor=\"#ffd54f\", penwidth=2];\n";
  }
  dot.insert(end, marks);
  return dot;
}

}  // namespace chaingen::ui
