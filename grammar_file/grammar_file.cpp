// Grammar text files: decoding, line splitting, reading lines into the
// grammar, and reading a file from disk.
#include "grammar_file/grammar_file.h"

#include <fcntl.h>
#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>

#include "grammar/text.h"

namespace chaingen {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// Windows-1251 to UTF-8 through iconv. Every byte becomes exactly one code
// point: the one byte the code page leaves undefined (0x98) becomes the code
// point of the same value, U+0098, which no defined byte maps to, so the
// result can always be traced back to the file's bytes.
std::string decodeWindows1251(std::string_view bytes) {
  const iconv_t converter = iconv_open("UTF-8", "CP1251");
  if (converter == reinterpret_cast<iconv_t>(static_cast<std::intptr_t>(-1))) {
    // No converter installed: keep the bytes; the core reads each invalid
    // byte as a symbol of its own, so still nothing is lost.
    return std::string(bytes);
  }
  std::string text;
  text.reserve(bytes.size() * 2);
  char* in = const_cast<char*>(bytes.data());
  std::size_t inLeft = bytes.size();
  char buffer[4096];
  while (inLeft > 0) {
    char* out = buffer;
    std::size_t outLeft = sizeof buffer;
    const std::size_t converted = iconv(converter, &in, &inLeft, &out, &outLeft);
    const int error = errno;
    text.append(buffer, static_cast<std::size_t>(out - buffer));
    if (converted == static_cast<std::size_t>(-1) && error != E2BIG) {
      // A byte without a character in the code page.
      appendUtf8(text, static_cast<unsigned char>(*in));
      ++in;
      --inLeft;
    }
  }
  iconv_close(converter);
  return text;
}

// The line's symbols from the 1-based position `first` on, as UTF-8.
std::string symbolsFrom(const std::u32string& symbols, std::size_t first) {
  if (symbols.size() < first) return {};
  return encodeUtf8(std::u32string_view(symbols).substr(first - 1));
}

bool contains(std::string_view line, std::string_view key) {
  return line.find(key) != std::string_view::npos;
}

std::string cannotOpen(const std::string& path) {
  std::string message(messages::kCannotOpenFile);
  message += path;
  return message;
}

std::string tooLarge(const std::string& path) {
  std::string message(messages::kFileTooLarge);
  message += path;
  return message;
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

}  // namespace

std::string decodeGrammarBytes(std::string_view bytes) {
  const std::size_t nul = bytes.find('\0');
  if (nul != std::string_view::npos) bytes = bytes.substr(0, nul);
  if (bytes.starts_with(kUtf8Bom)) bytes.remove_prefix(kUtf8Bom.size());
  if (isValidUtf8(bytes)) return std::string(bytes);
  return decodeWindows1251(bytes);
}

std::vector<std::string> splitLines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c != '\r' && c != '\n') {
      ++i;
      continue;
    }
    lines.emplace_back(text.substr(start, i - start));
    const bool crLf = c == '\r' && i + 1 < text.size() && text[i + 1] == '\n';
    i += crLf ? 2 : 1;
    start = i;
  }
  if (start < text.size()) lines.emplace_back(text.substr(start));
  return lines;
}

LoadedRules readGrammarLines(const std::vector<std::string>& lines, GrammarState& state) {
  LoadedRules loaded;
  loaded.rows.resize(kRuleRows);
  std::size_t nextRow = 0;
  for (const std::string& line : lines) {
    // The keys are ASCII, so a byte search finds them exactly where a symbol
    // search would; the value is counted in symbols.
    if (contains(line, "VN=")) {
      state.Nonterminals = symbolsFrom(decodeUtf8(line), 4);
    } else if (contains(line, "VT=")) {
      state.Terminals = symbolsFrom(decodeUtf8(line), 4);
    } else if (contains(line, "S0=")) {
      state.StartSymbol = symbolsFrom(decodeUtf8(line), 4);
    } else {
      const std::u32string symbols = decodeUtf8(line);
      if (symbols.size() < 2 || symbols[1] != U'=') {
        loaded.error = std::string(messages::kBadRuleLine);
        return loaded;
      }
      // Rule lines after the last grid row are checked but not kept.
      if (nextRow < loaded.rows.size()) {
        loaded.rows[nextRow].left = encodeUtf8(std::u32string_view(symbols).substr(0, 1));
        loaded.rows[nextRow].right = symbolsFrom(symbols, 3);
        ++nextRow;
      }
    }
  }
  return loaded;
}

FileLines readGrammarFile(const std::string& path) {
  FileLines result;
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
  std::size_t expected = 0;
  if (S_ISREG(info.st_mode)) {
    if (static_cast<std::uint64_t>(info.st_size) > kMaxGrammarFileBytes) {
      result.error = tooLarge(path);
      return result;
    }
    expected = static_cast<std::size_t>(info.st_size);
  }
  const std::optional<std::string> bytes = readAtMost(file.get(), kMaxGrammarFileBytes, expected);
  if (!bytes) {
    result.error = cannotOpen(path);
  } else if (bytes->size() > kMaxGrammarFileBytes) {
    result.error = tooLarge(path);
  } else {
    result.lines = splitLines(decodeGrammarBytes(*bytes));
  }
  return result;
}

}  // namespace chaingen
