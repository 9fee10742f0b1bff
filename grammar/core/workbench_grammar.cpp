// Lowering the grammar state into the workbench grammar; its facts come
// from grammar_facts.cpp.
#include "grammar/core/workbench_grammar.h"

#include <algorithm>
#include <atomic>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "grammar/core/alphabet_index.h"
#include "grammar/core/grammar_facts.h"
#include "grammar/core/text.h"

namespace chaingen {
namespace {

// The grid row of each stored alternative, by table row and slot, replaying
// the order in which `readGrammar` appended them.
std::unordered_map<int, std::vector<int>> gridRows(const GrammarState& state,
                                                   const RunInput& input) {
  // Keys are 1-based positions in the nonterminal alphabet; each list is indexed by 0-based slot.
  // With nonterminals "SA" and the rows S → aA, S → bS, A → aA, A → a, the result is 1: {1, 2} and
  // 2: {3, 4}.
  std::unordered_map<int, std::vector<int>> rows;
  const std::u32string alphabet = decodeUtf8(state.Nonterminals);
  const AlphabetIndex positions(state.Nonterminals);
  // Has to be the same cut as in `readGrammar`: a row counted here but not read there would shift
  // the later slots.
  const std::size_t count =
      input.allRules ? input.rules.size() : std::min<std::size_t>(input.rules.size(), kRuleRows);
  for (std::size_t r = 0; r < count; ++r) {
    const RuleRow& row = input.rules[r];
    // `readGrammar` stores nothing for a half-filled row, so it takes no slot, though it still
    // counts in the grid numbering.
    if (row.left.empty() || row.right.empty()) continue;
    const std::size_t index = positions.positionOf(alphabet, decodeUtf8(row.left));
    if (index == 0) continue;
    rows[static_cast<int>(index)].push_back(static_cast<int>(r + 1));
  }
  return rows;
}

// The rows past the first `kRuleRows` that a run without every rule skips.
std::vector<DroppedRow> droppedRows(const RunInput& input) {
  std::vector<DroppedRow> dropped;
  if (input.allRules) return dropped;
  // `r` is 0-based, so the first row looked at is the 21st, reported as `r + 1`.
  for (std::size_t r = kRuleRows; r < input.rules.size(); ++r) {
    const RuleRow& row = input.rules[r];
    if (row.left.empty() || row.right.empty()) continue;
    dropped.push_back({static_cast<int>(r + 1), row.left, row.right});
  }
  return dropped;
}

// The grammar facts of the lowered rules.
void readFacts(WorkbenchGrammar& g) {
  // Reads the nonterminals, the start and the rules out of `g`, so all of them must be final
  // before this call.
  GrammarFacts facts = grammarFacts(g.nonterminalCount(), g.start, factsRules(g));
  g.emptyCost = std::move(facts.emptyCost);
  g.productive = std::move(facts.productive);
  g.reachable = std::move(facts.reachable);
  g.unitSuccessors = std::move(facts.unitSuccessors);
  g.leftCorners = std::move(facts.leftCorners);
  g.leftRecursive = std::move(facts.leftRecursive);
  g.cyclic = std::move(facts.cyclic);
}

}  // namespace

std::string WorkbenchGrammar::name(std::uint32_t nonterminal) const {
  return encodeUtf8(std::u32string(1, nonterminals[nonterminal]));
}

std::string WorkbenchGrammar::symbolText(const GrammarSymbol& symbol) const {
  // `id` has two meanings: an index into `nonterminals`, or for a terminal the code point itself.
  const char32_t c =
      symbol.nonterminal ? nonterminals[symbol.id] : static_cast<char32_t>(symbol.id);
  return encodeUtf8(std::u32string(1, c));
}

// A linear scan; -1 stands for a symbol that is no nonterminal, since 0 is a valid id.
std::int64_t WorkbenchGrammar::idOf(char32_t symbol) const {
  const auto found = std::find(nonterminals.begin(), nonterminals.end(), symbol);
  return found == nonterminals.end() ? -1 : found - nonterminals.begin();
}

#ifdef CHAINGEN_COUNT_LOWERINGS
namespace {
// Relaxed order is enough, as no other data is published through this counter.
std::atomic<std::int64_t> lowerings{0};
}  // namespace

std::int64_t loweringCount() { return lowerings.load(std::memory_order_relaxed); }
#else
// -1 tells a build without counting from one that has lowered nothing yet.
std::int64_t loweringCount() { return -1; }
#endif

WorkbenchGrammar lowerGrammar(const GrammarState& state, const RunInput* input) {
#ifdef CHAINGEN_COUNT_LOWERINGS
  lowerings.fetch_add(1, std::memory_order_relaxed);
#endif
  WorkbenchGrammar g;
  g.emptySymbol = state.EmptySymbol;
  g.maxChainLength = state.MaxChainLength;
  g.maxDepth = state.MaxDepth;
  g.rightmost = state.RightmostMode;

  const std::u32string alphabet = decodeUtf8(state.Nonterminals);
  std::unordered_map<char32_t, std::uint32_t> ids;
  std::vector<int> tableRowOf;  // id -> table row
  for (std::size_t p = 0; p < alphabet.size(); ++p) {
    // A repeated symbol gets no second id, so ids and table rows can drift apart: in "SSA", A has
    // id 1 but table row 3.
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
  // `start` is an id, not a table row; it keeps its initial value unless the text is exactly one
  // known nonterminal.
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
    // The views point into `alternatives`, which outlives the set and is not changed, rather than
    // into `rule.text`, whose rule is moved away below.
    earlier.reserve(alternatives.size());
    for (std::size_t slot = 0; slot < alternatives.size(); ++slot) {
      GrammarRule rule;
      rule.left = id;
      rule.text = alternatives[slot];
      rule.tableRow = row;
      rule.slot = static_cast<int>(slot + 1);
      // Without `input` the map is empty and `gridRow` keeps its initial value; the size check
      // covers a slot with no recorded row.
      if (gridOfRow != grid.end() && slot < gridOfRow->second.size()) {
        rule.gridRow = gridOfRow->second[slot];
      }
      // Only repeats are marked: for aA, a, aA just the third is a duplicate.
      rule.duplicate = !earlier.insert(alternatives[slot]).second;
      // A rule holding just the empty symbol keeps an empty `right`.
      if (rule.text != state.EmptySymbol) {
        for (const char32_t c : decodeUtf8(rule.text)) {
          const auto found = ids.find(c);
          rule.right.push_back(found != ids.end()
                                   ? GrammarSymbol{true, found->second}
                                   : GrammarSymbol{false, static_cast<std::uint32_t>(c)});
        }
      }
      // Taken before the push, so the size is the index this rule is about to get.
      g.rulesOf[id].push_back(static_cast<std::uint32_t>(g.rules.size()));
      g.rules.push_back(std::move(rule));
    }
  }
  for (std::size_t p = 0; p < alphabet.size(); ++p) {
    const int row = static_cast<int>(p + 1);
    // Passes only later occurrences of a symbol. Such a row can hold rules: with nonterminals
    // "SSA", the left cell "SA" first occurs at position 2, the second S.
    if (tableRowOf[ids.at(alphabet[p])] == row) continue;
    std::vector<std::string> texts = state.RuleTable.alternatives(row);
    if (texts.empty()) continue;
    // 0 marks a text whose grid row is unknown.
    std::vector<int> rows(texts.size(), 0);
    if (const auto found = grid.find(row); found != grid.end()) {
      std::copy_n(found->second.begin(), std::min(rows.size(), found->second.size()), rows.begin());
    }
    g.ignoredRows.push_back(
        {row, encodeUtf8(std::u32string(1, alphabet[p])), std::move(texts), std::move(rows)});
  }
  if (input != nullptr) g.droppedRows = droppedRows(*input);

  readFacts(g);
  return g;
}

}  // namespace chaingen
