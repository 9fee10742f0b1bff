// The subset construction. Subsets are kept sorted in one flat pool and
// found again through a hash of their members; each new subset is the
// ε-closure of the targets of a subset's states on one symbol, taken with a
// stamp array, so a step costs the transitions it reads.
#include "grammar/automata/subset_construction.h"

#include <algorithm>

#include "grammar/automata/automaton_support.h"

namespace chaingen {

using namespace automata;

namespace {

// The members of subset id lie between offsets[id] and offsets[id + 1]. The subsets {0,2} and {1}
// are stored as members 0 2 1 with offsets 0 2 3; the leading 0 makes the first subset need no
// special case.
struct SubsetPool {
  std::vector<std::uint32_t> members;
  std::vector<std::size_t> offsets{0};
  std::span<const std::uint32_t> at(std::uint32_t id) const {
    // The span points into `members` and is good only until the next subset is added.
    return {members.data() + offsets[id], members.data() + offsets[id + 1]};
  }
  std::size_t count() const { return offsets.size() - 1; }
};

std::uint64_t hashOf(std::span<const std::uint32_t> set) {
  std::uint64_t h = 0xcbf29ce484222325ULL;
  // The result depends on the order of the members, so equal sets hash alike only because they
  // come sorted.
  for (std::uint32_t x : set) h = (h ^ x) * 0x100000001b3ULL;
  return h;
}

// Serves one run. `run` reads the subsets in id order; `move` gathers the targets on a symbol,
// `closure` extends and sorts them, and `find` turns the set into an id, so a new subset joins the
// end of the queue. The automaton and the options are held by reference and must outlive the
// object.
class Subsets {
 public:
  Subsets(const FiniteAutomaton& nfa, const ConstructionOptions& options)
      : nfa_(nfa),
        index_(nfa),
        stamp_(nfa.stateCount(), 0),
        budget_(memoryLimitOf(options.control)),
        options_(options) {}

  // The subset's id, adding it when new; `set` is sorted. An open-addressing
  // table of ids, at most half full, keyed by the subsets' hashes.
  std::uint32_t find(const std::vector<std::uint32_t>& set) {
    const std::uint64_t h = hashOf(set);
    // Growing at half full keeps a free slot, without which the probe below might never end. The
    // table starts empty, so the first call grows it before the mask is taken. With 64 slots the
    // 32nd subset still fits, and the next lookup doubles the table.
    if ((pool_.count() + 1) * 2 > slots_.size()) grow();
    // The mask stands for a remainder, which works because the size is 64 doubled some number of
    // times.
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = h & mask;
    for (; slots_[i] != kNoState; i = (i + 1) & mask) {
      const std::uint32_t id = slots_[i];
      const auto members = pool_.at(id);
      // The stored hash rejects most differing subsets cheaply; the members are still compared, so
      // two subsets with one hash are never merged.
      if (hashes_[id] == h && std::equal(members.begin(), members.end(), set.begin(), set.end())) {
        return id;
      }
    }
    const auto id = static_cast<std::uint32_t>(pool_.count());
    budget_.charge(set.size() * 4 + 96);
    // The pool, its offsets and `hashes_` grow together, so one id indexes them all.
    pool_.members.insert(pool_.members.end(), set.begin(), set.end());
    pool_.offsets.push_back(pool_.members.size());
    hashes_.push_back(h);
    slots_[i] = id;
    return id;
  }

  void grow() {
    slots_.assign(std::max<std::size_t>(64, slots_.size() * 2), kNoState);
    budget_.charge(slots_.size() * 2);
    const std::size_t mask = slots_.size() - 1;
    // Old slots depend on the old mask, so each id is placed anew from its stored hash. The
    // subsets all differ, so no members are compared.
    for (std::uint32_t id = 0; id < hashes_.size(); ++id) {
      std::size_t i = hashes_[id] & mask;
      while (slots_[i] != kNoState) i = (i + 1) & mask;
      slots_[i] = id;
    }
  }

  // The ε-closure of `seeds`, sorted, in a buffer that the next call reuses.
  const std::vector<std::uint32_t>& closure(const std::vector<std::uint32_t>& seeds) {
    // A new round number makes all old stamps stale without clearing the array. Stamps start at 0
    // and the first round is 1, so no state looks visited at first.
    ++round_;
    closure_.clear();
    stack_.clear();
    for (std::uint32_t q : seeds) {
      // A state is stamped when it is pushed, not when it is popped, so repeated seeds and
      // ε-cycles put it into the closure once.
      if (stamp_[q] != round_) {
        stamp_[q] = round_;
        stack_.push_back(q);
      }
    }
    while (!stack_.empty()) {
      const std::uint32_t p = stack_.back();
      stack_.pop_back();
      closure_.push_back(p);
      const auto ts = index_.at(p);
      // Walks from the end and stops at the first other symbol, which relies on ε sorting last
      // among a state's transitions.
      for (auto it = ts.rbegin(); it != ts.rend() && it->symbol == kEpsilon; ++it) {
        if (stamp_[it->to] != round_) {
          stamp_[it->to] = round_;
          stack_.push_back(it->to);
        }
      }
    }
    // `hashOf` and the comparison in `find` both need one fixed order of the members.
    std::sort(closure_.begin(), closure_.end());
    return closure_;
  }

  const std::vector<std::uint32_t>& move(std::uint32_t subset, char32_t symbol) {
    targets_.clear();
    for (std::uint32_t q : pool_.at(subset)) {
      const auto ts = index_.at(q);
      // Target 0 is the smallest, so the search lands on the first transition of q on this symbol,
      // and the loop reads the rest of the group. Targets may repeat here; `closure` drops the
      // repeats.
      auto it = std::lower_bound(ts.begin(), ts.end(), Transition{q, symbol, 0});
      for (; it != ts.end() && it->symbol == symbol; ++it) targets_.push_back(it->to);
    }
    return closure(targets_);
  }

