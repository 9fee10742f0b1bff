// chaingen-transform-bench: every transformation on a 20-rule grammar and on
// a generated 1,000-rule one, the normal forms on grammars made to grow, deep
// unit chains, and the language check against listing both grammars.
//
//   chaingen-transform-bench [--quick]
//
// Each time is the best of a few runs, from the workbench grammar to the
// result (the lowering is not counted). The goals: each transformation linear
// in the size of its output (the ns per output rule stays flat as the
// grammars grow), the 1,000-rule reduce,cnf under 0.1 s, and the language
// check within 3x of listing the two grammars one after the other. --quick
// runs small sizes as a smoke test and fails when a check disagrees.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "bench/bench_support.h"
#include "grammar/analysis/sufficient_depth.h"
#include "grammar/core/text.h"
#include "grammar/generation/generation_run.h"
#include "grammar/transform/transformations.h"

namespace {

using namespace chaingen;
using Clock = std::chrono::steady_clock;

// The expression grammar with a few useless symbols, empty and unit rules
// beside it: 20 rules.
RunInput twentyRules() {
  RunInput input;
  input.nonterminals = "ETFGHKLM";
  input.terminals = "+*()ab";
  input.startSymbol = "E";
  input.emptySymbol = "#";
  input.chainLength = "7";
  input.depth = "10";
  input.allRules = true;
  input.rules = {{"E", "E+T"}, {"E", "T"},  {"E", "G"},   {"T", "T*F"}, {"T", "F"},
                 {"F", "(E)"}, {"F", "a"},  {"F", "bH"},  {"F", "K"},   {"G", "Ga"},
                 {"H", "#"},   {"H", "bH"}, {"K", "L"},   {"L", "K"},   {"L", "aM"},
                 {"M", "#"},   {"M", "a"},  {"K", "aLb"}, {"G", "GG"},  {"E", "EM"}};
  return input;
}

// A grammar of `n` nonterminals (U+0100 on, so that every new symbol's range
// stays free) and about 4 rules each: terminal rules, rules leading to the
// next nonterminal, empty rules, unit rules, direct left recursion and shared
// first symbols. Leading nonterminals go only forward, in short runs, so the
// Greibach form stays a few times the grammar.
RunInput generated(std::size_t n) {
  RunInput input;
  std::u32string nonterminals;
  for (std::size_t i = 0; i < n; ++i) nonterminals += static_cast<char32_t>(0x100 + i);
  input.nonterminals = encodeUtf8(nonterminals);
  input.terminals = "abc";
  input.startSymbol = encodeUtf8(nonterminals.substr(0, 1));
  input.emptySymbol = "#";
  input.chainLength = "4";
  input.depth = "10";
  input.allRules = true;
  const auto name = [&](std::size_t i) { return encodeUtf8(nonterminals.substr(i % n, 1)); };
  for (std::size_t i = 0; i < n; ++i) {
    input.rules.push_back({name(i), "a"});
    input.rules.push_back({name(i), "b" + name(i + 1) + name(3 * i + 1)});
    if (i % 3 == 0 && i + 1 < n) input.rules.push_back({name(i), name(i + 1) + "a"});
    input.rules.push_back({name(i), "a" + name(i + 1)});
    if (i % 10 == 9) input.rules.push_back({name(i), "#"});
    if (i % 7 == 3 && i + 2 < n) input.rules.push_back({name(i), name(i + 2)});
    if (i % 5 == 2) input.rules.push_back({name(i), name(i) + "c"});
  }
  return input;
}

// A chain N0…Nk with Ni→Ni+1 a | Ni+1 b and Nk→c: its Greibach form gives
// N0 all 2^k chains of the language, the growth the form cannot avoid.
RunInput doublingChain(std::size_t k) {
  RunInput input;
  std::u32string nonterminals;
  for (std::size_t i = 0; i <= k; ++i) nonterminals += static_cast<char32_t>(0x100 + i);
  input.nonterminals = encodeUtf8(nonterminals);
  input.terminals = "abc";
  input.startSymbol = encodeUtf8(nonterminals.substr(0, 1));
  input.emptySymbol = "#";
  input.chainLength = "4";
  input.depth = "10";
  input.allRules = true;
  const auto name = [&](std::size_t i) { return encodeUtf8(nonterminals.substr(i, 1)); };
  for (std::size_t i = 0; i < k; ++i) {
    input.rules.push_back({name(i), name(i + 1) + "a"});
    input.rules.push_back({name(i), name(i + 1) + "b"});
  }
  input.rules.push_back({name(k), "c"});
  return input;
}

// S→X1, X1→X2, …, Xn→a: the unit closure of S is the whole chain, while the
// result has one rule per nonterminal.
RunInput unitChain(std::size_t n) {
  RunInput input;
  std::u32string nonterminals = U"S";
  for (std::size_t i = 0; i < n; ++i) nonterminals += static_cast<char32_t>(0x4E00 + i);
  input.nonterminals = encodeUtf8(nonterminals);
  input.terminals = "a";
  input.startSymbol = "S";
  input.emptySymbol = "#";
  input.chainLength = "4";
  input.depth = "10";
  input.allRules = true;
  const auto name = [&](std::size_t i) { return encodeUtf8(nonterminals.substr(i, 1)); };
  for (std::size_t i = 0; i < n; ++i) input.rules.push_back({name(i), name(i + 1)});
  input.rules.push_back({name(n), "a"});
  return input;
}

TransformGrammar lowered(const RunInput& input) {
  GrammarState state;
  if (std::optional<std::string> fault = readGrammar(input, state)) {
    std::fprintf(stderr, "bad benchmark grammar: %s\n", fault->c_str());
    std::exit(1);
  }
  return fromWorkbench(lowerGrammar(state, &input));
}

struct Timed {
  double seconds = 0;
  std::size_t outputRules = 0;
  bool refused = false;
};

Timed timeTransform(const TransformGrammar& grammar, std::span<const Transformation> list,
                    int repeats) {
  Timed best;
  best.seconds = 1e30;
  for (int r = 0; r < repeats; ++r) {
    const auto begin = Clock::now();
    const TransformResult result = applyTransformations(grammar, list);
    const double seconds = std::chrono::duration<double>(Clock::now() - begin).count();
    best.seconds = std::min(best.seconds, seconds);
    best.refused = result.error.has_value();
    best.outputRules = result.grammar.ruleCount();
  }
  return best;
}

void printRow(std::string_view grammar, std::string_view list, std::size_t inputRules,
              const Timed& t) {
  if (t.refused) {
    std::printf("| %-22.*s | %-14.*s | %7zu | refused: over 100000 rules |\n",
                static_cast<int>(grammar.size()), grammar.data(), static_cast<int>(list.size()),
                list.data(), inputRules);
    return;
  }
  std::printf("| %-22.*s | %-14.*s | %7zu | %7zu | %10s | %8.0f |\n",
              static_cast<int>(grammar.size()), grammar.data(), static_cast<int>(list.size()),
              list.data(), inputRules, t.outputRules, bench::formatSeconds(t.seconds).c_str(),
              t.seconds * 1e9 / static_cast<double>(std::max<std::size_t>(t.outputRules, 1)));
}

void header() {
  std::printf("| %-22s | %-14s | %7s | %7s | %10s | %8s |\n", "grammar", "transform", "rules",
              "result", "time", "ns/rule");
  std::printf("|%s|%s|%s|%s|%s|%s|\n", std::string(24, '-').c_str(), std::string(16, '-').c_str(),
              std::string(9, '-').c_str(), std::string(9, '-').c_str(),
              std::string(12, '-').c_str(), std::string(10, '-').c_str());
}

// Listing one grammar with a depth that lists every chain up to its length.
double timeListing(const RunInput& input) {
  GrammarState state;
  readGrammar(input, state);
  RunInput deep = input;
  deep.depth = std::to_string(sufficientDepth(state, state.MaxChainLength).value_or(1));
  const auto begin = Clock::now();
  const RunResult result = runGeneration(deep, state);
  const double seconds = std::chrono::duration<double>(Clock::now() - begin).count();
  if (result.status != RunStatus::kOk) std::fprintf(stderr, "listing failed\n");
  return seconds;
}

}  // namespace

