// The shortest terminal chain each nonterminal derives, and the rule that
// starts it, so that any string of productive symbols can be spelled out as
// one of its shortest terminal chains. Used for the chains that lead a parser
// into a conflict.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "grammar/parsing/parsing_grammar.h"

namespace chaingen {

inline constexpr std::uint64_t kNoYield = ~std::uint64_t{0};

struct ShortestYields {
  std::vector<std::uint64_t> length;  // by nonterminal; kNoYield when unproductive
  std::vector<std::uint32_t> rule;    // by nonterminal: the rule of a shortest chain

  // Terminal chain length of a symbol; kNoYield when it derives none.
  std::uint64_t of(const ParsingGrammar& pg, std::uint32_t symbol) const {
    return pg.isTerminal(symbol) ? 1 : length[pg.nonterminalOf(symbol)];
  }
  // Appends a shortest terminal chain of `symbols` (all productive) as
  // terminal indices. Walks with a stack of its own, not by recursion.
  void spell(const ParsingGrammar& pg, std::span<const std::uint32_t> symbols,
             std::vector<std::uint32_t>& out) const;
};

ShortestYields shortestYields(const ParsingGrammar& pg);

}  // namespace chaingen
