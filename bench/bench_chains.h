// Long chains the benchmarks parse, the same every run for a seed: a^n, and
// expressions of about n symbols for the expression grammars; and the
// 20-rule expression grammar they are parsed by.
#pragma once

#include <cstddef>
#include <iterator>
#include <random>
#include <string>

#include "grammar/core/validation.h"

namespace chaingen::bench {

// a^length.
inline std::string sumsChain(std::size_t length, std::mt19937&) { return std::string(length, 'a'); }

// An expression of sums, products and parentheses of about `length` symbols.
inline std::string plainExpressionChain(std::size_t length, std::mt19937& random) {
  std::string chain;
  std::size_t open = 0;
  while (chain.size() + open + 1 < length) {
    if (random() % 4 == 0 && chain.size() + open + 8 < length) {
      chain += '(', ++open;
      continue;
    }
    chain += 'a';
    if (open > 0 && random() % 3 == 0) chain += ')', --open;
    chain += "+*"[random() % 2];
  }
  chain += 'a';
  chain.append(open, ')');
  return chain;
}

// An arithmetic expression of about `length` symbols, the same every run.
inline std::string expressionChain(std::size_t length, std::mt19937& random) {
  const char* const operands[] = {"a", "b", "(a+b)", "f(a,b)", "-a", "101", "(b-a)*a", "f(b)"};
  const char* const operators[] = {"+", "-", "*", "/"};
  std::string chain = "a";
  while (chain.size() + 2 <= length) {
    const std::string next = operands[random() % std::size(operands)];
    if (chain.size() + 1 + next.size() > length) {
      chain += operators[random() % std::size(operators)];
      chain += 'b';
      continue;
    }
    chain += operators[random() % std::size(operators)];
    chain += next;
  }
  return chain;
}

// 20 rules: sums, differences, products and quotients with an ambiguous
// E+E and T*T, signs, parentheses, calls with argument lists, numbers.
inline RunInput twentyRuleExpressions() {
  RunInput expressions = sampleInput();
  expressions.nonterminals = "ETFLND";
  expressions.terminals = "+-*/(),fab01";
  expressions.startSymbol = "E";
  expressions.rules = {{"E", "E+T"},  {"E", "E-T"}, {"E", "E+E"}, {"E", "T"},   {"T", "T*F"},
                       {"T", "T/F"},  {"T", "T*T"}, {"T", "F"},   {"F", "(E)"}, {"F", "-F"},
                       {"F", "f(L)"}, {"F", "a"},   {"F", "b"},   {"F", "N"},   {"L", "L,E"},
                       {"L", "E"},    {"N", "ND"},  {"N", "D"},   {"D", "0"},   {"D", "1"}};
  return expressions;
}

}  // namespace chaingen::bench
