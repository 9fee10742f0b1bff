// Strongly connected components of a small graph given by successor lists
// (Tarjan's algorithm with an explicit stack, so a long chain of nodes needs
// no deep recursion).
#pragma once

#include <cstdint>
#include <vector>

namespace chaingen {

struct StronglyConnected {
  std::vector<std::uint32_t> component;           // by node: its component's number
  std::vector<bool> cyclic;                       // by node: its component has a cycle
  std::vector<std::vector<std::uint32_t>> order;  // the components, each after those it reaches
};

StronglyConnected stronglyConnected(const std::vector<std::vector<std::uint32_t>>& successors);

}  // namespace chaingen
