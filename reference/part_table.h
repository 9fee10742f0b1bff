// The table of every part of a chain that reference/chain_table.h explains
// the chain from: for every nonterminal and every rule prefix over every
// part, the fewest steps of its trees, and their count.
//
// Items. For a chain w of n symbols, the complete item (A, i, l) stands for
// "A derives w[i, l)", the prefix item (r, k, i, l) for "the first k symbols
// of rule r's right side derive w[i, l)". An item's ways, in a fixed order:
//   (A, i, l):    for each rule r of A in table order, one rule application
//                 with the part (r, m, i, l), m the rule's length;
//   (r, 0, i, l): one way with no parts when i = l, none otherwise;
//   (r, k, i, l): when the k-th symbol is the terminal w[l - 1], the part
//                 (r, k - 1, i, l - 1); when it is the nonterminal B, for
//                 every split j from i up to l the parts (r, k - 1, i, j)
//                 and (B, j, l).
// A tree of an item is one of its ways with a tree of each part.
//
// Steps. The fewest rule applications of an item's trees are the least
// solution of "an item costs the cheapest of its ways, a way its rule
// applications plus its parts' costs". Parts of the chain are settled by
// length; inside one part the equations are applied over and over until
// nothing changes, which ends at the least solution because every cycle
// within one part (unit and erasing rules) applies a rule.
//
// Trees. An item of a part has infinitely many trees when it lies on a cycle
// of the items of that part (each using the next in a way whose parts all
// have trees), or when one of its ways has all its parts derivable and one
// of them with infinitely many trees. Otherwise its count is the sum over its
// ways of the products of its parts' counts, stopped at the cap plus one.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

#include "grammar/explain/parse_tree.h"

namespace chaingen::reference::table {

using Steps = std::int64_t;
inline constexpr Steps kNoTree = std::numeric_limits<Steps>::max();
// The chain parser's step counts stop here ("at least this many").
inline constexpr Steps kStepsCap = Steps{1} << 61;

inline Steps plus(Steps a, Steps b) {
  return a == kNoTree || b == kNoTree ? kNoTree : std::min(a + b, kStepsCap);
}

struct Symbol {
  bool nonterminal = false;
  std::uint32_t id = 0;  // a nonterminal's number, or a terminal's code point
};

struct Rule {
  std::uint32_t left = 0;
  RuleRef ref;
  std::string text;  // the right side as written
  std::vector<Symbol> right;
};

struct Grammar {
  std::vector<std::string> names;                   // nonterminal number -> its symbol, UTF-8
  std::vector<Rule> rules;                          // distinct rules
  std::vector<std::vector<std::uint32_t>> rulesOf;  // by nonterminal, in slot order
  std::uint32_t start = 0;
  std::string emptySymbol;
};

struct Item {
  bool complete = true;
  std::uint32_t id = 0;  // complete: the nonterminal; prefix: the rule
  std::uint32_t k = 0;   // prefix: how many of the rule's symbols
  std::uint32_t i = 0;
  std::uint32_t l = 0;
  auto key() const { return std::tuple{complete, id, k, i, l}; }
};
using ItemKey = std::tuple<bool, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t>;

struct Way {
  Steps applications = 0;  // 1 for a rule's application, 0 otherwise
  Item parts[2];
  int partCount = 0;
};

class ChainTable {
 public:
  // Fills the table; counts only with `countTrees`, up to `ceiling`.
  ChainTable(const Grammar& grammar, std::u32string chain, bool countTrees, std::uint64_t ceiling);

  Item root() const { return {true, grammar_.start, 0, 0, n_}; }
  Steps steps(const Item& item) const { return steps_[cell(item)]; }
  bool infinite(const Item& item) const { return infinite_[cell(item)] != 0; }
  std::uint64_t count(const Item& item) const { return count_[cell(item)]; }

  // Calls `visit` with each way of `item` in their order; with `overItsPart`
  // only with those that have a part over the item's own part (the rules of
  // a nonterminal, the splits of a prefix at either end).
  template <class Visit>
  void forEachWay(const Item& item, Visit&& visit, bool overItsPart = false) const;

