// The chain explained from a table of every part of it; see chain_table.h.
// The table is part_table.h, the trees read from it table_trees.h; here the
// grammar is read from the state and the chain from its text.
#include "reference/chain_table.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "grammar/core/text.h"
#include "reference/part_table.h"
#include "reference/table_trees.h"

namespace chaingen::reference {
namespace {

using namespace table;

// The largest tree count cap that the answer keeps apart from infinity.
constexpr std::uint64_t kLargestCap = (std::uint64_t{1} << 31) - 2;

// Nonterminals are numbered by their first occurrence in the alphabet, and
// each reads the row of that occurrence; a text written twice in a row is
// one rule, named by its first slot; the empty symbol alone erases.
Grammar readGrammar(const GrammarState& state) {
  Grammar grammar;
  grammar.emptySymbol = state.EmptySymbol;
  const std::u32string alphabet = decodeUtf8(state.Nonterminals);
  std::vector<char32_t> symbols;
  std::vector<int> rows;
  for (std::size_t p = 0; p < alphabet.size(); ++p) {
    if (std::find(symbols.begin(), symbols.end(), alphabet[p]) != symbols.end()) continue;
    symbols.push_back(alphabet[p]);
    rows.push_back(static_cast<int>(p) + 1);
  }
  const auto numberOf = [&](char32_t symbol) -> std::int64_t {
    const auto found = std::find(symbols.begin(), symbols.end(), symbol);
    return found == symbols.end() ? -1 : found - symbols.begin();
  };
  grammar.rulesOf.resize(symbols.size());
  for (std::uint32_t a = 0; a < symbols.size(); ++a) {
    grammar.names.push_back(encodeUtf8(std::u32string(1, symbols[a])));
    const std::vector<std::string> texts = state.RuleTable.alternatives(rows[a]);
    for (std::size_t slot = 0; slot < texts.size(); ++slot) {
      const auto earlier = texts.begin() + static_cast<std::ptrdiff_t>(slot);
      if (std::find(texts.begin(), earlier, texts[slot]) != earlier) continue;
      Rule rule{a, {rows[a], static_cast<int>(slot) + 1}, texts[slot], {}};
      if (texts[slot] != state.EmptySymbol) {
        for (const char32_t c : decodeUtf8(texts[slot])) {
          const std::int64_t number = numberOf(c);
          rule.right.push_back(number >= 0 ? Symbol{true, static_cast<std::uint32_t>(number)}
                                           : Symbol{false, static_cast<std::uint32_t>(c)});
        }
      }
      grammar.rulesOf[a].push_back(static_cast<std::uint32_t>(grammar.rules.size()));
      grammar.rules.push_back(std::move(rule));
    }
  }
  const std::u32string start = decodeUtf8(state.StartSymbol);
  if (!start.empty() && numberOf(start[0]) >= 0) {
    grammar.start = static_cast<std::uint32_t>(numberOf(start[0]));
  }
  return grammar;
}

bool hasTree(const ChainCheck& check) {
  return check.verdict == Verdict::kListed || check.verdict == Verdict::kTooLong ||
         check.verdict == Verdict::kTooDeep;
}

// The answer for the chain of `symbols`.
ChainExplanation explainSymbols(const GrammarState& state, const Grammar& grammar,
                                const std::u32string& symbols, const ExplainOptions& options) {
  ChainExplanation result;
  ChainCheck& check = result.check;
  check.length = static_cast<std::int64_t>(symbols.size());
  check.maxChainLength = state.MaxChainLength;
  check.maxDepth = state.MaxDepth;
  const std::u32string nonterminals = decodeUtf8(state.Nonterminals);
  const std::u32string terminals = decodeUtf8(state.Terminals);
  for (const char32_t c : symbols) {
    if (nonterminals.find(c) != std::u32string::npos || terminals.find(c) == std::u32string::npos) {
      check.verdict = Verdict::kForeignSymbol;
      check.symbol = encodeUtf8(std::u32string(1, c));
      return result;
    }
  }
  const std::uint64_t cap = std::min(options.treeCountCap, kLargestCap);
  const ChainTable table(grammar, symbols, options.countTrees, cap + 1);
  const Steps steps = table.steps(table.root());
  if (steps == kNoTree) {
    check.verdict = Verdict::kNotDerivable;
    return result;
  }
  check.steps = steps;
  check.verdict = check.length > state.MaxChainLength ? Verdict::kTooLong
                  : steps > state.MaxDepth            ? Verdict::kTooDeep
                                                      : Verdict::kListed;
  if (options.buildTrees) result.tree = buildTree(table, nullptr);
  if (!options.countTrees) return result;
  if (table.infinite(table.root())) {
    check.trees = {TreeCount::Kind::kInfinite, 0};
  } else if (table.count(table.root()) > cap) {
    check.trees = {TreeCount::Kind::kMoreThan, cap};
  } else {
    check.trees = {TreeCount::Kind::kExact, table.count(table.root())};
  }
  const auto seconds = secondsOfFirstTree(table);
  const Steps second = seconds.at(table.root().key()).steps;
  if (second != kNoTree) {
    check.secondSteps = second;
    check.secondWithinDepth = second <= state.MaxDepth;
    if (options.buildTrees) result.second = buildTree(table, &seconds);
  }
  return result;
}

}  // namespace

ChainExplanation explainChainByTable(const GrammarState& state, std::string_view chain,
                                     const ExplainOptions& options) {
  const Grammar grammar = readGrammar(state);
  // No text is the empty chain. The empty symbol's text is the empty chain
  // too, unless the empty chain has no tree and the text read as symbols has.
  if (chain.empty()) return explainSymbols(state, grammar, U"", options);
  if (chain != state.EmptySymbol) return explainSymbols(state, grammar, decodeUtf8(chain), options);
  ChainExplanation empty = explainSymbols(state, grammar, U"", options);
  if (hasTree(empty.check)) return empty;
  ChainExplanation asSymbols = explainSymbols(state, grammar, decodeUtf8(chain), options);
  return hasTree(asSymbols.check) ? asSymbols : empty;
}

}  // namespace chaingen::reference
