// The command line's parsing tasks: --first-follow, --ll1, --lr KIND and
// --parse CHAIN --parser NAME, in text, JSON or (for --lr) Graphviz DOT.
//
// Exit codes: 0 success (no conflicts, or the chain accepted), 1 a grammar
// or memory fault, 3 the table has conflicts (--ll1, --lr) or the chain is
// rejected (--parse), 4 the chosen table has conflicts (--parse: they are
// named, nothing is traced).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "grammar/core/validation.h"

namespace chaingen::cli {

struct ParsingRequest {
  enum class Task { kFirstFollow, kLl1, kLr, kParse };
  Task task = Task::kFirstFollow;
  std::string kind;    // --lr KIND: lr0, slr1, lalr1, lr1
  std::string parser;  // --parser: ll1 or an LR kind
  std::string chain;   // --parse CHAIN
  std::string format = "text";  // text, json, dot
  std::uint64_t memoryLimit = 0;
};

// The usage fault of a request, or nothing: an unknown kind or parser,
// --parse without --parser, or --format dot outside --lr.
std::optional<std::string> parsingUsageFault(const ParsingRequest& request);

// Reads and lowers the grammar of `input`, does the task and writes it on
// standard output (faults on standard error); returns the exit code.
int runParsingTask(const ParsingRequest& request, const RunInput& input);

}  // namespace chaingen::cli
