// --check-file: a file of chains, one a line, each with its verdict. The file
// is read a batch of lines at a time and the batch checked on a few threads;
// a line too long for the memory budget to hold its parse is not held at
// all: it is written through as it is read, with "Out of memory", so that a
// line of any length, even one without an end, costs the same memory.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <nlohmann/json.hpp>
#include <thread>

#include "cli/grading_messages.h"
#include "cli/json_output.h"
#include "cli/messages.h"
#include "cli/task_support.h"
#include "cli/tasks.h"
#include "grammar/core/messages.h"
#include "grammar/core/text.h"
#include "grammar/grading/chain_checks.h"
#include "grammar/grading/messages.h"

namespace chaingen::cli {
namespace {

using Json = nlohmann::ordered_json;

// Up to this many lines or bytes are read at a time and checked on up to
// this many threads.
constexpr std::size_t kBatchLines = 4096;
constexpr std::size_t kBatchBytes = std::size_t{4} << 20;
constexpr unsigned kCheckThreads = 4;
// The chain parser needs more than this many bytes of budget for each byte
// of a chain (its tables by position alone take over 25 a symbol): a longer
// line could never be checked within the budget.
constexpr std::uint64_t kBudgetPerByte = 8;

std::string compact(const Json& json) {
  return json.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
}

// The lines of a stream one at a time; CR LF ends a line as LF does. A UTF-8
// byte-order mark before the first line is dropped, as a grammar file's is.
// A line longer than the limit comes as its first part, and the rest of it
// is then read through a block at a time.
class LineReader {
 public:
  enum class Read { kLine, kPart, kEnd };

  explicit LineReader(std::FILE* file) : file_(file) {}

  Read next(std::string& line, std::size_t limit) {
    Read read = this->read(line, limit);
    if (first_ && line.starts_with(kByteOrderMark)) line.erase(0, kByteOrderMark.size());
    first_ = false;
    if (read == Read::kPart && line.back() == '\r') line.pop_back(), pendingCr_ = true;
    return read;
  }

  // After kPart: the rest of the line to `sink`, a block at a time; false
  // when the sink failed.
  bool rest(const std::function<bool(std::string_view)>& sink) {
    while (fill()) {
      const char* from = block_ + at_;
      const void* found = std::memchr(from, '\n', end_ - at_);
      const std::size_t stop =
          found != nullptr ? static_cast<std::size_t>(static_cast<const char*>(found) - block_)
                           : end_;
      std::string_view piece(from, stop - at_);
      at_ = stop + (found != nullptr ? 1 : 0);
      // A CR held back from the last piece is the line end's own when LF
      // comes right after it; a CR that ends this piece is held back.
      if (pendingCr_ && !(found != nullptr && piece.empty()) && !sink("\r")) return false;
      pendingCr_ = false;
      if (piece.ends_with('\r')) piece.remove_suffix(1), pendingCr_ = found == nullptr;
      if (!sink(piece)) return false;
      if (found != nullptr) return true;
    }
    pendingCr_ = false;  // a CR at the end of the file ends the line, as it would before LF
    return true;
  }

  bool failed() const { return std::ferror(file_) != 0; }

 private:
  static constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

  // True when a byte is waiting in the block.
  bool fill() {
    if (at_ < end_) return true;
    if (std::feof(file_) || std::ferror(file_)) return false;
    end_ = std::fread(block_, 1, sizeof block_, file_);
    at_ = 0;
    return end_ != 0;
  }

  Read read(std::string& line, std::size_t limit) {
    line.clear();
    bool any = false;
    while (fill()) {
      any = true;
      const std::size_t room = std::min(end_ - at_, limit + 1 - line.size());
      const void* found = std::memchr(block_ + at_, '\n', room);
      const std::size_t stop =
          found != nullptr ? static_cast<std::size_t>(static_cast<const char*>(found) - block_)
                           : at_ + room;
      line.append(block_ + at_, stop - at_);
      at_ = stop;
      if (found != nullptr) {
        ++at_;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        return Read::kLine;
      }
      if (line.size() > limit) return Read::kPart;
    }
    if (!any) return Read::kEnd;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return Read::kLine;
  }

