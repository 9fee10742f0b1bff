// DeRemer and Pennello's digraph algorithm: given a relation R and a set F(x)
// for every node, makes each set F(x) ∪ ⋃ { F(y) | x R+ y } in one pass over
// the relation, giving every node of a strongly connected component the same
// set. Walks with an explicit stack, not by recursion, so a long chain of
// the relation costs no call depth.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

#include "grammar/parsing/terminal_set.h"

namespace chaingen {

inline void digraph(const std::vector<std::vector<std::uint32_t>>& relation,
                    std::vector<TerminalSet>& sets) {
  constexpr std::uint32_t kDone = std::numeric_limits<std::uint32_t>::max();
  const auto n = static_cast<std::uint32_t>(relation.size());
  std::vector<std::uint32_t> depth(n, 0);  // 0 unvisited, kDone finished, else stack depth
  std::vector<std::uint32_t> stack;
  struct Frame {
    std::uint32_t node;
    std::uint32_t next;   // the next edge to follow
    std::uint32_t entry;  // the node's depth when it was pushed
  };
  std::vector<Frame> calls;
  auto enter = [&](std::uint32_t x) {
    stack.push_back(x);
    depth[x] = static_cast<std::uint32_t>(stack.size());
    calls.push_back(Frame{x, 0, depth[x]});
  };
  for (std::uint32_t root = 0; root < n; ++root) {
    if (depth[root] != 0) continue;
    enter(root);
    while (!calls.empty()) {
      Frame& frame = calls.back();
      const std::uint32_t x = frame.node;
      if (frame.next < relation[x].size()) {
        const std::uint32_t y = relation[x][frame.next++];
        if (depth[y] == 0) {
          enter(y);
          continue;
        }
        depth[x] = std::min(depth[x], depth[y]);
        if (x != y) sets[x].unite(sets[y]);
        continue;
      }
      // Every edge of x is followed; x closes its component when it is the root.
      if (depth[x] == frame.entry) {
        for (;;) {
          const std::uint32_t top = stack.back();
          stack.pop_back();
          depth[top] = kDone;
          if (top == x) break;
          sets[top] = sets[x];
        }
      }
      calls.pop_back();
      if (!calls.empty()) {
        const std::uint32_t parent = calls.back().node;
        depth[parent] = std::min(depth[parent], depth[x]);
        sets[parent].unite(sets[x]);
      }
    }
  }
}

}  // namespace chaingen
