// What the command line's tasks share: reading the grammar, loading a file,
// the run's control with its progress line, writing the output and saying
// why a task stopped.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/options.h"
#include "grammar/automata/pda.h"
#include "grammar/core/grammar_state.h"
#include "grammar/core/run_control.h"
#include "grammar/explain/chain_parser.h"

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

// The shortest derivation of an explained chain, in the run's direction:
// the start symbol, then each form.
struct DerivationForms {
  RunStatus status = RunStatus::kOk;
  std::vector<std::string> forms;
};
DerivationForms derivationForms(const ChainExplanation& explanation, const GrammarState& state,
                                const RunControl& control);

}  // namespace chaingen::cli
