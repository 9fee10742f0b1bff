// chaingen-bench: the engine side by side with the literal search, and with a
// program that only writes the same sorted lines.
//
// Every side runs in a forked child, so each peak resident size
// (wait4/ru_maxrss) is that side's own. Both sides of a row must list the same
// chains (count and a hash of the lines); a mismatch makes the exit status 1.
//
//   chaingen-bench [--quick] [--out FILE]
//
// --quick runs tiny sizes (a smoke test of seconds); --out writes the
// output-bound case's lines to FILE instead of /dev/null.

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "bench/bench_support.h"
#include "grammar/analysis/ambiguity.h"
#include "grammar/analysis/comparison.h"
#include "grammar/core/grammar_state.h"
#include "grammar/generation/generation_run.h"
#include "reference/reference_generator.h"

namespace {

using chaingen::RunInput;
using chaingen::RunResult;
using chaingen::RunStatus;
using Clock = std::chrono::steady_clock;

// What a child reports back through its pipe.
struct Report {
  double seconds = 0;  // per run
  std::uint64_t chains = 0;
  std::uint64_t hash = 0;  // FNV-1a of the lines, each ending in '\n'
  char error[160] = {};
};

// What the parent knows of one side.
using Side = chaingen::bench::ChildRun<Report>;

constexpr std::uint64_t kFnvOffset = 14695981039346656037ULL;

std::uint64_t fnv(std::uint64_t hash, std::string_view bytes) {
  for (const char c : bytes) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ULL;
  }
  return hash;
}

double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

void fail(Report& report, std::string_view text) {
  const std::size_t n = std::min(text.size(), sizeof(report.error) - 1);
  std::memcpy(report.error, text.data(), n);
  report.error[n] = '\0';
}

// Runs `work` in a child process; kills it after `timeoutSeconds`.
Side inChild(const std::function<Report()>& work, unsigned timeoutSeconds) {
  return chaingen::bench::inChild<Report>(work, timeoutSeconds);
}

// One long right side: S -> X^k (X = S or A), with the given rules for A.
RunInput longRule(char symbol, std::size_t k, std::vector<chaingen::RuleRow> more,
                  const char* terminals, int length, int depth) {
  RunInput input;
  input.nonterminals = symbol == 'S' ? "S" : "SA";
  input.terminals = terminals;
  input.startSymbol = "S";
  input.emptySymbol = "#";
  input.chainLength = std::to_string(length);
  input.depth = std::to_string(depth);
  input.rules = {{"S", std::string(k, symbol)}};
  for (auto& rule : more) input.rules.push_back(std::move(rule));
  return input;
}

RunInput grammar(std::vector<chaingen::RuleRow> rules, int length, int depth) {
  RunInput input;
  input.nonterminals = "S";
  input.terminals = "ab";
  input.startSymbol = "S";
  input.emptySymbol = "#";
  input.chainLength = std::to_string(length);
  input.depth = std::to_string(depth);
  input.rules = std::move(rules);
  return input;
}

std::uint64_t hashChains(const chaingen::ChainList& chains) {
  std::uint64_t hash = kFnvOffset;
  std::string line;
  for (std::size_t i = 0; i < chains.size(); ++i) {
    line.clear();
    chains.appendTo(i, line);
    line.push_back('\n');
    hash = fnv(hash, line);
  }
  return hash;
}

constexpr std::string_view kTooDeep = "the literal search nested too deep";

// The literal search, once.
Report referenceSide(const RunInput& input) {
  Report report;
  chaingen::GrammarState state;
  if (const auto message = chaingen::readGrammar(input, state)) {
    fail(report, *message);
    return report;
  }
  const auto start = Clock::now();
  const chaingen::reference::Result result = chaingen::reference::generate(state, UINT64_MAX);
  report.seconds = secondsSince(start);
  if (!result.complete) fail(report, kTooDeep);
  report.chains = result.chains.size();
  report.hash = kFnvOffset;
  for (const std::string& chain : result.chains) report.hash = fnv(fnv(report.hash, chain), "\n");
  return report;
}

