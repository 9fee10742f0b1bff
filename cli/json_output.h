// The command line's machine-readable output (--format json): one JSON
// object per run, built with nlohmann::json, so every text is escaped by the
// library. The shapes are documented in the README. The empty chain is
// always "", however it was typed or the grammar spells it.
#pragma once

#include <cstdint>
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

// The verdict on one chain and its number of trees, without the
// derivation: as an object, and as one compact line (for --check-file).
std::string checkJson(std::string_view chain, const ChainCheck& check,
                      std::string_view emptySymbol);
std::string checkJsonLine(std::string_view chain, const ChainCheck& check,
                          std::string_view emptySymbol);

// --check written as it goes: the verdict's members, then the derivation (the
// start symbol, then each form) a form at a time, the last one as a chain,
// so that a long derivation is never held whole.
//
//   out(writer.head(chain, check, empty));  // the whole object unless derivable
//   out(writer.form(f)) ...; out(writer.lastForm(f)); out(writer.tail());
class CheckJsonWriter {
 public:
  std::string head(std::string_view chain, const ChainCheck& check, std::string_view emptySymbol);
  std::string form(std::string_view form);
  std::string lastForm(std::string_view form);
  std::string tail() const;

 private:
  std::string emptySymbol_;
  bool open_ = false;  // the head opened the derivation's array
  std::uint64_t forms_ = 0;
};

// --ambiguous: the total and the chains shown, each with its trees' steps
// and the number of all its trees (`trees`, one per chain shown).
std::string ambiguityJson(const Ambiguity& ambiguity, const std::vector<TreeCount>& trees,
                          std::string_view emptySymbol);

}  // namespace chaingen::cli
