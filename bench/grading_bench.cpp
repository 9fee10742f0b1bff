// chaingen-grading-bench: checking many chains from a file, drawing random
// chains, and grading a folder of grammars against a reference.
//
//   chaingen-grading-bench [--quick] --cli PATH
//
// Rows:
// - `chaingen-cli --check-file` on 10,000 and on 100,000 chains of length 20
//   against a 20-rule grammar, and on the 10,000 ten times over: chains a
//   second, and the program's peak resident size, which must not grow with
//   the number of chains (goal: 20,000 chains a second); and on 100,000
//   chains of about that length against the 6-rule expressions;
// - 1,000 random chains of length 200, the counting included (goal: under
//   1 s);
// - grading 10 and 50 grammars against a reference at length 30 with 100
//   samples per length past the listing (goal: 50 under 10 s, and the time
//   linear in the number of files), and `chaingen-cli --grade` of the 50 as
//   files, the whole process.
// Each measured side runs in a child process of its own.
//
// --quick runs small sizes (a smoke test of seconds) and fails when a
// side fails, not when a goal is missed.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "bench/bench_support.h"
#include "grammar/core/workbench_grammar.h"
#include "grammar/grading/chain_sampler.h"
#include "grammar/grading/sampled_comparison.h"

extern char** environ;

namespace {

using chaingen::RuleRow;
using chaingen::RunInput;
using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// A grammar with the start symbol `start`, the empty symbol # and a depth
// of 30.
RunInput grammarOf(std::string nonterminals, std::string terminals, std::string start,
                   std::int32_t length, std::vector<RuleRow> rules) {
  RunInput input;
  input.nonterminals = std::move(nonterminals);
  input.terminals = std::move(terminals);
  input.startSymbol = std::move(start);
  input.emptySymbol = "#";
  input.chainLength = std::to_string(length);
  input.depth = "30";
  input.rules = std::move(rules);
  return input;
}

// Expressions with numbers and names: 20 rules.
RunInput expressions(std::int32_t length) {
  return grammarOf(
      "STFNDV", "+-*/()0123xyz", "S", length,
      {{"S", "S+T"}, {"S", "S-T"}, {"S", "T"}, {"T", "T*F"}, {"T", "T/F"}, {"T", "F"}, {"F", "(S)"},
       {"F", "-F"},  {"F", "N"},   {"F", "V"}, {"N", "DN"},  {"N", "D"},   {"D", "0"}, {"D", "1"},
       {"D", "2"},   {"D", "3"},   {"V", "x"}, {"V", "y"},   {"V", "z"},   {"V", "xV"}});
}

// The textbook expressions E -> E+T | T, T -> T*F | F, F -> (E) | a: 6
// rules; their chains have an odd length.
RunInput smallExpressions(std::int32_t length) {
  return grammarOf("ETF", "+*()a", "E", length,
                   {{"E", "E+T"}, {"E", "T"}, {"T", "T*F"}, {"T", "F"}, {"F", "(E)"}, {"F", "a"}});
}

chaingen::GrammarState stateOf(const RunInput& input) {
  chaingen::GrammarState state;
  if (const auto fault = chaingen::readGrammar(input, state)) {
    std::fprintf(stderr, "%s\n", fault->c_str());
    std::exit(1);
  }
  return state;
}

// Writes the chains that writeChains describes to `fd`.
bool writeChainsTo(int fd, const RunInput& input, std::size_t count, std::size_t distinct) {
  const chaingen::GrammarState state = stateOf(input);
  const chaingen::ChainSampler sampler =
      chaingen::ChainSampler::build(chaingen::lowerGrammar(state, &input), 20);
  // Drawn at length 20, or 19 where no chain has 20 symbols.
  const std::int32_t drawn = sampler.trees(20) > 0 ? 20 : 19;
  std::mt19937_64 random(1);
  std::string text;
  for (std::size_t i = 0; i < distinct; ++i) {
    if (i % 2 == 0) {
      text += sampler.draw(drawn, random).value_or("x");
    } else {
      for (int k = 0; k < 20; ++k) text += input.terminals[random() % input.terminals.size()];
    }
    text += '\n';
  }
  const std::string once = text;
  for (std::size_t i = distinct; i < count; i += distinct) text += once;
  return write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
}

// A file of `count` chains of length 20 for the grammar of `input`: random
// chains of the grammar and random words over the terminals (mostly not
// derivable), one after another; the first `distinct` of them over and over.
// The text is made in a child process: the command line is started from
// this one, and a started program keeps the peak its parent had when it was
// started.
std::string writeChains(const RunInput& input, std::size_t count, std::size_t distinct) {
  char path[] = "/tmp/chaingen-grading-bench-XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) {
    std::perror("mkstemp");
    std::exit(1);
  }
  const auto written = chaingen::bench::inChild<bool>(
      [fd, &input, count, distinct] { return writeChainsTo(fd, input, count, distinct); }, 120);
  close(fd);
  if (!written.finished || !written.result) {
    std::fprintf(stderr, "could not write the chains\n");
    std::exit(1);
  }
  return path;
}

