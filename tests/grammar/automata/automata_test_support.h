// What the automata tests share: automata read from text, random automata
// and expressions, the chains an automaton accepts found by running every
// chain (no construction involved), and the shape of an automaton without
// its names.
#pragma once

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "grammar/automata/automaton_file.h"
#include "grammar/automata/chain_run.h"
#include "grammar/core/text.h"

namespace chaingen::testing {

inline FiniteAutomaton automatonOf(std::string_view text) {
  AutomatonFileResult read = readAutomatonText(text);
  EXPECT_TRUE(read.automaton.has_value()) << read.message;
  return read.automaton ? *read.automaton : FiniteAutomaton{};
}

// A random automaton over "ab": `states` states, each transition present with
// `density`, ε-transitions when `epsilon`.
inline FiniteAutomaton randomAutomaton(std::mt19937& random, std::uint32_t states, double density,
                                       bool epsilon) {
  FiniteAutomaton a;
  a.alphabet = {U'a', U'b'};
  std::bernoulli_distribution coin(density), finalCoin(0.3);
  for (std::uint32_t q = 0; q < states; ++q) a.addState("q" + std::to_string(q), finalCoin(random));
  const std::vector<char32_t> symbols =
      epsilon ? std::vector<char32_t>{U'a', U'b', kEpsilon} : std::vector<char32_t>{U'a', U'b'};
  for (std::uint32_t p = 0; p < states; ++p) {
    for (char32_t s : symbols) {
      for (std::uint32_t q = 0; q < states; ++q) {
        if (coin(random) && !(s == kEpsilon && p == q)) a.transitions.push_back({p, s, q});
      }
    }
  }
  return a;
}

// A random expression over "ab" with about `size` operators, as text.
inline std::string randomRegex(std::mt19937& random, int size) {
  std::uniform_int_distribution<int> pick(0, 9);
  if (size <= 0) {
    const int leaf = pick(random);
    return leaf < 4 ? "a" : leaf < 8 ? "b" : leaf < 9 ? "#" : "∅";
  }
  const int op = pick(random);
  std::uniform_int_distribution<int> split(0, size - 1);
  const int left = split(random);
  if (op < 3) return randomRegex(random, left) + randomRegex(random, size - 1 - left);
  if (op < 6)
    return "(" + randomRegex(random, left) + "|" + randomRegex(random, size - 1 - left) + ")";
  const char* postfix = op < 8 ? "*" : op < 9 ? "+" : "?";
  return "(" + randomRegex(random, size - 1) + ")" + postfix;
}

// Every chain over the alphabet up to `maxLength` that a run accepts.
inline std::set<std::string> acceptedByRuns(const FiniteAutomaton& a, int maxLength) {
  std::set<std::string> accepted;
  std::vector<std::u32string> layer{U""};
  for (int length = 0; length <= maxLength; ++length) {
    std::vector<std::u32string> next;
    for (const std::u32string& chain : layer) {
      const std::string text = encodeUtf8(chain);
      if (runChain(a, text.empty() ? a.emptySymbol : text).accepted) accepted.insert(text);
      for (char32_t s : a.alphabet) next.push_back(chain + s);
    }
    layer = std::move(next);
  }
  return accepted;
}

// The automaton without its state names: start, finals and transitions.
struct Shape {
  std::uint32_t start;
  std::vector<bool> finals;
  std::vector<Transition> transitions;
  friend bool operator==(const Shape&, const Shape&) = default;
};

inline Shape shapeOf(FiniteAutomaton a) {
  a.normalize();
  return {a.start, a.finals, a.transitions};
}

}  // namespace chaingen::testing
