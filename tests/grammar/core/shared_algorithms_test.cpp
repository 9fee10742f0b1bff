// The small shared algorithms: strongly connected components, saturating
// arithmetic, and the run's stop and budget checks.
#include <gtest/gtest.h>

#include <algorithm>

#include "grammar/core/graph.h"
#include "grammar/core/run_control.h"
#include "grammar/core/saturating.h"

namespace chaingen {
namespace {

// Checks the shared algorithms on inputs small enough to work out by hand, plus one graph of a
// million nodes. The graph tests give successor lists to the component, cycle and finishing-order
// functions and compare the answers with tables. The arithmetic tests step just below, onto and
// past a cap. The run-control test expects a raised stop flag and an overdrawn budget to end in
// RunStopped, each with its own status.
struct ComponentCase {
  const char* name;
  Successors graph;
  std::vector<std::vector<std::uint32_t>> components;  // members sorted, in topological order
  std::vector<bool> onCycle;
};

TEST(GraphTest, ComponentsInTopologicalOrder) {
  const ComponentCase cases[] = {
      {"empty graph", {}, {}, {}},
      {"lone node", {{}}, {{0}}, {false}},
      {"loop", {{0}}, {{0}}, {true}},
      {"chain", {{1}, {2}, {}}, {{0}, {1}, {2}}, {false, false, false}},
      {"chain written backwards", {{}, {0}, {1}}, {{2}, {1}, {0}}, {false, false, false}},
      {"cycle then tail", {{1}, {0, 2}, {}}, {{0, 1}, {2}}, {true, true, false}},
      {"two cycles joined", {{1}, {0, 2}, {3}, {2}}, {{0, 1}, {2, 3}}, {true, true, true, true}},
  };
  for (const ComponentCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Components parts = stronglyConnectedComponents(c.graph);
    std::vector<std::vector<std::uint32_t>> members = parts.members;
    // The order of nodes inside a component is left open, so it is sorted away; the order of the
    // components themselves is compared as returned.
    for (auto& m : members) std::sort(m.begin(), m.end());
    EXPECT_EQ(members, c.components);
    for (std::uint32_t node = 0; node < c.graph.size(); ++node) {
      // The two views must agree: the component that `of` names for a node has to list that node
      // among its members.
      const auto& own = parts.members[parts.of[node]];
      EXPECT_NE(std::find(own.begin(), own.end(), node), own.end());
      // An edge may stay inside its component or lead to a later one, never to an earlier one;
      // this is what topological order means here.
      for (const std::uint32_t to : c.graph[node]) EXPECT_LE(parts.of[node], parts.of[to]);
    }
    // A component of one node is on a cycle only if the node leads to itself: "lone node" gives
    // false, "loop" gives true.
    EXPECT_EQ(nodesOnCycles(c.graph), c.onCycle);
  }
}

TEST(GraphTest, DeepChainNeedsNoRecursion) {
  constexpr std::uint32_t kNodes = 1'000'000;
  Successors chain(kNodes);
  for (std::uint32_t node = 0; node + 1 < kNodes; ++node) chain[node].push_back(node + 1);
  chain.back().push_back(0);  // one cycle through every node
  const Components parts = stronglyConnectedComponents(chain);
  // An assertion that stops the test, because members[0] is read next.
  ASSERT_EQ(parts.members.size(), 1u);
  EXPECT_EQ(parts.members[0].size(), kNodes);
}

// Each node after every node it leads to, in the order of a depth-first
// search; a cycle gives nothing.
TEST(GraphTest, FinishingOrderOrNothingOnACycle) {
  // From 0 the search goes to 1 and then 2; 2 leads nowhere and finishes first, then 1, then 0.
  EXPECT_EQ(finishingOrder({{1, 2}, {2}, {}}), (std::vector<std::uint32_t>{2, 1, 0}));
  EXPECT_EQ(finishingOrder({{}, {0}, {1}}), (std::vector<std::uint32_t>{0, 1, 2}));
  EXPECT_EQ(finishingOrder({{1}, {2}, {0}}), std::nullopt);
  EXPECT_EQ(finishingOrder({{0}}), std::nullopt);
}

TEST(SaturatingTest, StopsAtTheCap) {
  constexpr std::uint64_t kMax = kSaturated;
  EXPECT_EQ(addSaturating<std::uint64_t>(2, 3), 5u);
  EXPECT_EQ(addSaturating<std::uint64_t>(kMax - 1, 1), kMax);
  // One past the cap must stay at the cap and not wrap round to a small number.
  EXPECT_EQ(addSaturating<std::uint64_t>(kMax - 1, 2), kMax);
  EXPECT_EQ(addSaturating<std::uint64_t>(kMax, kMax), kMax);
  EXPECT_EQ(mulSaturating<std::uint64_t>(0, kMax), 0u);
  EXPECT_EQ(mulSaturating<std::uint64_t>(kMax, 0), 0u);
  EXPECT_EQ(mulSaturating<std::uint64_t>(1u << 31, 1u << 31), std::uint64_t{1} << 62);
  // 2^32 times 2^32 is 2^64, which wraps to 0 in 64 bits, so the overflow cannot be seen from the
  // product alone. The line above, with 2^62, still fits and must be exact.
  EXPECT_EQ(mulSaturating<std::uint64_t>(std::uint64_t{1} << 32, std::uint64_t{1} << 32), kMax);
  // A caller's own cap, far below the type's limit: half of it times 3 is cut to the cap, a
  // quarter times 3 is kept.
  constexpr std::int64_t kCap = std::int64_t{1} << 61;
  EXPECT_EQ(addSaturating<std::int64_t>(kCap - 5, 5, kCap), kCap);
  EXPECT_EQ(addSaturating<std::int64_t>(kCap - 5, 4, kCap), kCap - 1);
  EXPECT_EQ(addSaturating<std::int64_t>(kCap, kCap, kCap), kCap);
  EXPECT_EQ(mulSaturating<std::int64_t>(kCap / 2, 3, kCap), kCap);
  EXPECT_EQ(mulSaturating<std::int64_t>(kCap / 4, 3, kCap), kCap / 4 * 3);
}

TEST(RunControlTest, StopAndBudgetEndWithTheirStatus) {
  std::atomic<bool> stop{false};
  // A null pointer means that there is no stop flag, so nothing can be cancelled.
  EXPECT_NO_THROW(checkStop(nullptr));
  EXPECT_NO_THROW(checkStop(&stop));
  stop = true;
  try {
    checkStop(&stop);
    ADD_FAILURE() << "no throw";
  } catch (const RunStopped& stopped) {
    EXPECT_EQ(stopped.status, RunStatus::kCancelled);
  }
  MemoryBudget budget(100);
  budget.charge(60);
  budget.refund(20);
  EXPECT_EQ(budget.used(), 40u);
  // Refunding 1000 with 40 in use ends at 0, not below it.
  budget.refund(1000);
  EXPECT_EQ(budget.used(), 0u);
  // Using exactly the limit of 100 is allowed; the single unit charged next is what throws.
  budget.charge(100);
  try {
    budget.charge(1);
    ADD_FAILURE() << "no throw";
  } catch (const RunStopped& stopped) {
    EXPECT_EQ(stopped.status, RunStatus::kOutOfMemory);
  }
}

}  // namespace
}  // namespace chaingen
