// What the command line's tasks share.
#include "cli/task_support.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "cli/messages.h"
#include "grammar/automata/automaton_file.h"
#include "grammar/automata/pda_file.h"
#include "grammar/core/validation.h"
#include "grammar/explain/parse_tree.h"
#include "grammar_file/grammar_file.h"
#include "grammar_file/messages.h"

namespace chaingen::cli {

// The length goes in as the precision because a string_view need not end in a NUL. A NUL inside
// `text` would still end the printed line there.
void printError(std::string_view text) {
  std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
}

std::optional<int> loadFile(const std::string& path, RunInput& input) {
  GrammarState state;
  // The load starts from the sample's fields, not from those already in `input`. A field the
  // loader leaves alone therefore ends up in `input` with the sample's value.
  const RunInput sample = sampleInput();
  state.Nonterminals = sample.nonterminals;
  state.Terminals = sample.terminals;
  state.StartSymbol = sample.startSymbol;
  LoadedRules loaded = loadGrammarFile(path, state, FileKinds::kAny,
                                       input.allRules ? RuleRows::kAll : RuleRows::kGrid);
  // A fault returns before `input` is written to, so the caller's fields and rules stay as they
  // were.
  if (loaded.error) {
    printError(*loaded.error);
    return 1;
  }
  warnAboutLoad(path, loaded);
  input.nonterminals = state.Nonterminals;
  input.terminals = state.Terminals;
  input.startSymbol = state.StartSymbol;
  input.rules = std::move(loaded.rows);
  return std::nullopt;
}

std::optional<std::string> readFileBytes(const std::string& path) {
  // A pipe or a folder is left to the loaders, which say what it is.
  std::error_code error;
  // With the error_code overload a missing or unreadable path gives false here instead of an
  // exception.
  if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
  std::string bytes;
  if (readAutomatonBytes(path, bytes)) return std::nullopt;
  return bytes;
}

std::optional<PushdownAutomaton> loadPdaFile(const std::string& path) {
  const std::optional<std::string> text = readFileBytes(path);
  if (!text) {
    printError(std::string(chaingen::messages::kCannotOpenFile) + path);
    return std::nullopt;
  }
  PdaReadResult read = readPda(*text);
  if (!read.automaton) {
    printError(path + ": " + read.error);
    return std::nullopt;
  }
  // A member is not moved implicitly on return, so without std::move the whole automaton would be
  // copied.
  return std::move(read.automaton);
}

void warnAboutLoad(const std::string& path, const LoadedRules& loaded) {
  if (loaded.facts.nulLine != 0) printError(messages::nulCut(path, loaded.facts.nulLine));
  if (loaded.firstDropped) {
    printError(messages::droppedRules(path, loaded.firstDropped->line, loaded.firstDropped->text));
  }
}

std::optional<GrammarState> readState(const RunInput& input) {
  GrammarState state;
  if (std::optional<std::string> fault = readGrammar(input, state)) {
    printError(*fault);
    return std::nullopt;
  }
  return state;
}

// With standard error sent to a file or a pipe, `show` does nothing, so no carriage returns or
// counts end up in it.
ProgressLine::ProgressLine() : enabled_(isatty(STDERR_FILENO) == 1) {}

void ProgressLine::show(std::uint64_t found) {
  if (!enabled_) return;
  // The same lock is taken in `clear`, so the text on the terminal and `shown_` change together
  // even when counts arrive from another thread.
  std::lock_guard lock(mutex_);
  std::fprintf(stderr, "\r%.*s%llu", static_cast<int>(messages::kFound.size()),
               messages::kFound.data(), static_cast<unsigned long long>(found));
  std::fflush(stderr);
  shown_ = true;
}

void ProgressLine::clear() {
  std::lock_guard lock(mutex_);
  // The escape sequence erases the line from its start. It is sent only after a count was shown,
  // so redirected output gets no control codes.
  if (shown_) std::fputs("\r\033[K", stderr), std::fflush(stderr);
  shown_ = false;
}

RunControl runControl(const Options& options, ProgressLine* progress) {
  RunControl control;
  control.memoryLimit = options.memoryLimit;
  if (progress != nullptr) {
    // The callback holds the bare pointer, so the ProgressLine must outlive the control and the
    // work that uses it.
    control.progress = [progress](std::uint64_t found) { progress->show(found); };
  }
  return control;
}

int stopped(RunStatus status) {
  // Every status but kCancelled is reported as lack of memory, so a caller with other outcomes
  // must handle them first, as runAnalyze does with kInvalidGrammar.
  printError(status == RunStatus::kCancelled ? messages::kCancelled : messages::kOutOfMemory);
  return 1;
}

bool writeAll(const std::string& buffer, bool flush) {
  // After a short write the flush is skipped, which leaves errno as the failed write set it for
  // cannotWrite to read.
  return std::fwrite(buffer.data(), 1, buffer.size(), stdout) == buffer.size() &&
         (!flush || std::fflush(stdout) == 0);
}

int cannotWrite() {
  std::fprintf(stderr, "chaingen-cli: %.*s%s\n", static_cast<int>(messages::kCannotWrite.size()),
               messages::kCannotWrite.data(), std::strerror(errno));
  return 1;
}

int writeOr(const std::string& out, int code) { return writeAll(out) ? code : cannotWrite(); }

bool Output::add(std::string_view text) {
  buffer_.append(text);
  // Text gathers until the buffer holds 65536 bytes: at 65535 it still waits, and one more byte
  // sends it all.
  return buffer_.size() < (1u << 16) || flush();
}

bool Output::flush() {
  // `ok_` is tested first, so after one failure nothing more is written and the result stays
  // false. The buffer is emptied even then, so it does not keep growing.
  ok_ = ok_ && std::fwrite(buffer_.data(), 1, buffer_.size(), stdout) == buffer_.size() &&
        std::fflush(stdout) == 0;
  buffer_.clear();
  return ok_;
}

RunStatus writeDerivation(const ChainExplanation& explanation, const GrammarState& state,
                          const RunControl& control,
                          const std::function<bool(std::string_view form, bool last)>& write,
                          bool& written) {
  const std::uint64_t limit = memoryLimitOf(control);
  DerivationWalk walk(explanation.tree, state.RightmostMode, state.EmptySymbol);
  // The first form goes out before any step; for a walk that is already at its end it is also the
  // last one.
  written = write(walk.form(), walk.atEnd());
  while (written && walk.next()) {
    // The stop request is looked at on steps 256, 512 and so on, while the size of the form is
    // checked on each step before it is written.
    if (walk.steps() % 256 == 0 && stopRequested(control.stop)) return RunStatus::kCancelled;
    if (walk.bytes() > limit) return RunStatus::kOutOfMemory;
    written = write(walk.form(), walk.atEnd());
  }
  // A failed `write` also ends here with kOk, so the caller has to look at `written` as well as at
  // the status.
  return RunStatus::kOk;
}

}  // namespace chaingen::cli
