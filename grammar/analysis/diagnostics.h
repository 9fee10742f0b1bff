// Diagnostics of a validated grammar: what a grammar workbench reports about
// its symbols and rules, each finding with the symbols or rules it concerns.
//
// The grammar is read exactly as a run reads it: a symbol that is in both
// alphabets is a nonterminal, a nonterminal's rules are the alternatives of
// the rule-table row of its first occurrence in the alphabet, and an
// alternative equal to the empty symbol erases its nonterminal. The findings
// take time linear in the grammar's size (alphabets and rules), except that
// the size of a finite language is counted exactly, by one listing run, only
// when it is at most `kExactCountLimit`; otherwise an upper bound is given.
//
// Also here: the least depth limit that lists every chain up to a length,
// which a comparison "without a depth limit" uses.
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
  kLanguageEmpty,     // the start symbol derives no terminal chain
  kLanguageFinite,    // see GrammarAnalysis::language
  kLanguageInfinite,  // some useful A derives xAy with xy not empty
};

// One rule as the grid and the rule table hold it.
struct FindingRule {
  int gridRow = 0;    // rule-grid row it was read from (1 to 20); 0 when not known
  int tableRow = 0;   // rule-table row: the nonterminal's index in the alphabet
  int slot = 0;       // its alternative in that row, from 1
  std::string left;   // the nonterminal symbol of the row (UTF-8)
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
  bool countExact = false;          // count is the number of chains; else an upper bound
  bool countOverflow = false;       // the upper bound does not fit in 64 bits
  std::uint64_t count = 0;          // see above
  bool longestOverflow = false;     // the longest chain is longer than 2^64 - 1 symbols
  std::uint64_t longestLength = 0;  // symbols in the longest chain
  // One longest chain, when it is at most kLongestChainShown symbols; the
  // empty chain shows as the empty symbol.
  std::optional<std::string> longestChain;
};

inline constexpr std::uint64_t kExactCountLimit = 100000;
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
// The rules carry the grid rows they came from. `control` (stop flag,
// progress in chains found, memory budget) governs the one listing run that
// an exact count of a small finite language needs; when it is stopped the
// status is kCancelled and the count stays an upper bound.
AnalysisResult analyzeGrammar(const RunInput& input, const RunControl& control = {});

// The same on a state that `readGrammar` filled; `rows` are the rule grid's
// rows that filled it (for the grid rows of the rules; may be empty).
GrammarAnalysis analyzeGrammar(const GrammarState& state, const std::vector<RuleRow>& rows,
                               const RunControl& control = {});

// The finding as one line of Russian text, e.g.
// "Недостижимые нетерминалы: A, B".
std::string describe(const Diagnostic& diagnostic, const GrammarAnalysis& analysis);

// A short stable name of the kind ("unreachable", "language-finite", ...),
// for machine-readable output.
const char* kindName(DiagnosticKind kind);

// The least depth limit with which a run lists every chain of at most
// `maxChainLength` symbols that the grammar derives at all (an upper bound of
// the steps of the smallest parse tree of any such chain), or nothing when
// that bound does not fit a depth field (2^31 - 1).
std::optional<std::int32_t> sufficientDepth(const GrammarState& state, std::int32_t maxChainLength);

}  // namespace chaingen
