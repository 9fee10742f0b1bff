// Grammars for the parsing room's tests, written as "S=aSb" rule lines with
// "#" for the empty chain; the first nonterminal is the start symbol.
#pragma once

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "grammar/core/workbench_grammar.h"
#include "grammar/parsing/parsing_grammar.h"

namespace chaingen::testing {

// Turns nonterminals, terminals and rule lines into a RunInput laid over the sample settings, then
// carries it through reading, lowering and the parsing grammar, keeping the result of each stage
// together for a test to inspect.
inline RunInput inputOf(const std::string& nonterminals, const std::string& terminals,
                        const std::vector<std::string>& rules) {
  RunInput input = sampleInput();
  input.nonterminals = nonterminals;
  input.terminals = terminals;
  input.startSymbol = nonterminals.substr(0, 1);
  input.allRules = true;
  input.rules.clear();
  for (const std::string& line : rules) {
    // The first '=' splits the line, so "S=aSb" gives S and aSb. A line without one would land
    // whole on both sides, because npos + 1 wraps to 0.
    const std::size_t eq = line.find('=');
    input.rules.push_back(RuleRow{line.substr(0, eq), line.substr(eq + 1)});
  }
  return input;
}

struct TestGrammar {
  RunInput input;
  GrammarState state;
  WorkbenchGrammar workbench;
  ParsingGrammar pg;
};

inline TestGrammar grammarOf(const std::string& nonterminals, const std::string& terminals,
                             const std::vector<std::string>& rules) {
  TestGrammar g;
  g.input = inputOf(nonterminals, terminals, rules);
  const std::optional<std::string> fault = readGrammar(g.input, g.state);
  EXPECT_EQ(fault, std::nullopt);
  g.workbench = lowerGrammar(g.state, &g.input);
  g.pg = parsingGrammar(g.workbench);
  return g;
}

// A random grammar over S, A, B and a, b, c: one to three alternatives a
// nonterminal, each of `minLength` to three symbols (so erasing rules now
// and then when `minLength` is 0).
inline TestGrammar randomGrammar(std::mt19937& random, int minLength = 0) {
  std::vector<std::string> rules;
  const std::string nonterminals = "SAB", symbols = "SABabc";
  for (const char left : nonterminals) {
    const int alternatives = 1 + static_cast<int>(random() % 3);
    for (int k = 0; k < alternatives; ++k) {
      const int length =
          minLength + static_cast<int>(random() % static_cast<unsigned>(4 - minLength));
      std::string right;
      for (int i = 0; i < length; ++i) right += symbols[random() % symbols.size()];
      rules.push_back(std::string(1, left) + "=" + (right.empty() ? "#" : right));
    }
  }
  return grammarOf(nonterminals, "abc", rules);
}

}  // namespace chaingen::testing
