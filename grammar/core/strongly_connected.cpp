// Tarjan's algorithm; a component is complete, and listed, only after every
// component its edges lead to.
#include "grammar/core/strongly_connected.h"

#include <algorithm>
#include <limits>

namespace chaingen {

// Groups the nodes of a directed graph into strongly connected components in one depth-first walk.
// The frames hold the current path with the next edge to try, while a second stack holds visited
// nodes whose component is still open. Components are numbered as they close, so edges between
// components lead to lower numbers. Every successor must be below the node count.
StronglyConnected stronglyConnected(const std::vector<std::vector<std::uint32_t>>& successors) {
  const std::size_t count = successors.size();
  constexpr std::uint32_t kUnseen = std::numeric_limits<std::uint32_t>::max();
  StronglyConnected result;
  result.component.assign(count, kUnseen);
  result.cyclic.assign(count, false);
  std::vector<std::uint32_t> index(count, kUnseen), low(count, 0);
  std::vector<bool> onStack(count, false);
  std::vector<std::uint32_t> stack;
  struct Frame {
    std::uint32_t node;
    std::size_t edge;
  };
  std::vector<Frame> frames;
  std::uint32_t next = 0;
  for (std::uint32_t root = 0; root < count; ++root) {
    if (index[root] != kUnseen) continue;
    frames.push_back({root, 0});
    index[root] = low[root] = next++;
    stack.push_back(root);
    onStack[root] = true;
    while (!frames.empty()) {
      Frame& frame = frames.back();
      // Copied because pushing a frame below may reallocate the vector and invalidate the
      // reference.
      const std::uint32_t v = frame.node;
      if (frame.edge < successors[v].size()) {
        const std::uint32_t w = successors[v][frame.edge++];
        if (index[w] == kUnseen) {
          index[w] = low[w] = next++;
          stack.push_back(w);
          onStack[w] = true;
          frames.push_back({w, 0});
        } else if (onStack[w]) {
          // Only open nodes may lower the value; an edge into a closed component proves no way
          // back.
          low[v] = std::min(low[v], index[w]);
        }
        continue;
      }
      // No edge from v's subtree reaches an earlier open node, so v and everything above it on the
      // stack form one component. With edges 0→1, 1→0 and 1→2, node 2 closes first as 0, then {1,
      // 0} as 1.
      if (low[v] == index[v]) {
        const auto number = static_cast<std::uint32_t>(result.order.size());
        std::vector<std::uint32_t>& part = result.order.emplace_back();
        std::uint32_t w;
        do {
          w = stack.back();
          stack.pop_back();
          onStack[w] = false;
          result.component[w] = number;
          part.push_back(w);
        } while (w != v);
        bool loop = part.size() > 1;
        // A single node is cyclic only when it is its own successor.
        for (std::uint32_t u : successors[v]) loop = loop || u == v;
        for (std::uint32_t u : part) result.cyclic[u] = loop;
      }
      frames.pop_back();
      if (!frames.empty()) {
        const std::uint32_t parent = frames.back().node;
        low[parent] = std::min(low[parent], low[v]);
      }
    }
  }
  return result;
}

}  // namespace chaingen
