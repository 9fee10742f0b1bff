// Hopcroft's minimization: a partition of the states kept as one array in
// which every block is a range, refined by splitters (a block and a symbol)
// from a worklist; of the two halves of a split block only the smaller goes
// on the worklist unless the block already was on it. O(n·k·log n).
#include <algorithm>

#include "grammar/automata/automaton_support.h"
#include "grammar/automata/minimization.h"
#include "grammar/automata/minimization_support.h"

namespace chaingen {

using namespace automata;

namespace {

class Partition {
 public:
  explicit Partition(std::size_t n) : elements_(n), location_(n), blockOf_(n, 0) {
    for (std::uint32_t q = 0; q < n; ++q) elements_[q] = location_[q] = q;
    begin_.push_back(0);
    end_.push_back(static_cast<std::uint32_t>(n));
    marked_.push_back(0);
  }

  std::uint32_t blockCount() const { return static_cast<std::uint32_t>(begin_.size()); }
  std::uint32_t blockOf(std::uint32_t q) const { return blockOf_[q]; }
  std::uint32_t size(std::uint32_t b) const { return end_[b] - begin_[b]; }
  std::span<const std::uint32_t> members(std::uint32_t b) const {
    return {elements_.data() + begin_[b], elements_.data() + end_[b]};
  }

  // Moves q to the marked front of its block; returns true for the first mark.
  bool mark(std::uint32_t q) {
    const std::uint32_t b = blockOf_[q];
    const std::uint32_t at = location_[q], to = begin_[b] + marked_[b];
    if (at < to) return false;
    std::swap(elements_[at], elements_[to]);
    location_[elements_[at]] = at;
    location_[elements_[to]] = to;
    return marked_[b]++ == 0;
  }

  // Splits the marked part off block b when it is a proper part; gives the
  // new block or kNoState.
  std::uint32_t split(std::uint32_t b) {
    const std::uint32_t markedCount = marked_[b];
    marked_[b] = 0;
    if (markedCount == 0 || markedCount == size(b)) return kNoState;
    const auto created = blockCount();
    begin_.push_back(begin_[b]);
    end_.push_back(begin_[b] + markedCount);
    marked_.push_back(0);
    begin_[b] += markedCount;
    for (std::uint32_t i = begin_[created]; i < end_[created]; ++i)
      blockOf_[elements_[i]] = created;
    return created;
  }

 private:
  std::vector<std::uint32_t> elements_, location_, blockOf_;
  std::vector<std::uint32_t> begin_, end_, marked_;
};

// The classes of Hopcroft's refinement of a complete DFA.
std::vector<std::uint32_t> hopcroftClasses(const DenseDfa& dense, const RunControl& control) {
  const std::size_t n = dense.stateCount(), k = dense.symbols.size();
  // Predecessors on each symbol: pred[(q·k + s)] range into `sources`.
  std::vector<std::uint32_t> offsets(n * k + 1, 0), sources(n * k);
  for (std::uint32_t q = 0; q < n; ++q) {
    for (std::size_t s = 0; s < k; ++s) ++offsets[dense.at(q, s) * k + s + 1];
  }
  for (std::size_t i = 1; i < offsets.size(); ++i) offsets[i] += offsets[i - 1];
  {
    std::vector<std::uint32_t> fill(offsets.begin(), offsets.end() - 1);
    for (std::uint32_t q = 0; q < n; ++q) {
      for (std::size_t s = 0; s < k; ++s) sources[fill[dense.at(q, s) * k + s]++] = q;
    }
  }
  Partition partition(n);
  for (std::uint32_t q = 0; q < n; ++q) {
    if (dense.finals[q]) partition.mark(q);
  }
  partition.split(0);
  std::vector<std::pair<std::uint32_t, std::uint32_t>> worklist;
  std::vector<std::vector<bool>> waiting(k);
  auto push = [&](std::uint32_t b, std::size_t s) {
    if (waiting[s].size() <= b)
      waiting[s].resize(std::max<std::size_t>(b + 1, 2 * waiting[s].size()));
    waiting[s][b] = true;
    worklist.emplace_back(b, static_cast<std::uint32_t>(s));
  };
  // Either block of the first split will do as the first splitter.
  const std::uint32_t first =
      partition.blockCount() == 2 && partition.size(1) < partition.size(0) ? 1 : 0;
  for (std::size_t s = 0; s < k; ++s) push(first, s);
  std::vector<std::uint32_t> splitter, touched;
  std::uint64_t rounds = 0;
  while (!worklist.empty()) {
    if ((++rounds & 0x3FF) == 0) checkStop(control.stop);
    const auto [b, s] = worklist.back();
    worklist.pop_back();
    waiting[s][b] = false;
    const auto members = partition.members(b);
    splitter.assign(members.begin(), members.end());
    touched.clear();
    for (std::uint32_t q : splitter) {
      for (std::uint32_t i = offsets[q * k + s]; i < offsets[q * k + s + 1]; ++i) {
        if (partition.mark(sources[i])) touched.push_back(partition.blockOf(sources[i]));
      }
    }
    for (std::uint32_t x : touched) {
      const std::uint32_t y = partition.split(x);
      if (y == kNoState) continue;
      for (std::size_t c = 0; c < k; ++c) {
        const bool xWaiting = waiting[c].size() > x && waiting[c][x];
        if (xWaiting || partition.size(y) <= partition.size(x)) {
          push(y, c);
        } else {
          push(x, c);
        }
      }
    }
  }
  std::vector<std::uint32_t> classOf(n);
  for (std::uint32_t q = 0; q < n; ++q) classOf[q] = partition.blockOf(q);
  return classOf;
}

}  // namespace

AutomatonResult minimizeHopcroft(const FiniteAutomaton& dfa, const ConstructionOptions& options) {
  AutomatonResult prepared = reachableComplete(dfa, options);
  if (!prepared.ok()) return prepared;
  const DenseDfa dense = denseDfa(prepared.automaton);
  std::vector<std::uint32_t> classOf;
  try {
    MemoryBudget budget(memoryLimitOf(options.control));
    budget.charge(dense.stateCount() * (dense.symbols.size() * 12 + 32));
    classOf = hopcroftClasses(dense, options.control);
  } catch (const RunStopped& stopped) {
    return stoppedResult(stopped, "Минимизация", dense.stateCount());
  }
  std::uint32_t count = 0;
  for (std::uint32_t c : classOf) count = std::max(count, c + 1);
  if (options.steps) {
    addStep(prepared.steps, "hopcroft",
            "Алгоритм Хопкрофта: разбиение {заключительные, остальные} уточняется "
            "расщепителями (класс, символ); из двух половин расщеплённого класса в очередь "
            "идёт меньшая. Классов: " +
                std::to_string(count) + ".");
  }
  return quotientDfa(prepared.automaton, classOf, count, std::move(prepared.steps), options.steps);
}

}  // namespace chaingen
