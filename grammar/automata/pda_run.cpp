// The breadth-first run of a pushdown automaton (pda_run.h).
#include "grammar/automata/pda_run.h"

#include <algorithm>
#include <chrono>
#include <unordered_map>

#include "grammar/automata/pda_stacks.h"
#include "grammar/core/text.h"

namespace chaingen {
namespace {

// Searches an automaton's configurations breadth first and turns the outcome into text. The vector
// nodes_ is both queue and search tree: add appends new configurations, run walks them by index,
// and expand adds the successors of one. Parent links then let finish recover the computation
// without a second search. A stop or an exhausted budget is thrown from deep inside the search and
// becomes a verdict in run. The text functions need the same automaton and chain that produced the
// run.
constexpr std::uint32_t kNone = PdaStacks::kNone;

// The fields are indices: into the states, the chain, stacks_, nodes_ and the transitions, in that
// order.
struct Node {
  std::uint32_t state;
  std::uint32_t position;
  std::uint32_t stack;
  std::uint32_t parent;      // kNone for the start
  std::uint32_t transition;  // the move that made it
};

struct ConfigurationKey {
  std::uint32_t state, position, stack;
  friend bool operator==(const ConfigurationKey&, const ConfigurationKey&) = default;
};
struct ConfigurationHash {
  std::size_t operator()(const ConfigurationKey& k) const {
    // State and position fill the two halves of one word. The final shift brings well-mixed high
    // bits down to where a hash table is likely to look; equality on all three fields settles
    // collisions.
    std::uint64_t h = (std::uint64_t{k.state} << 32 | k.position) * 0x9E3779B97F4A7C15ull;
    return static_cast<std::size_t>((h ^ k.stack) * 0xC2B2AE3D27D4EB4Full >> 16);
  }
};

class Search {
 public:
  // The automaton and the control are held by reference and the chain as a view, so they must
  // outlive the search. The budget is declared before stacks_, which keeps a reference to it.
  Search(const PushdownAutomaton& a, std::u32string_view chain, const RunControl& control)
      : a_(a),
        chain_(chain),
        control_(control),
        budget_(memoryLimitOf(control)),
        stacks_(a, budget_),
        movesOf_(a.movesByStateAndTop()) {}

  PdaRun run(std::uint64_t maxSteps, bool keepComputation);

 private:
  // Adds the configuration unless met before or dropped; true when it accepts.
  bool add(std::uint32_t state, std::uint32_t position, std::uint32_t stack, std::uint32_t parent,
           std::uint32_t transition, PdaRun& run);
  void expand(std::uint32_t at, PdaRun& run, bool& accepted);
  void finish(std::uint32_t last, PdaRun& run);
  void tick(std::uint64_t explored);

