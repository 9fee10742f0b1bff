// Strongly connected components of a directed graph on nodes 0..n-1, given as
// successor lists: Tarjan's algorithm with an explicit stack, so a graph of
// any depth is walked without recursion; the nodes on cycles; and the
// depth-first finishing order of a graph without cycles.
//
//   const Components parts = stronglyConnectedComponents(successors);
//   for (const auto& members : parts.members) ...  // topological order
//   parts.of[node]                                 // its component's index
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

namespace chaingen {

using Successors = std::vector<std::vector<std::uint32_t>>;

struct Components {
  // In topological order: a component comes before every component its edges
  // lead to, so walking them backwards meets what a node uses first.
  std::vector<std::vector<std::uint32_t>> members;
  std::vector<std::uint32_t> of;  // node -> index into `members`
};

inline Components stronglyConnectedComponents(const Successors& successors) {
  constexpr std::uint32_t kUnseen = std::numeric_limits<std::uint32_t>::max();
  const std::size_t count = successors.size();
  std::vector<std::uint32_t> index(count, kUnseen), low(count, 0);
  std::vector<bool> onStack(count, false);
  std::vector<std::uint32_t> stack;
  struct Frame {
    std::uint32_t node;
    std::size_t edge;  // the next successor to visit
  };
  std::vector<Frame> frames;
  Components result;
  std::uint32_t next = 0;
  const auto enter = [&](std::uint32_t node) {
    index[node] = low[node] = next++;
    stack.push_back(node);
    onStack[node] = true;
    frames.push_back({node, 0});
  };
  for (std::uint32_t root = 0; root < count; ++root) {
    if (index[root] != kUnseen) continue;
    enter(root);
    while (!frames.empty()) {
      Frame& frame = frames.back();
      const std::uint32_t v = frame.node;
      if (frame.edge < successors[v].size()) {
        const std::uint32_t w = successors[v][frame.edge++];
        if (index[w] == kUnseen) {
          enter(w);
        } else if (onStack[w]) {
          low[v] = std::min(low[v], index[w]);
        }
        continue;
      }
      frames.pop_back();
      if (!frames.empty()) {
        const std::uint32_t parent = frames.back().node;
        low[parent] = std::min(low[parent], low[v]);
      }
      if (low[v] != index[v]) continue;
      auto& component = result.members.emplace_back();
      std::uint32_t w = 0;
      do {
        w = stack.back();
        stack.pop_back();
        onStack[w] = false;
        component.push_back(w);
      } while (w != v);
    }
  }
  // Tarjan's algorithm closes sinks first.
  std::reverse(result.members.begin(), result.members.end());
  result.of.assign(count, 0);
  for (std::uint32_t c = 0; c < result.members.size(); ++c) {
    for (const std::uint32_t node : result.members[c]) result.of[node] = c;
  }
  return result;
}

// The nodes that lie on a cycle: in a component of two or more, or with a
// loop.
inline std::vector<bool> nodesOnCycles(const Successors& successors) {
  const Components parts = stronglyConnectedComponents(successors);
  std::vector<bool> cyclic(successors.size(), false);
  for (std::uint32_t node = 0; node < successors.size(); ++node) {
    cyclic[node] =
        parts.members[parts.of[node]].size() > 1 ||
        std::find(successors[node].begin(), successors[node].end(), node) != successors[node].end();
  }
  return cyclic;
}

// The nodes in the order a depth-first search finishes them (each after
// every node its edges lead to), roots and edges taken in order, without
// recursion; nothing when some edge closes a cycle.
inline std::optional<std::vector<std::uint32_t>> finishingOrder(const Successors& successors) {
  const std::size_t count = successors.size();
  enum : char { kNew, kOnPath, kDone };
  std::vector<char> colour(count, kNew);
  std::vector<std::uint32_t> order;
  std::vector<std::pair<std::uint32_t, std::size_t>> path;  // node, its next edge
  for (std::uint32_t root = 0; root < count; ++root) {
    if (colour[root] != kNew) continue;
    path.assign(1, {root, 0});
    colour[root] = kOnPath;
    while (!path.empty()) {
      auto& [node, next] = path.back();
      if (next == successors[node].size()) {
        colour[node] = kDone;
        order.push_back(node);
        path.pop_back();
        continue;
      }
      const std::uint32_t to = successors[node][next++];
      if (colour[to] == kOnPath) return std::nullopt;
      if (colour[to] == kNew) {
        colour[to] = kOnPath;
        path.emplace_back(to, 0);
      }
    }
  }
  return order;
}

}  // namespace chaingen
