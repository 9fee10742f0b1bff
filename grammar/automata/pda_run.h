// A run of a pushdown automaton on a chain: a breadth-first search over the
// configurations (state, position in the input, stack), so that the first
// accepting computation found is one with the fewest moves.
//
// Equal configurations are met once (stacks are shared, hash-consed nodes,
// so a configuration costs a few words whatever its stack's height). Under
// acceptance by empty stack a configuration whose stack needs more input to
// be popped than is left (pda_pop_costs.h) is dropped: for a grammar's
// top-down automaton that keeps the search to a few configurations a symbol.
// The search ends at the first accepting configuration, when nothing is
// left to explore (the chain is not accepted), or at the bound: the most
// configurations it explores, the stop flag, the memory budget.
//
//   PdaRun run = runPda(automaton, U"aabb");
//   for (const std::string& line : runLines(automaton, U"aabb", run)) ...
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "grammar/automata/pda.h"
#include "grammar/core/run_control.h"

namespace chaingen {

// The most configurations a run explores unless told.
inline constexpr std::uint64_t kDefaultMaxSteps = 1'000'000;

struct PdaConfiguration {
  std::uint32_t state = 0;
  std::size_t position = 0;  // input symbols read
  std::u32string stack;      // top first
  friend bool operator==(const PdaConfiguration&, const PdaConfiguration&) = default;
};

enum class PdaVerdict {
  kAccepted,      // `computation` holds an accepting computation with the fewest moves
  kRejected,      // every configuration within reach was explored, none accepting
  kBoundReached,  // `maxSteps` configurations explored, no verdict
  kCancelled,
  kOutOfMemory,
};

struct PdaRun {
  PdaVerdict verdict = PdaVerdict::kRejected;
  std::vector<PdaConfiguration> computation;  // from the start configuration
  std::size_t moveCount = 0;                  // moves of the accepting computation
  std::vector<std::size_t> moves;             // transition index of each move (one fewer)
  std::uint64_t explored = 0;                 // configurations taken from the queue
  std::uint64_t dropped = 0;                  // left out: their stack needs more input
  std::size_t furthest = 0;                   // the most input symbols any configuration read
  // Accepted, but the computation written out would pass the memory budget:
  // `computation` and `moves` are empty.
  bool computationDropped = false;
};

// Without `keepComputation` an accepting run leaves `computation` and `moves`
// empty: writing out every configuration's stack costs the sum of their
// heights, past the search's own cost when the stack grows with the input.
PdaRun runPda(const PushdownAutomaton& automaton, std::u32string_view chain,
              std::uint64_t maxSteps = kDefaultMaxSteps, const RunControl& control = {},
              bool keepComputation = true);

// "(q, abb, aSb)": the state, the rest of the input and the stack, top
// first, the empty symbol for an empty one.
std::string configurationText(const PushdownAutomaton& automaton, std::u32string_view chain,
                              const PdaConfiguration& configuration);

// The computation as a textbook prints it, one configuration a line, each
// after the first starting with "⊢ " and ending with the move's origin; or,
// when not accepted, the verdict and what was explored.
std::vector<std::string> runLines(const PushdownAutomaton& automaton, std::u32string_view chain,
                                  const PdaRun& run, std::uint64_t maxSteps = kDefaultMaxSteps);

// The verdict in one line: "допускает цепочку, тактов: 7; …", "не допускает …", or
// the bound reached.
std::string verdictLine(const PdaRun& run, std::uint64_t maxSteps);

}  // namespace chaingen
