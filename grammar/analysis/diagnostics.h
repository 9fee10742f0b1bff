// Diagnostics of a validated grammar: what a grammar workbench reports about
// its symbols and rules, each finding with the symbols or rules it concerns.
//
// The grammar is read exactly as a run reads it: a symbol that is in both
// alphabets is a nonterminal, a nonterminal's rules are the alternatives of
// the rule-table row of its first occurrence in the alphabet, and an
// alternative equal to the empty symbol erases its nonterminal. Every finding
// reads the one lowering (workbench_grammar.h) and takes time linear in the
// grammar's size, except that the chains of a finite language are counted
// (chain_count.h), exactly when there are at most `kExactCountLimit`.
// The texts of the findings are in diagnostic_texts.cpp, the depth bound that
// a comparison "without a depth limit" uses in sufficient_depth.h.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "grammar/core/grammar_state.h"
#include "grammar/generation/generation_run.h"

namespace chaingen {

enum class DiagnosticKind {
  kUnreachable,       // symbols: nonterminals no derivation from the start symbol reaches
  kUnproductive,      // symbols: nonterminals that derive no terminal chain
  kNeverFinishing,    // rules: rules with an unproductive nonterminal on the right
  kNullable,          // symbols: nonterminals that derive the empty chain
  kCycle,             // symbols: productive A with A =>+ A (unit or erasing rules)
  kUnusedTerminals,   // symbols: terminals that no rule's right side holds
  kDuplicateRules,    // rules: every rule written twice or more, all its copies
  kNoRules,           // symbols: nonterminals without any rule
  kBothAlphabets,     // symbols: in both alphabets, so read as nonterminals
  kIgnoredRules,      // rules: in the row of a repeated alphabet symbol, which no run reads
  kDroppedRules,      // rules: rule rows past the 20th, which a run without every rule drops
  kLanguageEmpty,     // the start symbol derives no terminal chain
  kLanguageFinite,    // see GrammarAnalysis::language
  kLanguageInfinite,  // some useful A derives xAy with xy not empty
};

// One rule as the grid and the rule table hold it.
struct FindingRule {
  int gridRow = 0;    // rule-grid row or rule line it was read from, from 1; 0 when not known
  int tableRow = 0;   // rule-table row: the nonterminal's index in the alphabet; 0 when dropped
  int slot = 0;       // its alternative in that row, from 1; 0 when dropped
  std::string left;   // the nonterminal symbol of the row (UTF-8); a dropped row's left cell
  std::string right;  // the right side as stored; the empty symbol when it erases
};

// A finding names symbols or rules, never both; the three language findings
// name the start symbol.
struct Diagnostic {
  DiagnosticKind kind;
  std::vector<std::string> symbols;  // one UTF-8 symbol each, in alphabet order
  std::vector<FindingRule> rules;    // in table order
};

// The size of the grammar's whole language (no length or depth limit).
struct LanguageSize {
  enum class Kind { kEmpty, kFinite, kInfinite };
  Kind kind = Kind::kEmpty;
  // Finite languages only.
  bool countExact = false;          // count is the number of chains
  bool countMoreThan = false;       // there are more chains than count (kExactCountLimit)
  bool countOverflow = false;       // neither: the upper bound does not fit in 64 bits
  std::uint64_t count = 0;          // see above; else an upper bound
  bool longestOverflow = false;     // the longest chain is longer than 2^64 - 1 symbols
  std::uint64_t longestLength = 0;  // symbols in the longest chain
  // One longest chain, when it is at most kLongestChainShown symbols; the
  // empty chain shows as the empty symbol.
  std::optional<std::string> longestChain;
};

inline constexpr std::uint64_t kExactCountLimit = 10'000'000;
inline constexpr std::uint64_t kLongestChainShown = 200;

struct GrammarAnalysis {
  // In the order of DiagnosticKind, only the kinds that apply; the language
  // finding (empty, finite or infinite) is always the last one.
  std::vector<Diagnostic> diagnostics;
  LanguageSize language;
  std::string emptySymbol;  // how the empty chain and erasing rules are shown
};

struct AnalysisResult {
  RunStatus status = RunStatus::kOk;  // kInvalidGrammar: `message` is the run's fault
  std::string message;
  GrammarAnalysis analysis;
};

// Validates `input` as a run does (`readGrammar`) and analyses the grammar.
// The rules carry the grid rows they came from. `control` (stop flag, memory
// budget) governs the count of a finite language's chains; when it is
// stopped the status is kCancelled and the count stays an upper bound.
AnalysisResult analyzeGrammar(const RunInput& input, const RunControl& control = {});

// The same on a state that `readGrammar` filled; `rows` are the rule grid's
// rows that filled it (for the grid rows of the rules; may be empty).
GrammarAnalysis analyzeGrammar(const GrammarState& state, const std::vector<RuleRow>& rows,
                               const RunControl& control = {});

// The finding as one line of Russian text, e.g.
// "Недостижимые нетерминалы: A, B".
std::string describe(const Diagnostic& diagnostic, const GrammarAnalysis& analysis);

}  // namespace chaingen
