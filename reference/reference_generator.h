// The literal chain search, kept as a test oracle.
//
// This is the plain recursive search `Gener`, step by step: rewrite the
// leftmost (or rightmost) nonterminal with each alternative of its row in slot
// order, recursively, until the depth limit; list every finished chain that is
// not too long; then sort the listings and delete adjacent duplicates. Its cost
// is exponential in the depth, so it serves tests and the benchmark only and is
// never linked into the product.
//
// Next to it is an equally plain reading of the run's input (the fixed order of
// checks and the filling of the rule table), so a test can check the product's
// reading as well as its generation without trusting either.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "grammar/core/grammar_state.h"
#include "grammar/generation/generation_run.h"

namespace chaingen::reference {

// What the search reads, with symbols decoded to code points.
struct Grammar {
  std::u32string nonterminals;
  std::u32string startSymbol;
  std::string emptySymbol;  // UTF-8, compared with whole alternatives
  std::int32_t maxChainLength = 0;
  std::int32_t maxDepth = 0;
  bool rightmost = false;
  // rows[k - 1]: the alternatives of the nonterminal with index k, in slot order
  // (UTF-8, at most 20).
  std::vector<std::vector<std::string>> rows;
};

struct Result {
  std::vector<std::string> chains;        // sorted by UTF-8 bytes, duplicates removed
  std::vector<std::int32_t> fewestSteps;  // for each chain, the least depth it was listed at
  // For each chain: how often it was listed (its derivations within the depth
  // limit), and the depth of its second listing (-1 when listed once).
  std::vector<std::uint64_t> derivations;
  std::vector<std::int32_t> secondFewestSteps;
  std::uint64_t listed = 0;  // listings before duplicate removal
  std::uint64_t calls = 0;   // calls of the search
  bool complete = true;      // false: the call budget ran out, the rest is partial
};

// Enough for every test grammar; the benchmark passes its own.
inline constexpr std::uint64_t kDefaultCallBudget = 20'000'000;

// The grammar held by a state that `chaingen::readGrammar` has filled: every
// row of its rule table, slots read until the first empty one or the 20th.
Grammar fromState(const GrammarState& state);

// Reads the run's input the plain way: the six fields, the five checks in their
// order, then rule rows 1 to 20. Returns the first fault's message, or the
// grammar.
std::variant<std::string, Grammar> readInput(const RunInput& input);

// The literal search from the start symbol at depth 0, then sorting and
// duplicate removal. The search stops early, with `complete` false, after
// `callBudget` calls or when it would nest deeper than a few thousand calls.
Result generate(const Grammar& grammar, std::uint64_t callBudget = kDefaultCallBudget);
Result generate(const GrammarState& state, std::uint64_t callBudget = kDefaultCallBudget);

}  // namespace chaingen::reference