  std::FILE* file_;
  bool first_ = true;
  bool pendingCr_ = false;  // a part ended with CR, which is the line's end if LF follows
  char block_[1 << 16];
  std::size_t at_ = 0, end_ = 0;
};

std::string checkLineJson(const std::string& chain, const ChainCheck& check,
                          std::string_view emptySymbol) {
  if (check.status != RunStatus::kOk) {
    return compact(
        Json{{"chain", chain},
             {"verdict", check.status == RunStatus::kCancelled ? "cancelled" : "out-of-memory"},
             {"text", checkText(check)},
             {"listed", false}});
  }
  return checkJsonLine(chain, check, emptySymbol);
}

// Writes a line too long to check, `part` and then the rest as it is read,
// with "Out of memory"; in JSON the chain is escaped a piece at a time.
bool writeTooLong(LineReader& reader, const std::string& part, bool json, Output& out) {
  JsonStringWriter chain;
  const auto echo = [&](std::string_view piece) {
    return out.add(json ? chain.piece(piece) : std::string(piece));
  };
  if (!out.add(json ? "{\"chain\":\"" : "") || !echo(part) || !reader.rest(echo)) return false;
  if (!json) return out.add("\t" + std::string(messages::kOutOfMemory) + "\n");
  return out.add(chain.finish() + "\",\"verdict\":\"out-of-memory\",\"text\":\"" +
                 std::string(messages::kOutOfMemory) + "\",\"listed\":false}\n");
}

// What the lines checked so far came to.
struct Tally {
  bool allListed = true;
  bool fault = false;
};

// Checks a batch side by side and writes each line's verdict in order;
// false when the output failed.
bool checkBatch(const ChainChecker& checker, const std::vector<std::string>& batch, bool json,
                const RunControl& control, Tally& tally, Output& out) {
  const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, kCheckThreads);
  std::vector<std::string_view> valid;
  for (const std::string& chain : batch) {
    if (isValidUtf8(chain)) valid.push_back(chain);
  }
  const std::vector<ChainCheck> checks = checker.checkAll(valid, control, threads);
  std::size_t next = 0;
  for (const std::string& chain : batch) {
    bool written = false;
    if (next == valid.size() || valid[next].data() != chain.data()) {
      tally.fault = true;
      written = out.add(json ? compact(Json{{"chain", chain},
                                            {"verdict", "not-utf8"},
                                            {"text", messages::kNotUtf8Line},
                                            {"listed", false}})
                             : chain + "\t" + std::string(messages::kNotUtf8Line) + "\n");
    } else {
      const ChainCheck& check = checks[next++];
      tally.allListed =
          tally.allListed && check.status == RunStatus::kOk && check.verdict == Verdict::kListed;
      written = out.add(json ? checkLineJson(chain, check, checker.state().EmptySymbol)
                             : chain + "\t" + checkText(check) + "\n");
    }
    if (!written) return false;
  }
  return true;
}

// The file of chains, or nothing when it cannot be read (the fault printed).
std::FILE* openChains(const std::string& path) {
  if (path == "-") return stdin;
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
    printError(std::string(messages::kCannotReadChains) + path + ": " + std::strerror(EISDIR));
    return nullptr;
  }
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) printError(std::string(messages::kCannotOpenFile) + path);
  return file;
}

}  // namespace

int runCheckFile(const Options& request) {
  const std::string& path = request.chainFile;
  const std::optional<GrammarState> state = readState(request.input);
  if (!state) return 1;
  std::FILE* file = openChains(path);
  if (file == nullptr) return 1;
  const bool json = request.format == Format::kJson;
  const ChainChecker checker(*state, json);
  RunControl control;
  control.memoryLimit = request.memoryLimit;
  const std::size_t longest = static_cast<std::size_t>(memoryLimitOf(control) / kBudgetPerByte);
  LineReader reader(file);
  Output out;
  Tally tally;
  bool written = true;
  // A batch at a time: its chains are checked side by side, then written in
  // their order, so the memory stays that of one batch.
  std::vector<std::string> batch;
  for (LineReader::Read read = LineReader::Read::kLine;
       read != LineReader::Read::kEnd && written;) {
    batch.clear();
    std::size_t bytes = 0;
    std::string line;
    while (batch.size() < kBatchLines && bytes < kBatchBytes &&
           (read = reader.next(line, longest)) == LineReader::Read::kLine) {
      bytes += line.size();
      batch.push_back(std::move(line));
    }
    written = checkBatch(checker, batch, json, control, tally, out);
    if (written && read == LineReader::Read::kPart) {
      tally.allListed = false;
      written = writeTooLong(reader, line, json, out);
    }
  }
  if (reader.failed()) {
    printError(std::string(messages::kCannotReadChains) + path + ": " + std::strerror(errno));
    tally.fault = true;
  }
  if (file != stdin) std::fclose(file);
  if (!written || !out.ok()) return cannotWrite();
  return tally.fault ? 1 : (tally.allListed ? 0 : 3);
}

}  // namespace chaingen::cli
