// The grammar's symbols and rules as graphs, the classic closures over them
// (productive, nullable, reachable), strongly connected components for the
// cycles and for finiteness, and the texts of the findings.
#include "grammar/analysis/diagnostics.h"

#include <algorithm>
#include <limits>
#include <map>
#include <unordered_map>
#include <unordered_set>

#include "grammar/core/messages.h"
#include "grammar/core/text.h"

namespace chaingen {
namespace {

constexpr std::uint64_t kSaturated = std::numeric_limits<std::uint64_t>::max();

std::uint64_t addSaturating(std::uint64_t a, std::uint64_t b) {
  return a > kSaturated - b ? kSaturated : a + b;
}
std::uint64_t mulSaturating(std::uint64_t a, std::uint64_t b) {
  if (a == 0 || b == 0) return 0;
  return a > kSaturated / b ? kSaturated : a * b;
}

struct Symbol {
  bool nonterminal;
  std::uint32_t id;  // nonterminal id, or the terminal's code point
};

struct Rule {
  std::uint32_t lhs;
  std::vector<Symbol> rhs;  // empty when the rule erases
  FindingRule ref;
};

// The grammar as a run reads it from the state.
struct Grammar {
  std::vector<char32_t> nonterminals;  // id -> symbol, in alphabet order
  std::unordered_map<char32_t, std::uint32_t> ids;
  std::vector<Rule> rules;                          // in table order
  std::vector<FindingRule> ignored;                 // rules in rows no run reads
  std::vector<std::vector<std::uint32_t>> rulesOf;  // id -> its rules
  std::uint32_t start = 0;
};

std::string symbolText(char32_t symbol) {
  std::string text;
  appendUtf8(text, symbol);
  return text;
}

// `gridRows` maps (table row, slot) to the grid row the rule came from.
Grammar buildGrammar(const GrammarState& state,
                     const std::map<std::pair<int, int>, int>& gridRows) {
  Grammar grammar;
  const std::u32string alphabet = decodeUtf8(state.Nonterminals);
  std::vector<int> rowOf;
  for (std::size_t p = 0; p < alphabet.size(); ++p) {
    if (grammar.ids.emplace(alphabet[p], static_cast<std::uint32_t>(rowOf.size())).second) {
      rowOf.push_back(static_cast<int>(p + 1));
      grammar.nonterminals.push_back(alphabet[p]);
    }
  }
  grammar.rulesOf.resize(grammar.nonterminals.size());
  const auto refOf = [&](int row, int slot, const std::string& text) {
    FindingRule ref;
    ref.tableRow = row;
    ref.slot = slot;
    ref.left = symbolText(alphabet[static_cast<std::size_t>(row) - 1]);
    ref.right = text;
    const auto found = gridRows.find({row, slot});
    if (found != gridRows.end()) ref.gridRow = found->second;
    return ref;
  };
  std::size_t next = 0;  // the next first-occurrence id
  for (std::size_t p = 0; p < alphabet.size(); ++p) {
    const int row = static_cast<int>(p + 1);
    const bool read = next < rowOf.size() && rowOf[next] == row;
    const std::vector<std::string> alternatives = state.RuleTable.alternatives(row);
    for (std::size_t slot = 0; slot < alternatives.size(); ++slot) {
      const std::string& text = alternatives[slot];
      FindingRule ref = refOf(row, static_cast<int>(slot + 1), text);
      if (!read) {
        grammar.ignored.push_back(std::move(ref));
        continue;
      }
      Rule rule{static_cast<std::uint32_t>(next), {}, std::move(ref)};
      if (text != state.EmptySymbol) {
        for (char32_t c : decodeUtf8(text)) {
          const auto found = grammar.ids.find(c);
          rule.rhs.push_back(found != grammar.ids.end() ? Symbol{true, found->second}
                                                        : Symbol{false, c});
        }
      }
      grammar.rulesOf[next].push_back(static_cast<std::uint32_t>(grammar.rules.size()));
      grammar.rules.push_back(std::move(rule));
    }
    if (read) ++next;
  }
  const std::u32string start = decodeUtf8(state.StartSymbol);
  if (!start.empty()) {
    const auto found = grammar.ids.find(start[0]);
    if (found != grammar.ids.end()) grammar.start = found->second;
  }
  return grammar;
}

// Marks every nonterminal that some rule accepted by `eligible` derives from
// marked nonterminals alone (linear: a counter of unmarked occurrences per rule).
template <class Eligible>
std::vector<char> closure(const Grammar& grammar, Eligible eligible) {
  const std::size_t n = grammar.nonterminals.size();
  std::vector<char> marked(n, 0);
  std::vector<std::uint32_t> pending(grammar.rules.size(), 0);
  std::vector<std::vector<std::uint32_t>> occurrences(n);
  std::vector<std::uint32_t> queue;
  for (std::uint32_t r = 0; r < grammar.rules.size(); ++r) {
    const Rule& rule = grammar.rules[r];
    if (!eligible(rule)) {
      pending[r] = std::numeric_limits<std::uint32_t>::max();
      continue;
    }
    for (const Symbol& symbol : rule.rhs) {
      if (!symbol.nonterminal) continue;
      ++pending[r];
      occurrences[symbol.id].push_back(r);
    }
    if (pending[r] == 0 && !marked[rule.lhs]) marked[rule.lhs] = 1, queue.push_back(rule.lhs);
  }
  while (!queue.empty()) {
    const std::uint32_t id = queue.back();
    queue.pop_back();
    for (std::uint32_t r : occurrences[id]) {
      if (--pending[r] != 0) continue;
      const std::uint32_t lhs = grammar.rules[r].lhs;
      if (!marked[lhs]) marked[lhs] = 1, queue.push_back(lhs);
    }
  }
  return marked;
}

bool hasTerminal(const Rule& rule) {
  return std::any_of(rule.rhs.begin(), rule.rhs.end(),
                     [](const Symbol& s) { return !s.nonterminal; });
}

// A directed graph on nonterminal ids.
struct Graph {
  std::vector<std::vector<std::uint32_t>> next;
  explicit Graph(std::size_t n) : next(n) {}
  void add(std::uint32_t from, std::uint32_t to) { next[from].push_back(to); }
};

// Strongly connected components (Tarjan's, without recursion). A component's
// number is given after those of every component it reaches, so visiting
// components by increasing number visits what a nonterminal uses first.
std::vector<std::uint32_t> components(const Graph& graph, std::uint32_t& count) {
  constexpr std::uint32_t kUnseen = std::numeric_limits<std::uint32_t>::max();
  const std::size_t n = graph.next.size();
  std::vector<std::uint32_t> index(n, kUnseen), low(n, 0), component(n, kUnseen);
  std::vector<std::uint32_t> stack;
  std::vector<std::pair<std::uint32_t, std::size_t>> calls;  // node, next edge
  std::uint32_t counter = 0;
  count = 0;
  for (std::uint32_t root = 0; root < n; ++root) {
    if (index[root] != kUnseen) continue;
    calls.push_back({root, 0});
    index[root] = low[root] = counter++;
    stack.push_back(root);
    while (!calls.empty()) {
      auto& [node, edge] = calls.back();
      if (edge < graph.next[node].size()) {
        const std::uint32_t to = graph.next[node][edge++];
        if (index[to] == kUnseen) {
          index[to] = low[to] = counter++;
          stack.push_back(to);
          calls.push_back({to, 0});
        } else if (component[to] == kUnseen) {
          low[node] = std::min(low[node], index[to]);
        }
        continue;
      }
      const std::uint32_t done = node;
      calls.pop_back();
      if (!calls.empty()) low[calls.back().first] = std::min(low[calls.back().first], low[done]);
      if (low[done] != index[done]) continue;
      std::uint32_t member;
      do {
        member = stack.back();
        stack.pop_back();
        component[member] = count;
      } while (member != done);
      ++count;
    }
  }
  return component;
}

// Nonterminals that lie on a cycle of the graph (a component of two or more,
// or a loop).
std::vector<char> onCycle(const Graph& graph) {
  std::uint32_t count = 0;
  const std::vector<std::uint32_t> component = components(graph, count);
  std::vector<std::uint32_t> size(count, 0);
  for (std::uint32_t c : component) ++size[c];
  std::vector<char> cyclic(graph.next.size(), 0);
  for (std::uint32_t id = 0; id < graph.next.size(); ++id) {
    if (size[component[id]] > 1) cyclic[id] = 1;
    for (std::uint32_t to : graph.next[id]) {
      if (to == id) cyclic[id] = 1;
    }
  }
  return cyclic;
}

// Fewest steps of a tree deriving the empty chain, per nonterminal.
std::vector<std::uint64_t> erasingCosts(const Grammar& grammar) {
  std::vector<std::uint64_t> cost(grammar.nonterminals.size(), kSaturated);
  for (bool changed = true; changed;) {
    changed = false;
    for (const Rule& rule : grammar.rules) {
      if (hasTerminal(rule)) continue;
      std::uint64_t total = 1;
      for (const Symbol& symbol : rule.rhs) total = addSaturating(total, cost[symbol.id]);
      if (total < cost[rule.lhs]) cost[rule.lhs] = total, changed = true;
    }
  }
  return cost;
}

std::vector<std::string> symbolsWhere(const Grammar& grammar, const std::vector<char>& flags,
                                      bool value) {
  std::vector<std::string> symbols;
  for (std::size_t id = 0; id < flags.size(); ++id) {
    if ((flags[id] != 0) == value) symbols.push_back(symbolText(grammar.nonterminals[id]));
  }
  return symbols;
}

// Size, longest chain and one longest chain of a finite language. Only
// `useful` nonterminals and rules count. Inside one component every
// nonterminal derives the others with an empty context (no growing cycle),
// so they all have one language: the union over the component's rules that
// leave it.
void measureFinite(const Grammar& grammar, const std::vector<char>& usefulRule,
                   const std::vector<std::uint32_t>& component, std::uint32_t componentCount,
                   const std::string& emptySymbol, LanguageSize& size, std::uint64_t& work) {
  std::vector<std::uint64_t> count(componentCount, 0), longest(componentCount, 0);
  std::vector<std::int64_t> longestRule(componentCount, -1);
  std::vector<std::vector<std::uint32_t>> rulesOfComponent(componentCount);
  for (std::uint32_t r = 0; r < grammar.rules.size(); ++r) {
    if (usefulRule[r]) rulesOfComponent[component[grammar.rules[r].lhs]].push_back(r);
  }
  work = 0;
  for (std::uint32_t c = 0; c < componentCount; ++c) {
    for (std::uint32_t r : rulesOfComponent[c]) {
      const Rule& rule = grammar.rules[r];
      std::uint64_t product = 1;
      std::uint64_t length = 0;
      bool leaves = true;
      for (const Symbol& symbol : rule.rhs) {
        if (!symbol.nonterminal) {
          length = addSaturating(length, 1);
          continue;
        }
        const std::uint32_t other = component[symbol.id];
        if (other == c) {
          leaves = false;
          break;
        }
        product = mulSaturating(product, count[other]);
        length = addSaturating(length, longest[other]);
      }
      if (!leaves) continue;
      count[c] = addSaturating(count[c], product);
      if (longestRule[c] < 0 || length > longest[c]) longest[c] = length, longestRule[c] = r;
    }
    if (!rulesOfComponent[c].empty()) work = addSaturating(work, count[c]);
  }
  const std::uint32_t start = component[grammar.start];
  size.count = count[start];
  size.countOverflow = count[start] == kSaturated;
  size.longestLength = longest[start];
  size.longestOverflow = longest[start] == kSaturated;
  if (size.longestOverflow || size.longestLength > kLongestChainShown) return;
  // Expand the longest rules, leftmost symbol first, with an explicit stack.
  std::u32string chain;
  std::vector<Symbol> stack{{true, grammar.start}};
  while (!stack.empty()) {
    const Symbol symbol = stack.back();
    stack.pop_back();
    if (!symbol.nonterminal) {
      chain.push_back(symbol.id);
      continue;
    }
    const Rule& rule = grammar.rules[static_cast<std::size_t>(longestRule[component[symbol.id]])];
    for (auto it = rule.rhs.rbegin(); it != rule.rhs.rend(); ++it) stack.push_back(*it);
  }
  size.longestChain = chain.empty() ? emptySymbol : encodeUtf8(chain);
}

std::string joinQuoted(const std::vector<std::string>& symbols) {
  std::string text;
  for (const std::string& symbol : symbols) {
    if (!text.empty()) text += ", ";
    text += "«";
    text += symbol;
    text += "»";
  }
  return text;
}

// Russian plural: the form for one (1, 21, ...), few (2-4, 22-24, ...) or
// many (the rest).
const char* plural(std::uint64_t n, const char* const (&forms)[3]) {
  const std::uint64_t lastTwo = n % 100;
  const std::uint64_t last = n % 10;
  if (lastTwo >= 11 && lastTwo <= 14) return forms[2];
  if (last == 1) return forms[0];
  if (last >= 2 && last <= 4) return forms[1];
  return forms[2];
}

std::string ruleText(const FindingRule& rule) { return rule.left + " → " + rule.right; }

std::string gridRowsText(const std::vector<int>& rows) {
  std::vector<int> known;
  for (int row : rows) {
    if (row > 0) known.push_back(row);
  }
  if (known.empty()) return {};
  std::string text = " (";
  text += known.size() == 1 ? messages::kGridRow : messages::kGridRows;
  for (std::size_t i = 0; i < known.size(); ++i) {
    if (i > 0) text += ", ";
    text += std::to_string(known[i]);
  }
  return text + ")";
}

// Rules as "S → aA (строка 1), A → a (строка 4)"; copies of one rule
// together, as "S → a (строки 1, 3)".
std::string rulesText(const std::vector<FindingRule>& rules) {
  std::vector<std::pair<std::pair<int, std::string>, std::vector<int>>> groups;
  std::vector<std::string> texts;
  for (const FindingRule& rule : rules) {
    const std::pair<int, std::string> key{rule.tableRow, rule.right};
    auto found = std::find_if(groups.begin(), groups.end(),
                              [&](const auto& group) { return group.first == key; });
    if (found == groups.end()) {
      groups.push_back({key, {}});
      texts.push_back(ruleText(rule));
      found = groups.end() - 1;
    }
    found->second.push_back(rule.gridRow);
  }
  std::string text;
  for (std::size_t i = 0; i < groups.size(); ++i) {
    if (i > 0) text += ", ";
    text += texts[i] + gridRowsText(groups[i].second);
  }
  return text;
}

}  // namespace

GrammarAnalysis analyzeGrammar(const GrammarState& state, const std::vector<RuleRow>& rows,
                               const RunControl& control) {
  // The grid rows, read as a run reads them.
  std::map<std::pair<int, int>, int> gridRows;
  {
    const std::u32string alphabet = decodeUtf8(state.Nonterminals);
    std::map<int, int> slots;
    for (std::size_t r = 0; r < rows.size() && r < static_cast<std::size_t>(kRuleRows); ++r) {
      if (rows[r].left.empty() || rows[r].right.empty()) continue;
      const auto index = static_cast<int>(positionOf(alphabet, decodeUtf8(rows[r].left)));
      if (index == 0) continue;
      gridRows[{index, ++slots[index]}] = static_cast<int>(r + 1);
    }
  }
  const Grammar grammar = buildGrammar(state, gridRows);
  const std::size_t n = grammar.nonterminals.size();
  GrammarAnalysis analysis;
  analysis.emptySymbol = state.EmptySymbol;
  std::vector<Diagnostic>& out = analysis.diagnostics;
  const auto add = [&](DiagnosticKind kind, std::vector<std::string> symbols,
                       std::vector<FindingRule> rules = {}) {
    if (symbols.empty() && rules.empty()) return;
    out.push_back({kind, std::move(symbols), std::move(rules)});
  };

  const std::vector<char> productive = closure(grammar, [](const Rule&) { return true; });
  const std::vector<char> nullable =
      closure(grammar, [](const Rule& rule) { return !hasTerminal(rule); });

  std::vector<char> reachable(n, 0);
  if (n > 0) {
    std::vector<std::uint32_t> queue{grammar.start};
    reachable[grammar.start] = 1;
    while (!queue.empty()) {
      const std::uint32_t id = queue.back();
      queue.pop_back();
      for (std::uint32_t r : grammar.rulesOf[id]) {
        for (const Symbol& symbol : grammar.rules[r].rhs) {
          if (symbol.nonterminal && !reachable[symbol.id]) {
            reachable[symbol.id] = 1;
            queue.push_back(symbol.id);
          }
        }
      }
    }
  }
  add(DiagnosticKind::kUnreachable, symbolsWhere(grammar, reachable, false));
  add(DiagnosticKind::kUnproductive, symbolsWhere(grammar, productive, false));

  std::vector<char> finishing(grammar.rules.size(), 1);
  {
    std::vector<FindingRule> never;
    for (std::size_t r = 0; r < grammar.rules.size(); ++r) {
      const Rule& rule = grammar.rules[r];
      finishing[r] = std::all_of(rule.rhs.begin(), rule.rhs.end(), [&](const Symbol& s) {
        return !s.nonterminal || productive[s.id];
      });
      if (!finishing[r]) never.push_back(rule.ref);
    }
    add(DiagnosticKind::kNeverFinishing, {}, std::move(never));
  }
  add(DiagnosticKind::kNullable, symbolsWhere(grammar, nullable, true));

  // A =>+ A: an edge A -> B for each rule A -> xBy whose x and y can vanish.
  {
    Graph unit(n);
    for (const Rule& rule : grammar.rules) {
      if (hasTerminal(rule)) continue;
      std::size_t solid = 0;
      std::uint32_t solidId = 0;
      for (const Symbol& symbol : rule.rhs) {
        if (!nullable[symbol.id]) ++solid, solidId = symbol.id;
      }
      if (solid == 1) {
        unit.add(rule.lhs, solidId);
      } else if (solid == 0) {
        for (const Symbol& symbol : rule.rhs) unit.add(rule.lhs, symbol.id);
      }
    }
    std::vector<char> cyclic = onCycle(unit);
    for (std::size_t id = 0; id < n; ++id) cyclic[id] = cyclic[id] && productive[id];
    add(DiagnosticKind::kCycle, symbolsWhere(grammar, cyclic, true));
  }

  // Terminals no rule uses, and symbols of both alphabets.
  {
    std::unordered_set<char32_t> used;
    for (const Rule& rule : grammar.rules) {
      for (const Symbol& symbol : rule.rhs) {
        if (!symbol.nonterminal) used.insert(symbol.id);
      }
    }
    std::vector<std::string> unused, both;
    std::unordered_set<char32_t> seen;
    for (char32_t c : decodeUtf8(state.Terminals)) {
      if (!seen.insert(c).second) continue;
      if (grammar.ids.count(c) != 0) {
        both.push_back(symbolText(c));
      } else if (used.count(c) == 0) {
        unused.push_back(symbolText(c));
      }
    }
    add(DiagnosticKind::kUnusedTerminals, std::move(unused));
    // Rules written twice: the same row and the same text.
    std::map<std::pair<int, std::string>, std::vector<std::size_t>> copies;
    for (std::size_t r = 0; r < grammar.rules.size(); ++r) {
      copies[{grammar.rules[r].ref.tableRow, grammar.rules[r].ref.right}].push_back(r);
    }
    std::vector<FindingRule> duplicates;
    for (std::size_t r = 0; r < grammar.rules.size(); ++r) {
      if (copies[{grammar.rules[r].ref.tableRow, grammar.rules[r].ref.right}].size() > 1) {
        duplicates.push_back(grammar.rules[r].ref);
      }
    }
    add(DiagnosticKind::kDuplicateRules, {}, std::move(duplicates));
    std::vector<char> hasRules(n, 0);
    for (std::size_t id = 0; id < n; ++id) hasRules[id] = !grammar.rulesOf[id].empty();
    add(DiagnosticKind::kNoRules, symbolsWhere(grammar, hasRules, false));
    add(DiagnosticKind::kBothAlphabets, std::move(both));
    add(DiagnosticKind::kIgnoredRules, {}, grammar.ignored);
  }

  // The language: empty, finite or infinite.
  LanguageSize& language = analysis.language;
  if (n == 0 || !productive[grammar.start]) {
    language.kind = LanguageSize::Kind::kEmpty;
    add(DiagnosticKind::kLanguageEmpty, {std::string(state.StartSymbol)});
    return analysis;
  }
  // Useful: reachable from the start symbol through rules that finish.
  std::vector<char> useful(n, 0), usefulRule(grammar.rules.size(), 0);
  {
    std::vector<std::uint32_t> queue{grammar.start};
    useful[grammar.start] = 1;
    while (!queue.empty()) {
      const std::uint32_t id = queue.back();
      queue.pop_back();
      for (std::uint32_t r : grammar.rulesOf[id]) {
        if (!finishing[r]) continue;
        usefulRule[r] = 1;
        for (const Symbol& symbol : grammar.rules[r].rhs) {
          if (symbol.nonterminal && !useful[symbol.id]) {
            useful[symbol.id] = 1;
            queue.push_back(symbol.id);
          }
        }
      }
    }
  }
  // Derives a non-empty chain (through finishing rules).
  const std::vector<char> nonEmpty = [&] {
    std::vector<char> flags(n, 0);
    std::vector<std::vector<std::uint32_t>> occurrences(n);
    std::vector<std::uint32_t> queue;
    for (std::uint32_t r = 0; r < grammar.rules.size(); ++r) {
      if (!finishing[r]) continue;
      const Rule& rule = grammar.rules[r];
      for (const Symbol& symbol : rule.rhs) {
        if (symbol.nonterminal) occurrences[symbol.id].push_back(r);
      }
      if (hasTerminal(rule) && !flags[rule.lhs]) flags[rule.lhs] = 1, queue.push_back(rule.lhs);
    }
    while (!queue.empty()) {
      const std::uint32_t id = queue.back();
      queue.pop_back();
      for (std::uint32_t r : occurrences[id]) {
        const std::uint32_t lhs = grammar.rules[r].lhs;
        if (!flags[lhs]) flags[lhs] = 1, queue.push_back(lhs);
      }
    }
    return flags;
  }();
  // A -> xBy is a growing edge when x or y can derive a non-empty chain; the
  // language is infinite exactly when a growing edge lies on a cycle.
  Graph uses(n);
  struct Edge {
    std::uint32_t from, to;
    bool growing;
  };
  std::vector<Edge> edges;
  for (std::uint32_t r = 0; r < grammar.rules.size(); ++r) {
    if (!usefulRule[r]) continue;
    const Rule& rule = grammar.rules[r];
    const bool terminal = hasTerminal(rule);
    std::size_t solid = 0;
    for (const Symbol& symbol : rule.rhs) solid += symbol.nonterminal && nonEmpty[symbol.id];
    for (const Symbol& symbol : rule.rhs) {
      if (!symbol.nonterminal) continue;
      const bool growing = terminal || solid > (nonEmpty[symbol.id] ? 1u : 0u);
      uses.add(rule.lhs, symbol.id);
      edges.push_back({rule.lhs, symbol.id, growing});
    }
  }
  std::uint32_t componentCount = 0;
  const std::vector<std::uint32_t> component = components(uses, componentCount);
  const bool infinite = std::any_of(edges.begin(), edges.end(), [&](const Edge& edge) {
    return edge.growing && component[edge.from] == component[edge.to];
  });
  if (infinite) {
    language.kind = LanguageSize::Kind::kInfinite;
    add(DiagnosticKind::kLanguageInfinite, {symbolText(grammar.nonterminals[grammar.start])});
    return analysis;
  }
  language.kind = LanguageSize::Kind::kFinite;
  std::uint64_t work = 0;
  measureFinite(grammar, usefulRule, component, componentCount, state.EmptySymbol, language, work);
  constexpr auto kMaxField = static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max());
  GrammarState limits = state;
  limits.MaxChainLength =
      static_cast<std::int32_t>(std::clamp<std::uint64_t>(language.longestLength, 1, kMaxField));
  const std::optional<std::int32_t> depth = sufficientDepth(state, limits.MaxChainLength);
  if (work <= kExactCountLimit && language.longestLength <= kMaxField && depth) {
    limits.MaxDepth = *depth;
    // The stop flag, the progress (chains found) and the budget are the caller's.
    const RunResult run = generateChains(limits, control);
    if (run.status == RunStatus::kOk) {
      language.count = run.chains.size();
      language.countExact = true;
      language.countOverflow = false;
    }
  }
  add(DiagnosticKind::kLanguageFinite, {symbolText(grammar.nonterminals[grammar.start])});
  return analysis;
}

