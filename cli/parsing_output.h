// What the parsing tasks' outputs share: JSON written as the other tasks
// write it, text tables in left-aligned columns, and a chain's trace with
// its verdict, tree and exit code.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "cli/options.h"
#include "grammar/core/workbench_grammar.h"
#include "grammar/parsing/parse_trace.h"
#include "grammar/parsing/parsing_grammar.h"

namespace chaingen::cli {

using Json = nlohmann::ordered_json;

// The grammar a parsing task reads, lowered once.
struct ParsingInput {
  GrammarState state;
  WorkbenchGrammar workbench;
  ParsingGrammar pg;
};
// Prints the grammar's fault and gives nothing when it has one.
std::optional<ParsingInput> readParsingInput(const Options& options);

// A column as JSON: the terminal, or null for end of input.
Json columnJson(const ParsingGrammar& pg, std::uint32_t column);

// The JSON object, indented by two, with a line feed.
std::string jsonText(const Json& json);

// Symbols in a UTF-8 text: its bytes that do not continue a symbol.
std::size_t widthOf(std::string_view text);

// Left-aligned columns of symbols, two blanks between them, no trailing blanks.
std::string tableText(const std::vector<std::vector<std::string>>& rows);

// The trace as text (with the relation column when its steps have one) or
// JSON; exit code 0 when the chain is accepted, 3 when not, 1 when the work
// stopped.
int traceOut(const ParseTrace& trace, const Options& options);

}  // namespace chaingen::cli
