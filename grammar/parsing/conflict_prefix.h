// The prefixes that drive an LR automaton into a state: a shortest path of
// symbols from state 0 (the breadth-first build's own path), and a shortest
// terminal chain that does, spelled out from a path whose symbols each
// derive a shortest chain (a search over the automaton weighted by those
// lengths). For a conflict on a lookahead, the chain after which the parser
// is in the state with that lookahead next, on an input of the language that
// goes on from there, or word that no chain gets there.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "grammar/parsing/lr_automaton.h"
#include "grammar/parsing/shortest_yields.h"

namespace chaingen {

struct StatePrefix {
  std::vector<std::uint32_t> symbols;               // the path's symbols
  std::optional<std::vector<std::uint32_t>> chain;  // terminal indices; none when no chain
                                                    // of the grammar's symbols leads there
};

// What a conflict line says in place of the chain when there is none, before
// the lookahead in «»: "цепочки нет: ни одна цепочка языка не приводит сюда
// со следующим «y»".
inline constexpr std::string_view kNoChainWithLookahead =
    "цепочки нет: ни одна цепочка языка не приводит сюда со следующим ";

// A chain to a state with a lookahead next.
struct LookaheadChain {
  enum class Kind {
    kFound,       // `chain`: after it the state is reached with the lookahead next
    kNone,        // no chain of the language gets there: the lookahead is over-approximated
    kNotSearched  // the search ran out of its budget, or the chain is too long to spell
  };
  Kind kind = Kind::kNotSearched;
  std::vector<std::uint32_t> chain;  // terminal indices
};

class StatePrefixes {
 public:
  StatePrefixes(const ParsingGrammar& pg, const LrAutomaton& automaton);
  ~StatePrefixes();
  StatePrefix of(std::uint32_t state) const;
  // A shortest chain after which the parser, on some input of the language
  // that starts with it and then `column` (end of input included), has
  // `state` on top with `column` next. Found by walking the canonical LR(1)
  // automaton of the rules without unproductive symbols (whose states say
  // which terminals can come next) beside this automaton; built on the
  // first call.
  LookaheadChain withLookahead(std::uint32_t state, std::uint32_t column) const;

 private:
  struct Search;
  Search& search() const;

  const ParsingGrammar& pg_;
  const LrAutomaton& automaton_;
  ShortestYields yields_;
  std::vector<std::uint64_t> dist_;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> via_;  // (previous state, symbol)
  mutable std::unique_ptr<Search> search_;
};

}  // namespace chaingen