// The engine, repeated until the runs add up to a measurable time.
Report engineSide(const RunInput& input) {
  Report report;
  int runs = 0;
  double total = 0;
  do {
    chaingen::GrammarState state;
    const auto start = Clock::now();
    RunResult result = chaingen::runGeneration(input, state);
    total += secondsSince(start);
    ++runs;
    if (result.status != RunStatus::kOk) {
      fail(report, result.message);
      return report;
    }
    if (runs == 1) {
      report.chains = result.chains.size();
      report.hash = hashChains(result.chains);
    }
  } while (total < 0.3);
  report.seconds = total / runs;
  return report;
}

// The ambiguous listed chains: the search alone (`most` 0 gives only their
// number), or the first `most` of them, shortest first, then by bytes, with
// their numbers of trees within the limits; the hash covers their order.
Report ambiguitySide(const RunInput& input, std::size_t most) {
  Report report;
  chaingen::GrammarState state;
  if (const auto message = chaingen::readGrammar(input, state)) {
    fail(report, *message);
    return report;
  }
  int runs = 0;
  double total = 0;
  do {
    const auto start = Clock::now();
    const chaingen::Ambiguity found = chaingen::findAmbiguousChains(state, most, {}, most != 0);
    total += secondsSince(start);
    ++runs;
    if (found.status != RunStatus::kOk) {
      fail(report, "the ambiguity search ended early");
      return report;
    }
    if (runs == 1) {
      report.chains = found.total;
      report.hash = kFnvOffset;
      for (const chaingen::AmbiguousChain& chain : found.chains) {
        report.hash = fnv(fnv(report.hash, chain.chain), "\n");
      }
    }
  } while (total < 0.3);
  report.seconds = total / runs;
  return report;
}

// The literal search's count of derivations: the chains it lists twice or
// more, in the same order as `ambiguitySide`, the first `most` of them hashed.
Report derivationCountSide(const RunInput& input, std::size_t most) {
  Report report;
  chaingen::GrammarState state;
  if (const auto message = chaingen::readGrammar(input, state)) {
    fail(report, *message);
    return report;
  }
  const auto start = Clock::now();
  const chaingen::reference::Result result = chaingen::reference::generate(state, UINT64_MAX);
  std::vector<std::pair<std::size_t, std::string>> ambiguous;
  for (std::size_t i = 0; i < result.chains.size(); ++i) {
    if (result.derivations[i] < 2) continue;
    const std::string& chain = result.chains[i];
    ambiguous.emplace_back(chain == state.EmptySymbol ? 0 : chain.size(), chain);
  }
  std::sort(ambiguous.begin(), ambiguous.end());
  report.seconds = secondsSince(start);
  if (!result.complete) fail(report, kTooDeep);
  report.chains = ambiguous.size();
  report.hash = kFnvOffset;
  for (std::size_t i = 0; i < std::min(most, ambiguous.size()); ++i) {
    report.hash = fnv(fnv(report.hash, ambiguous[i].second), "\n");
  }
  return report;
}

bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Every chain over `alphabet` (sorted) of 1 to `longest` symbols, in sorted
// order: a chain, then the chains it begins.
void emitSorted(std::string& out, std::string& chain, std::string_view alphabet,
                std::size_t longest) {
  for (const char symbol : alphabet) {
    chain.push_back(symbol);
    out += chain;
    out.push_back('\n');
    if (chain.size() < longest) emitSorted(out, chain, alphabet, longest);
    chain.pop_back();
  }
}

std::uint64_t outputBytes(std::uint64_t symbols, std::uint64_t longest) {
  std::uint64_t bytes = 0, chains = 1;
  for (std::uint64_t length = 1; length <= longest; ++length) {
    chains *= symbols;
    bytes += chains * (length + 1);
  }
  return bytes;
}

int openOutput(const std::string& path) {
  return open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
}

