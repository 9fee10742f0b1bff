// The chain parser, which builds only the items that can be in a tree of the
// chain, against the table of every part of the chain (reference/), written
// apart from it: on random grammars with erasing rules, unit and erasing
// cycles and long right sides, every verdict, step count, tree count and both
// trees must be the same, for every short chain and for long chains derived
// from the grammar (and those chains with one symbol changed).
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "grammar/core/grammar_state.h"
#include "grammar/core/validation.h"
#include "grammar/explain/chain_parser.h"
#include "reference/chain_table.h"

namespace chaingen {
namespace {

std::string describe(const RunInput& input) {
  std::string out = "N=" + input.nonterminals + " T=" + input.terminals + " rules:";
  for (const RuleRow& rule : input.rules) out += " " + rule.left + "->" + rule.right;
  return out;
}

// Random grammars over S, A, B, C and a, b, c: right sides of 0 to 5
// symbols, the empty symbol alone, repeated rules; `growing` adds a rule
// S -> xSy and a terminal for every nonterminal, so that the language has
// long chains.
RunInput randomGrammar(std::mt19937& random, bool growing) {
  const std::string nonterminals = "SABC";
  const std::string symbols = "SABCabc";
  std::uniform_int_distribution<int> ruleCount(2, 9), size(0, 5), pick(0, 6), which(0, 3);
  RunInput input = sampleInput();
  input.nonterminals = nonterminals;
  input.terminals = "abc";
  input.chainLength = "60";
  input.depth = "30";
  input.rules.clear();
  const int count = ruleCount(random);
  for (int r = 0; r < count; ++r) {
    std::string left(1, nonterminals[static_cast<std::size_t>(r == 0 ? 0 : which(random))]);
    const int symbolCount = size(random);
    std::string right = symbolCount == 0 ? "#" : "";
    for (int s = 0; s < symbolCount; ++s) right += symbols[static_cast<std::size_t>(pick(random))];
    input.rules.push_back({left, right});
  }
  if (growing) {
    for (const char left : nonterminals) {
      input.rules.push_back({std::string(1, left), std::string(1, "abc"[random() % 3])});
    }
    input.rules.push_back({"S", std::string(1, symbols[static_cast<std::size_t>(pick(random))]) +
                                    "S" + symbols[static_cast<std::size_t>(pick(random))]});
  }
  return input;
}

// A chain of the grammar of about `target` symbols: leftmost expansion with
// random rules while it is short, then with each nonterminal's rule that
// finishes soonest (found in rounds, so that it ends even with cycles).
std::string derivedChain(const RunInput& input, std::size_t target, std::mt19937& random) {
  std::vector<std::vector<std::string>> rulesOf(input.nonterminals.size());
  for (const RuleRow& rule : input.rules) {
    rulesOf[input.nonterminals.find(rule.left)].push_back(rule.right == "#" ? "" : rule.right);
  }
  std::vector<int> finishing(rulesOf.size(), -1);  // index of the rule that finishes soonest
  for (bool changed = true; changed;) {
    changed = false;
    std::vector<int> next = finishing;
    for (std::size_t a = 0; a < rulesOf.size(); ++a) {
      if (finishing[a] >= 0) continue;
      for (std::size_t r = 0; r < rulesOf[a].size() && next[a] < 0; ++r) {
        bool done = true;
        for (const char c : rulesOf[a][r]) {
          const std::size_t b = input.nonterminals.find(c);
          done = done && (b == std::string::npos || finishing[b] >= 0);
        }
        if (done) next[a] = static_cast<int>(r), changed = true;
      }
    }
    finishing = next;
  }
  if (finishing[0] < 0) return "";
  std::string chain;
  std::vector<char> stack{'S'};
  for (std::size_t steps = 0; !stack.empty(); ++steps) {
    const char symbol = stack.back();
    stack.pop_back();
    const std::size_t a = input.nonterminals.find(symbol);
    if (a == std::string::npos) {
      chain += symbol;
      continue;
    }
    const bool grow = chain.size() + stack.size() < target && steps < 20 * target;
    std::vector<std::size_t> usable;
    for (std::size_t r = 0; r < rulesOf[a].size(); ++r) {
      bool ok = true;
      for (const char c : rulesOf[a][r]) {
        const std::size_t b = input.nonterminals.find(c);
        ok = ok && (b == std::string::npos || finishing[b] >= 0);
      }
      if (ok) usable.push_back(r);
    }
    const std::size_t r =
        grow ? usable[random() % usable.size()] : static_cast<std::size_t>(finishing[a]);
    const std::string& right = rulesOf[a][r];
    for (std::size_t s = right.size(); s-- > 0;) stack.push_back(right[s]);
  }
  return chain;
}

std::string treeDifference(const char* which, const ParseTree& got, const ParseTree& want) {
  if (got.steps != want.steps || got.nodes.size() != want.nodes.size()) {
    return std::string(which) + ": " + std::to_string(got.nodes.size()) + " nodes, " +
           std::to_string(got.steps) + " steps; table: " + std::to_string(want.nodes.size()) +
           ", " + std::to_string(want.steps) + "\n";
  }
  for (std::size_t i = 0; i < got.nodes.size(); ++i) {
    const ParseNode& a = got.nodes[i];
    const ParseNode& b = want.nodes[i];
    if (a.kind != b.kind || a.symbol != b.symbol || a.rule != b.rule || a.rhs != b.rhs ||
        a.begin != b.begin || a.end != b.end || a.parent != b.parent || a.children != b.children) {
      return std::string(which) + ": node " + std::to_string(i) + " differs (" + a.symbol + " → " +
             a.rhs + " [" + std::to_string(a.begin) + ", " + std::to_string(a.end) +
             "); table: " + b.symbol + " → " + b.rhs + " [" + std::to_string(b.begin) + ", " +
             std::to_string(b.end) + "))\n";
    }
  }
  return "";
}

// What differs between the two parsers' answers; empty when nothing.
std::string difference(const ChainExplanation& got, const ChainExplanation& want) {
  std::ostringstream out;
  const ChainCheck& a = got.check;
  const ChainCheck& b = want.check;
  if (got.status != want.status || a.verdict != b.verdict || a.symbol != b.symbol ||
      a.length != b.length || a.steps != b.steps || a.trees.kind != b.trees.kind ||
      a.trees.value != b.trees.value || a.secondSteps != b.secondSteps ||
      a.secondWithinDepth != b.secondWithinDepth) {
    out << "verdict " << static_cast<int>(a.verdict) << " steps " << a.steps << " trees "
        << static_cast<int>(a.trees.kind) << ":" << a.trees.value << " second " << a.secondSteps
        << "; table: verdict " << static_cast<int>(b.verdict) << " steps " << b.steps << " trees "
        << static_cast<int>(b.trees.kind) << ":" << b.trees.value << " second " << b.secondSteps
        << "\n";
  }
  out << treeDifference("tree", got.tree, want.tree);
  out << treeDifference("second tree", got.second, want.second);
  return out.str();
}

std::vector<std::string> shortChains(int most) {
  std::vector<std::string> chains{""};
  for (std::size_t from = 0; from < chains.size(); ++from) {
    if (static_cast<int>(chains[from].size()) == most) continue;
    for (const char c : std::string("abc")) chains.push_back(chains[from] + c);
  }
  return chains;
}

TEST(SpanParserTest, AgreesWithTheTableOnRandomGrammars) {
  std::mt19937 random(20261221);
  const std::vector<std::string> chains = shortChains(3);
  int derivable = 0, infinite = 0, long_ = 0;
  // CHAINGEN_PARSER_CASES widens the search locally.
  const char* cases = std::getenv("CHAINGEN_PARSER_CASES");
  const int grammars = cases ? std::atoi(cases) : 250;
  for (int g = 0; g < grammars; ++g) {
    const RunInput input = randomGrammar(random, g % 2 == 1);
    GrammarState state;
    if (readGrammar(input, state)) continue;
    std::vector<std::string> tried = chains;
    for (int c = 0; c < 6; ++c) {
      std::string chain = derivedChain(input, 10 + random() % 40, random);
      if (chain.size() >= 10) ++long_;
      tried.push_back(chain);
      if (!chain.empty()) chain[random() % chain.size()] = "abc"[random() % 3];
      tried.push_back(chain);
    }
    ExplainOptions options;
    options.treeCountCap = g % 3 == 0 ? 5 : 1'000'000;
    for (const std::string& chain : tried) {
      const ChainExplanation got = explainChain(state, chain, {}, options);
      const ChainExplanation want = reference::explainChainByTable(state, chain, options);
      ASSERT_EQ(difference(got, want), "") << describe(input) << " chain '" << chain << "'";
      derivable += isDerivable(got.check) ? 1 : 0;
      infinite += got.check.trees.kind == TreeCount::Kind::kInfinite ? 1 : 0;
    }
  }
  std::cout << derivable << " derivable, " << infinite << " with infinitely many trees, " << long_
            << " long chains\n";
  // The cases must reach what they are for.
  EXPECT_GT(derivable, 2500);
  EXPECT_GT(infinite, 300);
  EXPECT_GT(long_, 150);
}

// Grammars where the prediction prunes most items (right and left recursion,
// nesting) and where it prunes none (every part derivable), on chains of
// over a hundred symbols.
TEST(SpanParserTest, AgreesWithTheTableOnLongChains) {
  struct LongCase {
    const char* name;
    std::string nonterminals, terminals;
    std::vector<RuleRow> rules;
    std::string chain;
  };
  const std::string expression = "a+a*(a+a)*a+(a*a+a)";
  std::string expressions = expression;
  while (expressions.size() < 150) expressions += "*(" + expression + ")+" + expression;
  const std::vector<LongCase> cases = {
      {"right linear",
       "SA",
       "ab",
       {{"S", "aA"}, {"S", "bS"}, {"A", "aA"}, {"A", "a"}},
       std::string(75, 'b') + std::string(75, 'a')},
      {"nested",
       "S",
       "ab",
       {{"S", "aSb"}, {"S", "ab"}},
       std::string(75, 'a') + std::string(75, 'b')},
      {"expressions",
       "ETF",
       "a+*()",
       {{"E", "E+T"}, {"E", "T"}, {"T", "T*F"}, {"T", "F"}, {"F", "(E)"}, {"F", "a"}},
       expressions},
      {"ambiguous with erasing",
       "SA",
       "ab",
       {{"S", "SS"}, {"S", "aSb"}, {"S", "A"}, {"A", "#"}, {"A", "a"}},
       std::string(60, 'a') + std::string(40, 'b')},
      {"every part derivable",
       "S",
       "a",
       {{"S", "SSS"}, {"S", "SS"}, {"S", "a"}},
       std::string(120, 'a')},
      // Parts with a b have infinitely many trees, the others more than the
      // cap: both side by side in the same runs.
      {"saturated next to infinite counts",
       "SCD",
       "ab",
       {{"S", "SS"}, {"S", "SSS"}, {"S", "a"}, {"S", "C"}, {"C", "b"}, {"C", "D"}, {"D", "C"}},
       std::string(40, 'a') + "b" + std::string(30, 'a') + "b" + std::string(20, 'a')},
      // B derives c in six ways, more than a cap of 5: the shortest parts
      // that end with a c already have more trees than the cap.
      {"more than the cap from one symbol",
       "SBCDEFGH",
       "ac",
       {{"S", "SS"},
        {"S", "SB"},
        {"S", "a"},
        {"B", "C"},
        {"B", "D"},
        {"B", "E"},
        {"B", "F"},
        {"B", "G"},
        {"B", "H"},
        {"C", "c"},
        {"D", "c"},
        {"E", "c"},
        {"F", "c"},
        {"G", "c"},
        {"H", "c"}},
       std::string(10, 'a') + "cccc" + std::string(10, 'a') + "cccc"},
  };
  for (const LongCase& c : cases) {
    RunInput input = sampleInput();
    input.nonterminals = c.nonterminals;
    input.terminals = c.terminals;
    input.startSymbol = c.nonterminals.substr(0, 1);
    input.chainLength = "1000";
    input.depth = "5000";
    input.rules = c.rules;
    GrammarState state;
    ASSERT_EQ(readGrammar(input, state), std::nullopt) << c.name;
    for (const std::string& chain : {c.chain, c.chain.substr(1), c.chain + c.chain.substr(0, 1)}) {
      for (const std::uint64_t cap : {std::uint64_t{5}, std::uint64_t{1'000'000}}) {
        ExplainOptions options;
        options.treeCountCap = cap;
        const ChainExplanation got = explainChain(state, chain, {}, options);
        const ChainExplanation want = reference::explainChainByTable(state, chain, options);
        EXPECT_EQ(difference(got, want), "")
            << c.name << " chain of " << chain.size() << ", cap " << cap;
      }
    }
  }
}

// Items that cost more than 32 bits hold, in runs long enough to be combined
// in bulk and in short ones: A derives the empty chain in (5^15 - 1) / 4
// steps, and every part that ends after the b has Q -> Ab in its tree.
TEST(SpanParserTest, CostsPastThirtyTwoBits) {
  RunInput input = sampleInput();
  input.nonterminals = "SQABCDEFGHIJKLMNO";
  input.terminals = "ab";
  input.chainLength = "100";
  input.depth = "5000";
  input.rules = {{"S", "SS"}, {"S", "SQ"}, {"S", "a"}, {"Q", "Ab"}};
  for (char x = 'A'; x < 'O'; ++x) {
    input.rules.push_back({std::string(1, x), std::string(5, static_cast<char>(x + 1))});
  }
  input.rules.push_back({"O", "#"});
  GrammarState state;
  ASSERT_EQ(readGrammar(input, state), std::nullopt);
  constexpr std::int64_t kEmptyA = 7'629'394'531;  // (5^15 - 1) / 4
  ExplainOptions options;
  options.countTrees = false;  // trees of billions of steps are not built
  options.buildTrees = false;
  struct CostCase {
    std::string chain;
    std::int64_t steps;
  };
  const std::vector<CostCase> cases = {
      {"ab", 3 + kEmptyA},
      {std::string(12, 'a') + "b", 25 + kEmptyA},
      {std::string(12, 'a') + "b" + std::string(12, 'a'), 49 + kEmptyA},
      {std::string(12, 'a') + "bab" + std::string(9, 'a') + "b", 49 + 3 * kEmptyA},
  };
  for (const CostCase& c : cases) {
    const ChainExplanation got = explainChain(state, c.chain, {}, options);
    const ChainExplanation want = reference::explainChainByTable(state, c.chain, options);
    EXPECT_EQ(got.check.verdict, Verdict::kTooDeep) << c.chain;
    EXPECT_EQ(got.check.steps, c.steps) << c.chain;
    EXPECT_EQ(difference(got, want), "") << c.chain;
  }
}

}  // namespace
}  // namespace chaingen
