// Stacks of a pushdown automaton's search as shared nodes: a node is its top
// symbol (index in the stack alphabet) over the node below, hash-consed so
// that equal stacks are the same node and a configuration holds one number.
// Each node knows the input its stack needs to be popped (pda_pop_costs.h).
// Node 0 is the empty stack.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "grammar/automata/pda.h"
#include "grammar/automata/pda_pop_costs.h"
#include "grammar/core/run_control.h"
#include "grammar/core/saturating.h"

namespace chaingen {

class PdaStacks {
 public:
  static constexpr std::uint32_t kNone = UINT32_MAX;
  // Bytes a node holds, with its hash entry.
  static constexpr std::uint64_t kNodeBytes = 64;

  struct Node {
    std::uint32_t symbol = kNone;
    std::uint32_t below = kNone;
    std::uint64_t cost = 0;  // input needed to pop all of it
  };

  PdaStacks(const PushdownAutomaton& automaton, MemoryBudget& budget)
      : automaton_(automaton), budget_(budget), costs_(popCosts(automaton)) {
    nodes_.push_back({});
  }

  const Node& operator[](std::uint32_t id) const { return nodes_[id]; }

  std::uint32_t push(std::uint32_t below, char32_t symbol) {
    const auto index = static_cast<std::uint32_t>(automaton_.stackAlphabet.find(symbol));
    const auto [at, added] = ids_.try_emplace(std::uint64_t{index} << 32 | below,
                                              static_cast<std::uint32_t>(nodes_.size()));
    if (added) {
      budget_.charge(kNodeBytes);
      nodes_.push_back({index, below, addSaturating(nodes_[below].cost, costs_[index])});
    }
    return at->second;
  }

  // `push` read as a move pushes it: its first symbol on top.
  std::uint32_t pushAll(std::uint32_t below, std::u32string_view symbols) {
    for (std::size_t i = symbols.size(); i-- > 0;) below = push(below, symbols[i]);
    return below;
  }

  // The stack's symbols, top first.
  std::u32string symbols(std::uint32_t id) const {
    std::u32string out;
    for (; id != 0; id = nodes_[id].below) out += automaton_.stackAlphabet[nodes_[id].symbol];
    return out;
  }

 private:
  const PushdownAutomaton& automaton_;
  MemoryBudget& budget_;
  std::vector<std::uint64_t> costs_;
  std::vector<Node> nodes_;
  std::unordered_map<std::uint64_t, std::uint32_t> ids_;
};

}  // namespace chaingen
