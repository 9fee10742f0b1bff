// The chain explained from a table of every part of it; see chain_table.h.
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
//
// The trees shown. The first tree of an item takes its first way that costs
// what the item costs, and the first tree of each part. The second tree is
// the cheapest that differs from the first: at the item, either another way
// with the first trees of its parts, or its first way with one part's second
// tree; the first of those in the order of ways, and for the first way the
// earlier part first. Only the first tree's items need a second.
#include "reference/chain_table.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "grammar/core/text.h"

namespace chaingen::reference {
namespace {

using Steps = std::int64_t;
constexpr Steps kNoTree = std::numeric_limits<Steps>::max();
// The chain parser's step counts stop here ("at least this many").
constexpr Steps kStepsCap = Steps{1} << 61;

Steps plus(Steps a, Steps b) {
  return a == kNoTree || b == kNoTree ? kNoTree : std::min(a + b, kStepsCap);
}

// The largest tree count cap that the answer keeps apart from infinity.
constexpr std::uint64_t kLargestCap = (std::uint64_t{1} << 31) - 2;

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

// What an item of the first tree has for its second.
struct Second {
  Steps steps = kNoTree;
  int way = -1;   // index among the item's ways
  int part = -1;  // the part that takes its second tree on the first way, or -1
};

class ChainTable {
 public:
  ChainTable(const Grammar& grammar, std::u32string chain, bool countTrees, std::uint64_t ceiling)
      : grammar_(grammar),
        chain_(std::move(chain)),
        n_(static_cast<std::uint32_t>(chain_.size())),
        side_(std::size_t{n_} + 1),
        ceiling_(ceiling) {
    std::size_t slots = grammar_.names.size();
    for (const Rule& rule : grammar_.rules) {
      slotOfPrefix_.push_back(slots);
      slots += rule.right.size() + 1;
    }
    const std::size_t cells = slots * side_ * side_;
    steps_.assign(cells, kNoTree);
    if (countTrees) {
      count_.assign(cells, 0);
      infinite_.assign(cells, 0);
    }
    for (std::uint32_t a = 0; a < grammar_.names.size(); ++a) items_.push_back({true, a});
    for (std::uint32_t r = 0; r < grammar_.rules.size(); ++r) {
      for (std::uint32_t k = 0; k <= grammar_.rules[r].right.size(); ++k) {
        items_.push_back({false, r, k});
      }
    }
    for (std::uint32_t length = 0; length <= n_; ++length) {
      for (std::uint32_t i = 0; i + length <= n_; ++i) {
        for (Item& item : items_) item.i = i, item.l = i + length;
        settleSteps();
        if (countTrees) countPart();
      }
    }
  }

  Item root() const { return {true, grammar_.start, 0, 0, n_}; }
  Steps steps(const Item& item) const { return steps_[cell(item)]; }
  bool infinite(const Item& item) const { return infinite_[cell(item)] != 0; }
  std::uint64_t count(const Item& item) const { return count_[cell(item)]; }

  // Calls `visit` with each way of `item` in their order; with `overItsPart`
  // only with those that have a part over the item's own part (the rules of
  // a nonterminal, the splits of a prefix at either end).
  template <class Visit>
  void forEachWay(const Item& item, Visit&& visit, bool overItsPart = false) const {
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
      visit(Way{0,
                {Item{false, item.id, item.k - 1, item.i, j}, Item{true, symbol.id, 0, j, item.l}},
                2});
    };
    if (overItsPart) {
      split(item.i);
      if (item.l != item.i) split(item.l);
      return;
    }
    for (std::uint32_t j = item.i; j <= item.l; ++j) split(j);
  }

  Steps stepsOf(const Way& way) const {
    Steps total = way.applications;
    for (int p = 0; p < way.partCount; ++p) total = plus(total, steps(way.parts[p]));
    return total;
  }

  // The index of the first way that costs what the item costs.
  int firstWay(const Item& item) const {
    int index = 0, found = -1;
    const Steps want = steps(item);
    forEachWay(item, [&](const Way& way) {
      if (found < 0 && stepsOf(way) == want) found = index;
      ++index;
    });
    return found;
  }

  Way wayAt(const Item& item, int wanted) const {
    Way result;
    int index = 0;
    forEachWay(item, [&](const Way& way) {
      if (index++ == wanted) result = way;
    });
    return result;
  }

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

  // The part's ways over shorter parts (a terminal, or a split inside the
  // part) once, then those over the part itself until nothing changes.
  void settleSteps() {
    for (const Item& item : items_) {
      if (!item.complete) steps_[cell(item)] = prefixStepsOverShorterParts(item);
    }
    for (bool changed = true; changed;) {
      changed = false;
      for (const Item& item : items_) {
        Steps least = steps_[cell(item)];
        forEachWay(
            item, [&](const Way& way) { least = std::min(least, stepsOf(way)); }, true);
        if (least < steps_[cell(item)]) steps_[cell(item)] = least, changed = true;
      }
    }
  }

