// Lowering the grammar state into the workbench grammar, and its facts.
#include "grammar/core/workbench_grammar.h"

#include <algorithm>
#include <deque>
#include <limits>
#include <queue>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "grammar/core/alphabet_index.h"
#include "grammar/core/saturating.h"
#include "grammar/core/text.h"

namespace chaingen {
namespace {

constexpr std::int64_t kCostCap = std::int64_t{1} << 61;

// The grid row of each stored alternative, by table row and slot, replaying
// the order in which `readGrammar` appended them.
std::unordered_map<int, std::vector<int>> gridRows(const GrammarState& state,
                                                   const RunInput& input) {
  std::unordered_map<int, std::vector<int>> rows;
  const std::u32string alphabet = decodeUtf8(state.Nonterminals);
  const AlphabetIndex positions(state.Nonterminals);
  const std::size_t count =
      input.allRules ? input.rules.size() : std::min<std::size_t>(input.rules.size(), kRuleRows);
  for (std::size_t r = 0; r < count; ++r) {
    const RuleRow& row = input.rules[r];
    if (row.left.empty() || row.right.empty()) continue;
    const std::size_t index = positions.positionOf(alphabet, decodeUtf8(row.left));
    if (index == 0) continue;
    rows[static_cast<int>(index)].push_back(static_cast<int>(r + 1));
  }
  return rows;
}

// Fewest steps to derive the empty chain, by nonterminal: a rule whose right
// side is all nullable costs one step plus its symbols' costs. Knuth's
// generalisation of Dijkstra's algorithm: a rule becomes a candidate once all
// its symbols are settled, and the cheapest candidate settles its left side,
// since a rule never costs less than any of its symbols. O(size log size).
std::vector<std::int64_t> emptyCosts(const WorkbenchGrammar& g) {
  std::vector<std::int64_t> cost(g.nonterminalCount(), kNoCost);
  std::vector<std::size_t> unsettled(g.rules.size(), 0);
  std::vector<std::vector<std::uint32_t>> waiting(g.nonterminalCount());
  using Candidate = std::pair<std::int64_t, std::uint32_t>;  // cost, nonterminal
  std::priority_queue<Candidate, std::vector<Candidate>, std::greater<>> candidates;
  for (std::uint32_t r = 0; r < g.rules.size(); ++r) {
    const GrammarRule& rule = g.rules[r];
    const bool erasable = std::all_of(rule.right.begin(), rule.right.end(),
                                      [](const GrammarSymbol& s) { return s.nonterminal; });
    if (!erasable) continue;
    for (const GrammarSymbol& symbol : rule.right) waiting[symbol.id].push_back(r);
    unsettled[r] = rule.right.size();
    if (rule.right.empty()) candidates.push({1, rule.left});
  }
  while (!candidates.empty()) {
    const auto [total, left] = candidates.top();
    candidates.pop();
    if (cost[left] != kNoCost) continue;
    cost[left] = total;
    for (const std::uint32_t r : waiting[left]) {
      if (--unsettled[r] != 0) continue;
      std::int64_t sum = 1;
      for (const GrammarSymbol& symbol : g.rules[r].right) {
        sum = addSaturating(sum, cost[symbol.id], kCostCap);
      }
      if (cost[g.rules[r].left] == kNoCost) candidates.push({sum, g.rules[r].left});
    }
  }
  return cost;
}

// A nonterminal is productive when one of its rules has only terminals and
// productive nonterminals: a worklist over the rules that wait for a symbol.
std::vector<bool> productiveSet(const WorkbenchGrammar& g) {
  std::vector<bool> productive(g.nonterminalCount(), false);
  std::vector<std::size_t> missing(g.rules.size(), 0);
  std::vector<std::vector<std::uint32_t>> waiting(g.nonterminalCount());
  std::deque<std::uint32_t> ready;
  for (std::uint32_t r = 0; r < g.rules.size(); ++r) {
    for (const GrammarSymbol& symbol : g.rules[r].right) {
      if (!symbol.nonterminal) continue;
      ++missing[r];
      waiting[symbol.id].push_back(r);
    }
    if (missing[r] == 0) ready.push_back(r);
  }
  while (!ready.empty()) {
    const std::uint32_t left = g.rules[ready.front()].left;
    ready.pop_front();
    if (productive[left]) continue;
    productive[left] = true;
    for (const std::uint32_t r : waiting[left]) {
      if (--missing[r] == 0) ready.push_back(r);
    }
  }
  return productive;
}

std::vector<bool> reachableSet(const WorkbenchGrammar& g) {
  std::vector<bool> reachable(g.nonterminalCount(), false);
  if (g.nonterminalCount() == 0) return reachable;
  std::vector<std::uint32_t> stack{g.start};
  reachable[g.start] = true;
  while (!stack.empty()) {
    const std::uint32_t a = stack.back();
    stack.pop_back();
    for (const std::uint32_t r : g.rulesOf[a]) {
      for (const GrammarSymbol& symbol : g.rules[r].right) {
        if (symbol.nonterminal && !reachable[symbol.id]) {
          reachable[symbol.id] = true;
          stack.push_back(symbol.id);
        }
      }
    }
  }
  return reachable;
}

std::vector<std::vector<std::uint32_t>> unitGraph(const WorkbenchGrammar& g) {
  std::vector<std::vector<std::uint32_t>> successors(g.nonterminalCount());
  for (const GrammarRule& rule : g.rules) {
    std::size_t notNullable = 0;
    for (const GrammarSymbol& symbol : rule.right) {
      if (!symbol.nonterminal || !g.nullable(symbol.id)) ++notNullable;
    }
    if (notNullable > 1) continue;
    for (const GrammarSymbol& symbol : rule.right) {
      if (!symbol.nonterminal) continue;
      if (notNullable == 1 && g.nullable(symbol.id)) continue;
      successors[rule.left].push_back(symbol.id);
    }
  }
  for (auto& list : successors) {
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
  }
  return successors;
}

// The rows past the first `kRuleRows` that a run without every rule skips.
std::vector<DroppedRow> droppedRows(const RunInput& input) {
  std::vector<DroppedRow> dropped;
  if (input.allRules) return dropped;
  for (std::size_t r = kRuleRows; r < input.rules.size(); ++r) {
    const RuleRow& row = input.rules[r];
    if (row.left.empty() || row.right.empty()) continue;
    dropped.push_back({static_cast<int>(r + 1), row.left, row.right});
  }
  return dropped;
}

}  // namespace

std::string WorkbenchGrammar::name(std::uint32_t nonterminal) const {
  return encodeUtf8(std::u32string(1, nonterminals[nonterminal]));
}

std::string WorkbenchGrammar::symbolText(const GrammarSymbol& symbol) const {
  const char32_t c =
      symbol.nonterminal ? nonterminals[symbol.id] : static_cast<char32_t>(symbol.id);
  return encodeUtf8(std::u32string(1, c));
}

std::int64_t WorkbenchGrammar::idOf(char32_t symbol) const {
  const auto found = std::find(nonterminals.begin(), nonterminals.end(), symbol);
  return found == nonterminals.end() ? -1 : found - nonterminals.begin();
}

WorkbenchGrammar lowerGrammar(const GrammarState& state, const RunInput* input) {
  WorkbenchGrammar g;
  g.emptySymbol = state.EmptySymbol;
  g.maxChainLength = state.MaxChainLength;
  g.maxDepth = state.MaxDepth;
  g.rightmost = state.RightmostMode;

  const std::u32string alphabet = decodeUtf8(state.Nonterminals);
  std::unordered_map<char32_t, std::uint32_t> ids;
  std::vector<int> tableRowOf;  // id -> table row
  for (std::size_t p = 0; p < alphabet.size(); ++p) {
    if (ids.count(alphabet[p]) != 0) continue;
    ids.emplace(alphabet[p], static_cast<std::uint32_t>(g.nonterminals.size()));
    g.nonterminals.push_back(alphabet[p]);
    tableRowOf.push_back(static_cast<int>(p + 1));
  }
  std::unordered_set<char32_t> seen;
  for (const char32_t c : decodeUtf8(state.Terminals)) {
    if (!seen.insert(c).second) continue;
    (ids.count(c) == 0 ? g.terminals : g.inBothAlphabets).push_back(c);
  }
  const std::u32string start = decodeUtf8(state.StartSymbol);
  if (start.size() == 1 && ids.count(start[0]) != 0) g.start = ids.at(start[0]);

  const auto grid = input ? gridRows(state, *input) : std::unordered_map<int, std::vector<int>>{};
  g.rulesOf.resize(g.nonterminals.size());
  for (std::uint32_t id = 0; id < g.nonterminals.size(); ++id) {
    const int row = tableRowOf[id];
    const std::vector<std::string> alternatives = state.RuleTable.alternatives(row);
    const auto gridOfRow = grid.find(row);
    // The texts met so far in this row: a file may give one row tens of
    // thousands of rules, so a duplicate is found by hashing, not by a scan.
    std::unordered_set<std::string_view> earlier;
    earlier.reserve(alternatives.size());
    for (std::size_t slot = 0; slot < alternatives.size(); ++slot) {
      GrammarRule rule;
      rule.left = id;
      rule.text = alternatives[slot];
      rule.tableRow = row;
      rule.slot = static_cast<int>(slot + 1);
      if (gridOfRow != grid.end() && slot < gridOfRow->second.size()) {
        rule.gridRow = gridOfRow->second[slot];
      }
      rule.duplicate = !earlier.insert(alternatives[slot]).second;
      if (rule.text != state.EmptySymbol) {
        for (const char32_t c : decodeUtf8(rule.text)) {
          const auto found = ids.find(c);
          rule.right.push_back(found != ids.end()
                                   ? GrammarSymbol{true, found->second}
                                   : GrammarSymbol{false, static_cast<std::uint32_t>(c)});
        }
      }
      g.rulesOf[id].push_back(static_cast<std::uint32_t>(g.rules.size()));
      g.rules.push_back(std::move(rule));
    }
  }
  for (std::size_t p = 0; p < alphabet.size(); ++p) {
    const int row = static_cast<int>(p + 1);
    if (tableRowOf[ids.at(alphabet[p])] == row) continue;
    std::vector<std::string> texts = state.RuleTable.alternatives(row);
    if (texts.empty()) continue;
    std::vector<int> rows(texts.size(), 0);
    if (const auto found = grid.find(row); found != grid.end()) {
      std::copy_n(found->second.begin(), std::min(rows.size(), found->second.size()), rows.begin());
    }
    g.ignoredRows.push_back(
        {row, encodeUtf8(std::u32string(1, alphabet[p])), std::move(texts), std::move(rows)});
  }
  if (input != nullptr) g.droppedRows = droppedRows(*input);

  g.emptyCost = emptyCosts(g);
  g.productive = productiveSet(g);
  g.reachable = reachableSet(g);
  g.unitSuccessors = unitGraph(g);
  return g;
}

}  // namespace chaingen