// Writes the sorted lines of the output-bound case in one buffered write.
Report writerSide(std::size_t longest, const std::string& path) {
  Report report;
  const auto start = Clock::now();
  std::string out;
  out.reserve(outputBytes(2, longest));
  std::string chain;
  emitSorted(out, chain, "ab", longest);
  const int fd = openOutput(path);
  if (fd < 0 || !writeAll(fd, out)) fail(report, "cannot write the output");
  if (fd >= 0) close(fd);
  report.seconds = secondsSince(start);
  report.chains = static_cast<std::uint64_t>(std::count(out.begin(), out.end(), '\n'));
  report.hash = fnv(kFnvOffset, out);
  return report;
}

// The engine generating and writing the same lines, a buffer at a time: chain
// by chain with `appendTo`, or in batches of 65536 lines with `appendLines`.
Report engineWriterSide(const RunInput& input, const std::string& path, bool batched) {
  Report report;
  const auto start = Clock::now();
  chaingen::GrammarState state;
  RunResult result = chaingen::runGeneration(input, state);
  if (result.status != RunStatus::kOk) {
    fail(report, result.message);
    return report;
  }
  const int fd = openOutput(path);
  bool ok = fd >= 0;
  constexpr std::size_t kBuffer = 1 << 20, kBatch = 1 << 16;
  std::string buffer;
  buffer.reserve(kBuffer + 4096);
  const std::size_t size = result.chains.size();
  for (std::size_t i = 0; ok && i < size;) {
    if (batched) {
      result.chains.appendLines(i, std::min(i + kBatch, size), buffer);
      i = std::min(i + kBatch, size);
    } else {
      result.chains.appendTo(i++, buffer);
      buffer.push_back('\n');
    }
    if (buffer.size() >= kBuffer) {
      ok = writeAll(fd, buffer);
      buffer.clear();
    }
  }
  ok = ok && writeAll(fd, buffer);
  if (fd >= 0) close(fd);
  report.seconds = secondsSince(start);
  if (!ok) fail(report, "cannot write the output");
  report.chains = result.chains.size();
  report.hash = hashChains(result.chains);
  return report;
}

// The two listing runs a comparison needs, one after the other.
Report twoRunsSide(const RunInput& first, const RunInput& second) {
  Report report;
  const auto start = Clock::now();
  for (const RunInput* input : {&first, &second}) {
    chaingen::GrammarState state;
    const RunResult result = chaingen::runGeneration(*input, state);
    if (result.status != RunStatus::kOk) {
      fail(report, result.message);
      return report;
    }
    report.chains += result.chains.size();
  }
  report.seconds = secondsSince(start);
  return report;
}

// The comparison of the same two grammars: both runs (on two threads) and the
// merge of their lists. It must come to `agree`.
Report compareSide(const RunInput& first, const RunInput& second, bool agree) {
  Report report;
  const auto start = Clock::now();
  chaingen::GrammarState a, b;
  if (chaingen::readGrammar(first, a) || chaingen::readGrammar(second, b)) {
    fail(report, "invalid grammar");
    return report;
  }
  const chaingen::GrammarComparison comparison = chaingen::compareGrammars(a, b);
  report.seconds = secondsSince(start);
  if (comparison.status != RunStatus::kOk) fail(report, comparison.message);
  if (comparison.agree() != agree) fail(report, "the comparison came to the wrong verdict");
  report.chains = comparison.grammars[0].chainCount + comparison.grammars[1].chainCount;
  return report;
}

std::string mib(long kib) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f MiB", static_cast<double>(kib) / 1024.0);
  return text;
}

// The literal search cannot nest as deep as a right side of 100,000 symbols
// needs; that is a limit of the baseline, not a failure of the row.
bool tooDeep(const Side& side) {
  return side.finished && std::string_view(side.result.error) == kTooDeep;
}

std::string seconds(const Side& side, unsigned timeout) {
  if (side.timedOut) return "> " + std::to_string(timeout) + " s";
  if (!side.finished) return "crashed";
  if (tooDeep(side)) return "too deep";
  if (side.result.error[0]) return "error";
  return chaingen::bench::formatSeconds(side.result.seconds);
}

constexpr std::string_view kListing = "listing";

