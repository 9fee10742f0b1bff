// Grammar text files: reading a file whole, turning its bytes into lines,
// and reading a sequence of lines into the grammar.
//
// A grammar file holds "VN=" (nonterminal alphabet), "VT=" (terminal
// alphabet) and "S0=" (start symbol) lines and rule lines such as "S=aA".
// Splitting and reading are separate steps because the window visits the
// lines in its list's order, which is sorted once a run has happened.
// Nothing here touches the disk except the four functions that take a path.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "grammar/core/grammar_state.h"
#include "grammar/core/validation.h"
#include "grammar_file/messages.h"

namespace chaingen {

// Files larger than this are refused before they are read.
inline constexpr std::uint64_t kMaxGrammarFileBytes = 16u << 20;

// Turns a file's bytes into UTF-8 text, in place where it can: the first NUL
// byte ends the text, a leading UTF-8 byte-order mark is dropped, and a text
// that is not valid UTF-8 is read, as a whole, as Windows-1251 (every byte
// one symbol; the one byte the code page leaves undefined, 0x98, becomes
// U+0098).
std::string decodeGrammarBytes(std::string bytes);

// The lines of a text, each a view into it, found one at a time as they are
// visited, so a text of many lines costs nothing per line. CR LF, lone LF and
// lone CR each end a line; a terminator at the very end adds no empty line;
// empty lines are kept.
class TextLines {
 public:
  explicit TextLines(std::string_view text) : text_(text) {}

  class iterator {
   public:
    using value_type = std::string_view;
    using difference_type = std::ptrdiff_t;
    iterator() = default;
    explicit iterator(std::string_view rest) : rest_(rest), done_(false) { find(); }
    std::string_view operator*() const { return line_; }
    iterator& operator++() {
      find();
      return *this;
    }
    void operator++(int) { find(); }
    bool operator==(std::default_sentinel_t) const { return done_; }

   private:
    void find();
    std::string_view rest_;  // the text after the current line
    std::string_view line_;
    bool done_ = true;
  };

  iterator begin() const { return iterator(text_); }
  std::default_sentinel_t end() const { return {}; }

 private:
  std::string_view text_;
};

// The same lines all at once.
std::vector<std::string_view> splitLines(std::string_view text);

// How many rule lines a read keeps: the window's 20 grid rows, or every
// rule line of the text (the workbench grammar, `--all-rules`).
enum class RuleRows { kGrid, kAll };

// A rule line that was read but not kept, past the 20th.
struct DroppedRuleLine {
  std::size_t line = 0;  // 1-based, in the order the lines were read
  std::string text;      // UTF-8
};

// What a file's bytes are, beside the grammar read from them: the loader
// reads them all the same (a NUL byte ends the text, any bytes are symbols),
// but a grader or a warning may want to say that they were no grammar text.
enum class TextShape {
  kText,    // a text, in UTF-8 or Windows-1251
  kEmpty,   // nothing but blanks and line ends (a byte-order mark aside)
  kUtf16,   // UTF-16: its byte-order mark, or a NUL beside the first ASCII byte
  kBinary,  // a control byte that no text holds, or a NUL byte before other bytes
};
struct TextFacts {
  TextShape shape = TextShape::kText;
  // The line (from 1) of the first NUL byte when bytes other than NUL follow
  // it, so that it ended the text before the file's end; 0 when none did.
  std::size_t nulLine = 0;
  // kBinary without such a NUL: the line of the first control byte.
  std::size_t controlLine = 0;
};
TextFacts textFacts(std::string_view bytes);

// What reading the lines changed besides `GrammarState`.
struct LoadedRules {
  // kRuleRows rows, unused ones empty; with `RuleRows::kAll` one row per
  // rule line and nothing more.
  std::vector<RuleRow> rows;
  std::optional<std::string> error;  // the message when a rule line is malformed
  std::size_t errorLine = 0;         // that line's number (1-based, in the order read)
  // The first rule line past the 20th, when the grid rows were kept.
  std::optional<DroppedRuleLine> firstDropped;
  TextFacts facts;  // of the bytes read (`readGrammarBytes`, `loadGrammarFile`)
};

// Reads lines, in the order given, into `state` (Nonterminals, Terminals,
// StartSymbol) and into rule rows 1 to 20. A malformed rule line stops the
// reading there: the rows before it are filled and the rest empty, and
// `state` keeps what was read so far.
LoadedRules readGrammarLines(TextLines lines, GrammarState& state);
LoadedRules readGrammarLines(std::span<const std::string_view> lines, GrammarState& state);
LoadedRules readGrammarLines(std::span<const std::string> lines, GrammarState& state);

// Which files a read accepts. Reading a named pipe or a device may wait for
// its writer as long as it takes, as `cat` does; a caller that must not wait
// (the window) asks for regular files only, and anything else is refused
// with `messages::kNotRegularFile` and the name before a byte is read.
enum class FileKinds { kAny, kRegularOnly };

// A file's decoded text, or the message of why it could not be read
// ("Cannot open file " and the name, a file that is too large, or one that
// is not a regular file when only those are asked for).
struct FileText {
  std::string text;  // UTF-8
  std::optional<std::string> error;
  TextLines lines() const { return TextLines(text); }
};
FileText readGrammarText(const std::string& path, FileKinds kinds = FileKinds::kAny);

// The same with each line a string of its own, for a list that keeps them.
struct FileLines {
  std::vector<std::string> lines;
  std::optional<std::string> error;
};
FileLines readGrammarFile(const std::string& path, FileKinds kinds = FileKinds::kAny);

// A file's bytes, decoded as `decodeGrammarBytes` does, read line by line in
// file order into `state` and the rows, as `readGrammarLines` reads them, or
// into one row per rule line with `RuleRows::kAll`. A Windows-1251 text is
// decoded a kept value at a time, never as a whole.
LoadedRules readGrammarBytes(std::string bytes, GrammarState& state,
                             RuleRows rows = RuleRows::kGrid);

// Reads the file and then its bytes as `readGrammarBytes` does, as a load
// right after start-up does; `error` is the file's or the bad line's
// message. Costs the file's size a few times over, whatever its lines.
LoadedRules loadGrammarFile(const std::string& path, GrammarState& state,
                            FileKinds kinds = FileKinds::kAny, RuleRows rows = RuleRows::kGrid);

// Sets `state`'s alphabets and start symbol to the sample grammar's, which a
// grammar file's own key lines then replace.
void startFromSample(GrammarState& state);

// A grammar file loaded over the sample grammar's alphabets and start symbol
// (`sampleInput`), as the command line reads a FILE: `state` holds the
// file's where it gives them and the sample's otherwise.
LoadedRules loadOverSample(const std::string& path, GrammarState& state,
                           FileKinds kinds = FileKinds::kAny, RuleRows rows = RuleRows::kGrid);

}  // namespace chaingen
