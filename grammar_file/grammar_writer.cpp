// The grammar file writer, the chains writer, and replacing a file whole.
#include "grammar_file/grammar_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "grammar/core/alphabet_index.h"
#include "grammar/core/text.h"
#include "grammar_file/messages.h"

namespace chaingen {
namespace {

std::string cannotSave(std::string_view why) {
  std::string text(messages::kCannotSave);
  text.append(why);
  return text;
}

std::string quoted(std::string_view text) {
  std::string out = "\"";
  out.append(text);
  out.push_back('"');
  return out;
}

// A fault that would change how the text loads: a line break or NUL splits or
// ends the line, and bytes that are not UTF-8 make the loader read the whole
// file as Windows-1251.
std::optional<std::string> unsafeText(std::string_view text, std::string_view what) {
  if (text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos) {
    return cannotSave(std::string(what) + " содержит перевод строки или нулевой символ");
  }
  if (!isValidUtf8(text)) return cannotSave(std::string(what) + " не в кодировке UTF-8");
  return std::nullopt;
}

// The loader tests each line for "VN=", then "VT=", then "S0=", anywhere in
// the line; a line must hold none of the keys before its own.
std::optional<std::string> keyInside(const std::string& line, std::size_t keysBefore) {
  static constexpr std::string_view kKeys[] = {"VN=", "VT=", "S0="};
  for (std::size_t k = 0; k < keysBefore; ++k) {
    if (line.find(kKeys[k]) != std::string::npos) {
      return cannotSave("строка файла " + quoted(line) + " содержит " + quoted(kKeys[k]) +
                        " и загрузилась бы иначе");
    }
  }
  return std::nullopt;
}

std::string rowName(std::size_t row) { return "правило в строке " + std::to_string(row); }

}  // namespace

GrammarFileText grammarFileText(const RunInput& input) {
  GrammarFileText file;
  const auto fail = [&](std::string message) {
    file.error = std::move(message);
    file.text.clear();
    return file;
  };
  const std::pair<const std::string*, const char*> keys[] = {
      {&input.nonterminals, "VN="}, {&input.terminals, "VT="}, {&input.startSymbol, "S0="}};
  const char* const names[] = {"нетерминальный алфавит", "терминальный алфавит", "целевой символ"};
  for (std::size_t k = 0; k < 3; ++k) {
    if (auto fault = unsafeText(*keys[k].first, names[k])) return fail(std::move(*fault));
    const std::string line = keys[k].second + *keys[k].first;
    if (auto fault = keyInside(line, k)) return fail(std::move(*fault));
    file.text += line;
    file.text += '\n';
  }
  const std::u32string alphabet = decodeUtf8(input.nonterminals);
  const AlphabetIndex positions(input.nonterminals);
  const std::size_t rows =
      input.allRules ? input.rules.size() : std::min<std::size_t>(input.rules.size(), kRuleRows);
  for (std::size_t r = 0; r < rows; ++r) {
    const RuleRow& row = input.rules[r];
    if (row.left.empty() || row.right.empty()) continue;  // a run skips it too
    if (auto fault = unsafeText(row.left + row.right, rowName(r + 1))) {
      return fail(std::move(*fault));
    }
    const std::u32string left = decodeUtf8(row.left);
    // The loader takes one symbol; a longer cell is kept as its first symbol
    // when that names the same row of the rule table (and a run accepts it).
    const std::size_t tableRow = positions.positionOf(alphabet, left);
    if (left.size() > 1 && (tableRow == 0 || tableRow != positions.positionOf(left[0]))) {
      return fail(cannotSave("левая часть " + quoted(row.left) + " (" + rowName(r + 1) +
                             ") не сводится к одному символу"));
    }
    std::string line;
    appendUtf8(line, left[0]);
    line += '=';
    line += row.right;
    if (auto fault = keyInside(line, 3)) return fail(std::move(*fault));
    file.text += line;
    file.text += '\n';
  }
  return file;
}

std::string chainsFileText(const ChainList& chains) {
  std::string text;
  chains.appendLines(0, chains.size(), text);
  return text;
}

std::optional<std::string> replaceFile(const std::string& path, std::string_view bytes) {
  std::string message(messages::kCannotWriteFile);
  message += path;
  if (path.empty()) return message;
  // Through a link, the file it names is replaced, not the link.
  std::string target = path;
  struct stat info {};
  if (::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved) == nullptr) return message;
    target = resolved;
  }
  const std::size_t slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : target.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  std::string temporary = folder + (slash == std::string::npos ? "/." : ".") + name + ".XXXXXX";
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) return message;
  bool ok = true;
  for (std::size_t done = 0; ok && done < bytes.size();) {
    const ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    ok = wrote > 0;
    if (ok) done += static_cast<std::size_t>(wrote);
  }
  // A new file gets the usual mode (0666 less the umask); a replaced one
  // keeps its own.
  mode_t mode = 0;
  if (::stat(target.c_str(), &info) == 0) {
    mode = info.st_mode & 07777;
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  ok = ok && ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  ok = ok && ::rename(temporary.c_str(), target.c_str()) == 0;
  if (!ok) {
    ::unlink(temporary.c_str());
    return message;
  }
  return std::nullopt;
}

std::optional<std::string> saveGrammarFile(const std::string& path, const RunInput& input) {
  const GrammarFileText file = grammarFileText(input);
  if (file.error) return file.error;
  return replaceFile(path, file.text);
}

std::optional<std::string> saveChainsFile(const std::string& path, const ChainList& chains) {
  return replaceFile(path, chainsFileText(chains));
}

}  // namespace chaingen
