// chaingen-chart-bench: the CYK table and the Earley chart of long chains
// (100 to 1,000 symbols), side by side with the chain parser on the same
// chains, with the growth of each: the exponent k in time ~ n^k against the
// row of half the length. CYK is cubic at worst; Earley is linear on the
// unambiguous expression grammar (an LR(1) grammar) and cubic on the densest
// chart, S → SS | a. The chain parser checks the chain and builds its
// fewest-steps tree without counting trees, as the two charts build one.
// Every side's verdict must agree. The Chomsky normal form is made once per
// grammar and not timed.
//
//   chaingen-chart-bench [--quick]
//
// --quick runs small sizes (a smoke test of a second).

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_chains.h"
#include "bench/bench_support.h"
#include "grammar/core/workbench_grammar.h"
#include "grammar/explain/chain_parser.h"
#include "grammar/parsing/cyk.h"
#include "grammar/parsing/earley.h"
#include "grammar/parsing/parsing_grammar.h"
#include "grammar/transform/cyk_grammar.h"

namespace {

using chaingen::RunInput;
using Clock = std::chrono::steady_clock;

// The median of `runs` timings of `work`, which gives its verdict.
double medianSeconds(int runs, const std::function<bool()>& work, bool& verdict) {
  std::vector<double> times;
  for (int k = 0; k < runs; ++k) {
    const Clock::time_point start = Clock::now();
    verdict = work();
    times.push_back(std::chrono::duration<double>(Clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

// The growth against the row of half the length, if there is one.
std::string growth(const std::vector<std::pair<std::size_t, double>>& rows, std::size_t n,
                   double seconds) {
  for (const auto& [length, time] : rows) {
    if (2 * length < n * 9 / 10 || 2 * length > n * 11 / 10) continue;
    char text[16];
    std::snprintf(
        text, sizeof text, "%.2f",
        std::log(seconds / time) / std::log(static_cast<double>(n) / static_cast<double>(length)));
    return text;
  }
  return "-";
}

struct Case {
  const char* name;
  RunInput input;
  std::string (*chain)(std::size_t, std::mt19937&);
  std::vector<std::size_t> lengths;
};

bool runCase(const Case& c, int runs) {
  chaingen::GrammarState state;
  if (const auto fault = chaingen::readGrammar(c.input, state)) {
    std::fprintf(stderr, "%s: %s\n", c.name, fault->c_str());
    return false;
  }
  const chaingen::WorkbenchGrammar workbench = chaingen::lowerGrammar(state, &c.input);
  const chaingen::ParsingGrammar pg = chaingen::parsingGrammar(workbench);
  const chaingen::CykGrammar cnf = chaingen::cykGrammar(workbench);
  if (cnf.error) {
    std::fprintf(stderr, "%s: %s\n", c.name, cnf.error->c_str());
    return false;
  }
  std::printf("\n%s (%zu rules; normal form: %zu rules)\n", c.name, workbench.rules.size(),
              cnf.grammar.rules.size());
  std::printf("| n | CYK | growth | Earley | growth | chain parser | growth |\n");
  std::printf("|---|---|---|---|---|---|---|\n");
  std::vector<std::pair<std::size_t, double>> cykRows, earleyRows, parserRows;
  chaingen::ExplainOptions options;
  options.countTrees = false;
  bool agree = true;
  for (const std::size_t length : c.lengths) {
    std::mt19937 random(static_cast<unsigned>(length));
    const std::string chain = c.chain(length, random);
    bool cykVerdict = false, earleyVerdict = false, parserVerdict = false;
    const double cyk = medianSeconds(
        runs, [&] { return chaingen::cykTable(cnf.grammar, chain).accepted; }, cykVerdict);
    const double earley = medianSeconds(
        runs, [&] { return chaingen::earleyChart(pg, chain).accepted; }, earleyVerdict);
    const double parser = medianSeconds(
        runs, [&] { return isDerivable(chaingen::explainChain(state, chain, {}, options).check); },
        parserVerdict);
    const std::size_t n = chain.size();
    std::printf(
        "| %zu | %s | %s | %s | %s | %s | %s |\n", n, chaingen::bench::formatSeconds(cyk).c_str(),
        growth(cykRows, n, cyk).c_str(), chaingen::bench::formatSeconds(earley).c_str(),
        growth(earleyRows, n, earley).c_str(), chaingen::bench::formatSeconds(parser).c_str(),
        growth(parserRows, n, parser).c_str());
    std::fflush(stdout);
    cykRows.emplace_back(n, cyk);
    earleyRows.emplace_back(n, earley);
    parserRows.emplace_back(n, parser);
    if (cykVerdict != parserVerdict || earleyVerdict != parserVerdict || !parserVerdict) {
      std::fprintf(stderr, "%s, n = %zu: verdicts differ (CYK %d, Earley %d, chain parser %d)\n",
                   c.name, n, cykVerdict, earleyVerdict, parserVerdict);
      agree = false;
    }
  }
  return agree;
}

}  // namespace

int main(int argc, char** argv) {
  bool quick = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--quick") == 0) {
      quick = true;
    } else {
      std::fprintf(stderr, "usage: chaingen-chart-bench [--quick]\n");
      return 2;
    }
  }
  RunInput plain = chaingen::sampleInput();
  plain.nonterminals = "ETF";
  plain.terminals = "+*()a";
  plain.startSymbol = "E";
  plain.rules = {{"E", "E+T"}, {"E", "T"}, {"T", "T*F"}, {"T", "F"}, {"F", "(E)"}, {"F", "a"}};
  const RunInput expressions = chaingen::bench::twentyRuleExpressions();
  RunInput sums = chaingen::sampleInput();
  sums.nonterminals = "S";
  sums.terminals = "a";
  sums.rules = {{"S", "SS"}, {"S", "a"}};
  const std::vector<std::size_t> lengths =
      quick ? std::vector<std::size_t>{50, 100}
            : std::vector<std::size_t>{100, 200, 250, 400, 500, 800, 1000};
  const std::vector<std::size_t> denseLengths =
      quick ? std::vector<std::size_t>{25, 50} : std::vector<std::size_t>{100, 200, 400, 800};
  const int runs = quick ? 1 : 3;
  std::printf("CYK and Earley against the chain parser; medians of %d runs\n", runs);
  bool agree = true;
  for (const Case& c : {Case{"E→E+T\\|T, T→T*F\\|F, F→(E)\\|a (LR(1))", plain,
                             &chaingen::bench::plainExpressionChain, lengths},
                        Case{"20-rule expressions (ambiguous)", expressions,
                             &chaingen::bench::expressionChain, lengths},
                        Case{"S→SS\\|a on a^n (every part derivable)", sums,
                             &chaingen::bench::sumsChain, denseLengths}}) {
    agree = runCase(c, runs) && agree;
  }
  return agree ? 0 : 1;
}
