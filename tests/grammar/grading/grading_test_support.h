// Grammars written as rule rows, read as a run reads them.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "grammar/core/validation.h"

namespace chaingen::testing {

struct TestGrammar {
  std::string nonterminals;
  std::vector<RuleRow> rules;
  std::string terminals = "ab";
  std::string length = "10";
};

inline RunInput inputOf(const TestGrammar& grammar) {
  RunInput input;
  input.nonterminals = grammar.nonterminals;
  input.terminals = grammar.terminals;
  input.startSymbol = "S";
  input.emptySymbol = "#";
  input.chainLength = grammar.length;
  input.depth = "10";
  input.rules = grammar.rules;
  return input;
}

inline GrammarState stateOf(const RunInput& input) {
  GrammarState state;
  EXPECT_EQ(readGrammar(input, state), std::nullopt);
  return state;
}

// Every chain over {a, b} except those of exactly 30 symbols, in 18 rules:
// C is a letter, D a letter or nothing, E..H the powers 2..16 of C and I..L
// those of D, X any chain. S = C^31 X | D^29.
inline TestGrammar allButLength30() {
  return {"SCDXEFGHIJKL",
          {{"S", "HGFECX"},
           {"S", "LKJD"},
           {"C", "a"},
           {"C", "b"},
           {"D", "a"},
           {"D", "b"},
           {"D", "#"},
           {"E", "CC"},
           {"F", "EE"},
           {"G", "FF"},
           {"H", "GG"},
           {"I", "DD"},
           {"J", "II"},
           {"K", "JJ"},
           {"L", "KK"},
           {"X", "aX"},
           {"X", "bX"},
           {"X", "#"}},
          "ab",
          "32"};
}

}  // namespace chaingen::testing
