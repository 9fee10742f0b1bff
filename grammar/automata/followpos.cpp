// The direct construction of a DFA from an expression: the expression r is
// read as (r)# with the end marker #, each symbol occurrence a position
// numbered from 1 in the order written; bottom-up over the nodes come
// nullable, firstpos and lastpos, and followpos from concatenations (lastpos
// of the left part to firstpos of the right) and iterations (lastpos to
// firstpos of the same node). The DFA's states are sets of positions, the
// start firstpos of (r)#, a state final when it holds the marker's position.
#include "grammar/automata/followpos.h"

#include <algorithm>
#include <unordered_map>

#include "grammar/automata/automaton_support.h"
#include "grammar/automata/regex_alphabet.h"
#include "grammar/core/text.h"

namespace chaingen {

using namespace automata;

namespace {

using Positions = std::vector<std::uint32_t>;  // sorted

Positions unite(const Positions& a, const Positions& b) {
  Positions out;
  std::set_union(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out));
  return out;
}

struct PositionsHash {
  std::size_t operator()(const Positions& set) const {
    std::uint64_t h = 0xcbf29ce484222325ULL;
    for (std::uint32_t x : set) h = (h ^ x) * 0x100000001b3ULL;
    return static_cast<std::size_t>(h);
  }
};

struct NodeFacts {
  bool nullable = false;
  Positions first, last;
};

struct Analysis {
  std::vector<NodeFacts> facts;
  std::vector<char32_t> symbolAt;  // by position from 1; [0] unused
  std::vector<Positions> follow;   // by position
  std::uint32_t endMarker = 0;
  Positions start;
};

// The sets of a long expression can hold every position each (a chain of
// nullable iterations follows every position by all the later ones), so
// the analysis polls the stop flag at each node and charges its sets.
Analysis analyse(const Regex& regex, const RunControl& control, MemoryBudget& budget) {
  Analysis a;
  a.facts.resize(regex.nodes.size());
  a.symbolAt.push_back(0);
  budget.charge(regex.nodes.size() * sizeof(NodeFacts));
  for (std::uint32_t i = 0; i <= regex.root && i < regex.nodes.size(); ++i) {
    checkStop(control.stop);
    const RegexNode& node = regex.nodes[i];
    NodeFacts& f = a.facts[i];
    const NodeFacts& l = a.facts[node.left];
    const NodeFacts& r = a.facts[node.right];
    switch (node.kind) {
      case RegexKind::kEmptyChain:
        f.nullable = true;
        break;
      case RegexKind::kEmptyLanguage:
        break;
      case RegexKind::kSymbol: {
        const auto p = static_cast<std::uint32_t>(a.symbolAt.size());
        a.symbolAt.push_back(node.symbol);
        f.first = f.last = {p};
        break;
      }
      case RegexKind::kUnion:
        f = {l.nullable || r.nullable, unite(l.first, r.first), unite(l.last, r.last)};
        break;
      case RegexKind::kConcat:
        f.nullable = l.nullable && r.nullable;
        f.first = l.nullable ? unite(l.first, r.first) : l.first;
        f.last = r.nullable ? unite(l.last, r.last) : r.last;
        break;
      case RegexKind::kStar:
      case RegexKind::kOptional:
        f = {true, l.first, l.last};
        break;
      case RegexKind::kPlus:
        f = l;
        break;
    }
    budget.charge((f.first.size() + f.last.size()) * sizeof(std::uint32_t));
  }
  a.endMarker = static_cast<std::uint32_t>(a.symbolAt.size());
  a.symbolAt.push_back(0);
  a.follow.resize(a.symbolAt.size());
  // followpos(p) grows by the positions a node adds to it.
  auto follow = [&](std::uint32_t p, const Positions& more) {
    const std::size_t before = a.follow[p].size();
    a.follow[p] = unite(a.follow[p], more);
    budget.charge((a.follow[p].size() - before) * sizeof(std::uint32_t));
  };
  for (std::uint32_t i = 0; i <= regex.root && i < regex.nodes.size(); ++i) {
    checkStop(control.stop);
    const RegexNode& node = regex.nodes[i];
    if (node.kind == RegexKind::kConcat) {
      for (std::uint32_t p : a.facts[node.left].last) follow(p, a.facts[node.right].first);
    } else if (node.kind == RegexKind::kStar || node.kind == RegexKind::kPlus) {
      for (std::uint32_t p : a.facts[i].last) follow(p, a.facts[i].first);
    }
  }
  // The concatenation with the end marker.
  const NodeFacts* root = regex.nodes.empty() ? nullptr : &a.facts[regex.root];
  if (root != nullptr) {
    for (std::uint32_t p : root->last) follow(p, {a.endMarker});
    a.start = root->first;
  }
  if (root != nullptr && root->nullable) a.start = unite(a.start, {a.endMarker});
  return a;
}

std::string symbolText(char32_t symbol) {
  std::string text;
  appendUtf8(text, symbol);
  return text;
}

void addAnalysisSteps(const Regex& regex, const Analysis& a, std::vector<ConstructionStep>& steps) {
  ConstructionStep& nodes = addStep(
      steps, "followpos",
      "Выражение дополнено концевым маркером: (" + regexText(regex) +
          ")#, позиции символов "
          "пронумерованы слева направо, маркер — позиция " +
          std::to_string(a.endMarker) +
          ". Для каждого подвыражения: nullable (выводит ли пустую цепочку), firstpos и lastpos "
          "(позиции, с которых цепочки начинаются и которыми кончаются).");
  nodes.table.header = {"подвыражение", "nullable", "firstpos", "lastpos"};
  const std::vector<std::string> texts = subexpressionTexts(regex);
  for (std::uint32_t i = 0; i <= regex.root && i < regex.nodes.size(); ++i) {
    const NodeFacts& f = a.facts[i];
    nodes.table.rows.push_back(
        {texts[i], f.nullable ? "да" : "нет", numberSetName(f.first), numberSetName(f.last)});
  }
  ConstructionStep& follow = addStep(
      steps, "followpos",
      "followpos(p) — позиции, которые могут идти сразу за p: для конкатенации c1c2 за каждой "
      "позицией lastpos(c1) идут firstpos(c2), для итерации c* за lastpos(c) идут firstpos(c).");
  follow.table.header = {"позиция", "символ", "followpos"};
  for (std::uint32_t p = 1; p < a.symbolAt.size(); ++p) {
    follow.table.rows.push_back({std::to_string(p),
                                 p == a.endMarker ? "#" : symbolText(a.symbolAt[p]),
                                 numberSetName(a.follow[p])});
  }
}

}  // namespace

