// A small random grammar for the property tests of the core: `rules` rule
// rows (a number in [minRules, maxRules]), each left side one of
// `nonterminals`, each right side up to three of `symbols` (the empty symbol
// "#" for none), so that empty rules, unit rules, cycles and left recursion
// are as likely as any other. The first nonterminal is the start symbol; the
// grammar reads every rule (`allRules`).
#pragma once

#include <random>
#include <string>

#include "grammar/core/text.h"
#include "grammar/core/validation.h"

namespace chaingen::testing {

struct RandomGrammarShape {
  std::u32string nonterminals;
  std::u32string symbols;  // nonterminals and terminals a right side draws from
  std::string terminals;
  std::string chainLength;
  int minRules = 2;
  int maxRules = 7;
};

inline RunInput randomGrammar(std::mt19937& random, const RandomGrammarShape& shape) {
  RunInput input;
  input.nonterminals = encodeUtf8(shape.nonterminals);
  input.terminals = shape.terminals;
  input.startSymbol = encodeUtf8(shape.nonterminals.substr(0, 1));
  input.emptySymbol = "#";
  input.chainLength = shape.chainLength;
  input.depth = "10";
  input.allRules = true;
  const int rules = std::uniform_int_distribution<int>(shape.minRules, shape.maxRules)(random);
  for (int r = 0; r < rules; ++r) {
    const char32_t left = shape.nonterminals[std::uniform_int_distribution<std::size_t>(
        0, shape.nonterminals.size() - 1)(random)];
    const std::size_t length = std::uniform_int_distribution<std::size_t>(0, 3)(random);
    std::u32string right;
    for (std::size_t i = 0; i < length; ++i) {
      right += shape.symbols[std::uniform_int_distribution<std::size_t>(
          0, shape.symbols.size() - 1)(random)];
    }
    input.rules.push_back(
        {encodeUtf8(std::u32string(1, left)), right.empty() ? "#" : encodeUtf8(right)});
  }
  return input;
}

}  // namespace chaingen::testing
