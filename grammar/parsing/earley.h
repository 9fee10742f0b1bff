// The Earley chart of a chain: the item sets S₀ … Sₙ, each item A → α·β, i
// with how it arose (predicted, scanned or completed) and from which items,
// the verdict, and a tree read off the chart (the tree type the chain
// explorer draws).
//
// The chart starts from S′ → ·S, 0 and the chain is in the language when
// S′ → S·, 0 is in Sₙ. Empty rules are handled as Aycock and Horspool
// point out the textbook version must: an item A → α·Bβ that joins a set
// after B → γ·, j was completed in that same set (so B derives the empty
// piece) is moved past B at once; without it, a nullable B met late leaves
// items unfinished and chains in the language are rejected.
//
// Every item records only its first origin, which always names items made
// before it, so the tree read from the origins is finite and is built
// without recursion. A chain costs at most cubic time and quadratic memory,
// linear for the LR(k) grammars without right recursion; right recursion
// (S → aS | a) is quadratic, since each set holds a completed item for every
// S still open.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "grammar/core/run_control.h"
#include "grammar/explain/parse_tree.h"
#include "grammar/parsing/parsing_grammar.h"

namespace chaingen {

// An item of the chart: its set and its place there.
struct EarleyRef {
  std::uint32_t set = kNoSymbol;
  std::uint32_t index = kNoSymbol;
};

struct EarleyItem {
  enum class How {
    kStart,     // S′ → ·S, 0
    kPredict,   // `from` (in this set) has the dot before the rule's nonterminal
    kScan,      // `from` (in the set before) has the dot before the terminal read
    kComplete,  // `from` moved past its nonterminal, which `by` (in this set) completed
  };
  std::uint32_t item = 0;    // the dotted rule: an item of the parsing grammar
  std::uint32_t origin = 0;  // i: the set in which the rule was predicted
  How how = How::kStart;
  EarleyRef from;
  EarleyRef by;
};

struct EarleyChart {
  RunStatus status = RunStatus::kOk;  // kCancelled or kOutOfMemory: nothing below holds
  std::vector<std::string> symbols;   // the chain's symbols, UTF-8
  // The first symbol that is no terminal, and its position; kNoSymbol when none.
  std::uint32_t foreignAt = kNoSymbol;
  // S₀ … Sₙ; the chart stops after a set from which the next symbol cannot be
  // read, so fewer sets than n + 1 mean a rejected chain.
  std::vector<std::vector<EarleyItem>> sets;
  bool accepted = false;
  ParseTree tree;  // on acceptance
};

// `chain` is UTF-8; the empty chain is the empty symbol or no text. The
// items and the tree's nodes count against `control.memoryLimit` (a tree
// over nullable rules may be far larger than the chart); `control.progress`
// hears the sets made so far.
EarleyChart earleyChart(const ParsingGrammar& pg, std::string_view chain,
                        const RunControl& control = {});

// "S₀", "S₁₂".
std::string earleySetName(std::uint32_t set);
// "S → a·Sb, 0".
std::string earleyItemText(const ParsingGrammar& pg, const EarleyItem& item);
// "предсказание из S → a·Sb, 0", "сканирование из …", "завершение: … и …", "начало".
std::string earleyOriginText(const ParsingGrammar& pg, const EarleyChart& chart,
                             const EarleyItem& item);

}  // namespace chaingen
