// Grammar text files: decoding, line splitting, reading lines into the
// grammar, and reading a file from disk.
#include "grammar_file/grammar_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>

#include "grammar/core/text.h"

namespace chaingen {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// Windows-1251 bytes 0x80 to 0xBF; 0xC0 to 0xFF are U+0410 to U+044F in
// order. The one byte the code page leaves undefined (0x98) becomes the code
// point of the same value, U+0098, which no defined byte maps to, so every
// byte becomes a symbol of its own and the text can always be traced back to
// the file's bytes.
constexpr char16_t kWindows1251From0x80[64] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,  // 0x80-0x87
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,  // 0x88-0x8F
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 0x90-0x97
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,  // 0x98-0x9F
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,  // 0xA0-0xA7
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,  // 0xA8-0xAF
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,  // 0xB0-0xB7
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,  // 0xB8-0xBF
};

char32_t windows1251Symbol(unsigned char byte) {
  if (byte < 0x80) return byte;
  if (byte >= 0xC0) return char32_t{0x410} + (byte - 0xC0u);
  return kWindows1251From0x80[byte - 0x80];
}

std::string decodeWindows1251(std::string_view bytes) {
  // The exact size first, so the text is allocated once and never moves.
  std::size_t size = 0;
  for (char c : bytes) {
    const char32_t symbol = windows1251Symbol(static_cast<unsigned char>(c));
    size += symbol < 0x80 ? 1 : symbol < 0x800 ? 2 : 3;
  }
  std::string text;
  text.reserve(size);
  for (char c : bytes) appendUtf8(text, windows1251Symbol(static_cast<unsigned char>(c)));
  return text;
}

bool contains(std::string_view line, std::string_view key) {
  return line.find(key) != std::string_view::npos;
}

std::string withName(std::string_view message, const std::string& path) {
  std::string text(message);
  text += path;
  return text;
}

std::string cannotOpen(const std::string& path) {
  return withName(messages::kCannotOpenFile, path);
}

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

