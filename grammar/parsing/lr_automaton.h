// LR automata of the augmented grammar: the canonical LR(0) collection
// (lr0_automaton.cpp) and the canonical LR(1) collection (lr1_automaton.cpp),
// both made by one breadth-first construction (item_sets.cpp).
//
// States are numbered in the order a breadth-first build meets them from
// state 0: a state's successors are taken in the order their symbols first
// appear after a dot in its items (kernel items, then the closure's rules by
// the order their nonterminals are reached), as a textbook numbers them. No
// state shifts end of input: accepting is the action of S′ → S· on end of
// input, in the state that state 0 reaches on S.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "grammar/core/run_control.h"
#include "grammar/core/terminal_set.h"
#include "grammar/parsing/first_follow.h"
#include "grammar/parsing/parsing_grammar.h"

namespace chaingen {

struct LrState {
  std::vector<std::uint32_t> kernel;    // items, increasing
  std::vector<TerminalSet> lookaheads;  // LR(1) only: one set per kernel item
  // (symbol, state), by symbol.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> transitions;
  std::vector<std::uint32_t> reduceRules;     // rules with the dot at the end, increasing
  std::vector<TerminalSet> reduceLookaheads;  // LR(1) only: one set per reduce rule
  std::uint32_t symbol = kNoSymbol;           // the symbol every transition into it reads
  std::uint32_t parent = kNoSymbol;           // the state the breadth-first build came from
};

struct LrAutomaton {
  RunStatus status = RunStatus::kOk;  // kCancelled or kOutOfMemory: `states` is incomplete
  bool canonical = false;             // LR(1): lookaheads on the items
  bool liveItems = false;             // only the items LR(1) has with a lookahead
  std::vector<LrState> states;

  // The state `state` goes to on `symbol`, or kNoSymbol.
  std::uint32_t target(std::uint32_t state, std::uint32_t symbol) const;
};

// One item of a state's closure, with its lookaheads for LR(1).
struct ClosureItem {
  std::uint32_t item = 0;
  TerminalSet lookahead;  // empty for LR(0)
};

LrAutomaton lr0Automaton(const ParsingGrammar& pg, const FirstFollow& ff,
                         const RunControl& control = {});
LrAutomaton lr1Automaton(const ParsingGrammar& pg, const FirstFollow& ff,
                         const RunControl& control = {});
// The LR(0) collection of the items that canonical LR(1) has with some
// lookahead: its states are the cores of the LR(1) states, so the LALR(1)
// lookaheads computed on it are the merge of those states. It differs from
// `lr0Automaton` only where a nonterminal stands before a symbol that
// derives no form starting with a terminal.
LrAutomaton liveLr0Automaton(const ParsingGrammar& pg, const FirstFollow& ff,
                             const RunControl& control = {});

// Every item of a state: its kernel, then the closure's items in the order
// they are added.
std::vector<ClosureItem> closureItems(const ParsingGrammar& pg, const FirstFollow& ff,
                                      const LrAutomaton& automaton, std::uint32_t state);

namespace item_sets {
class Builder;
}

// The same for many states of one automaton, preparing the closure's tables
// once instead of once per state.
class ClosureReader {
 public:
  ClosureReader(const ParsingGrammar& pg, const FirstFollow& ff, const LrAutomaton& automaton);
  ~ClosureReader();
  std::vector<ClosureItem> of(std::uint32_t state);

 private:
  const LrAutomaton& automaton_;
  std::unique_ptr<item_sets::Builder> builder_;
};

}  // namespace chaingen