  AutomatonResult run(bool complete) {
    AutomatonResult result;
    FiniteAutomaton& dfa = result.automaton;
    dfa.alphabet = nfa_.alphabet;
    dfa.emptySymbol = nfa_.emptySymbol;
    std::uint32_t dead = kNoState;
    try {
      // The start subset is found first and takes id 0, which `addSteps` relies on when it names
      // the start state.
      find(closure({nfa_.start}));
      // The count is read again each time, since `find` adds subsets during the loop; it ends when
      // each one has been read.
      for (std::uint32_t s = 0; s < pool_.count(); ++s) {
        checkStop(options_.control.stop);
        // Reports at subset 0 and then once every 65536 subsets.
        if (options_.control.progress && (s & 0xFFFF) == 0) options_.control.progress(s);
        for (char32_t symbol : dfa.alphabet) {
          // Refers to the buffer `closure_`, which `find` leaves alone and the next `move`
          // overwrites.
          const std::vector<std::uint32_t>& target = move(s, symbol);
          // An incomplete DFA simply lacks this transition. In a complete one the empty set
          // becomes a subset like the others, and since its own moves are empty too, all its
          // transitions lead back to it.
          if (target.empty() && !complete) continue;
          const std::uint32_t to = find(target);
          if (target.empty()) dead = to;
          transitions_.push_back({s, symbol, to});
          budget_.charge(sizeof(Transition));
        }
      }
    } catch (const RunStopped& stopped) {
      return stoppedResult(stopped, "Построение подмножеств", pool_.count());
    }
    // States are added in id order, so their numbers agree with those already written in the
    // transitions.
    for (std::uint32_t s = 0; s < pool_.count(); ++s) {
      const auto members = pool_.at(s);
      dfa.addState(setName(nfa_, members),
                   std::any_of(members.begin(), members.end(),
                               [&](std::uint32_t q) { return nfa_.finals[q]; }));
    }
    dfa.transitions = std::move(transitions_);
    if (options_.steps) addSteps(result, dead);
    return result;
  }

 private:
  void addSteps(AutomatonResult& result, std::uint32_t dead) const {
    const FiniteAutomaton& dfa = result.automaton;
    std::string text =
        "Начальное состояние ДКА — ε-замыкание начального состояния НКА " + dfa.states[0] +
        ". Для каждого построенного множества и каждого символа берём состояния, в которые "
        "ведут переходы по символу, и их ε-замыкание; новое множество становится новым "
        "состоянием. Заключительные — множества, содержащие заключительное состояние НКА. "
        "Построено состояний: " +
        std::to_string(dfa.stateCount()) + ".";
    if (dead != kNoState) {
      text += " Пустое множество ∅ — мёртвое состояние: из него все переходы ведут в него же.";
    }
    addTableStep(result.steps, "subsets", std::move(text), dfa);
  }

  const FiniteAutomaton& nfa_;
  TransitionIndex index_;
  std::vector<std::uint32_t> stamp_;
  std::uint32_t round_ = 0;
  MemoryBudget budget_;
  const ConstructionOptions& options_;
  SubsetPool pool_;
  std::vector<std::uint32_t> targets_, closure_, stack_;  // buffers of `move` and `closure`
  std::vector<std::uint32_t> slots_;                      // subset ids, kNoState for a free slot
  std::vector<std::uint64_t> hashes_;                     // by subset id
  std::vector<Transition> transitions_;
};

}  // namespace

AutomatonResult subsetConstruction(const FiniteAutomaton& nfa, bool complete,
                                   const ConstructionOptions& options) {
  return Subsets(nfa, options).run(complete);
}

AutomatonResult toCompleteDfa(const FiniteAutomaton& automaton,
                              const std::vector<char32_t>& alphabet,
                              const ConstructionOptions& options) {
  FiniteAutomaton widened = automaton;
  // Widening can make a complete automaton incomplete, so completeness is tested only afterwards.
  widened.alphabet = alphabetUnion(automaton.alphabet, alphabet);
  // Only a nondeterministic automaton goes through the subsets; a deterministic one keeps its
  // states and their numbers and gains at most a dead state.
  if (!widened.deterministic()) return subsetConstruction(widened, true, options);
  AutomatonResult result;
  if (!widened.complete()) {
    // Built before the dead state is added, so it does not cover that state; the loop leaves `ts`
    // empty for it instead of asking.
    const TransitionIndex index(widened);
    const std::uint32_t dead = widened.addState(UniqueNames(widened).take("∅"));
    for (std::uint32_t q = 0; q < widened.stateCount(); ++q) {
      std::span<const Transition> ts;
      if (q != dead) ts = index.at(q);
      for (char32_t symbol : widened.alphabet) {
        const bool has = std::any_of(ts.begin(), ts.end(),
                                     [&](const Transition& t) { return t.symbol == symbol; });
        // With the alphabet a, b, state 0 having only a and state 1 having both, the dead state is
        // 2 and the added transitions are 0 to 2 on b, and 2 to 2 on a and on b.
        if (!has) widened.transitions.push_back({q, symbol, dead});
      }
    }
    if (options.steps) {
      addStep(result.steps, "complete",
              "Автомат дополнен мёртвым состоянием " + widened.states[dead] +
                  ": недостающие переходы ведут в него, из него все переходы — в него же.");
    }
  }
  result.automaton = std::move(widened);
  return result;
}

}  // namespace chaingen