struct Row {
  std::string name;
  std::string baselineName;
  Side baseline;
  unsigned baselineTimeout;
  Side engine;
  bool engineAgainstWriter;  // ratio is engine / baseline instead of baseline / engine
};

bool usable(const Side& side) { return side.finished && side.result.error[0] == '\0'; }

void printRow(const Row& row) {
  const Side& b = row.baseline;
  const Side& e = row.engine;
  std::string chains = usable(e) ? std::to_string(e.result.chains) : "-";
  std::string ratio = "-";
  if (usable(b) && usable(e) && b.result.seconds > 0 && e.result.seconds > 0) {
    char text[48];
    if (row.engineAgainstWriter) {
      std::snprintf(text, sizeof text, "%.2fx the %s", e.result.seconds / b.result.seconds,
                    row.baselineName.c_str());
    } else {
      const double speedUp = b.result.seconds / e.result.seconds;
      std::snprintf(text, sizeof text, speedUp >= 10 ? "%.0fx faster" : "%.2fx faster", speedUp);
    }
    ratio = text;
  } else if (b.timedOut && usable(e) && e.result.seconds > 0 && !row.engineAgainstWriter) {
    char text[48];
    std::snprintf(text, sizeof text, "> %.0fx faster", row.baselineTimeout / e.result.seconds);
    ratio = text;
  }
  std::printf("| %-32s | %9s | %-9s | %10s | %10s | %-18s | %10s | %10s |\n", row.name.c_str(),
              chains.c_str(), row.baselineName.c_str(), seconds(b, row.baselineTimeout).c_str(),
              seconds(e, 600).c_str(), ratio.c_str(), b.finished ? mib(b.peakKiB).c_str() : "-",
              e.finished ? mib(e.peakKiB).c_str() : "-");
}

// Both sides finished and list the same chains, or say why not.
bool agree(const Row& row) {
  const Side& b = row.baseline;
  const Side& e = row.engine;
  bool ok = true;
  if (!usable(e)) {
    std::printf("%s: the engine %s%s\n", row.name.c_str(), e.finished ? "failed: " : "crashed",
                e.result.error);
    ok = false;
  }
  if (b.finished && b.result.error[0] && !tooDeep(b)) {
    std::printf("%s: the %s failed: %s\n", row.name.c_str(), row.baselineName.c_str(),
                b.result.error);
    ok = false;
  }
  // The listing run lists every chain, the ambiguity search only some.
  if (usable(b) && usable(e) && row.baselineName != kListing &&
      (b.result.chains != e.result.chains || b.result.hash != e.result.hash)) {
    std::printf("%s: MISMATCH: %s lists %" PRIu64 " chains, engine %" PRIu64 "\n", row.name.c_str(),
                row.baselineName.c_str(), b.result.chains, e.result.chains);
    ok = false;
  }
  return ok;
}

int usage(FILE* to) {
  std::fprintf(to, "usage: chaingen-bench [--quick] [--out FILE]\n");
  return to == stdout ? 0 : 2;
}

}  // namespace