// Reads at most `limit` + 1 bytes, so that a file that grows while it is read
// or a device without an end is still cut off. Nothing on failure.
std::optional<std::string> readAtMost(int fd, std::uint64_t limit, std::size_t expected) {
  std::string bytes;
  bytes.reserve(expected);
  char chunk[1 << 16];
  while (bytes.size() <= limit) {
    const std::uint64_t wanted = limit + 1 - bytes.size();
    const std::size_t size =
        wanted < sizeof chunk ? static_cast<std::size_t>(wanted) : sizeof chunk;
    const ssize_t got = ::read(fd, chunk, size);
    if (got < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    if (got == 0) break;
    bytes.append(chunk, static_cast<std::size_t>(got));
  }
  return bytes;
}

// How a file's text is read once it has been cut at its first NUL and a
// leading byte-order mark has been dropped (both in place).
enum class Encoding { kUtf8, kWindows1251 };

Encoding prepareBytes(std::string& bytes) {
  const std::size_t nul = bytes.find('\0');
  if (nul != std::string::npos) bytes.resize(nul);
  if (std::string_view(bytes).starts_with(kUtf8Bom)) bytes.erase(0, kUtf8Bom.size());
  return isValidUtf8(bytes) ? Encoding::kUtf8 : Encoding::kWindows1251;
}

// The line after its first `count` symbols; in Windows-1251 every byte is a
// symbol.
std::string_view afterSymbols(std::string_view line, std::size_t count, Encoding encoding) {
  if (encoding == Encoding::kWindows1251) return line.substr(std::min(count, line.size()));
  std::size_t i = 0;
  for (; count > 0 && i < line.size(); --count) nextSymbol(line, i);
  return line.substr(i);
}

std::string asUtf8(std::string_view part, Encoding encoding) {
  return encoding == Encoding::kUtf8 ? std::string(part) : decodeWindows1251(part);
}

// Reads one line; false when it is a malformed rule line, which ends the
// reading. The keys, "=" and the line ends are ASCII, the same bytes in both
// encodings, so a byte search finds them exactly where a symbol search would;
// the values are counted in symbols and decoded only when they are kept.
bool readLine(std::string_view line, std::size_t lineNumber, Encoding encoding, RuleRows rows,
              GrammarState& state, LoadedRules& loaded, std::size_t& nextRow) {
  if (contains(line, "VN=")) {
    state.Nonterminals = asUtf8(afterSymbols(line, 3, encoding), encoding);
  } else if (contains(line, "VT=")) {
    state.Terminals = asUtf8(afterSymbols(line, 3, encoding), encoding);
  } else if (contains(line, "S0=")) {
    state.StartSymbol = asUtf8(afterSymbols(line, 3, encoding), encoding);
  } else {
    const std::string_view afterFirst = afterSymbols(line, 1, encoding);
    if (!afterFirst.starts_with('=')) {
      loaded.error = std::string(messages::kBadRuleLine);
      return false;
    }
    // Rule lines after the last grid row are checked but not kept; the
    // first of them is named.
    if (rows == RuleRows::kAll) loaded.rows.emplace_back();
    if (nextRow < loaded.rows.size()) {
      loaded.rows[nextRow].left = asUtf8(line.substr(0, line.size() - afterFirst.size()), encoding);
      loaded.rows[nextRow].right = asUtf8(afterFirst.substr(1), encoding);
      ++nextRow;
    } else if (!loaded.firstDropped) {
      loaded.firstDropped = DroppedRuleLine{lineNumber, asUtf8(line, encoding)};
    }
  }
  return true;
}

template <class Lines>
LoadedRules readLines(const Lines& lines, Encoding encoding, GrammarState& state,
                      RuleRows rows = RuleRows::kGrid) {
  LoadedRules loaded;
  if (rows == RuleRows::kGrid) loaded.rows.resize(kRuleRows);
  std::size_t nextRow = 0;
  std::size_t lineNumber = 0;
  for (std::string_view line : lines) {
    if (!readLine(line, ++lineNumber, encoding, rows, state, loaded, nextRow)) {
      loaded.errorLine = lineNumber;
      break;
    }
  }
  return loaded;
}

// The file's bytes as they are, or the message of why it could not be read.
FileText readBytes(const std::string& path, FileKinds kinds) {
  FileText result;
  // Opening without waiting: a named pipe that nobody writes to would
  // otherwise block here for good. Reads then wait as usual, and a pipe
  // without a writer reads as empty.
  const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  struct stat info {};
  if (file.get() < 0 || ::fstat(file.get(), &info) != 0 || S_ISDIR(info.st_mode) ||
      ::fcntl(file.get(), F_SETFL, ::fcntl(file.get(), F_GETFL) & ~O_NONBLOCK) != 0) {
    result.error = cannotOpen(path);
    return result;
  }
  if (kinds == FileKinds::kRegularOnly && !S_ISREG(info.st_mode)) {
    result.error = withName(messages::kNotRegularFile, path);
    return result;
  }
  std::size_t expected = 0;
  if (S_ISREG(info.st_mode)) {
    if (static_cast<std::uint64_t>(info.st_size) > kMaxGrammarFileBytes) {
      result.error = withName(messages::kFileTooLarge, path);
      return result;
    }
    expected = static_cast<std::size_t>(info.st_size);
  }
  std::optional<std::string> bytes = readAtMost(file.get(), kMaxGrammarFileBytes, expected);
  if (!bytes) {
    result.error = cannotOpen(path);
  } else if (bytes->size() > kMaxGrammarFileBytes) {
    result.error = withName(messages::kFileTooLarge, path);
  } else {
    result.text = std::move(*bytes);
  }
  return result;
}

// The line (from 1) of the byte at `end`: CR LF, LF and lone CR end a line,
// as `TextLines` reads them.
std::size_t lineOf(std::string_view bytes, std::size_t end) {
  std::size_t line = 1;
  for (std::size_t i = 0; i < end; ++i) {
    if (bytes[i] == '\n' || (bytes[i] == '\r' && (i + 1 >= end || bytes[i + 1] != '\n'))) ++line;
  }
  return line;
}

bool isControlByte(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte < 0x20 && c != '\t' && c != '\n' && c != '\v' && c != '\f' && c != '\r';
}

}  // namespace