  Steps prefixStepsOverShorterParts(const Item& prefix) const {
    const auto [complete, r, k, i, l] = prefix.key();
    if (k == 0) return i == l ? 0 : kNoTree;
    const Symbol& symbol = grammar_.rules[r].right[k - 1];
    if (!symbol.nonterminal) {
      return l > i && chain_[l - 1] == symbol.id ? steps_[prefixCell(r, k - 1, i, l - 1)] : kNoTree;
    }
    const Steps* before = &steps_[prefixCell(r, k - 1, i, 0)];   // by right end
    const Steps* last = &steps_[completeCell(symbol.id, 0, l)];  // by left end
    Steps least = kNoTree;
    for (std::uint32_t j = i + 1; j < l; ++j) {
      if (before[j] != kNoTree && last[j] != kNoTree && before[j] + last[j] < least) {
        least = before[j] + last[j];
      }
    }
    return least == kNoTree ? kNoTree : std::min(least, kStepsCap);
  }

  bool derivable(const Way& way) const { return stepsOf(way) != kNoTree; }

  // After the part's steps: which of its items have infinitely many trees,
  // then the counts of the others, over shorter parts once and over the part
  // itself until nothing changes.
  void countPart() {
    const std::vector<Item>& items = items_;
    std::vector<char>& has = has_;
    std::vector<std::uint64_t>& shorter = shorter_;
    has.assign(items.size(), 0);
    shorter.assign(items.size(), 0);
    for (std::size_t x = 0; x < items.size(); ++x) has[x] = steps(items[x]) != kNoTree;
    for (std::size_t x = 0; x < items.size(); ++x) {
      if (has[x] && !items[x].complete) countOverShorterParts(items[x], shorter[x]);
    }
    markCycles();
    for (bool changed = true; changed;) {
      changed = false;
      for (std::size_t x = 0; x < items.size(); ++x) {
        if (!has[x] || infinite(items[x])) continue;
        bool any = false;
        forEachWay(
            items[x],
            [&](const Way& way) {
              if (!derivable(way)) return;
              for (int p = 0; p < way.partCount; ++p) any = any || infinite(way.parts[p]);
            },
            true);
        if (any) infinite_[cell(items[x])] = 1, changed = true;
      }
    }
    for (bool changed = true; changed;) {
      changed = false;
      for (std::size_t x = 0; x < items.size(); ++x) {
        if (!has[x] || infinite(items[x])) continue;
        std::uint64_t total = shorter[x];
        forEachWay(
            items[x],
            [&](const Way& way) {
              if (!derivable(way)) return;
              std::uint64_t product = 1;
              for (int p = 0; p < way.partCount; ++p) {
                product = std::min(product * count(way.parts[p]), ceiling_);
              }
              total = std::min(total + product, ceiling_);
            },
            true);
        if (total != count_[cell(items[x])]) count_[cell(items[x])] = total, changed = true;
      }
    }
  }

  // A derivable prefix's trees over shorter parts: their count, and whether
  // one of those ways has a part with infinitely many trees.
  void countOverShorterParts(const Item& prefix, std::uint64_t& total) {
    const auto [complete, r, k, i, l] = prefix.key();
    if (k == 0) {
      total = 1;  // the prefix of no symbols over the empty part
      return;
    }
    const Symbol& symbol = grammar_.rules[r].right[k - 1];
    if (!symbol.nonterminal) {
      if (l > i && chain_[l - 1] == symbol.id) {
        total = count_[prefixCell(r, k - 1, i, l - 1)];
        infinite_[cell(prefix)] = infinite_[prefixCell(r, k - 1, i, l - 1)];
      }
      return;
    }
    const std::size_t before = prefixCell(r, k - 1, i, 0), last = completeCell(symbol.id, 0, l);
    bool any = false;
    for (std::uint32_t j = i + 1; j < l; ++j) {
      if (steps_[before + j] == kNoTree || steps_[last + j] == kNoTree) continue;
      if (infinite_[before + j] != 0 || infinite_[last + j] != 0) any = true;
      // Both counts are at most the ceiling, below 2^32: the product fits.
      total += count_[before + j] * count_[last + j];
      if (total > ceiling_) total = ceiling_;
    }
    if (any) infinite_[cell(prefix)] = 1;
  }