int main(int argc, char** argv) {
  bool quick = false;
  std::string out = "/dev/null";
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--quick") {
      quick = true;
    } else if (arg == "--out" && i + 1 < argc) {
      out = argv[++i];
    } else if (arg == "-h" || arg == "--help") {
      return usage(stdout);
    } else {
      return usage(stderr);
    }
  }

  const std::vector<chaingen::RuleRow> linear = {{"S", "aS"}, {"S", "bS"}, {"S", "a"}, {"S", "b"}};
  const std::vector<chaingen::RuleRow> binary = {{"S", "SS"}, {"S", "a"}, {"S", "b"}};
  const int linearLength = quick ? 6 : 10, linearDepth = quick ? 10 : 22;
  const int binaryLength = quick ? 5 : 8, binaryDepth = quick ? 9 : 19;
  const int outputLength = quick ? 12 : 20;
  const unsigned referenceTimeout = quick ? 20 : 120, outputReferenceTimeout = quick ? 20 : 10;

  const RunInput linearCase = grammar(linear, linearLength, linearDepth);
  const RunInput binaryCase = grammar(binary, binaryLength, binaryDepth);
  const RunInput outputCase = grammar(linear, outputLength, outputLength);
  auto caseName = [](const char* rules, int length, int depth) {
    return std::string(rules) + " L" + std::to_string(length) + " D" + std::to_string(depth);
  };

  std::printf("chaingen-bench%s: each side in its own child process; peak = ru_maxrss\n\n",
              quick ? " --quick" : "");
  std::printf("| %-32s | %9s | %-9s | %10s | %10s | %-18s | %10s | %10s |\n", "case", "chains",
              "baseline", "base time", "engine", "ratio", "base peak", "eng. peak");
  std::printf(
      "|%s|%s|%s|%s|%s|%s|%s|%s|\n", std::string(34, '-').c_str(), std::string(11, '-').c_str(),
      std::string(11, '-').c_str(), std::string(12, '-').c_str(), std::string(12, '-').c_str(),
      std::string(20, '-').c_str(), std::string(12, '-').c_str(), std::string(12, '-').c_str());

  std::vector<Row> rows;
  auto referenceRow = [&](std::string name, const RunInput& input, unsigned timeout) {
    Row row{std::move(name),
            "reference",
            inChild([&] { return referenceSide(input); }, timeout),
            timeout,
            inChild([&] { return engineSide(input); }, 600),
            false};
    printRow(row);
    rows.push_back(std::move(row));
  };
  referenceRow(caseName("S->aS|bS|a|b", linearLength, linearDepth), linearCase, referenceTimeout);
  referenceRow(caseName("S->SS|a|b", binaryLength, binaryDepth), binaryCase, referenceTimeout);
  const Side writer =
      inChild([&] { return writerSide(static_cast<std::size_t>(outputLength), out); }, 600);
  for (const bool batched : {true, false}) {
    Row row{caseName("S->aS|bS|a|b", outputLength, outputLength) +
                (batched ? " appendLines" : " appendTo"),
            "writer",
            writer,
            600,
            inChild([&] { return engineWriterSide(outputCase, out, batched); }, 600),
            true};
    printRow(row);
    rows.push_back(std::move(row));
  }
  referenceRow(caseName("S->aS|bS|a|b", outputLength, outputLength), outputCase,
               outputReferenceTimeout);

  // Comparing two grammars of 2^(L+1) - 2 chains each: one with the same
  // language (left recursion instead of right), one with another.
  const RunInput leftCase =
      grammar({{"S", "Sa"}, {"S", "Sb"}, {"S", "a"}, {"S", "b"}}, outputLength, outputLength);
  const RunInput otherCase =
      grammar({{"S", "aS"}, {"S", "bS"}, {"S", "a"}, {"S", "bb"}}, outputLength, outputLength);
  for (const bool same : {true, false}) {
    const RunInput& second = same ? leftCase : otherCase;
    Row row{std::string(same ? "compare with S->Sa|Sb|a|b" : "compare with S->aS|bS|a|bb") + " L" +
                std::to_string(outputLength),
            "two runs",
            inChild([&] { return twoRunsSide(outputCase, second); }, 600),
            600,
            inChild([&] { return compareSide(outputCase, second, same); }, 600),
            true};
    printRow(row);
    rows.push_back(std::move(row));
  }

  // Ambiguity up to the limits: the search alone against the listing run of
  // the same grammar and limits (the goal is twice its time), and the first
  // 100 chains with their numbers of trees (what --ambiguous prints) against
  // the literal search's count of derivations (the chains it lists twice).
  const int ambiguityLength = quick ? 8 : 12, ambiguityDepth = quick ? 8 : 12;
  const unsigned ambiguityTimeout = quick ? 20 : 120;
  RunInput dyck = grammar({{"S", "SS"}, {"S", "aSb"}, {"S", "ab"}, {"S", "#"}}, ambiguityLength,
                          ambiguityDepth);
  RunInput sums = grammar({{"E", "E+E"}, {"E", "E*E"}, {"E", "(E)"}, {"E", "a"}}, ambiguityLength,
                          ambiguityDepth);
  sums.nonterminals = "E";
  sums.startSymbol = "E";
  sums.terminals = "+*()a";
  const std::pair<const char*, const RunInput*> ambiguityCases[] = {{"S->SS|aSb|ab|#", &dyck},
                                                                    {"E->E+E|E*E|(E)|a", &sums}};
  for (const auto& [rules, input] : ambiguityCases) {
    const std::string name = "ambiguity " + caseName(rules, ambiguityLength, ambiguityDepth);
    Row listing{name + " search",
                std::string(kListing),
                inChild([&] { return engineSide(*input); }, 600),
                600,
                inChild([&] { return ambiguitySide(*input, 0); }, 600),
                true};
    printRow(listing);
    rows.push_back(std::move(listing));
    const std::size_t shown = chaingen::kAmbiguousChainsShown;
    Row counting{name + " first 100",
                 "count",
                 inChild([&] { return derivationCountSide(*input, shown); }, ambiguityTimeout),
                 ambiguityTimeout,
                 inChild([&] { return ambiguitySide(*input, shown); }, 600),
                 false};
    printRow(counting);
    rows.push_back(std::move(counting));
  }

  // Long right sides: the literal search cannot finish these; the engine's
  // work is bounded by rules x positions x pieces.
  const unsigned longTimeout = quick ? 2 : 10;
  const std::size_t power = quick ? 2000 : 100000;
  const int power2 = static_cast<int>(power);
  referenceRow("S->A^30, A->a|#, L15 D1000",
               longRule('A', 30, {{"A", "a"}, {"A", "#"}}, "a", 15, 1000), longTimeout);
  referenceRow("S->S^8|a|#, L40 D1000", longRule('S', 8, {{"S", "a"}, {"S", "#"}}, "a", 40, 1000),
               longTimeout);
  for (const std::size_t k : {100, 200}) {
    referenceRow("S->A^" + std::to_string(k) + ", A->a|b|#, L4 D1000",
                 longRule('A', k, {{"A", "a"}, {"A", "b"}, {"A", "#"}}, "ab", 4, 1000),
                 longTimeout);
  }
  referenceRow("S->A^" + std::to_string(power) + ", A->a, L" + std::to_string(power) + " D" +
                   std::to_string(2 * power + 1),
               longRule('A', power, {{"A", "a"}}, "a", power2, 2 * power2 + 1), longTimeout);

  const Side idle = inChild([] { return Report{}; }, 10);
  const auto bytes = outputBytes(2, static_cast<std::uint64_t>(outputLength));
  const Row& written = rows[2];
  std::printf("\nOutput of the output-bound case: %" PRIu64 " bytes (%s) to %s.\n", bytes,
              mib(static_cast<long>(bytes / 1024)).c_str(), out.c_str());
  if (written.engine.finished && written.baseline.finished) {
    std::printf(
        "Peak against output size: engine (appendLines) %.2fx, writer %.2fx.\n",
        static_cast<double>(written.engine.peakKiB) * 1024.0 / static_cast<double>(bytes),
        static_cast<double>(written.baseline.peakKiB) * 1024.0 / static_cast<double>(bytes));
  }
  std::printf(
      "An idle child peaks at %s. Engine times of the small cases are means of\n"
      "repeated runs over at least 0.3 s. The appendLines and appendTo rows include\n"
      "writing the lines: the writer in one write, the engine through a 1 MiB buffer.\n"
      "The compare rows: two listing runs one after the other against the comparison\n"
      "(both runs on two threads, then one merge); chains are those of both grammars.\n"
      "The ambiguity rows: the search alone (the number of ambiguous listed chains)\n"
      "against the listing run of the same grammar and limits; the first 100 with\n"
      "their numbers of trees within the limits against the literal search's count\n"
      "of derivations (the chains it lists twice or more); chains: all ambiguous ones.\n",
      mib(idle.peakKiB).c_str());

  bool ok = true;
  for (const Row& row : rows) ok = agree(row) && ok;
  std::printf("%s\n", ok ? "All sides agree." : "FAILED");
  return ok ? 0 : 1;
}