int main(int argc, char** argv) {
  bool quick = false;
  for (int i = 1; i < argc; ++i) {
    if (std::string_view(argv[i]) == "--quick") {
      quick = true;
    } else {
      std::fprintf(stderr, "usage: chaingen-transform-bench [--quick]\n");
      return 2;
    }
  }
  const int repeats = quick ? 1 : 5;
  bool ok = true;

  std::printf("Every transformation\n\n");
  header();
  const RunInput small = twentyRules();
  const RunInput large = generated(quick ? 40 : 265);
  const TransformGrammar smallGrammar = lowered(small), largeGrammar = lowered(large);
  for (const auto& [label, grammar] :
       {std::pair{std::string("20 rules"), &smallGrammar},
        std::pair{std::to_string(largeGrammar.ruleCount()) + " rules (generated)",
                  &largeGrammar}}) {
    for (Transformation t : allTransformations()) {
      const Transformation list[] = {t};
      printRow(label, transformationName(t), grammar->ruleCount(),
               timeTransform(*grammar, list, repeats));
    }
    const Transformation reduceCnf[] = {Transformation::kReduce, Transformation::kCnf};
    const Timed t = timeTransform(*grammar, reduceCnf, repeats);
    printRow(label, "reduce,cnf", grammar->ruleCount(), t);
  }

  std::printf("\nThe normal forms on grammars made to grow\n\n");
  header();
  const std::vector<std::size_t> sizes =
      quick ? std::vector<std::size_t>{10, 20} : std::vector<std::size_t>{25, 50, 100, 200, 400};
  for (std::size_t n : sizes) {
    const TransformGrammar grammar = lowered(generated(n));
    const std::string label = std::to_string(n) + " nonterminals";
    for (Transformation t : {Transformation::kCnf, Transformation::kGnf}) {
      const Transformation list[] = {t};
      printRow(label, transformationName(t), grammar.ruleCount(),
               timeTransform(grammar, list, repeats));
    }
  }

  const std::vector<std::size_t> depths =
      quick ? std::vector<std::size_t>{4, 6} : std::vector<std::size_t>{6, 8, 10, 12, 14};
  for (std::size_t k : depths) {
    const TransformGrammar grammar = lowered(doublingChain(k));
    const std::string label = "doubling chain of " + std::to_string(k);
    for (Transformation t : {Transformation::kCnf, Transformation::kGnf}) {
      const Transformation list[] = {t};
      printRow(label, transformationName(t), grammar.ruleCount(),
               timeTransform(grammar, list, repeats));
    }
  }

  const std::vector<std::size_t> chains =
      quick ? std::vector<std::size_t>{500, 1000} : std::vector<std::size_t>{5000, 10000, 20000};
  for (std::size_t n : chains) {
    const TransformGrammar grammar = lowered(unitChain(n));
    const std::string label = "unit chain of " + std::to_string(n);
    for (Transformation t : {Transformation::kUnit, Transformation::kReduce}) {
      const Transformation list[] = {t};
      printRow(label, transformationName(t), grammar.ruleCount(),
               timeTransform(grammar, list, repeats));
    }
  }

  std::printf("\nThe language check against listing both grammars\n\n");
  std::printf("| %-14s | %6s | %10s | %10s | %6s |\n", "transform", "length", "check", "listing",
              "ratio");
  std::printf("|----------------|--------|------------|------------|--------|\n");
  RunInput checked = small;
  checked.chainLength = quick ? "5" : "9";
  for (Transformation t : allTransformations()) {
    const Transformation list[] = {t};
    const TransformResult result = applyTransformations(smallGrammar, list);
    if (result.error) continue;
    const RunInput written = toRunInput(result.grammar, checked);
    double checkSeconds = 1e30, listSeconds = 1e30;
    bool agree = true;
    for (int r = 0; r < repeats; ++r) {
      const auto begin = Clock::now();
      const GrammarComparison comparison = checkLanguage(checked, result.grammar);
      checkSeconds =
          std::min(checkSeconds, std::chrono::duration<double>(Clock::now() - begin).count());
      agree = agree && comparison.agree();
      listSeconds = std::min(listSeconds, timeListing(checked) + timeListing(written));
    }
    ok = ok && agree;
    std::printf("| %-14.*s | %6s | %10s | %10s | %5.2fx |%s\n",
                static_cast<int>(transformationName(t).size()), transformationName(t).data(),
                checked.chainLength.c_str(), bench::formatSeconds(checkSeconds).c_str(),
                bench::formatSeconds(listSeconds).c_str(), checkSeconds / listSeconds,
                agree ? "" : " LANGUAGES DIFFER");
  }
  return ok ? 0 : 1;
}