struct Spawned {
  double seconds = 0;
  long peakKiB = 0;
  bool ok = false;
};

// Runs the command line with its output to /dev/null.
Spawned spawnCli(const std::string& cli, std::vector<std::string> arguments) {
  Spawned run;
  std::vector<char*> argv{const_cast<char*>(cli.c_str())};
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  const auto start = Clock::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, cli.c_str(), &actions, nullptr, argv.data(), environ) != 0) {
    std::perror("posix_spawn");
    return run;
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  run.seconds = secondsSince(start);
  run.peakKiB = usage.ru_maxrss;
  // 3: some chain is not listed, which the file has on purpose.
  run.ok = WIFEXITED(status) && (WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == 3);
  posix_spawn_file_actions_destroy(&actions);
  return run;
}

struct Timing {
  double seconds = 0;
  std::uint64_t count = 0;  // chains drawn, or files that agreed
  bool ok = false;
};

Timing sampleChains(const RunInput& input, std::int32_t length, int count) {
  Timing timing;
  const chaingen::GrammarState state = stateOf(input);
  const auto start = Clock::now();
  const chaingen::ChainSampler sampler =
      chaingen::ChainSampler::build(chaingen::lowerGrammar(state, &input), length);
  std::mt19937_64 random(1);
  for (int i = 0; i < count; ++i) timing.count += sampler.draw(length, random).has_value();
  timing.seconds = secondsSince(start);
  timing.ok = sampler.status() == chaingen::RunStatus::kOk && timing.count > 0;
  return timing;
}

RunInput balanced(std::vector<RuleRow> rules, std::string nonterminals) {
  RunInput input;
  input.nonterminals = std::move(nonterminals);
  input.terminals = "ab";
  input.startSymbol = "S";
  input.emptySymbol = "#";
  input.chainLength = "30";
  input.depth = "10";
  input.rules = std::move(rules);
  return input;
}

// The grammars handed in: equal rewrites and grammars that differ, in turn.
std::vector<RunInput> handedIn() {
  return {
      balanced({{"S", "aSbS"}, {"S", "#"}}, "S"),
      balanced({{"S", "SS"}, {"S", "aSb"}, {"S", "#"}}, "S"),
      balanced({{"S", "aTbS"}, {"S", "#"}, {"T", "S"}}, "ST"),
      balanced({{"S", "aSbS"}, {"S", "ab"}}, "S"),              // no empty chain
      balanced({{"S", "aSbS"}, {"S", "ba"}, {"S", "#"}}, "S"),  // ba too
  };
}

Timing gradeFolder(int files) {
  Timing timing;
  const RunInput referenceInput = balanced({{"S", "aSbS"}, {"S", "#"}}, "S");
  const chaingen::GrammarState reference = stateOf(referenceInput);
  const std::vector<RunInput> grammars = handedIn();
  const auto start = Clock::now();
  timing.ok = true;
  for (int i = 0; i < files; ++i) {
    const RunInput& input = grammars[static_cast<std::size_t>(i) % grammars.size()];
    const chaingen::SampledComparison result =
        chaingen::compareBySampling(reference, stateOf(input));
    timing.ok = timing.ok && result.status == chaingen::RunStatus::kOk;
    timing.count += result.agree();
  }
  timing.seconds = secondsSince(start);
  return timing;
}

// The grammar of `input` as a grammar file: alphabets, start symbol, then
// a rule a line.
std::string grammarFileText(const RunInput& input) {
  std::string text =
      "VN=" + input.nonterminals + "\nVT=" + input.terminals + "\nS0=" + input.startSymbol + "\n";
  for (const RuleRow& rule : input.rules) text += rule.left + "=" + rule.right + "\n";
  return text;
}

bool writeFile(const std::string& path, const std::string& text) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  return std::fclose(file) == 0 && written;
}

// `chaingen-cli --grade` of `files` files (the grammars of gradeFolder, in
// the same turns) against the same reference, as one process.
Spawned gradeFiles(const std::string& cli, int files) {
  char folder[] = "/tmp/chaingen-grading-bench-XXXXXX";
  if (mkdtemp(folder) == nullptr) {
    std::perror("mkdtemp");
    return {};
  }
  const std::string reference = std::string(folder) + "/reference.txt";
  bool written = writeFile(reference, grammarFileText(balanced({{"S", "aSbS"}, {"S", "#"}}, "S")));
  const std::vector<RunInput> grammars = handedIn();
  std::vector<std::string> arguments{"--length", "30",  "--depth", "10",
                                     "--sample", "100", "--grade", reference};
  const std::size_t firstFile = arguments.size();
  for (int i = 0; i < files; ++i) {
    arguments.push_back(std::string(folder) + "/" + std::to_string(i) + ".txt");
    written = written &&
              writeFile(arguments.back(),
                        grammarFileText(grammars[static_cast<std::size_t>(i) % grammars.size()]));
  }
  Spawned run;
  if (written) run = spawnCli(cli, arguments);
  std::remove(reference.c_str());
  for (std::size_t i = firstFile; i < arguments.size(); ++i) std::remove(arguments[i].c_str());
  rmdir(folder);
  return run;
}

}  // namespace