TextFacts textFacts(std::string_view bytes) {
  TextFacts facts;
  const bool ascii0 = !bytes.empty() && static_cast<unsigned char>(bytes[0]) < 0x80;
  if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF") ||
      (bytes.size() >= 2 && ((bytes[0] == '\0') != (bytes[1] == '\0')) && ascii0 &&
       static_cast<unsigned char>(bytes[1]) < 0x80)) {
    facts.shape = TextShape::kUtf16;
  }
  const std::size_t nul = bytes.find('\0');
  if (nul != std::string_view::npos &&
      bytes.find_first_not_of('\0', nul) != std::string_view::npos) {
    facts.nulLine = lineOf(bytes, nul);
    if (facts.shape == TextShape::kText) facts.shape = TextShape::kBinary;
  }
  if (facts.shape != TextShape::kText) return facts;
  std::string_view text = bytes.substr(0, nul);
  if (text.starts_with(kUtf8Bom)) text.remove_prefix(kUtf8Bom.size());
  const auto control = std::find_if(text.begin(), text.end(), isControlByte);
  if (control != text.end()) {
    facts.shape = TextShape::kBinary;
    facts.controlLine = lineOf(bytes, static_cast<std::size_t>(control - bytes.begin()));
  } else if (text.find_first_not_of(" \t\r\n\v\f") == std::string_view::npos) {
    facts.shape = TextShape::kEmpty;
  }
  return facts;
}

std::string decodeGrammarBytes(std::string bytes) {
  if (prepareBytes(bytes) == Encoding::kUtf8) return bytes;
  return decodeWindows1251(bytes);
}

void TextLines::iterator::find() {
  if (rest_.empty()) {
    done_ = true;
    return;
  }
  const std::size_t end = std::min(rest_.find_first_of("\r\n"), rest_.size());
  line_ = rest_.substr(0, end);
  const bool crLf = end + 1 < rest_.size() && rest_[end] == '\r' && rest_[end + 1] == '\n';
  rest_.remove_prefix(std::min(rest_.size(), end + (crLf ? 2 : 1)));
}

std::vector<std::string_view> splitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  for (std::string_view line : TextLines(text)) lines.push_back(line);
  return lines;
}

LoadedRules readGrammarLines(TextLines lines, GrammarState& state) {
  return readLines(lines, Encoding::kUtf8, state);
}
LoadedRules readGrammarLines(std::span<const std::string_view> lines, GrammarState& state) {
  return readLines(lines, Encoding::kUtf8, state);
}
LoadedRules readGrammarLines(std::span<const std::string> lines, GrammarState& state) {
  return readLines(lines, Encoding::kUtf8, state);
}

FileText readGrammarText(const std::string& path, FileKinds kinds) {
  FileText file = readBytes(path, kinds);
  if (!file.error) file.text = decodeGrammarBytes(std::move(file.text));
  return file;
}

FileLines readGrammarFile(const std::string& path, FileKinds kinds) {
  FileText file = readGrammarText(path, kinds);
  FileLines result;
  result.error = std::move(file.error);
  for (std::string_view line : file.lines()) result.lines.emplace_back(line);
  return result;
}

LoadedRules loadGrammarFile(const std::string& path, GrammarState& state, FileKinds kinds,
                            RuleRows rows) {
  FileText file = readBytes(path, kinds);
  if (file.error) {
    LoadedRules loaded;
    if (rows == RuleRows::kGrid) loaded.rows.resize(kRuleRows);
    loaded.error = std::move(file.error);
    return loaded;
  }
  return readGrammarBytes(std::move(file.text), state, rows);
}

void startFromSample(GrammarState& state) {
  const RunInput sample = sampleInput();
  state.Nonterminals = sample.nonterminals;
  state.Terminals = sample.terminals;
  state.StartSymbol = sample.startSymbol;
}

LoadedRules loadOverSample(const std::string& path, GrammarState& state, FileKinds kinds,
                           RuleRows rows) {
  startFromSample(state);
  return loadGrammarFile(path, state, kinds, rows);
}

LoadedRules readGrammarBytes(std::string bytes, GrammarState& state, RuleRows rows) {
  const TextFacts facts = textFacts(bytes);
  const Encoding encoding = prepareBytes(bytes);
  LoadedRules loaded = readLines(TextLines(bytes), encoding, state, rows);
  loaded.facts = facts;
  return loaded;
}

}  // namespace chaingen
