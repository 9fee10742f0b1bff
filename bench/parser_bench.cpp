// chaingen-parser-bench: explaining one long chain with the chain parser
// (checked, derived leftmost, its trees counted up to 1000000 and the witness
// tree built), side by side with the two ways of answering "is it listed?"
// without it: the engine listing every chain up to the chain's length within
// its fewest steps, and the literal search doing the same, where those finish.
//
// Every side runs in a child process of its own (peak = its ru_maxrss). The
// growth column is the exponent k in time ~ n^k between a row and the row of
// the same grammar with half its length.
//
//   chaingen-parser-bench [--quick]
//
// --quick runs small sizes (a smoke test of seconds).

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "bench/bench_chains.h"
#include "bench/bench_support.h"
#include "bench/dense_span_parser.h"
#include "grammar/explain/chain_parser.h"
#include "grammar/explain/parse_tree.h"
#include "grammar/generation/generation_run.h"
#include "reference/reference_generator.h"

namespace {

using chaingen::RuleRow;
using chaingen::RunInput;
using Clock = std::chrono::steady_clock;
using chaingen::bench::expressionChain;
using chaingen::bench::plainExpressionChain;
using chaingen::bench::sumsChain;

struct Report {
  double seconds = 0;
  std::int64_t steps = -1;   // the chain's fewest steps (parser, literal search)
  std::uint64_t listed = 0;  // chains listed (engine, literal search)
  bool found = false;        // the chain is derivable (parser) or listed (the others)
  char trees[96] = {};       // parser: the trees line
  char error[120] = {};
};

using Side = chaingen::bench::ChildRun<Report>;

void copy(char* to, std::size_t size, std::string_view text) {
  const std::size_t n = std::min(text.size(), size - 1);
  std::memcpy(to, text.data(), n);
  to[n] = '\0';
}

double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

struct Grammar {
  const char* name;
  RunInput input;  // length and depth are set per chain
};

RunInput withLimits(RunInput input, std::size_t length, std::int64_t depth) {
  input.chainLength = std::to_string(length);
  input.depth = std::to_string(depth);
  return input;
}

// Reads the grammar; a fault goes into the report.
bool read(const RunInput& input, chaingen::GrammarState& state, Report& report) {
  const auto fault = chaingen::readGrammar(input, state);
  if (fault) copy(report.error, sizeof report.error, *fault);
  return !fault;
}

using Explain = chaingen::ChainExplanation (*)(const chaingen::GrammarState&, std::string_view,
                                               const chaingen::RunControl&,
                                               const chaingen::ExplainOptions&);

// The parser's whole answer: the check, the fewest-steps tree and (with
// `derive`) its leftmost derivation, the tree count and the witness tree; by
// the chain parser or by `explain`.
Report parserSide(const RunInput& input, const std::string& chain,
                  Explain explain = &chaingen::explainChain, bool derive = true) {
  Report report;
  chaingen::GrammarState state;
  if (!read(input, state, report)) return report;
  const auto start = Clock::now();
  const chaingen::ChainExplanation explanation = explain(state, chain, {}, {});
  const chaingen::TreeDerivation derivation =
      derive ? chaingen::deriveTree(explanation.tree, false, state.EmptySymbol)
             : chaingen::TreeDerivation{};
  report.seconds = secondsSince(start);
  if (explanation.status != chaingen::RunStatus::kOk ||
      derivation.status != chaingen::RunStatus::kOk) {
    copy(report.error, sizeof report.error, "the parser ran out of memory");
    return report;
  }
  report.found = chaingen::isDerivable(explanation.check);
  report.steps = explanation.check.steps;
  copy(report.trees, sizeof report.trees, chaingen::treeCountText(explanation.check.trees));
  return report;
}

// `once` (which measures its own seconds) repeated until the runs add up to
// 0.3 s; the report of the last run with the mean time.
template <class Work>
Report repeated(Work once) {
  double total = 0;
  int runs = 0;
  Report report;
  do {
    report = once();
    total += report.seconds;
    ++runs;
  } while (total < 0.3 && report.error[0] == '\0');
  report.seconds = total / runs;
  return report;
}

// The engine listing every chain of at most the chain's length and steps.
Report engineSide(const RunInput& input, const std::string& chain) {
  Report report;
  chaingen::GrammarState state;
  const auto start = Clock::now();
  const chaingen::RunResult result = chaingen::runGeneration(input, state);
  if (result.status != chaingen::RunStatus::kOk) {
    copy(report.error, sizeof report.error, result.message);
    return report;
  }
  const std::vector<std::string> chains = result.chains.toVector();
  report.found = std::find(chains.begin(), chains.end(), chain) != chains.end();
  report.seconds = secondsSince(start);
  report.listed = chains.size();
  return report;
}

// The literal search doing the same.
Report literalSide(const RunInput& input, const std::string& chain) {
  Report report;
  chaingen::GrammarState state;
  if (!read(input, state, report)) return report;
  const auto start = Clock::now();
  const chaingen::reference::Result result = chaingen::reference::generate(state, UINT64_MAX);
  report.seconds = secondsSince(start);
  if (!result.complete) copy(report.error, sizeof report.error, "the search nested too deep");
  const auto at = std::find(result.chains.begin(), result.chains.end(), chain);
  report.found = at != result.chains.end();
  if (report.found)
    report.steps = result.fewestSteps[static_cast<std::size_t>(at - result.chains.begin())];
  report.listed = result.chains.size();
  return report;
}

// A balanced chain of a and b of `length` symbols (even), the same every run:
// nested and side-by-side pairs mixed.
std::string balancedChain(std::size_t length, std::mt19937& random) {
  std::string chain;
  std::size_t open = 0;
  while (chain.size() < length) {
    const std::size_t left = length - chain.size();
    const bool mustClose = open == left;
    const bool mayClose = open > 0;
    if (mustClose || (mayClose && random() % 2 == 0)) {
      chain += 'b', --open;
    } else {
      chain += 'a', ++open;
    }
  }
  return chain;
}

// b^k a^k, length = 2k.
std::string sampleChain(std::size_t length, std::mt19937&) {
  return std::string(length / 2, 'b') + std::string(length / 2, 'a');
}

// a^k b^k, length = 2k.
std::string nestedChain(std::size_t length, std::mt19937&) {
  return std::string(length / 2, 'a') + std::string(length / 2, 'b');
}

std::string timeText(const Side& side, unsigned timeout) {
  if (side.timedOut) return "> " + std::to_string(timeout) + " s";
  if (!side.finished) return "crashed";
  if (side.result.error[0]) return "error";
  return chaingen::bench::formatSeconds(side.result.seconds);
}

bool usable(const Side& side) { return side.finished && side.result.error[0] == '\0'; }

std::string ratioText(const Side& baseline, const Side& parser) {
  if (!usable(baseline) || !usable(parser)) return "-";
  char text[32];
  const double ratio = baseline.result.seconds / parser.result.seconds;
  std::snprintf(text, sizeof text, ratio >= 10 ? "%.0fx" : "%.2fx", ratio);
  return text;
}

std::string mib(const Side& side) {
  if (!side.finished) return "-";
  char text[32];
  std::snprintf(text, sizeof text, "%.1f MiB", static_cast<double>(side.peakKiB) / 1024.0);
  return text;
}

// "больше 1000000" of "Деревьев вывода: больше 1000000".
std::string treesOnly(std::string_view line) {
  const std::size_t colon = line.find(": ");
  return std::string(colon == line.npos ? line : line.substr(colon + 2));
}

struct Plan {
  std::size_t length;
  bool engine;   // run the engine side
  bool literal;  // run the literal search side
};

// The exponent k in time ~ n^k against the row of about half the length
// among `rows` (earlier lengths and seconds), which `side` then joins.
std::string growthText(std::vector<std::pair<std::size_t, double>>& rows, std::size_t n,
                       const Side& side) {
  std::string growth = "-";
  if (!usable(side)) return growth;
  for (const auto& [length, time] : rows) {
    if (2 * length < n * 9 / 10 || 2 * length > n * 11 / 10) continue;
    char text[16];
    std::snprintf(text, sizeof text, "%.2f",
                  std::log(side.result.seconds / time) /
                      std::log(static_cast<double>(n) / static_cast<double>(length)));
    growth = text;
  }
  rows.emplace_back(n, side.result.seconds);
  return growth;
}

// The chain parser against the dense span parser it replaced (bench/),
// which builds every item of every part: long chains of grammars with one
// tree per chain, and the densest charts.
bool predictingTable(bool quick, unsigned timeout) {
  RunInput sample = chaingen::sampleInput();
  sample.nonterminals = "SA";
  sample.terminals = "ab";
  sample.rules = {{"S", "aA"}, {"S", "bS"}, {"A", "aA"}, {"A", "a"}};
  RunInput nested = chaingen::sampleInput();
  nested.nonterminals = "S";
  nested.rules = {{"S", "aSb"}, {"S", "ab"}};
  RunInput plain = chaingen::sampleInput();
  plain.nonterminals = "ETF";
  plain.terminals = "a+*()";
  plain.startSymbol = "E";
  plain.rules = {{"E", "E+T"}, {"E", "T"}, {"T", "T*F"}, {"T", "F"}, {"F", "(E)"}, {"F", "a"}};
  RunInput sums = chaingen::sampleInput();
  sums.nonterminals = "S";
  sums.terminals = "a";
  sums.rules = {{"S", "SS"}, {"S", "a"}};
  RunInput triples = sums;
  triples.rules = {{"S", "SSS"}, {"S", "SS"}, {"S", "a"}};
  // A plan's `literal` runs the dense parser too, only where it fits in about
  // a gigabyte.
  const std::vector<Plan> longPlan =
      quick
          ? std::vector<Plan>{{200, false, true}, {400, false, true}}
          : std::vector<Plan>{{1250, false, true},   {2500, false, true},   {5000, false, true},
                              {25000, false, false}, {50000, false, false}, {100000, false, false}};
  const std::vector<Plan> densePlan =
      quick ? std::vector<Plan>{{50, false, true}, {100, false, true}}
            : std::vector<Plan>{
                  {125, false, true}, {250, false, true}, {500, false, true}, {1000, false, true}};
  std::printf(
      "\nThe chain parser (predicting) against the dense span parser it replaced\n\n"
      "| grammar | n | steps | trees | parser | growth | parser peak | dense | growth | "
      "dense peak | ratio |\n"
      "|---|---|---|---|---|---|---|---|---|---|---|\n");
  bool ok = true;
  for (const auto& [name, input, plan, makeChain] :
       {std::tuple{"S→aA\\|bS, A→aA\\|a on b^k a^k", sample, longPlan, &sampleChain},
        std::tuple{"S→aSb\\|ab on a^k b^k", nested, longPlan, &nestedChain},
        std::tuple{"E→E+T\\|T, T→T*F\\|F, F→(E)\\|a", plain, longPlan, &plainExpressionChain},
        std::tuple{"S→SS\\|a on a^n", sums, densePlan, &sumsChain},
        std::tuple{"S→SSS\\|SS\\|a on a^n", triples, densePlan, &sumsChain}}) {
    std::mt19937 random(2026);
    std::vector<std::pair<std::size_t, double>> earlier, earlierDense;
    for (const Plan& step : plan) {
      const std::string chain = makeChain(step.length, random);
      const std::size_t n = chain.size();
      const RunInput limited = withLimits(input, n, INT32_MAX);
      const Side parser = chaingen::bench::inChild<Report>(
          [&] {
            return repeated(
                [&] { return parserSide(limited, chain, &chaingen::explainChain, false); });
          },
          timeout);
      const Side dense =
          step.literal ? chaingen::bench::inChild<Report>(
                             [&] {
                               return repeated([&] {
                                 return parserSide(limited, chain,
                                                   &chaingen::bench::explainChainDense, false);
                               });
                             },
                             timeout)
                       : Side{};
      if (!usable(parser) || !parser.result.found) {
        std::printf("%s n=%zu: the parser %s\n", name, n,
                    usable(parser) ? "finds no tree" : "failed");
        ok = false;
        continue;
      }
      const std::string growth = growthText(earlier, n, parser);
      const std::string denseGrowth = growthText(earlierDense, n, dense);
      std::printf("| %s | %zu | %" PRId64 " | %s | %s | %s | %s | %s | %s | %s | %s |\n", name, n,
                  parser.result.steps, treesOnly(parser.result.trees).c_str(),
                  timeText(parser, timeout).c_str(), growth.c_str(), mib(parser).c_str(),
                  step.literal ? timeText(dense, timeout).c_str() : "-", denseGrowth.c_str(),
                  step.literal ? mib(dense).c_str() : "-", ratioText(dense, parser).c_str());
      if (usable(dense) && (dense.result.steps != parser.result.steps ||
                            std::strcmp(dense.result.trees, parser.result.trees) != 0)) {
        std::printf("%s n=%zu: MISMATCH: the dense parser finds %" PRId64 " steps, %s\n", name, n,
                    dense.result.steps, dense.result.trees);
        ok = false;
      }
    }
  }
  std::printf(
      "\nHere neither side builds the leftmost derivation, whose forms alone grow\n"
      "with the square of the length; each checks the chain, builds its tree,\n"
      "counts its trees up to 1000000 and looks for the witness tree.\n");
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  bool quick = false;
  for (int i = 1; i < argc; ++i) {
    if (std::string_view(argv[i]) == "--quick") {
      quick = true;
    } else {
      std::fprintf(stderr, "usage: chaingen-parser-bench [--quick]\n");
      return 2;
    }
  }
  RunInput balanced = chaingen::sampleInput();
  balanced.nonterminals = "S";
  balanced.rules = {{"S", "aSb"}, {"S", "SS"}, {"S", "ab"}, {"S", "#"}};
  const RunInput expressions = chaingen::bench::twentyRuleExpressions();
  // The engine and the literal search only where they finish in seconds.
  const std::vector<Plan> balancedPlan =
      quick ? std::vector<Plan>{{8, true, true}, {40, false, false}}
            : std::vector<Plan>{{8, true, true},     {12, true, true},    {20, true, false},
                                {28, true, false},   {100, false, false}, {200, false, false},
                                {400, false, false}, {500, false, false}, {800, false, false}};
  const std::vector<Plan> expressionPlan =
      quick ? std::vector<Plan>{{5, true, true}, {40, false, false}}
            : std::vector<Plan>{{5, true, true},     {7, true, false},    {9, true, false},
                                {11, true, false},   {100, false, false}, {200, false, false},
                                {400, false, false}, {500, false, false}, {800, false, false}};
  // The densest chart: every part of a^n has trees (a Catalan number of them).
  RunInput sums = chaingen::sampleInput();
  sums.nonterminals = "S";
  sums.terminals = "a";
  sums.rules = {{"S", "SS"}, {"S", "a"}};
  const std::vector<Plan> sumsPlan =
      quick ? std::vector<Plan>{{6, true, true}, {40, false, false}}
            : std::vector<Plan>{{6, true, true},     {8, true, true},     {100, false, false},
                                {200, false, false}, {400, false, false}, {500, false, false},
                                {800, false, false}};
  const unsigned timeout = quick ? 20 : 120;

  std::printf(
      "chaingen-parser-bench%s: each side in its own child process; peak = ru_maxrss\n\n"
      "| grammar | n | steps | trees | parser | growth | engine lists | engine | ratio | "
      "literal | ratio | parser peak | engine peak |\n"
      "|---|---|---|---|---|---|---|---|---|---|---|---|---|\n",
      quick ? " --quick" : "");
  bool ok = true;
  for (const auto& [name, input, plan, makeChain] :
       {std::tuple{"S→aSb\\|SS\\|ab\\|#", balanced, balancedPlan, &balancedChain},
        std::tuple{"20-rule expressions", expressions, expressionPlan, &expressionChain},
        std::tuple{"S→SS\\|a, every part derivable", sums, sumsPlan, &sumsChain}}) {
    std::mt19937 random(2026);
    std::vector<std::pair<std::size_t, double>> earlier;  // length, parser seconds
    for (const Plan& step : plan) {
      const std::string chain = makeChain(step.length, random);
      const std::size_t n = chain.size();
      const Side parser = chaingen::bench::inChild<Report>(
          [&] {
            return repeated([&] { return parserSide(withLimits(input, n, INT32_MAX), chain); });
          },
          timeout);
      if (!usable(parser) || !parser.result.found) {
        std::printf("%s n=%zu: the parser %s\n", name, n,
                    usable(parser) ? "finds no tree" : "failed");
        ok = false;
        continue;
      }
      const RunInput limited = withLimits(input, n, parser.result.steps);
      const Side engine =
          step.engine
              ? chaingen::bench::inChild<Report>(
                    [&] { return repeated([&] { return engineSide(limited, chain); }); }, timeout)
              : Side{};
      const Side literal =
          step.literal
              ? chaingen::bench::inChild<Report>(
                    [&] { return repeated([&] { return literalSide(limited, chain); }); }, timeout)
              : Side{};
      const std::string growth = growthText(earlier, n, parser);
      const std::string listed = usable(engine) ? std::to_string(engine.result.listed) : "-";
      std::printf("| %s | %zu | %" PRId64 " | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s |\n",
                  name, n, parser.result.steps, treesOnly(parser.result.trees).c_str(),
                  timeText(parser, timeout).c_str(), growth.c_str(), listed.c_str(),
                  step.engine ? timeText(engine, timeout).c_str() : "-",
                  ratioText(engine, parser).c_str(),
                  step.literal ? timeText(literal, timeout).c_str() : "-",
                  ratioText(literal, parser).c_str(), mib(parser).c_str(), mib(engine).c_str());
      if (usable(engine) && !engine.result.found) {
        std::printf("%s n=%zu: MISMATCH: the engine does not list the chain\n", name, n);
        ok = false;
      }
      if (usable(literal) &&
          (!literal.result.found || literal.result.steps != parser.result.steps)) {
        std::printf("%s n=%zu: MISMATCH: the literal search finds %" PRId64 " steps\n", name, n,
                    literal.result.steps);
        ok = false;
      }
    }
  }
  ok = predictingTable(quick, timeout) && ok;
  std::printf(
      "\nTimes are means of repeated runs over at least 0.3 s. Each parser run checks\n"
      "the chain, builds its fewest-steps tree and leftmost derivation, counts its\n"
      "trees up to 1000000 and builds the witness tree. The engine and the literal\n"
      "search list every chain of at most n symbols within the chain's fewest steps.\n"
      "%s\n",
      ok ? "All sides agree." : "FAILED");
  return ok ? 0 : 1;
}