  const PushdownAutomaton& a_;
  std::u32string_view chain_;
  const RunControl& control_;
  MemoryBudget budget_;
  PdaStacks stacks_;
  std::vector<std::vector<std::uint32_t>> movesOf_;  // by state and popped symbol
  std::vector<Node> nodes_;
  std::unordered_map<ConfigurationKey, std::uint32_t, ConfigurationHash> seen_;
  std::chrono::steady_clock::time_point lastProgress_ = std::chrono::steady_clock::now();
};

bool Search::add(std::uint32_t state, std::uint32_t position, std::uint32_t stack,
                 std::uint32_t parent, std::uint32_t transition, PdaRun& run) {
  const bool emptyStack = a_.acceptance == PdaAcceptance::kEmptyStack;
  // Position never exceeds the chain's length, so the subtraction cannot wrap. On aabb at position
  // 3 one symbol is left, and a stack of cost 2 is dropped. Dropped configurations are not entered
  // in seen_, so one reached twice counts twice.
  if (emptyStack && stacks_[stack].cost > chain_.size() - position) {
    ++run.dropped;
    return false;
  }
  // The stored value is the index the node is about to get, so the push below must follow before
  // anything else is added.
  if (!seen_.try_emplace({state, position, stack}, static_cast<std::uint32_t>(nodes_.size()))
           .second) {
    return false;
  }
  budget_.charge(PdaStacks::kNodeBytes);
  nodes_.push_back({state, position, stack, parent, transition});
  run.furthest = std::max<std::size_t>(run.furthest, position);
  // Both kinds of acceptance require the whole chain to be read; a final state or an empty stack
  // before that is an ordinary configuration.
  if (position != chain_.size()) return false;
  return emptyStack ? stack == 0 : a_.isFinal(state);
}

void Search::expand(std::uint32_t at, PdaRun& run, bool& accepted) {
  // Copied, not referenced: add may reallocate nodes_, and pushAll may do the same to the stack
  // nodes, hence the copy of the top as well.
  const Node node = nodes_[at];
  // Every move pops a symbol, so an empty stack has no successors.
  if (node.stack == 0) return;
  const PdaStacks::Node top = stacks_[node.stack];
  // Moves lie in rows by state, one cell per stack symbol: with 3 stack symbols, state 2 and
  // symbol 1 give cell 7.
  for (std::uint32_t move : movesOf_[node.state * a_.stackAlphabet.size() + top.symbol]) {
    const PdaTransition& t = a_.transitions[move];
    std::uint32_t position = node.position;
    if (t.input) {
      if (position == chain_.size() || chain_[position] != *t.input) continue;
      ++position;
    }
    // Pushing onto top.below is what pops the old top; the old stack's nodes stay intact for other
    // configurations that share them. Returning at once leaves the accepting node last in nodes_,
    // which run relies on.
    if (add(t.to, position, stacks_.pushAll(top.below, t.push), at, move, run)) {
      accepted = true;
      return;
    }
  }
}

// Throws when a stop was requested. Progress is reported at most once per 100 ms, however often
// this is called.
void Search::tick(std::uint64_t explored) {
  checkStop(control_.stop);
  const auto now = std::chrono::steady_clock::now();
  if (control_.progress && now - lastProgress_ > std::chrono::milliseconds(100)) {
    lastProgress_ = now;
    control_.progress(explored);
  }
}

void Search::finish(std::uint32_t last, PdaRun& run) {
  std::vector<std::uint32_t> path;
  for (std::uint32_t at = last; at != kNone; at = nodes_[at].parent) path.push_back(at);
  // Every configuration's stack written out costs the sum of their heights,
  // quadratic when the stack grows with the input; each is charged, with
  // room for its text, and a computation past the budget is left out while
  // the verdict stands.
  try {
    // The path was gathered from the end to the start, so it is walked backwards to list the start
    // first.
    for (std::size_t i = path.size(); i-- > 0;) {
      const Node& node = nodes_[path[i]];
      std::u32string stack = stacks_.symbols(node.stack);
      budget_.charge(sizeof(PdaConfiguration) + 2 * sizeof(char32_t) * (stack.size() + 8));
      run.computation.push_back({node.state, node.position, std::move(stack)});
      // The start has no move behind it, so moves[i - 1] leads to computation[i].
      if (node.parent != kNone) run.moves.push_back(node.transition);
    }
  } catch (const OutOfBudget&) {
    // Whatever was written so far is thrown away, so a caller sees a whole computation or none.
    run.computation = {};
    run.moves = {};
    run.computationDropped = true;
  }
}

PdaRun Search::run(std::uint64_t maxSteps, bool keepComputation) {
  PdaRun run;
  try {
    const std::uint32_t start = stacks_.push(0, a_.stackStart);
    // If the start itself is dropped, nodes_ stays empty, the loop is skipped and the default
    // verdict, rejected, stands with nothing explored.
    bool accepted = add(a_.start, 0, start, kNone, kNone, run);
    std::size_t head = 0;
    while (!accepted && head < nodes_.size()) {
      // Tested before a configuration is taken, so exactly maxSteps are explored; with 0 the
      // answer is the bound unless the start already accepts.
      if (run.explored == maxSteps) {
        run.verdict = PdaVerdict::kBoundReached;
        return run;
      }
      // Runs at 0, 1024, 2048 and so on, keeping the clock and the stop flag out of most steps.
      if ((run.explored & 1023) == 0) tick(run.explored);
      ++run.explored;
      expand(static_cast<std::uint32_t>(head++), run, accepted);
    }
    if (!accepted) return run;
    run.verdict = PdaVerdict::kAccepted;
    const auto last = static_cast<std::uint32_t>(nodes_.size() - 1);
    // Counted along the parent links, so the number is known even when the computation is not kept
    // or does not fit.
    for (std::uint32_t at = last; nodes_[at].parent != kNone; at = nodes_[at].parent)
      ++run.moveCount;
    if (keepComputation) finish(last, run);
  } catch (const RunStopped& stopped) {
    // Any stop other than a cancellation is reported as running out of memory.
    run.verdict =
        stopped.status == RunStatus::kCancelled ? PdaVerdict::kCancelled : PdaVerdict::kOutOfMemory;
  }
  return run;
}

std::string countText(std::uint64_t n) { return std::to_string(n); }

}  // namespace

PdaRun runPda(const PushdownAutomaton& automaton, std::u32string_view chain, std::uint64_t maxSteps,
              const RunControl& control, bool keepComputation) {
  return Search(automaton, chain, control).run(maxSteps, keepComputation);
}

std::string configurationText(const PushdownAutomaton& a, std::u32string_view chain,
                              const PdaConfiguration& c) {
  return "(" + a.states[c.state] + ", " + a.symbolsText(chain.substr(c.position)) + ", " +
         a.symbolsText(c.stack) + ")";
}

std::string verdictLine(const PdaRun& run, std::uint64_t maxSteps) {
  const std::string explored = "исследовано конфигураций: " + countText(run.explored) +
                               ", отброшено по длине вывода магазина: " + countText(run.dropped);
  switch (run.verdict) {
    case PdaVerdict::kAccepted:
      return "Автомат допускает цепочку, тактов: " + countText(run.moveCount) + "; " + explored +
             (run.computationDropped ? "; вычисление не выписано: оно не помещается в память" : "");
    case PdaVerdict::kRejected:
      return "Автомат не допускает цепочку: исследованы все достижимые конфигурации, ни одна не "
             "допускающая; " +
             explored;
    case PdaVerdict::kBoundReached:
      return "Ответа нет: исследован предел в " + countText(maxSteps) +
             " конфигураций, допускающей среди них нет; прочитано символов не больше " +
             countText(run.furthest) + "; " + explored;
    case PdaVerdict::kCancelled:
      return "Прервано";
    case PdaVerdict::kOutOfMemory:
      return "Out of memory";
  }
  return {};
}

std::vector<std::string> runLines(const PushdownAutomaton& a, std::u32string_view chain,
                                  const PdaRun& run, std::uint64_t maxSteps) {
  std::vector<std::string> lines;
  // Without a computation the loop adds nothing and the verdict is the sole line.
  for (std::size_t i = 0; i < run.computation.size(); ++i) {
    std::string line = i == 0 ? "" : "⊢ ";
    line += configurationText(a, chain, run.computation[i]);
    if (i > 0) {
      const PdaTransition& t = a.transitions[run.moves[i - 1]];
      line += "    " + a.transitionText(t);
      if (!t.origin.empty()) line += "  [" + t.origin + "]";
    }
    lines.push_back(std::move(line));
  }
  lines.push_back(verdictLine(run, maxSteps));
  return lines;
}

}  // namespace chaingen
