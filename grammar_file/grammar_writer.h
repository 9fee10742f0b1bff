// Writing a grammar in the file format the loader reads ("VN=", "VT=" and
// "S0=" lines, then one rule a line, UTF-8), and writing a run's chains, one
// a line.
//
// A saved grammar loads back (by `readGrammarLines`, lines in file order) to
// the same alphabets, start symbol and rule rows: the rows a run reads (both
// cells filled, at most 20, or all of them when `allRules` is set) in their
// order, each left cell as its one symbol. The format has no place for the
// empty symbol, the length or the depth. A grammar that would load
// differently is refused with a message instead: a value with a line break
// or a NUL, text that is not UTF-8, a "VT=" value holding "VN=" (or an "S0="
// value holding either), a right side holding "VN=", "VT=" or "S0=" (the
// loader would take the line for a key line), or a left cell of several
// symbols that a run refuses or whose first symbol names another row.
//
// Texts are built apart from the disk; the file functions replace the file
// whole (a new file renamed over the old), so a failed save loses nothing.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "grammar/generation/chain_list.h"
#include "grammar/generation/generation_run.h"

namespace chaingen {

struct GrammarFileText {
  std::string text;                  // the file's contents, when `error` is empty
  std::optional<std::string> error;  // why the grammar cannot be saved
};

// The file text of the grammar in `input` (the alphabets, the start symbol
// and the rule rows; the other fields are not part of the format).
GrammarFileText grammarFileText(const RunInput& input);

// Every chain of the list, each followed by a line feed.
std::string chainsFileText(const ChainList& chains);

// Writes `grammarFileText(input)` to `path`. Returns the message when the
// grammar cannot be saved or the file cannot be written.
std::optional<std::string> saveGrammarFile(const std::string& path, const RunInput& input);

// Writes the chains to `path`, one a line. Returns the message on failure.
std::optional<std::string> saveChainsFile(const std::string& path, const ChainList& chains);

// Writes `bytes` to `path` through a new file in the same folder that is
// renamed over it. Returns the message on failure.
std::optional<std::string> replaceFile(const std::string& path, std::string_view bytes);

}  // namespace chaingen
