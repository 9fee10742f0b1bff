// Grammar text files: reading a file whole, turning its bytes into lines,
// and reading a sequence of lines into the grammar.
//
// A grammar file holds "VN=" (nonterminal alphabet), "VT=" (terminal
// alphabet) and "S0=" (start symbol) lines and rule lines such as "S=aA".
// Splitting and reading are separate steps because the window visits the
// lines in its list's order, which is sorted once a run has happened.
// Nothing here touches the disk except `readGrammarFile`.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "grammar/generation_run.h"
#include "grammar/grammar_state.h"
#include "grammar_file/messages.h"

namespace chaingen {

// Files larger than this are refused before they are read.
inline constexpr std::uint64_t kMaxGrammarFileBytes = 16u << 20;

// Turns a file's bytes into UTF-8 text: the first NUL byte ends the text, a
// leading UTF-8 byte-order mark is dropped, and a text that is not valid
// UTF-8 is read, as a whole, as Windows-1251 (every byte one symbol; the one
// byte the code page leaves undefined, 0x98, becomes U+0098).
std::string decodeGrammarBytes(std::string_view bytes);

// Splits text into lines: CR LF, lone LF and lone CR each end a line; a
// terminator at the very end adds no empty line; empty lines are kept.
std::vector<std::string> splitLines(std::string_view text);

// What reading the lines changed besides `GrammarState`.
struct LoadedRules {
  std::vector<RuleRow> rows;         // always kRuleRows rows; unused ones empty
  std::optional<std::string> error;  // the message when a rule line is malformed
};

// Reads lines, in the order given, into `state` (Nonterminals, Terminals,
// StartSymbol) and into rule rows 1 to 20. A malformed rule line stops the
// reading there: the rows before it are filled and the rest empty, and
// `state` keeps what was read so far.
LoadedRules readGrammarLines(const std::vector<std::string>& lines, GrammarState& state);

// The file's lines, or the message of why it could not be read
// ("Cannot open file " and the name, or a file that is too large).
struct FileLines {
  std::vector<std::string> lines;
  std::optional<std::string> error;
};
FileLines readGrammarFile(const std::string& path);

}  // namespace chaingen
