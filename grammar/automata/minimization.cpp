// Minimization by rounds of classes (Moore's algorithm, as a student does it
// by hand): 0-equivalence splits final from other states; in each next round
// two states stay together when they were together and every symbol takes
// them into one class. The quotient automaton is built by `quotientDfa`,
// which Hopcroft's algorithm (hopcroft.cpp) shares.
#include "grammar/automata/minimization.h"

#include <algorithm>
#include <map>

#include "grammar/automata/automaton_support.h"
#include "grammar/automata/messages.h"
#include "grammar/automata/minimization_support.h"
#include "grammar/automata/subset_construction.h"

namespace chaingen {

using namespace automata;

namespace automata {

AutomatonResult reachableComplete(const FiniteAutomaton& dfa, const ConstructionOptions& options) {
  AutomatonResult result;
  if (!dfa.deterministic()) {
    result.status = RunStatus::kInvalidGrammar;
    result.message = std::string(automata_messages::kNotDeterministic);
    return result;
  }
  // The states reachable from the start, in breadth-first order.
  const TransitionIndex index(dfa);
  std::vector<std::uint32_t> order{dfa.start}, newId(dfa.stateCount(), kNoState);
  newId[dfa.start] = 0;
  for (std::size_t i = 0; i < order.size(); ++i) {
    for (const Transition& t : index.at(order[i])) {
      if (newId[t.to] == kNoState) {
        newId[t.to] = static_cast<std::uint32_t>(order.size());
        order.push_back(t.to);
      }
    }
  }
  FiniteAutomaton reachable;
  reachable.alphabet = dfa.alphabet;
  reachable.emptySymbol = dfa.emptySymbol;
  for (std::uint32_t q : order) reachable.addState(dfa.states[q], dfa.finals[q]);
  for (const Transition& t : dfa.transitions) {
    if (newId[t.from] != kNoState)
      reachable.transitions.push_back({newId[t.from], t.symbol, newId[t.to]});
  }
  if (options.steps) {
    std::vector<std::uint32_t> removed;
    for (std::uint32_t q = 0; q < dfa.stateCount(); ++q) {
      if (newId[q] == kNoState) removed.push_back(q);
    }
    addStep(result.steps, "minimization",
            removed.empty()
                ? "Недостижимых состояний нет."
                : "Удалены недостижимые из начального состояния: " + setName(dfa, removed) + ".");
  }
  AutomatonResult completed = toCompleteDfa(reachable, {}, options);
  result.automaton = std::move(completed.automaton);
  for (ConstructionStep& step : completed.steps) result.steps.push_back(std::move(step));
  return result;
}

AutomatonResult quotientDfa(const FiniteAutomaton& dfa, const std::vector<std::uint32_t>& classOf,
                            std::uint32_t classCount, std::vector<ConstructionStep> steps,
                            bool withSteps) {
  const DenseDfa dense = denseDfa(dfa);
  const std::size_t k = dense.symbols.size();
  // One representative and the members of each class.
  std::vector<std::vector<std::uint32_t>> members(classCount);
  for (std::uint32_t q = 0; q < dfa.stateCount(); ++q) members[classOf[q]].push_back(q);
  // Number the classes breadth-first from the start's, symbols in code
  // point order, so that the result does not depend on how they were found.
  std::vector<std::uint32_t> order{classOf[dense.start]}, newId(classCount, kNoState);
  newId[order[0]] = 0;
  for (std::size_t i = 0; i < order.size(); ++i) {
    const std::uint32_t q = members[order[i]][0];
    for (std::size_t s = 0; s < k; ++s) {
      const std::uint32_t c = classOf[dense.at(q, s)];
      if (newId[c] == kNoState) {
        newId[c] = static_cast<std::uint32_t>(order.size());
        order.push_back(c);
      }
    }
  }
  AutomatonResult result;
  result.steps = std::move(steps);
  FiniteAutomaton& out = result.automaton;
  out.alphabet = dense.symbols;
  out.emptySymbol = dfa.emptySymbol;
  for (std::uint32_t c : order) {
    const std::vector<std::uint32_t>& m = members[c];
    out.addState(m.size() == 1 ? dfa.states[m[0]] : setName(dfa, m), dfa.finals[m[0]]);
  }
  out.transitions.reserve(order.size() * k);
  for (std::uint32_t id = 0; id < order.size(); ++id) {
    const std::uint32_t q = members[order[id]][0];
    for (std::size_t s = 0; s < k; ++s) {
      out.transitions.push_back({id, dense.symbols[s], newId[classOf[dense.at(q, s)]]});
    }
  }
  if (withSteps) {
    addTableStep(result.steps, "minimization",
                 "Минимальный ДКА: состояние на каждый класс эквивалентных состояний, названное по "
                 "его составу. Состояний: " +
                     std::to_string(out.stateCount()) + ".",
                 out);
  }
  return result;
}

}  // namespace automata

namespace {

// The table of round `round`: each state's class and its targets' classes.
StepTable roundTable(const FiniteAutomaton& dfa, const DenseDfa& dense,
                     const std::vector<std::uint32_t>& classOf) {
  StepTable table;
  table.header = {"состояние", "класс"};
  for (char32_t symbol : dense.symbols) table.header.push_back(dfa.symbolText(symbol));
  for (std::uint32_t q = 0; q < dfa.stateCount() && q < kMaxTableRows; ++q) {
    std::vector<std::string> row{dfa.states[q], std::to_string(classOf[q] + 1)};
    for (std::size_t s = 0; s < dense.symbols.size(); ++s) {
      row.push_back(std::to_string(classOf[dense.at(q, s)] + 1));
    }
    table.rows.push_back(std::move(row));
  }
  return table;
}

std::string classesText(const FiniteAutomaton& dfa, const std::vector<std::uint32_t>& classOf,
                        std::uint32_t count) {
  std::vector<std::vector<std::uint32_t>> members(count);
  for (std::uint32_t q = 0; q < dfa.stateCount(); ++q) members[classOf[q]].push_back(q);
  std::string text;
  for (std::uint32_t c = 0; c < count; ++c) {
    if (c > 0) text += ", ";
    text += std::to_string(c + 1) + ": " + setName(dfa, members[c]);
  }
  return text;
}

}  // namespace

AutomatonResult minimizeByRounds(const FiniteAutomaton& dfa, const ConstructionOptions& options) {
  AutomatonResult prepared = reachableComplete(dfa, options);
  if (!prepared.ok()) return prepared;
  const FiniteAutomaton& complete = prepared.automaton;
  const DenseDfa dense = denseDfa(complete);
  const std::size_t n = complete.stateCount(), k = dense.symbols.size();
  std::vector<std::uint32_t> classOf(n);
  // Round 0: final states in one class, the others in another, numbered in
  // the order of their first state.
  const bool startFinal = complete.finals[0];
  bool bothKinds = false;
  for (std::uint32_t q = 0; q < n; ++q) {
    classOf[q] = complete.finals[q] == startFinal ? 0 : 1;
    bothKinds = bothKinds || classOf[q] == 1;
  }
  std::uint32_t count = bothKinds ? 2 : 1;
  for (int round = 0;; ++round) {
    if (stopRequested(options.control.stop)) return {RunStatus::kCancelled, "Отменено", {}, {}};
    if (options.steps) {
      ConstructionStep& step = addStep(
          prepared.steps, "minimization",
          std::to_string(round) + "-эквивалентность: классы " +
              classesText(complete, classOf, count) +
              (round == 0 ? ". Заключительные состояния отделены от остальных."
                          : ". Состояния остаются в одном классе, если были в одном классе и "
                            "каждый символ ведёт их в один класс."));
      step.table = roundTable(complete, dense, classOf);
    }
    // The next round: classes by (class, targets' classes), numbered in the
    // order of their first state.
    std::map<std::vector<std::uint32_t>, std::uint32_t> byKey;
    std::vector<std::uint32_t> next(n), key(k + 1);
    for (std::uint32_t q = 0; q < n; ++q) {
      key[0] = classOf[q];
      for (std::size_t s = 0; s < k; ++s) key[s + 1] = classOf[dense.at(q, s)];
      next[q] = byKey.emplace(key, static_cast<std::uint32_t>(byKey.size())).first->second;
    }
    const auto nextCount = static_cast<std::uint32_t>(byKey.size());
    if (nextCount == count) break;
    classOf = std::move(next);
    count = nextCount;
  }
  if (options.steps) {
    addStep(prepared.steps, "minimization",
            "Очередной раунд не разбил ни одного класса: классы окончательные.");
  }
  return quotientDfa(complete, classOf, count, std::move(prepared.steps), options.steps);
}

}  // namespace chaingen
