// The command line's grading tasks: many chains from a file against one
// grammar (--check-file), random chains (--sample), a folder of grammars
// graded against a reference (--grade), and the comparison of two grammars
// past the listings' reach (--compare FILE --sample N). Each entry function
// prints its output and returns the program's exit code.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "grammar/core/validation.h"

namespace chaingen::cli {

// Lengths the sampler counts up to: the counting costs the square of it.
inline constexpr std::int32_t kMaxSampledLength = 2000;
inline constexpr std::uint64_t kDefaultSamples = 100;

struct GradingRequest {
  RunInput input;  // the grammar from the options and FILE
  // The grammar options given, which win over a grammar file's lines.
  std::optional<std::string> nonterminals, terminals, start;
  std::optional<std::vector<RuleRow>> rules;
  std::uint64_t memoryLimit = 0;            // --memory-limit, 0 for the default
  std::string format = "text";              // text, json or csv
  std::uint64_t samples = kDefaultSamples;  // --sample N
  std::uint64_t seed = 1;                   // --seed S
  std::optional<std::int32_t> atLength;     // --at-length K
};

// --check-file FILE ("-": standard input): one line "CHAIN<TAB>verdict" (or a
// JSON object) per input line; 0 when every chain is listed, 3 when some is
// not, 1 for a fault of the grammar or the file.
int checkFile(const GradingRequest& request, const std::string& path);

// --sample N: N random chains of each length from 0 to the length limit, or
// of --at-length K alone, one a line, the empty chain as the empty symbol; a
// length without chains says so on standard error.
int sampleChains(const GradingRequest& request);

// --grade REFERENCE FILE...: one line per file; 0 when every file agrees, 3
// when some differs, 1 when some file (or the reference) has a fault.
int gradeFiles(const GradingRequest& request, const std::string& reference,
               const std::vector<std::string>& files);

// --compare FILE2 --sample N: the comparison, then sampling past the listed
// length; 0 when no difference was found, 3 when one was.
int compareSampled(const GradingRequest& request, const std::string& secondFile);

// Reads a decimal count (--sample, --seed, --at-length); nothing when `text`
// is not one, or is above `most`.
std::optional<std::uint64_t> readCount(const std::string& text, std::uint64_t most);

}  // namespace chaingen::cli