AutomatonResult followposDfa(const Regex& regex, const std::vector<char32_t>& alphabet,
                             bool complete, const ConstructionOptions& options) {
  AutomatonResult result;
  FiniteAutomaton& dfa = result.automaton;
  dfa.emptySymbol = regex.emptySymbol;
  if (std::optional<std::string> fault = regexAlphabet(regex, alphabet, dfa.alphabet)) {
    return {RunStatus::kInvalidGrammar, *fault, {}, {}};
  }
  MemoryBudget budget(memoryLimitOf(options.control));
  Analysis a;
  try {
    a = analyse(regex, options.control, budget);
  } catch (const RunStopped& stopped) {
    return stoppedResult(stopped, "Построение ДКА", 0);
  }
  const bool small = regex.nodes.size() <= kMaxTableRows;
  if (options.steps && small) addAnalysisSteps(regex, a, result.steps);
  std::unordered_map<Positions, std::uint32_t, PositionsHash> ids;
  std::vector<Positions> sets;
  // The positions taken into the current target, by the set and symbol
  // they are taken for.
  std::vector<std::uint64_t> stamp(a.symbolAt.size(), 0);
  std::uint64_t round = 0;
  auto find = [&](const Positions& set) {
    auto [it, added] = ids.emplace(set, static_cast<std::uint32_t>(sets.size()));
    if (added) {
      sets.push_back(set);
      dfa.addState(numberSetName(set), std::binary_search(set.begin(), set.end(), a.endMarker));
    }
    return it->second;
  };
  try {
    find(a.start);
    for (std::uint32_t s = 0; s < sets.size(); ++s) {
      checkStop(options.control.stop);
      for (char32_t symbol : dfa.alphabet) {
        Positions target;
        ++round;
        for (std::uint32_t p : sets[s]) {
          if (p == a.endMarker || a.symbolAt[p] != symbol) continue;
          for (std::uint32_t f : a.follow[p]) {
            if (stamp[f] != round) {
              stamp[f] = round;
              target.push_back(f);
            }
          }
        }
        std::sort(target.begin(), target.end());
        if (target.empty() && !complete) continue;
        const std::size_t before = sets.size();
        dfa.transitions.push_back({s, symbol, find(target)});
        if (sets.size() > before) budget.charge(target.size() * 8 + 128);
      }
    }
  } catch (const RunStopped& stopped) {
    return stoppedResult(stopped, "Построение ДКА", sets.size());
  }
  if (options.steps) {
    addTableStep(
        result.steps, "followpos",
        "Состояния ДКА — множества позиций. Начальное — firstpos((r)#) = " +
            numberSetName(a.start) +
            "; из множества T по символу a — объединение followpos(p) для позиций p символа a в T. "
            "Заключительные — множества с позицией маркера " +
            std::to_string(a.endMarker) + ".",
        dfa);
  }
  return result;
}

}  // namespace chaingen
