// The prefixes that drive an LR automaton into a state: a shortest path of
// symbols from state 0 (the breadth-first build's own path), and a shortest
// terminal chain that does, spelled out from a path whose symbols each
// derive a shortest chain (a search over the automaton weighted by those
// lengths).
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "grammar/parsing/lr_automaton.h"
#include "grammar/parsing/shortest_yields.h"

namespace chaingen {

struct StatePrefix {
  std::vector<std::uint32_t> symbols;               // the path's symbols
  std::optional<std::vector<std::uint32_t>> chain;  // terminal indices; none when no chain
                                                    // of the grammar's symbols leads there
};

class StatePrefixes {
 public:
  StatePrefixes(const ParsingGrammar& pg, const LrAutomaton& automaton);
  StatePrefix of(std::uint32_t state) const;

 private:
  const ParsingGrammar& pg_;
  const LrAutomaton& automaton_;
  ShortestYields yields_;
  std::vector<std::uint64_t> dist_;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> via_;  // (previous state, symbol)
};

}  // namespace chaingen
