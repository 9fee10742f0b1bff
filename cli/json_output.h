// The command line's machine-readable output (--format json): one JSON
// object per run, built with nlohmann::json, so every text is escaped by the
// library. The shapes are documented in the README. The empty chain is
// always "", however it was typed or the grammar spells it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "grammar/analysis/ambiguity.h"
#include "grammar/analysis/comparison.h"
#include "grammar/analysis/diagnostics.h"
#include "grammar/explain/chain_parser.h"

namespace chaingen::cli {

// --analyze: the findings and the language's size.
std::string analysisJson(const GrammarAnalysis& analysis, std::string_view emptySymbol);

// --compare: the verdict, the limits, the counts and the shortest differences.
std::string comparisonJson(const GrammarComparison& comparison, std::string_view emptySymbol);

// --check: the verdict on one chain, its derivation (the start symbol, then
// each form) when it has one, and its number of trees.
std::string checkJson(const std::string& chain, const ChainCheck& check,
                      const std::vector<std::string>& derivation, std::string_view emptySymbol);

// --ambiguous: the total and the chains shown, each with its trees' steps
// and the number of all its trees (`trees`, one per chain shown).
std::string ambiguityJson(const Ambiguity& ambiguity, const std::vector<TreeCount>& trees,
                          std::string_view emptySymbol);

}  // namespace chaingen::cli
