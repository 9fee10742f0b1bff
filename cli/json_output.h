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

// Appends `text` as the inside of a JSON string (no quotes): escaped, and
// what is not UTF-8 replaced by U+FFFD, as the library does; `knownUtf8`
// skips the check for a text made of the grammar's symbols.
void appendJsonContents(std::string& out, std::string_view text, bool knownUtf8);

// The inside of one JSON string written a piece at a time, for a text too
// long to hold: a piece may end inside a UTF-8 sequence, which then waits
// for the next piece.
class JsonStringWriter {
 public:
  std::string piece(std::string_view text);
  std::string finish();  // what still waits; no closing quote

 private:
  std::string held_;
};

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
