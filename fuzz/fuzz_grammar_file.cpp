// libFuzzer target: a grammar file's bytes through decoding, line splitting
// and reading the lines, in file order and in sorted order (the order the
// window visits them in after a run), and read straight from the bytes. Besides the sanitizers it
// checks what each step promises and traps when a promise is broken.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "grammar/core/text.h"
#include "grammar_file/grammar_file.h"

namespace {

using namespace chaingen;

void require(bool condition) {
  if (!condition) __builtin_trap();
}

// The bytes that decoding starts from: up to the first NUL, without a
// leading byte-order mark.
std::string_view decodedPart(std::string_view bytes) {
  bytes = bytes.substr(0, bytes.find('\0'));
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  return bytes;
}

// The text with every line ending written as LF.
std::string withLfEndings(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      out.push_back('\n');
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

void checkDecode(std::string_view bytes, const std::string& text) {
  const std::string_view source = decodedPart(bytes);
  require(text.find('\0') == std::string::npos);
  require(isValidUtf8(text));
  if (isValidUtf8(source)) {
    require(text == source);
  } else {
    // Windows-1251: one symbol for every byte, none dropped or merged.
    require(decodeUtf8(text).size() == source.size());
  }
}

void checkSplit(std::string_view text, const std::vector<std::string_view>& lines) {
  std::string joined;
  for (std::string_view line : lines) {
    require(line.find_first_of("\r\n") == std::string::npos);
    joined += line;
    joined += '\n';
  }
  std::string expected = withLfEndings(text);
  if (!expected.empty() && expected.back() != '\n') expected += '\n';
  require(joined == expected);
}

void checkRead(const std::vector<std::string_view>& lines) {
  GrammarState state;
  state.Nonterminals = "old";
  const LoadedRules loaded = readGrammarLines(lines, state);
  require(loaded.rows.size() == static_cast<std::size_t>(kRuleRows));
  require(!loaded.error || *loaded.error == messages::kBadRuleLine);
  bool filled = true;
  for (const RuleRow& row : loaded.rows) {
    if (row.left.empty()) {
      require(row.right.empty());
      filled = false;
      continue;
    }
    require(filled);  // filled rows come first, without gaps
    require(symbolCount(row.left) == 1);
    require(std::find(lines.begin(), lines.end(), row.left + "=" + row.right) != lines.end());
  }
}

// Reading the bytes straight (a Windows-1251 value decoded as it is kept)
// ends where decoding the whole text and reading its lines ends.
void checkSameAsDecodedLines(std::string_view bytes, const std::vector<std::string_view>& lines) {
  GrammarState viaLines;
  GrammarState viaBytes;
  viaLines.Nonterminals = viaBytes.Nonterminals = "old";
  const LoadedRules fromLines = readGrammarLines(lines, viaLines);
  const LoadedRules fromBytes = readGrammarBytes(std::string(bytes), viaBytes);
  require(fromBytes.error == fromLines.error);
  require(viaBytes.Nonterminals == viaLines.Nonterminals);
  require(viaBytes.Terminals == viaLines.Terminals);
  require(viaBytes.StartSymbol == viaLines.StartSymbol);
  require(fromBytes.rows.size() == fromLines.rows.size());
  for (std::size_t i = 0; i < fromBytes.rows.size(); ++i) {
    require(fromBytes.rows[i].left == fromLines.rows[i].left);
    require(fromBytes.rows[i].right == fromLines.rows[i].right);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  const std::string text = decodeGrammarBytes(std::string(bytes));
  checkDecode(bytes, text);
  std::vector<std::string_view> lines = splitLines(text);
  checkSplit(text, lines);
  checkRead(lines);
  checkSameAsDecodedLines(bytes, lines);
  std::sort(lines.begin(), lines.end());
  checkRead(lines);

  // Lines that were never decoded, as a caller may pass them.
  const std::vector<std::string_view> rawLines = splitLines(bytes);
  checkSplit(bytes, rawLines);
  checkRead(rawLines);
  return 0;
}