AnalysisResult analyzeGrammar(const RunInput& input, const RunControl& control) {
  AnalysisResult result;
  GrammarState state;
  if (std::optional<std::string> fault = readGrammar(input, state)) {
    result.status = RunStatus::kInvalidGrammar;
    result.message = std::move(*fault);
    return result;
  }
  result.analysis = analyzeGrammar(state, input.rules, control);
  if (control.stop != nullptr && control.stop->load()) {
    result.status = RunStatus::kCancelled;
    result.message = std::string(messages::kCancelled);
  }
  return result;
}

std::optional<std::int32_t> sufficientDepth(const GrammarState& state,
                                            std::int32_t maxChainLength) {
  const Grammar grammar = buildGrammar(state, {});
  if (grammar.nonterminals.empty()) return 1;
  // A smallest tree of a chain of n >= 1 symbols: its nodes with a non-empty
  // piece are at most (2n - 1) groups of nodes over one span (a group holds
  // each nonterminal at most once, or a smaller tree would exist), and each
  // of them has at most R children that are smallest erasing trees.
  const std::vector<std::uint64_t> erase = erasingCosts(grammar);
  std::uint64_t withRules = 0;
  std::uint64_t widest = 0;
  std::uint64_t costliestErase = 0;
  for (std::size_t id = 0; id < grammar.nonterminals.size(); ++id) {
    if (!grammar.rulesOf[id].empty()) ++withRules;
    if (erase[id] != kSaturated) costliestErase = std::max(costliestErase, erase[id]);
  }
  for (const Rule& rule : grammar.rules) widest = std::max<std::uint64_t>(widest, rule.rhs.size());
  std::uint64_t bound = 1;
  if (maxChainLength >= 1) {
    const std::uint64_t groups = 2 * static_cast<std::uint64_t>(maxChainLength) - 1;
    bound = mulSaturating(mulSaturating(groups, withRules),
                          addSaturating(1, mulSaturating(widest, costliestErase)));
  }
  if (erase[grammar.start] != kSaturated) bound = std::max(bound, erase[grammar.start]);
  bound = std::max<std::uint64_t>(bound, 1);
  if (bound > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) {
    return std::nullopt;
  }
  return static_cast<std::int32_t>(bound);
}

