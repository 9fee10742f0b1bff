// The command line's options: what was asked for, read from the arguments
// (cli/options.cpp) by one table (`kOptions` in cli/option_table.cpp) that
// also makes the usage text (cli/option_usage.cpp), then checked together
// (cli/option_checks.cpp).
//
// Adding an option that does a task of its own takes three things:
//  1. a value in `Task` below;
//  2. a row in `kOptions` with `.task` set to it (and, when it has a JSON
//     form, the value in `kJsonTasks` in cli/option_checks.cpp);
//  3. its `run...` function in the file of its family in cli/tasks/ (or in
//     a new `<family>_task.cpp`, listed in cli/CMakeLists.txt), declared in
//     cli/tasks.h and named in the dispatch of its family in cli/main.cpp
//     (a value no dispatch names exits with 2).
// The parser refuses a second task, a repeated option and an option that
// qualifies another task (`.onlyWith`) by itself; a task reads its values
// from `Options` (`chain`, `file2`, or a member of its own).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "grammar/core/validation.h"

namespace chaingen::cli {

// What the run does; exactly one per run, listing when no option asks for
// another.
enum class Task {
  kList,                // the chains, one a line
  kCount,               // --count
  kByLength,            // --by-length
  kDerive,              // --derive CHAIN
  kCheck,               // --check CHAIN
  kTree,                // --tree CHAIN [--second]
  kAnalyze,             // --analyze
  kCompare,             // --compare FILE2 [--unbounded]
  kAmbiguous,           // --ambiguous [K]
  kTransform,           // --transform LIST [--steps]
  kClassify,            // --classify
  kFirstFollow,         // --first-follow
  kLl1,                 // --ll1
  kLr,                  // --lr KIND
  kParse,               // --parse CHAIN --parser NAME
  kCyk,                 // --cyk CHAIN
  kEarley,              // --earley CHAIN
  kPrecedence,          // --precedence
  kOperatorPrecedence,  // --operator-precedence
  kCheckFile,           // --check-file FILE
  kSample,              // --sample N alone [--seed S] [--at-length K]
  kGrade,               // --grade REFERENCE FILE... [--sample N] [--seed S]
  // Pushdown automata (cli/tasks/pda_task.cpp); --to-grammar and --run take
  // --pda FILE as a source too.
  kToPda,          // --to-pda top-down|bottom-up
  kToEmptyStack,   // --to-empty-stack (with --pda)
  kToFinalState,   // --to-final-state (with --pda)
  kDeterministic,  // --deterministic (with --pda)
  // Finite automata (cli/tasks/automaton_task.cpp, automaton_query_task.cpp),
  // on the grammar, --automaton FILE or --regex EXPR, each with --steps.
  kNfa,         // --nfa
  kDfa,         // --dfa [--complete]
  kMinimize,    // --minimize
  kToGrammar,   // --to-grammar [--left-linear]; with --pda the triple construction
  kToRegex,     // --to-regex
  kRun,         // --run CHAIN [--max-steps N with --pda]
  kEquivalent,  // --equivalent OTHER
  kUnion,       // --union OTHER
  kIntersect,   // --intersect OTHER
  kMinus,       // --minus OTHER
  kComplement,  // --complement
  kReverse,     // --reverse
};

// Whether the task works on an automaton.
constexpr bool automatonTask(Task task) { return task >= Task::kNfa; }

enum class Format { kText, kDot, kJson, kCsv };

// Lengths the sampler counts up to: the counting costs the square of it.
inline constexpr std::int32_t kMaxSampledLength = 2000;
// Random chains per length and grammar past the listing, unless --sample says.
inline constexpr std::uint64_t kDefaultSamples = 100;

struct Options {
  Task task = Task::kList;
  // The grammar: the sample's, then FILE's, then the grammar options'.
  RunInput input = sampleInput();
  std::optional<std::string> nonterminals, terminals, start;
  std::vector<RuleRow> rules;
  bool rulesGiven = false;
  std::optional<std::string> file;  // FILE, as bytes

  std::string chain;          // CHAIN of --derive, --check, --tree, --parse, --cyk, --earley
  std::string lrKind;         // --lr KIND: lr0, slr1, lalr1 or lr1
  std::string parser;         // --parser NAME: ll1, an LR kind, cyk, earley, precedence
                              // or operator-precedence
  std::string file2;          // --compare FILE2, as bytes
  bool secondTree = false;    // --second
  bool unbounded = false;     // --unbounded
  std::size_t ambiguous = 0;  // --ambiguous K: how many chains to show
  std::string transformList;  // --transform LIST
  bool steps = false;         // --steps
  std::string chainFile;      // --check-file FILE, as bytes ("-": standard input)
  std::optional<std::uint64_t> samples;   // --sample N
  std::optional<std::uint64_t> seed;      // --seed S (1 when not given)
  std::optional<std::int32_t> atLength;   // --at-length K
  std::string reference;                  // --grade REFERENCE, as bytes
  std::vector<std::string> graded;        // every argument after it
  std::optional<std::string> pdaFile;     // --pda FILE, as bytes: the source instead of the grammar
  std::string pdaConstruction;            // --to-pda KIND
  std::optional<std::uint64_t> maxSteps;  // --max-steps N
  Format format = Format::kText;
  std::uint64_t memoryLimit = 0;  // bytes; 0 for the default

  // The source instead of the grammar: --automaton FILE (as bytes) or
  // --regex EXPR.
  std::optional<std::string> automatonFile;
  std::optional<std::string> regex;
  bool complete = false;    // --complete
  bool leftLinear = false;  // --left-linear
  std::string other;        // OTHER of --equivalent, --union, --intersect, --minus, as bytes
};

// The --help text: the usage lines, then one entry per option.
std::string usageText();

// Reads the arguments into `options`; gives an exit code when the program
// should stop (2 after a usage error, 0 after --help or --version, 1 when
// those could not be written).
std::optional<int> parseOptions(int argc, char** argv, Options& options);

}  // namespace chaingen::cli
