// The CYK table: filling the triangle, the ways of a cell, the tree read off
// it and its mapping back to the original grammar.
#include "grammar/parsing/cyk.h"

#include <algorithm>

#include "grammar/core/saturating.h"
#include "grammar/core/text.h"

namespace chaingen {

// A terminal rule whose `first` is kNoSymbol is the erasing rule, so its right side shows as the
// empty symbol. That test must come before the name lookup, since kNoSymbol indexes no name.
std::string CnfGrammar::rightText(std::uint32_t rule) const {
  const CnfRule& r = rules[rule];
  if (r.terminal()) {
    return r.first == kNoSymbol ? emptySymbol : terminalNames[r.first];
  }
  return nonterminalNames[r.first] + nonterminalNames[r.second];
}

std::string CnfGrammar::ruleText(std::uint32_t rule) const {
  return nonterminalNames[rules[rule].left] + " → " + rightText(rule);
}

std::uint32_t CnfGrammar::terminalOf(char32_t code) const {
  const auto found = std::find(terminalCodes.begin(), terminalCodes.end(), code);
  return found == terminalCodes.end() ? kNoSymbol
                                      : static_cast<std::uint32_t>(found - terminalCodes.begin());
}

// Cells lie in one array by length l, then by `from`. Length l has length - l + 1 cells, so the
// shorter ones before it number (l-1)(length+1) - (l-1)l/2. With length 4, cell (0, 2) is at 5 - 1
// = 4, after the four single-symbol cells, and (0, 4) is at 15 - 6 = 9, the last of ten. `length`
// must be set before any call.
std::size_t CykTable::cellIndex(std::uint32_t from, std::uint32_t to) const {
  const std::size_t l = to - from;
  return (l - 1) * (std::size_t{length} + 1) - (l - 1) * l / 2 + from;
}

const CykEntry* CykTable::find(std::uint32_t from, std::uint32_t to,
                               std::uint32_t nonterminal) const {
  const std::vector<CykEntry>& entries = cell(from, to);
  // The binary search relies on the cell being sorted by nonterminal id, which CellScratch::take
  // ensures. The returned pointer goes into the cell and lasts only while that vector is left
  // alone.
  const auto found =
      std::lower_bound(entries.begin(), entries.end(), nonterminal,
                       [](const CykEntry& e, std::uint32_t a) { return e.nonterminal < a; });
  return found != entries.end() && found->nonterminal == nonterminal ? &*found : nullptr;
}

namespace {

// The binary rules by their first nonterminal, and the terminal rules by terminal.
struct RuleIndex {
  std::vector<std::vector<std::uint32_t>> byFirst;
  std::vector<std::vector<std::uint32_t>> byTerminal;

  // The erasing rule goes into neither list: table cells cover at least one symbol, so it can
  // never fill one.
  explicit RuleIndex(const CnfGrammar& g)
      : byFirst(g.nonterminalNames.size()), byTerminal(g.terminalNames.size()) {
    for (std::uint32_t r = 0; r < g.rules.size(); ++r) {
      const CnfRule& rule = g.rules[r];
      if (!rule.terminal()) {
        byFirst[rule.first].push_back(r);
      } else if (rule.first != kNoSymbol) {
        byTerminal[rule.first].push_back(r);
      }
    }
  }
};

// One cell's nonterminals while it is filled: the first way and the count of each.
class CellScratch {
 public:
  explicit CellScratch(std::size_t nonterminals)
      : seen_(nonterminals, false), entries_(nonterminals) {}

  // Only the first call for `a` since the last take() sets the rule and split; later calls just
  // add their trees. Ways with 2 and 3 trees leave the first way's rule and split and a count of
  // 5.
  void add(std::uint32_t a, std::uint32_t rule, std::uint32_t split, std::uint64_t trees) {
    if (!seen_[a]) {
      seen_[a] = true;
      touched_.push_back(a);
      entries_[a] = CykEntry{a, rule, split, 0};
    }
    entries_[a].trees = addSaturating(entries_[a].trees, trees);
  }
  // The entries by nonterminal; the scratch is empty again.
  std::vector<CykEntry> take() {
    // The nonterminals arrive in the order they were found, while CykTable::find needs them
    // ordered by id.
    std::sort(touched_.begin(), touched_.end());
    std::vector<CykEntry> out;
    out.reserve(touched_.size());
    for (const std::uint32_t a : touched_) {
      out.push_back(entries_[a]);
      // Clearing the flag is enough, because add() overwrites the stale entry at the next first
      // sighting. The reset thus costs only the nonterminals touched, not all of them.
      seen_[a] = false;
    }
    touched_.clear();
    return out;
  }