  // Marks the derivable items of the part (`has_`, by slot) that lie on a
  // cycle of it: each uses the next in a way whose parts all have trees.
  void markCycles() {
    const std::vector<Item>& items = items_;
    const std::vector<char>& has = has_;
    std::vector<std::vector<std::size_t>>& uses = uses_;
    uses.resize(items.size());
    for (auto& list : uses) list.clear();
    for (std::size_t x = 0; x < items.size(); ++x) {
      if (!has[x]) continue;
      forEachWay(
          items[x],
          [&](const Way& way) {
            if (!derivable(way)) return;
            for (int p = 0; p < way.partCount; ++p) {
              const Item& part = way.parts[p];
              if (part.i == items[x].i && part.l == items[x].l) uses[x].push_back(slotOf(part));
            }
          },
          true);
    }
    for (std::size_t x = 0; x < items.size(); ++x) {
      if (uses[x].empty()) continue;
      std::vector<bool> seen(items.size(), false);
      std::vector<std::size_t> stack = uses[x];
      while (!stack.empty()) {
        const std::size_t y = stack.back();
        stack.pop_back();
        if (y == x) {
          infinite_[cell(items[x])] = 1;
          break;
        }
        if (seen[y]) continue;
        seen[y] = true;
        stack.insert(stack.end(), uses[y].begin(), uses[y].end());
      }
    }
  }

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

// The seconds of every item of the first tree, the parts before the items
// that use them.
using Seconds = std::map<ItemKey, Second>;

Seconds secondsOfFirstTree(const ChainTable& table) {
  std::vector<Item> items;
  std::vector<Item> stack{table.root()};
  while (!stack.empty()) {
    const Item item = stack.back();
    stack.pop_back();
    items.push_back(item);
    const Way way = table.wayAt(item, table.firstWay(item));
    for (int p = 0; p < way.partCount; ++p) stack.push_back(way.parts[p]);
  }
  Seconds seconds;
  for (std::size_t at = items.size(); at-- > 0;) {
    const Item& item = items[at];
    const int first = table.firstWay(item);
    Second second;
    int index = 0;
    table.forEachWay(item, [&](const Way& way) {
      if (index != first) {
        const Steps steps = table.stepsOf(way);
        if (steps < second.steps) second = {steps, index, -1};
      } else {
        for (int p = 0; p < way.partCount; ++p) {
          Steps steps = plus(way.applications, seconds.at(way.parts[p].key()).steps);
          for (int o = 0; o < way.partCount; ++o) {
            if (o != p) steps = plus(steps, table.steps(way.parts[o]));
          }
          if (steps < second.steps) second = {steps, index, p};
        }
      }
      ++index;
    });
    seconds[item.key()] = second;
  }
  return seconds;
}

// The first tree of the root, or with `seconds` its second tree.
ParseTree buildTree(const ChainTable& table, const Seconds* seconds) {
  const Grammar& grammar = table.grammar();
  struct Want {
    Item item;
    bool second = false;
  };
  // The way a want takes, and whether each part is wanted as its second.
  const auto choose = [&](const Want& want, bool partSecond[2]) {
    partSecond[0] = partSecond[1] = false;
    if (!want.second) return table.wayAt(want.item, table.firstWay(want.item));
    const Second& second = seconds->at(want.item.key());
    if (second.part >= 0) partSecond[second.part] = true;
    return table.wayAt(want.item, second.way);
  };
  // Nodes are written in preorder: a node taken from the stack is the next
  // one, and the children of a node go onto the stack from the last, so
  // that each parent gets its children from the left.
  struct Node {
    ParseNode::Kind kind;
    Want want;         // kNonterminal: a complete item
    std::uint32_t at;  // a leaf: its position
    std::int32_t parent;
  };
  ParseTree tree;
  std::vector<Node> stack{
      {ParseNode::Kind::kNonterminal, {table.root(), seconds != nullptr}, 0, -1}};
  while (!stack.empty()) {
    const Node next = stack.back();
    stack.pop_back();
    const auto index = static_cast<std::int32_t>(tree.nodes.size());
    if (next.parent >= 0) {
      tree.nodes[static_cast<std::size_t>(next.parent)].children.push_back(
          static_cast<std::uint32_t>(index));
    }
    ParseNode& node = tree.nodes.emplace_back();
    node.kind = next.kind;
    node.parent = next.parent;
    switch (next.kind) {
      case ParseNode::Kind::kTerminal:
        node.symbol = encodeUtf8(table.chain().substr(next.at, 1));
        node.begin = next.at, node.end = next.at + 1;
        continue;
      case ParseNode::Kind::kEmpty:
        node.symbol = grammar.emptySymbol;
        node.begin = node.end = next.at;
        continue;
      case ParseNode::Kind::kNonterminal:
        break;
    }
    bool partSecond[2];
    const Way application = choose(next.want, partSecond);
    const Rule& rule = grammar.rules[application.parts[0].id];
    node.symbol = grammar.names[rule.left];
    node.rule = rule.ref;
    node.rhs = rule.text;
    node.begin = next.want.item.i;
    node.end = next.want.item.l;
    ++tree.steps;
    if (rule.right.empty()) stack.push_back({ParseNode::Kind::kEmpty, {}, node.begin, index});
    // The right side from its last symbol back to the prefix of none.
    Want prefix{application.parts[0], partSecond[0]};
    while (prefix.item.k > 0) {
      const Way way = choose(prefix, partSecond);
      if (way.partCount == 2) {
        stack.push_back({ParseNode::Kind::kNonterminal, {way.parts[1], partSecond[1]}, 0, index});
      } else {
        stack.push_back({ParseNode::Kind::kTerminal, {}, prefix.item.l - 1, index});
      }
      prefix = {way.parts[0], partSecond[0]};
    }
  }
  return tree;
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
