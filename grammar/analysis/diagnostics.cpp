// The findings of the analysis, one function each, over the workbench
// grammar's facts (productive, reachable, nullable, the unit graph); the
// language finding is in language_size.cpp, the texts in
// diagnostic_texts.cpp.
#include "grammar/analysis/diagnostics.h"

#include <algorithm>
#include <set>
#include <unordered_set>

#include "grammar/analysis/language_size.h"
#include "grammar/core/messages.h"
#include "grammar/core/text.h"
#include "grammar/core/workbench_grammar.h"

namespace chaingen {
namespace {

using Findings = std::vector<Diagnostic>;

// Drops a finding that has neither symbols nor rules, so the functions below call it
// unconditionally and only the kinds that apply reach the list.
void add(Findings& out, DiagnosticKind kind, std::vector<std::string> symbols,
         std::vector<FindingRule> rules = {}) {
  if (symbols.empty() && rules.empty()) return;
  out.push_back({kind, std::move(symbols), std::move(rules)});
}

std::string symbolText(char32_t symbol) { return encodeUtf8(std::u32string(1, symbol)); }

// Turns the rule's nonterminal id back into its symbol, since the lowered grammar refers to
// nonterminals by index while a finding shows text.
FindingRule findingOf(const WorkbenchGrammar& g, const GrammarRule& rule) {
  return {rule.gridRow, rule.tableRow, rule.slot, g.name(rule.left), rule.text};
}

// The nonterminals for which `flag(id)` holds, in alphabet order.
template <class Flag>
std::vector<std::string> nonterminalsWhere(const WorkbenchGrammar& g, Flag flag) {
  std::vector<std::string> symbols;
  // Ids index the alphabet, so counting upwards gives the alphabet order that a finding's symbols
  // must have.
  for (std::uint32_t id = 0; id < g.nonterminalCount(); ++id) {
    if (flag(id)) symbols.push_back(g.name(id));
  }
  return symbols;
}

void addUnreachable(const WorkbenchGrammar& g, Findings& out) {
  add(out, DiagnosticKind::kUnreachable,
      nonterminalsWhere(g, [&](std::uint32_t id) { return !g.reachable[id]; }));
}

void addUnproductive(const WorkbenchGrammar& g, Findings& out) {
  add(out, DiagnosticKind::kUnproductive,
      nonterminalsWhere(g, [&](std::uint32_t id) { return !g.productive[id]; }));
}

// Rules with an unproductive nonterminal on the right.
void addNeverFinishing(const WorkbenchGrammar& g, Findings& out) {
  std::vector<FindingRule> never;
  for (const GrammarRule& rule : g.rules) {
    // The nonterminal test has to come first: a terminal's id is its code point, which is no index
    // into `productive`. For a rule with nothing on the right `any_of` is false, so it is not
    // listed.
    if (std::any_of(rule.right.begin(), rule.right.end(),
                    [&](const GrammarSymbol& s) { return s.nonterminal && !g.productive[s.id]; })) {
      never.push_back(findingOf(g, rule));
    }
  }
  add(out, DiagnosticKind::kNeverFinishing, {}, std::move(never));
}

void addNullable(const WorkbenchGrammar& g, Findings& out) {
  add(out, DiagnosticKind::kNullable,
      nonterminalsWhere(g, [&](std::uint32_t id) { return g.nullable(id); }));
}

// Productive A with A =>+ A: A on a cycle of the unit and erasing graph.
void addCycles(const WorkbenchGrammar& g, Findings& out) {
  // Being on a cycle is not enough. If A's only rule is A -> A, A is cyclic but derives no
  // terminal chain, so it shows as unproductive and its rule as never finishing, not here.
  add(out, DiagnosticKind::kCycle,
      nonterminalsWhere(g, [&](std::uint32_t id) { return g.cyclic[id] && g.productive[id]; }));
}

void addUnusedTerminals(const WorkbenchGrammar& g, Findings& out) {
  // Collects terminals from all rules, whether or not their nonterminal is reachable or
  // productive, so a terminal that occurs only in an unreachable rule still counts as used.
  std::unordered_set<std::uint32_t> used;
  for (const GrammarRule& rule : g.rules) {
    for (const GrammarSymbol& symbol : rule.right) {
      if (!symbol.nonterminal) used.insert(symbol.id);
    }
  }
  std::vector<std::string> unused;
  for (const char32_t c : g.terminals) {
    if (used.count(c) == 0) unused.push_back(symbolText(c));
  }
  add(out, DiagnosticKind::kUnusedTerminals, std::move(unused));
}

// Every copy of a rule written twice or more, the first one included.
void addDuplicates(const WorkbenchGrammar& g, Findings& out) {
  // Two passes, so that the result does not depend on which copies carry the `duplicate` flag.
  // With A -> a, b, a and the flag on the third alternative, the first pass keeps the key (A, "a")
  // and the second lists alternatives 1 and 3 in table order. The key includes the left side, so B
  // -> a is not matched by A's copies.
  std::set<std::pair<std::uint32_t, std::string>> copied;
  for (const GrammarRule& rule : g.rules) {
    if (rule.duplicate) copied.insert({rule.left, rule.text});
  }
  std::vector<FindingRule> duplicates;
  for (const GrammarRule& rule : g.rules) {
    if (copied.count({rule.left, rule.text}) != 0) duplicates.push_back(findingOf(g, rule));
  }
  add(out, DiagnosticKind::kDuplicateRules, {}, std::move(duplicates));
}

void addNoRules(const WorkbenchGrammar& g, Findings& out) {
  add(out, DiagnosticKind::kNoRules,
      nonterminalsWhere(g, [&](std::uint32_t id) { return g.rulesOf[id].empty(); }));
}

void addBothAlphabets(const WorkbenchGrammar& g, Findings& out) {
  std::vector<std::string> both;
  for (const char32_t c : g.inBothAlphabets) both.push_back(symbolText(c));
  add(out, DiagnosticKind::kBothAlphabets, std::move(both));
}

void addIgnoredRules(const WorkbenchGrammar& g, Findings& out) {
  std::vector<FindingRule> ignored;
  for (const IgnoredRow& row : g.ignoredRows) {
    // `gridRows` runs parallel to `texts` and needs an entry for each text. Slots are reported
    // from 1, so `texts[0]` becomes slot 1.
    for (std::size_t slot = 0; slot < row.texts.size(); ++slot) {
      ignored.push_back({row.gridRows[slot], row.tableRow, static_cast<int>(slot + 1), row.left,
                         row.texts[slot]});
    }
  }
  add(out, DiagnosticKind::kIgnoredRules, {}, std::move(ignored));
}

// A dropped row never got a place in the rule table, hence the zeros for table row and slot; its
// grid row and both its cells are all that can identify it.
void addDroppedRules(const WorkbenchGrammar& g, Findings& out) {
  std::vector<FindingRule> dropped;
  for (const DroppedRow& row : g.droppedRows)
    dropped.push_back({row.gridRow, 0, 0, row.left, row.right});
  add(out, DiagnosticKind::kDroppedRules, {}, std::move(dropped));
}

}  // namespace

GrammarAnalysis analyzeGrammar(const GrammarState& state, const std::vector<RuleRow>& rows,
                               const RunControl& control) {
  RunInput input;
  input.rules = rows;
  // Carries over the state's choice of reading every rule or not, so that the lowering applies the
  // same row limit as the table that was filled.
  input.allRules = state.RuleTable.unlimited();
  const WorkbenchGrammar grammar = lowerGrammar(state, &input);
  GrammarAnalysis analysis;
  analysis.emptySymbol = state.EmptySymbol;
  // A reference into `analysis`, so the findings added here and the one that `addLanguageFinding`
  // appends through `analysis` end up in the same list. The calls below follow the order of
  // `DiagnosticKind`, which callers are promised.
  Findings& out = analysis.diagnostics;
  addUnreachable(grammar, out);
  addUnproductive(grammar, out);
  addNeverFinishing(grammar, out);
  addNullable(grammar, out);
  addCycles(grammar, out);
  addUnusedTerminals(grammar, out);
  addDuplicates(grammar, out);
  addNoRules(grammar, out);
  addBothAlphabets(grammar, out);
  addIgnoredRules(grammar, out);
  addDroppedRules(grammar, out);
  // Has to stay last, and is the one step that uses `control`, as it may count chains.
  detail::addLanguageFinding(grammar, state, control, analysis);
  return analysis;
}

AnalysisResult analyzeGrammar(const RunInput& input, const RunControl& control) {
  AnalysisResult result;
  GrammarState state;
  // A returned text means the grammar is invalid; the analysis is then left at its defaults.
  if (std::optional<std::string> fault = readGrammar(input, state)) {
    result.status = RunStatus::kInvalidGrammar;
    result.message = std::move(*fault);
    return result;
  }
  result.analysis = analyzeGrammar(state, input.rules, control);
  // Looks at the stop flag itself, not at how the count ended, so a stop raised during any part of
  // the analysis gives kCancelled. The findings already made are still returned.
  if (stopRequested(control.stop)) {
    result.status = RunStatus::kCancelled;
    result.message = std::string(messages::kCancelled);
  }
  return result;
}

}  // namespace chaingen
