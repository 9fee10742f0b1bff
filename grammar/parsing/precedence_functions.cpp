// Precedence functions by longest paths over the graph of f and g nodes.
#include "grammar/parsing/precedence_functions.h"

#include <algorithm>
#include <numeric>

namespace chaingen {
namespace {

// The nodes made one by ≐: a union–find over f_0 … f_{n-1}, g_0 … g_{n-1}.
class Groups {
 public:
  explicit Groups(std::size_t nodes) : parent_(nodes) {
    std::iota(parent_.begin(), parent_.end(), std::uint32_t{0});
  }
  // Returns the root of the node's group. Each step points the node at its grandparent before
  // moving there, which shortens later lookups; that rewriting is why a lookup is not const.
  std::uint32_t of(std::uint32_t node) {
    while (parent_[node] != node) node = parent_[node] = parent_[parent_[node]];
    return node;
  }
  void unite(std::uint32_t a, std::uint32_t b) { parent_[of(a)] = of(b); }

 private:
  std::vector<std::uint32_t> parent_;
};

struct Edge {
  std::uint32_t to;
  PrecedenceStepOfCycle cause;
};

// A cycle among the groups left when no group without successors remains:
// each has an edge to another one left, so a walk along them comes round.
std::vector<PrecedenceStepOfCycle> findCycle(const std::vector<std::vector<Edge>>& edges,
                                             const std::vector<bool>& left) {
  std::uint32_t at = 0;
  while (!left[at]) ++at;
  // 0xFFFFFFFF marks a group not yet visited; otherwise the entry is the index in `walk` of the
  // step that leaves the group.
  std::vector<std::uint32_t> seenAt(edges.size(), 0xFFFFFFFFu);
  std::vector<PrecedenceStepOfCycle> walk;
  while (seenAt[at] == 0xFFFFFFFFu) {
    seenAt[at] = static_cast<std::uint32_t>(walk.size());
    // The search always finds an edge: a group still left has a nonzero outDegree, and by then
    // that counts just its edges to groups not yet removed.
    const auto next = std::find_if(edges[at].begin(), edges[at].end(),
                                   [&left](const Edge& e) { return left[e.to]; });
    walk.push_back(next->cause);
    at = next->to;
  }
  // Drops the lead-in before the first repeated group. For a walk 0 → 3 → 5 → 3, seenAt[3] is 1,
  // so the steps 3 → 5 and 5 → 3 remain.
  return {walk.begin() + seenAt[at], walk.end()};
}

}  // namespace

PrecedenceFunctions precedenceFunctions(const PrecedenceMatrix& matrix) {
  PrecedenceFunctions out;
  const std::uint32_t n = matrix.size();
  Groups groups(2 * std::size_t{n});
  // All unions come before the first edge, because edges hold group roots and a later union could
  // leave them naming a node that is no longer one.
  for (std::uint32_t x = 0; x < n; ++x) {
    for (std::uint32_t y = 0; y < n; ++y) {
      if (matrix.has(x, y, Relation::kEqual)) groups.unite(x, n + y);
    }
  }
  std::vector<std::vector<Edge>> edges(2 * std::size_t{n});
  std::vector<std::vector<std::uint32_t>> from(2 * std::size_t{n});
  std::vector<std::uint32_t> outDegree(2 * std::size_t{n}, 0);
  for (std::uint32_t x = 0; x < n; ++x) {
    for (std::uint32_t y = 0; y < n; ++y) {
      // A cell with both relations gives edges both ways, and one whose f and g nodes are already
      // joined gives an edge from a group to itself; either keeps outDegree above zero and ends as
      // a cycle.
      for (const Relation r : {Relation::kGreater, Relation::kLess}) {
        if (!matrix.has(x, y, r)) continue;
        const std::uint32_t fx = groups.of(x), gy = groups.of(n + y);
        const std::uint32_t a = r == Relation::kGreater ? fx : gy;
        const std::uint32_t b = r == Relation::kGreater ? gy : fx;
        edges[a].push_back(Edge{b, PrecedenceStepOfCycle{x, y, r}});
        from[b].push_back(a);
        ++outDegree[a];
      }
    }
  }
  // Longest paths to a node without successors, those first.
  std::vector<std::int64_t> value(2 * std::size_t{n}, 0);
  std::vector<bool> left(2 * std::size_t{n}, false);
  std::vector<std::uint32_t> ready;
  for (std::uint32_t v = 0; v < 2 * n; ++v) {
    if (groups.of(v) != v) continue;
    left[v] = true;
    if (outDegree[v] == 0) ready.push_back(v);
  }
  while (!ready.empty()) {
    const std::uint32_t v = ready.back();
    ready.pop_back();
    left[v] = false;
    for (const std::uint32_t u : from[v]) {
      // Once the last successor of u is handled, its value is one more than the greatest among
      // them: successors at 0 and 2 give 3.
      value[u] = std::max(value[u], value[v] + 1);
      if (--outDegree[u] == 0) ready.push_back(u);
    }
  }
  if (std::find(left.begin(), left.end(), true) != left.end()) {
    out.cycle = findCycle(edges, left);
    return out;
  }
  out.exist = true;
  for (std::uint32_t x = 0; x < n; ++x) {
    out.f.push_back(value[groups.of(x)]);
    out.g.push_back(value[groups.of(n + x)]);
  }
  return out;
}

std::string cycleText(const PrecedenceMatrix& matrix, const PrecedenceFunctions& functions) {
  std::string out, at;
  for (const PrecedenceStepOfCycle& step : functions.cycle) {
    const std::string f = "f(" + matrix.name(step.row) + ")";
    const std::string g = "g(" + matrix.name(step.column) + ")";
    const bool greater = step.relation == Relation::kGreater;
    const std::string& from = greater ? f : g;
    if (out.empty()) {
      out = from;
    } else if (at != from) {
      out += " = " + from;  // made one by ≐
    }
    at = greater ? g : f;
    out += " > " + at;
  }
  const std::string first = out.substr(0, out.find(' '));
  // The last node and the first may be different members of one group: a single step f(a) > g(b)
  // with g(b) joined to f(a) reads "f(a) > g(b) = f(a)".
  if (!out.empty() && at != first) out += " = " + first;
  return out;
}

}  // namespace chaingen