int main(int argc, char* argv[]) {
  bool quick = false;
  std::string cli;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--quick") {
      quick = true;
    } else if (argument == "--cli" && i + 1 < argc) {
      cli = argv[++i];
    } else {
      std::fprintf(stderr, "usage: chaingen-grading-bench [--quick] --cli PATH\n");
      return 2;
    }
  }
  if (cli.empty()) {
    std::fprintf(stderr, "usage: chaingen-grading-bench [--quick] --cli PATH\n");
    return 2;
  }
  using chaingen::bench::formatSeconds;
  bool failed = false;

  // The peak is set by the heaviest chain, so the count's own effect shows
  // in the last row: the first row's chains over and over.
  std::printf("--check-file, chains of length 20\n");
  std::printf("%10s %10s %12s %14s %12s\n", "chains", "distinct", "time", "chains/s", "peak");
  const std::size_t fewest = quick ? 1000 : 10000;
  const struct {
    std::size_t count, distinct;
    RunInput input;
    const char* name;
  } chainFiles[] = {
      {fewest, fewest, expressions(20), "20 rules"},
      {10 * fewest, 10 * fewest, expressions(20), "20 rules"},
      {10 * fewest, fewest, expressions(20), "20 rules"},
      {10 * fewest, 10 * fewest, smallExpressions(20), "6 rules"},
  };
  for (const auto& [count, distinct, input, name] : chainFiles) {
    const std::string path = writeChains(input, count, distinct);
    std::vector<std::string> arguments{"--check-file",   path,
                                       "--length",       "20",
                                       "--depth",        "30",
                                       "--start",        input.startSymbol,
                                       "--nonterminals", input.nonterminals,
                                       "--terminals",    input.terminals};
    for (const RuleRow& rule : input.rules) {
      arguments.push_back("--rule");
      arguments.push_back(rule.left + "=" + rule.right);
    }
    const Spawned run = spawnCli(cli, arguments);
    std::remove(path.c_str());
    failed = failed || !run.ok;
    std::printf("%10zu %10zu %12s %14.0f %9ld KiB  %s%s\n", count, distinct,
                formatSeconds(run.seconds).c_str(), static_cast<double>(count) / run.seconds,
                run.peakKiB, name, run.ok ? "" : "  FAILED");
  }

  const int draws = quick ? 100 : 1000;
  std::printf("\n%d random chains of length 200, counting included\n", draws);
  const struct {
    const char* name;
    RunInput input;
  } samplers[] = {
      {"expressions, 20 rules", expressions(200)},
      {"S -> SS | aSb | ab | #",
       balanced({{"S", "SS"}, {"S", "aSb"}, {"S", "ab"}, {"S", "#"}}, "S")},
  };
  for (const auto& sampler : samplers) {
    const auto run = chaingen::bench::inChild<Timing>(
        [&] { return sampleChains(sampler.input, 200, draws); }, 120);
    const bool ok = run.finished && run.result.ok;
    failed = failed || !ok;
    std::printf("  %-26s %12s %9ld KiB%s\n", sampler.name,
                ok ? formatSeconds(run.result.seconds).c_str() : "-", run.peakKiB,
                ok ? "" : "  FAILED");
  }

  std::printf("\ngrading against S -> aSbS | # at length 30, 100 samples per length\n");
  std::printf("%8s %12s %12s %8s\n", "files", "time", "per file", "agree");
  double small = 0;
  for (const int files : quick ? std::vector<int>{2, 5} : std::vector<int>{10, 50}) {
    const auto run = chaingen::bench::inChild<Timing>([&] { return gradeFolder(files); }, 600);
    const bool ok = run.finished && run.result.ok;
    failed = failed || !ok;
    std::printf("%8d %12s %12s %8llu%s", files,
                ok ? formatSeconds(run.result.seconds).c_str() : "-",
                ok ? formatSeconds(run.result.seconds / files).c_str() : "-",
                static_cast<unsigned long long>(run.result.count), ok ? "" : "  FAILED");
    if (small > 0 && ok)
      std::printf("   x%.2f the time of the first row", run.result.seconds / small);
    if (ok && small == 0) small = run.result.seconds;
    std::printf("\n");
  }
  const int gradedFiles = quick ? 5 : 50;
  const Spawned graded = gradeFiles(cli, gradedFiles);
  failed = failed || !graded.ok;
  std::printf("%8d %12s %12s %8s   chaingen-cli --grade, the whole process, %ld KiB%s\n",
              gradedFiles, formatSeconds(graded.seconds).c_str(),
              formatSeconds(graded.seconds / gradedFiles).c_str(), "", graded.peakKiB,
              graded.ok ? "" : "  FAILED");
  return failed ? 1 : 0;
}
