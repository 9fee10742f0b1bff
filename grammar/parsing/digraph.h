// DeRemer and Pennello's digraph step: given a relation R and a set F(x) for
// every node, makes each set F(x) ∪ ⋃ { F(y) | x R+ y }. The relation's
// strongly connected components (grammar/core/graph.h) are taken from the
// sinks up, so each component's set is made once, from its members' own
// sets and the finished sets of the components it reaches, and shared by
// all its members. No recursion: a long chain of the relation costs no
// call depth.
#pragma once

#include <cstdint>
#include <vector>

#include "grammar/core/graph.h"
#include "grammar/core/terminal_set.h"

namespace chaingen {

inline void digraph(const Successors& relation, std::vector<TerminalSet>& sets) {
  const Components parts = stronglyConnectedComponents(relation);
  for (std::size_t c = parts.members.size(); c-- > 0;) {
    const std::vector<std::uint32_t>& members = parts.members[c];
    TerminalSet& total = sets[members.front()];
    for (const std::uint32_t x : members) {
      if (x != members.front()) total.unite(sets[x]);
      for (const std::uint32_t y : relation[x]) {
        if (parts.of[y] != c) total.unite(sets[y]);
      }
    }
    for (const std::uint32_t x : members) {
      if (x != members.front()) sets[x] = total;
    }
  }
}

}  // namespace chaingen
