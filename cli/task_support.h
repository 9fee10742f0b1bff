// What the command line's tasks share: reading the grammar, loading a file,
// the run's control with its progress line, writing the output and saying
// why a task stopped.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "cli/options.h"
#include "grammar/automata/pda.h"
#include "grammar/core/grammar_state.h"
#include "grammar/core/run_control.h"
#include "grammar/explain/chain_parser.h"
#include "grammar_file/grammar_file.h"

namespace chaingen::cli {

// Prints `text` and a line feed on standard error.
void printError(std::string_view text);

// Loads a grammar file into `input` as the window would right after
// start-up, every rule line with `input.allRules`; warns on standard error
// when rule lines past the 20th were not read. Prints the fault and gives 1
// when the file cannot be read.
std::optional<int> loadFile(const std::string& path, RunInput& input);

// A pushdown automaton file; prints the fault (with the file's name) and
// gives nothing when it cannot be read.
std::optional<PushdownAutomaton> loadPdaFile(const std::string& path);

// The whole regular file as bytes, or nothing when it cannot be read.
std::optional<std::string> readFileBytes(const std::string& path);

// Warns on standard error about what a load of `path` passed over: rule
// lines past the 20th, a NUL byte that ended the text early.
void warnAboutLoad(const std::string& path, const LoadedRules& loaded);

// The grammar for work on the chains; prints its fault and gives nothing
// when it has one.
std::optional<GrammarState> readState(const RunInput& input);

// A live count on a terminal's standard error (nothing when it is not one).
class ProgressLine {
 public:
  ProgressLine();
  void show(std::uint64_t found);
  void clear();

 private:
  bool enabled_;
  bool shown_ = false;
  std::mutex mutex_;
};

// The control for a task: the memory limit, and `progress` shown when given.
RunControl runControl(const Options& options, ProgressLine* progress = nullptr);

// Prints why work ended early (memory or cancel) and gives 1.
int stopped(RunStatus status);

// Writes `buffer` to standard output; `flush` also sends it on, so that a
// failure shows here.
bool writeAll(const std::string& buffer, bool flush = true);

// Says why the output could not be written (right after the failing call)
// and gives 1.
int cannotWrite();

// Writes `out` and gives `code`, or 1 when it could not be written.
int writeOr(const std::string& out, int code);

// Standard output a block at a time; false once it could not be written.
class Output {
 public:
  ~Output() { flush(); }
  bool add(std::string_view text);
  bool flush();
  bool ok() { return flush(); }

 private:
  std::string buffer_;
  bool ok_ = true;
};

// Writes the shortest derivation of an explained chain, in the run's
// direction, a form at a time: the start symbol, then each form, each given
// to `write` with whether it is the last. Nothing but the current form is
// held. Gives kCancelled when stopped, kOutOfMemory when the form does not
// fit the budget; `written` turns false when `write` failed.
RunStatus writeDerivation(const ChainExplanation& explanation, const GrammarState& state,
                          const RunControl& control,
                          const std::function<bool(std::string_view form, bool last)>& write,
                          bool& written);

}  // namespace chaingen::cli