const char* kindName(DiagnosticKind kind) {
  switch (kind) {
    case DiagnosticKind::kUnreachable:
      return "unreachable";
    case DiagnosticKind::kUnproductive:
      return "unproductive";
    case DiagnosticKind::kNeverFinishing:
      return "never-finishing-rules";
    case DiagnosticKind::kNullable:
      return "nullable";
    case DiagnosticKind::kCycle:
      return "cycle";
    case DiagnosticKind::kUnusedTerminals:
      return "unused-terminals";
    case DiagnosticKind::kDuplicateRules:
      return "duplicate-rules";
    case DiagnosticKind::kNoRules:
      return "no-rules";
    case DiagnosticKind::kBothAlphabets:
      return "in-both-alphabets";
    case DiagnosticKind::kIgnoredRules:
      return "ignored-rules";
    case DiagnosticKind::kLanguageEmpty:
      return "language-empty";
    case DiagnosticKind::kLanguageFinite:
      return "language-finite";
    case DiagnosticKind::kLanguageInfinite:
      return "language-infinite";
  }
  return "";
}

std::string describe(const Diagnostic& diagnostic, const GrammarAnalysis& analysis) {
  namespace m = messages;
  const std::string symbols = joinQuoted(diagnostic.symbols);
  const std::string rules = rulesText(diagnostic.rules);
  const auto join = [](std::string_view head, const std::string& tail) {
    std::string text(head);
    return text + tail;
  };
  switch (diagnostic.kind) {
    case DiagnosticKind::kUnreachable:
      return join(m::kUnreachable, symbols);
    case DiagnosticKind::kUnproductive:
      return join(m::kUnproductive, symbols);
    case DiagnosticKind::kNeverFinishing:
      return join(m::kNeverFinishing, rules);
    case DiagnosticKind::kNullable:
      return join(m::kNullable, symbols);
    case DiagnosticKind::kCycle:
      return join(m::kCycle, symbols);
    case DiagnosticKind::kUnusedTerminals:
      return join(m::kUnusedTerminals, symbols);
    case DiagnosticKind::kDuplicateRules:
      return join(m::kDuplicateRules, rules);
    case DiagnosticKind::kNoRules:
      return join(m::kNoRules, symbols);
    case DiagnosticKind::kBothAlphabets:
      return join(m::kBothAlphabets, symbols);
    case DiagnosticKind::kIgnoredRules:
      return join(m::kIgnoredRules, rules);
    case DiagnosticKind::kLanguageEmpty:
      return join(m::kLanguageEmptyBefore, symbols) + std::string(m::kLanguageEmptyAfter);
    case DiagnosticKind::kLanguageInfinite:
      return std::string(m::kLanguageInfinite);
    case DiagnosticKind::kLanguageFinite: {
      const LanguageSize& size = analysis.language;
      std::string text(m::kLanguageFinite);
      if (size.countOverflow) {
        text += m::kCountOverflow;
      } else {
        if (!size.countExact) text += m::kAtMost;
        text += std::to_string(size.count) + " ";
        text += plural(size.count, size.countExact ? m::kChainForms : m::kChainFormsAtMost);
      }
      if (size.longestOverflow) return text + std::string(m::kLongestOverflow);
      const std::string length = std::to_string(size.longestLength);
      if (!size.longestChain) return text + std::string(m::kLongestLength) + length;
      return text + std::string(m::kLongestChain) + *size.longestChain + " (" +
             std::string(m::kLength) + length + ")";
    }
  }
  return {};
}

}  // namespace chaingen