 private:
  std::vector<bool> seen_;
  std::vector<CykEntry> entries_;
  std::vector<std::uint32_t> touched_;
};

// Reads the chain; false when a symbol is no terminal (then `foreignAt` says where).
bool readChain(const CnfGrammar& g, std::string_view chain, CykTable& table,
               std::vector<std::uint32_t>& terminals) {
  const std::u32string codes = decodeUtf8(chain);
  // The empty symbol alone means the empty chain unless the grammar also has it as a terminal;
  // then it is read as an ordinary symbol. Returning with `terminals` empty sends cykTable to its
  // zero-length case.
  if (chain == g.emptySymbol && g.terminalOf(codes.front()) == kNoSymbol) return true;
  for (const char32_t c : codes) {
    table.symbols.push_back(encodeUtf8(std::u32string(1, c)));
    const std::uint32_t t = g.terminalOf(c);
    // Reading goes on past a foreign symbol so that `symbols` holds the whole chain, but only the
    // first position is kept. It is taken before the push: in "axb" with x foreign, it is 1.
    if (t == kNoSymbol && table.foreignAt == kNoSymbol) {
      table.foreignAt = static_cast<std::uint32_t>(terminals.size());
    }
    terminals.push_back(t);
  }
  return table.foreignAt == kNoSymbol;
}

// Leaves the cell's nonterminals in `scratch`, and the caller must take() them before filling
// another cell. Each cell inside [from, to) must already be final, since its entries and tree
// counts are read here.
void fillCell(const CnfGrammar& g, const RuleIndex& index, CykTable& table, CellScratch& scratch,
              std::uint32_t from, std::uint32_t to) {
  for (std::uint32_t k = from + 1; k < to; ++k) {
    const std::vector<CykEntry>& right = table.cell(k, to);
    if (right.empty()) continue;
    for (const CykEntry& b : table.cell(from, k)) {
      for (const std::uint32_t r : index.byFirst[b.nonterminal]) {
        const CnfRule& rule = g.rules[r];
        if (const CykEntry* c = table.find(k, to, rule.second)) {
          // Each tree of the left piece pairs with each tree of the right one, so 2 and 3 trees
          // give 6 for this rule and split. Splits are tried in ascending order, so the first way
          // kept has the smallest split.
          scratch.add(rule.left, r, k, mulSaturating(b.trees, c->trees));
        }
      }
    }
  }
}

// The tree of the first ways, built top-down in preorder.
ParseTree readTree(const CnfGrammar& g, const CykTable& table) {
  ParseTree tree;
  struct Pending {
    std::uint32_t nonterminal, from, to;
    std::int32_t parent;
  };
  std::vector<Pending> stack{{g.start, 0, table.length, -1}};
  // Appends the node and links it to its parent, which is already in the tree, so a parent's id is
  // smaller than its children's. Ids are used rather than references because push_back may move
  // the nodes.
  auto attach = [&tree](ParseNode node, std::int32_t parent) {
    node.parent = parent;
    tree.nodes.push_back(std::move(node));
    const auto id = static_cast<std::uint32_t>(tree.nodes.size() - 1);
    if (parent >= 0) tree.nodes[static_cast<std::size_t>(parent)].children.push_back(id);
    return static_cast<std::int32_t>(id);
  };
  while (!stack.empty()) {
    const Pending p = stack.back();
    stack.pop_back();
    // An empty chain has no cells to look in. For any other chain the entry exists: the root was
    // found by cykTable, and both halves of a recorded split were present when fillCell added it.
    const CykEntry* entry = table.length == 0 ? nullptr : table.find(p.from, p.to, p.nonterminal);
    std::uint32_t rule = 0;
    if (entry != nullptr) {
      rule = entry->rule;
    } else {  // the empty chain: the start's erasing rule
      while (!(g.rules[rule].left == g.start && g.rules[rule].first == kNoSymbol)) ++rule;
    }
    const CnfRule& r = g.rules[rule];
    ParseNode node;
    node.symbol = g.nonterminalNames[p.nonterminal];
    node.rule = r.ref;
    node.rhs = g.rightText(rule);
    node.begin = p.from;
    node.end = p.to;
    const std::int32_t id = attach(std::move(node), p.parent);
    ++tree.steps;
    if (r.terminal()) {
      ParseNode leaf;
      leaf.kind = r.first == kNoSymbol ? ParseNode::Kind::kEmpty : ParseNode::Kind::kTerminal;
      leaf.symbol = r.first == kNoSymbol ? g.emptySymbol : g.terminalNames[r.first];
      leaf.begin = p.from;
      leaf.end = p.to;
      attach(std::move(leaf), id);
      continue;
    }
    // The right half is pushed first so that the left one is popped first, which gives preorder
    // and left-to-right children. `entry` is not null here, as the erasing rule is a terminal rule
    // and has already left through `continue`.
    stack.push_back(Pending{r.second, entry->split, p.to, id});
    stack.push_back(Pending{r.first, p.from, entry->split, id});
  }
  return tree;
}

}  // namespace

CykTable cykTable(const CnfGrammar& g, std::string_view chain, const RunControl& control) {
  CykTable table;
  std::vector<std::uint32_t> terminals;
  // With a foreign symbol the table keeps status kOk, length 0 and no cells, so callers tell this
  // case by `foreignAt` and must not read cells.
  if (!readChain(g, chain, table, terminals)) return table;
  const auto n = static_cast<std::uint32_t>(terminals.size());
  table.length = n;
  if (n == 0) {
    table.accepted = g.startErases;
    table.trees = g.startErases ? 1 : 0;
    if (table.accepted) table.tree = readTree(g, table);
    return table;
  }
  MemoryBudget budget(memoryLimitOf(control));
  const RuleIndex index(g);
  CellScratch scratch(g.nonterminalNames.size());
  try {
    // Widened to size_t before multiplying, so the product is not cut to 32 bits. The charge comes
    // before the resize, so a triangle over the limit is refused before it is allocated.
    const std::size_t cellCount = std::size_t{n} * (n + 1) / 2;
    budget.charge(cellCount * sizeof(std::vector<CykEntry>));
    table.cells.resize(cellCount);
    for (std::uint32_t i = 0; i < n; ++i) {
      if (terminals[i] == kNoSymbol) continue;
      for (const std::uint32_t r : index.byTerminal[terminals[i]]) {
        scratch.add(g.rules[r].left, r, i, 1);
      }
      table.cells[table.cellIndex(i, i + 1)] = scratch.take();
    }
    // Both halves of any split are shorter than l, so by the time a cell is filled the cells it
    // reads are done.
    for (std::uint32_t l = 2; l <= n; ++l) {
      checkStop(control.stop);
      if (control.progress) control.progress(l);
      for (std::uint32_t from = 0; from + l <= n; ++from) {
        fillCell(g, index, table, scratch, from, from + l);
        std::vector<CykEntry> entries = scratch.take();
        budget.charge(entries.size() * sizeof(CykEntry));
        table.cells[table.cellIndex(from, from + l)] = std::move(entries);
      }
    }
  } catch (const RunStopped& stopped) {
    // A fresh table carries only the status, so a partly filled triangle never reaches the caller.
    CykTable out;
    out.status = stopped.status;
    return out;
  }
  if (const CykEntry* root = table.find(0, n, g.start)) {
    table.accepted = true;
    table.trees = root->trees;
    table.tree = readTree(g, table);
  }
  return table;
}

// Searches the rules anew, because an entry keeps just one way. The entry's own rule need not be
// the first listed here: at equal splits the filling goes by the left nonterminal's id before the
// rule number, this list by rule number alone.
std::vector<CykWay> cykWays(const CnfGrammar& g, const CykTable& table, std::uint32_t from,
                            std::uint32_t to, std::uint32_t nonterminal) {
  std::vector<CykWay> ways;
  if (to == from + 1) {
    for (std::uint32_t rule = 0; rule < g.rules.size(); ++rule) {
      const CnfRule& r = g.rules[rule];
      if (r.left == nonterminal && r.terminal() && r.first != kNoSymbol &&
          g.terminalNames[r.first] == table.symbols[from]) {
        ways.push_back(CykWay{rule, from});
      }
    }
    return ways;
  }
  for (std::uint32_t k = from + 1; k < to; ++k) {
    for (std::uint32_t rule = 0; rule < g.rules.size(); ++rule) {
      const CnfRule& r = g.rules[rule];
      if (r.left != nonterminal || r.terminal()) continue;
      if (table.find(from, k, r.first) != nullptr && table.find(k, to, r.second) != nullptr) {
        ways.push_back(CykWay{rule, k});
      }
    }
  }
  return ways;
}

namespace {

// The children of node `id` once the added nonterminals' nodes are opened up.
std::vector<std::uint32_t> openedChildren(const ParseTree& tree, const CnfGrammar& g,
                                          std::uint32_t id) {
  std::vector<std::uint32_t> out;
  std::vector<std::uint32_t> stack(tree.nodes[id].children.rbegin(),
                                   tree.nodes[id].children.rend());
  while (!stack.empty()) {
    const std::uint32_t child = stack.back();
    stack.pop_back();
    const ParseNode& node = tree.nodes[child];
    const auto name = std::find(g.nonterminalNames.begin(), g.nonterminalNames.end(), node.symbol);
    const bool added = node.kind == ParseNode::Kind::kNonterminal &&
                       name != g.nonterminalNames.end() &&
                       g.added[static_cast<std::size_t>(name - g.nonterminalNames.begin())];
    if (!added) {
      out.push_back(child);
      continue;
    }
    for (auto c = node.children.rbegin(); c != node.children.rend(); ++c) stack.push_back(*c);
  }
  return out;
}

}  // namespace

ParseTree originalTree(const ParseTree& cnfTree, const CnfGrammar& g,
                       const WorkbenchGrammar& original) {
  ParseTree tree;
  // A tree whose root is not the original start, for instance because the conversion brought in a
  // new one, cannot be mapped and gives an empty tree.
  if (cnfTree.empty() || cnfTree.nodes[0].symbol != original.name(original.start)) return tree;
  struct Pending {
    std::uint32_t node;
    std::int32_t parent;
  };
  std::vector<Pending> stack{{0, -1}};
  while (!stack.empty()) {
    const Pending p = stack.back();
    stack.pop_back();
    ParseNode node = cnfTree.nodes[p.node];
    node.parent = p.parent;
    // The copied ids refer to nodes of `cnfTree`; the links are rebuilt below as each child gets
    // its id in the new tree.
    node.children.clear();
    std::vector<std::uint32_t> children;
    if (node.kind == ParseNode::Kind::kNonterminal) {
      const std::int64_t a = original.idOf(decodeUtf8(node.symbol).front());
      if (a < 0) return {};
      children = openedChildren(cnfTree, g, p.node);
      std::vector<GrammarSymbol> right;
      for (const std::uint32_t c : children) {
        const ParseNode& child = cnfTree.nodes[c];
        // An empty leaf adds nothing to the right side, so an erasing node is looked up with an
        // empty `right`. The leaf itself still stays in `children` and is copied.
        if (child.kind == ParseNode::Kind::kEmpty) continue;
        const char32_t code = decodeUtf8(child.symbol).front();
        const bool nonterminal = child.kind == ParseNode::Kind::kNonterminal;
        if (nonterminal && original.idOf(code) < 0) return {};
        // The value is the original grammar's id for a nonterminal but the code point for a
        // terminal, so that the vector compares equal to a stored right side.
        right.push_back(GrammarSymbol{
            nonterminal, nonterminal ? static_cast<std::uint32_t>(original.idOf(code)) : code});
      }
      const std::vector<std::uint32_t>& rules = original.rulesOf[static_cast<std::size_t>(a)];
      const auto rule = std::find_if(rules.begin(), rules.end(), [&](std::uint32_t r) {
        return original.rules[r].right == right;
      });
      // One node without a matching rule voids the whole result; the part built so far is dropped
      // rather than returned as a tree of the original grammar.
      if (rule == rules.end()) return {};
      node.rule = RuleRef{original.rules[*rule].tableRow, original.rules[*rule].slot};
      node.rhs = original.rules[*rule].text;
      ++tree.steps;
    }
    tree.nodes.push_back(std::move(node));
    const auto id = static_cast<std::int32_t>(tree.nodes.size() - 1);
    if (p.parent >= 0) {
      tree.nodes[static_cast<std::size_t>(p.parent)].children.push_back(
          static_cast<std::uint32_t>(id));
    }
    for (auto c = children.rbegin(); c != children.rend(); ++c) stack.push_back(Pending{*c, id});
  }
  return tree;
}

}  // namespace chaingen
