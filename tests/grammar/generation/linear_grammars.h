// Grammars for the walk's tests: a run's input from its parts, the input as
// a command line (printed on failure), and random right- and left-linear
// grammars of the walk's class.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "grammar/core/validation.h"

namespace chaingen {

inline RunInput inputOf(std::string nonterminals, std::string terminals, int length, int depth,
                        std::vector<RuleRow> rules) {
  RunInput input;
  input.nonterminals = std::move(nonterminals);
  input.terminals = std::move(terminals);
  input.chainLength = std::to_string(length);
  input.depth = std::to_string(depth);
  input.startSymbol = "S";
  input.emptySymbol = "#";
  input.rules = std::move(rules);
  return input;
}

inline std::string describe(const RunInput& input) {
  std::string out = "chaingen-cli --nonterminals '" + input.nonterminals + "' --terminals '" +
                    input.terminals + "' --length " + input.chainLength + " --depth " + input.depth;
  for (const RuleRow& rule : input.rules) out += " --rule '" + rule.left + "=" + rule.right + "'";
  return out;
}

inline GrammarState stateOf(const RunInput& input) {
  GrammarState state;
  const std::optional<std::string> fault = readGrammar(input, state);
  EXPECT_FALSE(fault.has_value()) << *fault;
  return state;
}

// A random grammar of the walk's class: an automaton over `states`
// nonterminals written as right-linear rules (u B and u) or, mirrored, as
// left-linear ones (B u and u), sometimes not deterministic, with useless
// rules of any shape beside it.
class LinearGrammarMaker {
 public:
  // Over the terminals `letters` (two or more, each one symbol's UTF-8).
  explicit LinearGrammarMaker(std::uint64_t seed, std::vector<std::string> letters = {"a", "b"})
      : random_(seed), letters_(std::move(letters)) {}

  RunInput next() {
    const int states = pick(1, 4);
    const std::string nonterminals =
        std::string("SABCD").substr(0, static_cast<std::size_t>(states));
    const bool left = pick(0, 1) == 1;
    std::vector<RuleRow> rules;
    const int count = pick(1, 8);
    for (int r = 0; r < count; ++r) {
      const std::string lhs(1, nonterminals[static_cast<std::size_t>(pick(0, states - 1))]);
      std::string terminals;
      for (int t = pick(0, 2); t > 0; --t)
        terminals += letters_[static_cast<std::size_t>(pick(0, 1))];
      if (pick(0, 3) == 0) {
        rules.push_back({lhs, terminals.empty() ? "#" : terminals});
        continue;
      }
      const std::string next(1, nonterminals[static_cast<std::size_t>(pick(0, states - 1))]);
      rules.push_back({lhs, left ? next + terminals : terminals + next});
    }
    // Useless rules: a nonterminal that nothing reaches, or one that derives nothing.
    if (pick(0, 2) == 0) rules.push_back({"E", "EE" + letters_[0]});
    if (pick(0, 2) == 0) {
      rules.push_back({std::string(1, nonterminals[0]), letters_[0] + "EE" + letters_[1]});
    }
    if (rules.size() > 20) rules.resize(20);
    std::string terminals;
    for (const std::string& letter : letters_) terminals += letter;
    return inputOf(nonterminals + "E", terminals, pick(0, 9), pick(1, 12), rules);
  }

 private:
  int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
  std::mt19937_64 random_;
  std::vector<std::string> letters_;
};

}  // namespace chaingen