  Steps stepsOf(const Way& way) const {
    Steps total = way.applications;
    for (int p = 0; p < way.partCount; ++p) total = plus(total, steps(way.parts[p]));
    return total;
  }
  // The index of the first way that costs what the item costs.
  int firstWay(const Item& item) const;
  Way wayAt(const Item& item, int wanted) const;

  const Grammar& grammar() const { return grammar_; }
  const std::u32string& chain() const { return chain_; }

 private:
  // A nonterminal's cells by right end, then left end, and a prefix's by
  // left end, then right end, so that the splits of a part read both rows
  // along j.
  std::size_t completeCell(std::uint32_t a, std::uint32_t i, std::uint32_t l) const {
    return (a * side_ + l) * side_ + i;
  }
  std::size_t prefixCell(std::uint32_t r, std::uint32_t k, std::uint32_t i, std::uint32_t l) const {
    return ((slotOfPrefix_[r] + k) * side_ + i) * side_ + l;
  }
  std::size_t cell(const Item& item) const {
    return item.complete ? completeCell(item.id, item.i, item.l)
                         : prefixCell(item.id, item.k, item.i, item.l);
  }
  // The item's place among those over its part: the nonterminals, then each
  // rule's prefixes.
  std::size_t slotOf(const Item& item) const {
    return item.complete ? item.id : slotOfPrefix_[item.id] + item.k;
  }
  bool derivable(const Way& way) const { return stepsOf(way) != kNoTree; }

  void settleSteps();
  Steps prefixStepsOverShorterParts(const Item& prefix) const;
  void countPart();
  void countOverShorterParts(const Item& prefix, std::uint64_t& total);
  void markCycles();

  const Grammar& grammar_;
  std::u32string chain_;
  std::uint32_t n_;
  std::size_t side_;                       // n + 1: the positions of the chain
  std::uint64_t ceiling_;                  // the cap plus one: "more than the cap"
  std::vector<std::size_t> slotOfPrefix_;  // by rule: the slot of its prefix of no symbols
  std::vector<Item> items_;                // by slot: the items over the part being settled
  // The counting's working rows for one part, by slot.
  std::vector<char> has_;                       // the item has a tree
  std::vector<std::uint64_t> shorter_;          // its trees through shorter parts
  std::vector<std::vector<std::size_t>> uses_;  // the items of the part it uses
  std::vector<Steps> steps_;                    // by cell
  std::vector<std::uint64_t> count_;
  std::vector<std::uint8_t> infinite_;
};

template <class Visit>
void ChainTable::forEachWay(const Item& item, Visit&& visit, bool overItsPart) const {
  if (item.complete) {
    for (const std::uint32_t r : grammar_.rulesOf[item.id]) {
      const auto m = static_cast<std::uint32_t>(grammar_.rules[r].right.size());
      visit(Way{1, {Item{false, r, m, item.i, item.l}, {}}, 1});
    }
    return;
  }
  if (item.k == 0) {
    if (!overItsPart && item.i == item.l) visit(Way{0, {}, 0});
    return;
  }
  const Symbol& symbol = grammar_.rules[item.id].right[item.k - 1];
  if (!symbol.nonterminal) {
    if (!overItsPart && item.l > item.i && chain_[item.l - 1] == symbol.id) {
      visit(Way{0, {Item{false, item.id, item.k - 1, item.i, item.l - 1}, {}}, 1});
    }
    return;
  }
  const auto split = [&](std::uint32_t j) {
    visit(Way{
        0, {Item{false, item.id, item.k - 1, item.i, j}, Item{true, symbol.id, 0, j, item.l}}, 2});
  };
  if (overItsPart) {
    split(item.i);
    if (item.l != item.i) split(item.l);
    return;
  }
  for (std::uint32_t j = item.i; j <= item.l; ++j) split(j);
}

}  // namespace chaingen::reference::table
