// An automaton's chains up to a length (pda_chains.h). The chains read so
// far are nodes of a trie (a symbol after a parent node), so a configuration
// is three numbers.
#include "grammar/automata/pda_chains.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "grammar/automata/pda_stacks.h"

namespace chaingen {
namespace {

// Lists accepted chains by breadth-first search over numbered configurations. Listing::run queues
// the start configuration, then takes each one in turn and applies the moves that fit its state
// and stack top; extend finds or makes the node for the longer chain, and add drops, queues and
// accepts configurations. Accepted chains stay node numbers until the search ends, and only then
// are they spelled out and sorted. Stops arrive as a RunStopped exception, which run turns into a
// status.
struct Read {
  std::uint32_t parent;
  char32_t symbol;
  std::uint32_t length;
};

struct Key {
  std::uint32_t state, read, stack;
  friend bool operator==(const Key&, const Key&) = default;
};
struct KeyHash {
  std::size_t operator()(const Key& k) const {
    // State and read node fill separate halves of the 64-bit word, so they don't overlap before
    // mixing. The final shift applies to the whole product and brings its better mixed high bits
    // down.
    const std::uint64_t h = (std::uint64_t{k.state} << 32 | k.read) * 0x9E3779B97F4A7C15ull;
    return static_cast<std::size_t>((h ^ k.stack) * 0xC2B2AE3D27D4EB4Full >> 16);
  }
};

class Listing {
 public:
  Listing(const PushdownAutomaton& a, std::size_t maxLength, const RunControl& control)
      : a_(a),
        maxLength_(maxLength),
        control_(control),
        budget_(memoryLimitOf(control)),
        stacks_(a, budget_),
        movesOf_(a.movesByStateAndTop()) {
    // Node 0 is the empty chain. chainOf stops on reaching it, so its parent is never followed.
    reads_.push_back({PdaStacks::kNone, 0, 0});
  }

  PdaChains run(std::uint64_t maxSteps);

 private:
  std::uint32_t extend(std::uint32_t read, char32_t symbol) {
    // The key is the parent node above the symbol, so equal chains share one node. The next free
    // index is offered as the id and ignored when the key is already there.
    const auto [at, added] = readIds_.try_emplace(std::uint64_t{read} << 32 | symbol,
                                                  static_cast<std::uint32_t>(reads_.size()));
    if (added) {
      budget_.charge(PdaStacks::kNodeBytes);
      reads_.push_back({read, symbol, reads_[read].length + 1});
    }
    return at->second;
  }
  void add(std::uint32_t state, std::uint32_t read, std::uint32_t stack);
  std::u32string chainOf(std::uint32_t read) const {
    std::u32string chain;
    // Walking to the root yields the symbols last to first, hence the reversal.
    for (; read != 0; read = reads_[read].parent) chain += reads_[read].symbol;
    std::reverse(chain.begin(), chain.end());
    return chain;
  }

  const PushdownAutomaton& a_;
  std::size_t maxLength_;
  const RunControl& control_;
  MemoryBudget budget_;
  PdaStacks stacks_;
  std::vector<std::vector<std::uint32_t>> movesOf_;  // by state and popped symbol
  std::vector<Read> reads_;
  std::unordered_map<std::uint64_t, std::uint32_t> readIds_;
  std::unordered_set<Key, KeyHash> seen_;
  std::vector<Key> queue_;
  std::vector<std::uint32_t> accepted_;  // read nodes
};

void Listing::add(std::uint32_t state, std::uint32_t read, std::uint32_t stack) {
  const bool emptyStack = a_.acceptance == PdaAcceptance::kEmptyStack;
  // Emptying the stack must still fit in the unread length: with a limit of 4 and 3 symbols read,
  // a stack of cost 2 is dropped. The subtraction can't wrap, because run never extends a chain
  // that has reached the limit. Final-state acceptance may leave symbols on the stack, so the test
  // doesn't apply there.
  if (emptyStack && stacks_[stack].cost > maxLength_ - reads_[read].length) return;
  // Configurations are marked when queued, not when taken, so none is queued twice.
  if (!seen_.insert({state, read, stack}).second) return;
  budget_.charge(PdaStacks::kNodeBytes);
  queue_.push_back({state, read, stack});
  // One chain may be accepted in several configurations, so its node can be recorded more than
  // once; run removes the repeats.
  if (emptyStack ? stack == 0 : a_.isFinal(state)) accepted_.push_back(read);
}

PdaChains Listing::run(std::uint64_t maxSteps) {
  PdaChains out;
  try {
    add(a_.start, 0, stacks_.push(0, a_.stackStart));
    std::size_t head = 0;
    for (; head < queue_.size() && out.explored < maxSteps; ++head, ++out.explored) {
      if ((out.explored & 1023) == 0) checkStop(control_.stop);
      // A copy, because add may grow the queue and move its elements.
      const Key at = queue_[head];
      // With nothing to pop no transition applies; add has already judged this configuration.
      if (at.stack == 0) continue;
      const PdaStacks::Node top = stacks_[at.stack];
      for (std::uint32_t move : movesOf_[at.state * a_.stackAlphabet.size() + top.symbol]) {
        const PdaTransition& t = a_.transitions[move];
        std::uint32_t read = at.read;
        if (t.input) {
          // Only reading moves are barred at the full length; ε-moves may still lead to
          // acceptance.
          if (reads_[read].length == maxLength_) continue;
          read = extend(read, *t.input);
        }
        add(t.to, read, stacks_.pushAll(top.below, t.push));
      }
    }
    // Judged by the queue and not by the step count, so a search that finishes exactly on its
    // bound still counts as complete.
    out.complete = head == queue_.size();
  } catch (const RunStopped& stopped) {
    out.status = stopped.status;
    return out;
  }
  std::sort(accepted_.begin(), accepted_.end());
  accepted_.erase(std::unique(accepted_.begin(), accepted_.end()), accepted_.end());
  for (std::uint32_t read : accepted_) out.chains.push_back(chainOf(read));
  // Node numbers follow the order of discovery, so the spelled chains need a sort of their own.
  std::sort(out.chains.begin(), out.chains.end());
  return out;
}

}  // namespace

PdaChains pdaChains(const PushdownAutomaton& automaton, std::size_t maxLength,
                    std::uint64_t maxSteps, const RunControl& control) {
  return Listing(automaton, maxLength, control).run(maxSteps);
}

}  // namespace chaingen
