// The chain parser's view of the workbench grammar; see span_grammar.h.
#include "grammar/explain/span_grammar.h"

#include <algorithm>
#include <limits>
#include <map>
#include <tuple>
#include <utility>

#include "grammar/core/grammar_facts.h"
#include "grammar/core/graph.h"

namespace chaingen::span {

// Turns the workbench grammar into the tables that drive the chain parse. One SpanGrammar is
// filled in stages, each reading what earlier ones left in it: distinct rules, what the empty
// chain costs and counts, a trie of rule prefixes with its edges, then terminal indices and the
// sets used for pruning. Those sets are bit rows, and merge, a union word by word, is how they are
// combined. It takes the word count from the row it writes, so both operands must have the same
// width. After the build the tables are meant to be read by node, rule or terminal index.
bool BitRows::merge(std::size_t row, const BitRows& other, std::size_t from) {
  bool grew = false;
  for (std::size_t w = 0; w < words_; ++w) {
    const std::uint64_t before = bits_[row * words_ + w];
    const std::uint64_t after = before | other.bits_[from * other.words_ + w];
    grew = grew || after != before;
    bits_[row * words_ + w] = after;
  }
  return grew;
}

void BitRows::clear(std::size_t row) {
  std::fill_n(bits_.begin() + static_cast<std::ptrdiff_t>(row * words_), words_, 0);
}

// A binary search, so it holds only once indexTerminals has sorted the terminals and set endIndex.
// With terminals a and c, endIndex is 2: c gives 1 and b, which no rule has, gives 3. Tables by
// terminal index therefore need endIndex + 2 places.
std::uint32_t SpanGrammar::terminalIndex(char32_t c) const {
  const auto found = std::lower_bound(terminals.begin(), terminals.end(), c);
  if (found == terminals.end() || *found != c) return endIndex + 1;
  return static_cast<std::uint32_t>(found - terminals.begin());
}

namespace {

// The distinct rules: a text written twice in one row counts once.
void readRules(const WorkbenchGrammar& workbench, SpanGrammar& g) {
  g.start = workbench.start;
  g.emptySymbol = workbench.emptySymbol;
  for (std::uint32_t a = 0; a < workbench.nonterminalCount(); ++a) {
    g.names.push_back(workbench.name(a));
  }
  g.rulesOf.resize(g.names.size());
  for (const GrammarRule& rule : workbench.rules) {
    if (rule.duplicate) continue;
    // The size before the push is the id the rule is about to get, so ids have no gaps where
    // duplicates were skipped.
    g.rulesOf[rule.left].push_back(static_cast<std::uint32_t>(g.rules.size()));
    g.rules.push_back({rule.left, {rule.tableRow, rule.slot}, rule.text, rule.right});
  }
}

// The nullable nonterminals and their costs are the grammar facts (read
// through the workbench grammar); counts go along the nullable nonterminals'
// dependencies, where a cycle gives infinitely many trees.
void readEmptyChain(const WorkbenchGrammar& workbench, const Counting& counting, SpanGrammar& g) {
  const std::size_t n = g.nonterminalCount();
  for (std::uint32_t a = 0; a < n; ++a) {
    g.nullable.push_back(workbench.nullable(a));
    // kInf marks what cannot be erased; the prefix costs below and the edges of the graph test for
    // it.
    g.emptyCost.push_back(g.nullable[a] ? workbench.emptyCost[a] : kInf);
  }
  // uses[B] holds the left sides of the rules that have B and can derive the empty chain as a
  // whole. An edge runs from a symbol to its user, so in topological order B's count is final
  // before A's is summed.
  std::vector<std::vector<std::uint32_t>> uses(n);
  for (const SpanRule& rule : g.rules) {
    if (!g.nullable[rule.lhs]) continue;
    bool allNullable = true;
    for (const GrammarSymbol& symbol : rule.rhs) {
      // The nonterminal test must come first: a terminal's id is a code point, not an index into
      // nullable.
      allNullable = allNullable && symbol.nonterminal && g.nullable[symbol.id];
    }
    if (!allNullable) continue;
    for (const GrammarSymbol& symbol : rule.rhs) uses[symbol.id].push_back(rule.lhs);
  }
  g.emptyCount.assign(n, 0);
  for (const auto& component : stronglyConnectedComponents(uses).members) {
    for (const std::uint32_t a : component) {
      if (!g.nullable[a]) continue;
      // A component of one symbol is a cycle only if the symbol uses itself, as in A -> A A with A
      // nullable, so that edge is looked for separately.
      if (component.size() > 1 || std::find(uses[a].begin(), uses[a].end(), a) != uses[a].end()) {
        g.emptyCount[a] = kInfiniteCount;
        continue;
      }
      Count total = 0;
      // Rules that cannot derive the empty chain need no filter: a terminal or a symbol with count
      // 0 makes the product 0, and 0 wins over kInfiniteCount in mul. With B counting 1, the rules
      // A -> B and A -> (empty) give A the count 1 + 1 = 2.
      for (const std::uint32_t r : g.rulesOf[a]) {
        Count ways = 1;
        for (const GrammarSymbol& symbol : g.rules[r].rhs) {
          ways = symbol.nonterminal ? counting.mul(ways, g.emptyCount[symbol.id]) : 0;
        }
        total = counting.add(total, ways);
      }
      g.emptyCount[a] = total;
    }
  }
  for (const SpanRule& rule : g.rules) {
    Cost cost = 0;
    Count count = 1;
    // A rule of m symbols gets m + 1 entries, the first for the empty prefix (cost 0, count 1).
    // After a terminal the cost stays kInf and the count 0 for every longer prefix.
    auto& costs = g.prefixCost.emplace_back(1, cost);
    auto& counts = g.prefixCount.emplace_back(1, count);
    for (const GrammarSymbol& symbol : rule.rhs) {
      cost = symbol.nonterminal ? addCost(cost, g.emptyCost[symbol.id]) : kInf;
      count = symbol.nonterminal ? counting.mul(count, g.emptyCount[symbol.id]) : 0;
      costs.push_back(cost);
      counts.push_back(count);
    }
  }
}

// The trie of rule prefixes: one node for each left side and first k
// symbols.
void buildNodes(SpanGrammar& g) {
  const auto nonterminals = static_cast<std::uint32_t>(g.nonterminalCount());
  // The first N nodes are the nonterminals themselves, so a nonterminal's id is also its node.
  // They have no members.
  for (std::uint32_t a = 0; a < nonterminals; ++a) {
    g.owner.push_back(a), g.kOf.push_back(0), g.members.emplace_back();
  }
  std::map<std::tuple<std::uint32_t, std::uint32_t, bool, std::uint32_t>, std::uint32_t> children;
  for (std::uint32_t r = 0; r < g.rules.size(); ++r) {
    const SpanRule& rule = g.rules[r];
    auto& nodes = g.nodeOf.emplace_back();
    std::uint32_t parent = rule.lhs;  // the empty prefix: the left side's own node
    for (std::uint32_t k = 1; k <= rule.rhs.size(); ++k) {
      const GrammarSymbol& symbol = rule.rhs[k - 1];
      // The flag is part of the key because a terminal's code point can equal a nonterminal's id.
      // With one nonterminal A, the rules A -> a b and A -> a c make node 1 for "a", shared by
      // both, then 2 for "a b" and 3 for "a c".
      const auto key = std::tuple{rule.lhs, parent, symbol.nonterminal, symbol.id};
      auto found = children.find(key);
      if (found == children.end()) {
        found = children.emplace(key, static_cast<std::uint32_t>(g.owner.size())).first;
        g.owner.push_back(rule.lhs), g.kOf.push_back(k), g.members.emplace_back();
      }
      parent = found->second;
      nodes.push_back(parent);
      g.members[parent].emplace_back(r, k);
    }
  }
  g.nodeCount = static_cast<std::uint32_t>(g.owner.size());
}

void buildGraph(SpanGrammar& g) {
  buildNodes(g);
  const std::uint32_t nodes = g.nodeCount;
  g.out.assign(nodes, {});
  g.stored.assign(nodes, false);
  g.seedSlot.assign(nodes, -1);
  g.waitsForNonterminal.assign(nodes, false);
  g.terminalChildren.assign(nodes, {});
  g.waiters.assign(g.nonterminalCount(), {});
  // Starts past the nonterminal nodes, whose member lists are empty and have no front().
  for (std::uint32_t node = static_cast<std::uint32_t>(g.nonterminalCount()); node < nodes;
       ++node) {
    const auto [r, k] = g.members[node].front();  // every member has the same prefix
    const SpanRule& rule = g.rules[r];
    const GrammarSymbol& symbol = rule.rhs[k - 1];
    // A prefix that is a single nonterminal gets no seed slot: its items come along the edge from
    // that nonterminal's complete item.
    if (!symbol.nonterminal || k >= 2) {
      g.seedSlot[node] = static_cast<std::int32_t>(g.slotNode.size());
      g.slotNode.push_back(node);
    }
    // For k = 1 the prefix before the symbol is empty and costs 0, so this edge is present for any
    // leading nonterminal.
    if (symbol.nonterminal && g.prefixCost[r][k - 1] != kInf) {
      g.out[symbol.id].push_back({node, g.prefixCost[r][k - 1], g.prefixCount[r][k - 1]});
    }
    // k >= 2 is needed because node(r, 0) does not exist; nodeOf is indexed by k - 1.
    if (symbol.nonterminal && k >= 2 && g.nullable[symbol.id]) {
      g.out[g.node(r, k - 1)].push_back({node, g.emptyCost[symbol.id], g.emptyCount[symbol.id]});
    }
    // The rules that end here, and the longer prefixes after it.
    for (const auto& [member, length] : g.members[node]) {
      const auto& rhs = g.rules[member].rhs;
      if (length == rhs.size()) {
        g.out[node].push_back({g.rules[member].lhs, 1, 1});
        continue;
      }
      // One member that goes on is enough to make the node stored, even where another member ends
      // here.
      g.stored[node] = true;
      const std::uint32_t child = g.node(member, length + 1);
      const GrammarSymbol& next = rhs[length];
      if (next.nonterminal) {
        auto& list = g.waiters[next.id];
        // Rules that agree one symbol further share the child too: A -> a B c and A -> a B d both
        // yield the pair ("a", "a B"), which is kept once.
        if (std::find(list.begin(), list.end(), std::pair{node, child}) == list.end()) {
          list.emplace_back(node, child);
        }
        g.waitsForNonterminal[node] = true;
      } else {
        auto& list = g.terminalChildren[node];
        const std::pair entry{static_cast<char32_t>(next.id), child};
        if (std::find(list.begin(), list.end(), entry) == list.end()) list.push_back(entry);
      }
    }
  }
  std::vector<std::vector<std::uint32_t>> successors(nodes);
  for (std::uint32_t v = 0; v < nodes; ++v) {
    for (const SpanEdge& edge : g.out[v]) successors[v].push_back(edge.to);
  }
  Components parts = stronglyConnectedComponents(successors);
  g.components = std::move(parts.members);
  g.componentOf = std::move(parts.of);
  // Size alone decides, since no edge joins a node to itself: each goes between a nonterminal's
  // node and a prefix, or from a prefix to a longer one. A rule A -> A still shows up, as a
  // component of two nodes.
  for (const auto& component : g.components) g.cyclic.push_back(component.size() > 1);
}

void indexTerminals(SpanGrammar& g) {
  for (const SpanRule& rule : g.rules) {
    for (const GrammarSymbol& symbol : rule.rhs) {
      if (!symbol.nonterminal) g.terminals.push_back(static_cast<char32_t>(symbol.id));
    }
  }
  std::sort(g.terminals.begin(), g.terminals.end());
  g.terminals.erase(std::unique(g.terminals.begin(), g.terminals.end()), g.terminals.end());
  g.endIndex = static_cast<std::uint32_t>(g.terminals.size());
  // The two extra rows, for the chain's end and for an unknown symbol, stay empty, so any result
  // of terminalIndex can be used as an index here.
  g.firstSeeds.assign(g.endIndex + 2, {});
  for (std::uint32_t r = 0; r < g.rules.size(); ++r) {
    const SpanRule& rule = g.rules[r];
    for (std::uint32_t k = 1; k <= rule.rhs.size(); ++k) {
      const GrammarSymbol& symbol = rule.rhs[k - 1];
      if (symbol.nonterminal || g.prefixCost[r][k - 1] == kInf) continue;
      auto& seeds = g.firstSeeds[g.terminalIndex(static_cast<char32_t>(symbol.id))];
      const std::uint32_t node = g.node(r, k);
      // Rules sharing the prefix share the node, and with it the same cost and count, so the first
      // one found speaks for them. For A -> B c with B erased at cost 2, the seed under c has cost
      // 2.
      if (std::none_of(seeds.begin(), seeds.end(),
                       [&](const FirstSeed& seed) { return seed.node == node; })) {
        seeds.push_back({node, rule.lhs, g.prefixCost[r][k - 1], g.prefixCount[r][k - 1]});
      }
    }
  }
}

bool addBit(BitRows& rows, std::size_t row, std::size_t bit) {
  if (rows.test(row, bit)) return false;
  rows.set(row, bit);
  return true;
}

// FIRST and FOLLOW of every nonterminal over terminal indices, read from the
// grammar facts, as rows of bits.
std::pair<BitRows, BitRows> firstAndFollow(const SpanGrammar& g, std::size_t width) {
  const std::size_t n = g.nonterminalCount();
  std::vector<std::vector<GrammarSymbol>> rights;
  rights.reserve(g.rules.size());
  FactsRules rules;
  rules.reserve(g.rules.size());
  for (const SpanRule& rule : g.rules) {
    std::vector<GrammarSymbol>& right = rights.emplace_back(rule.rhs);
    for (GrammarSymbol& symbol : right) {
      // Changes the copy in rights; the grammar's own rules keep code points, which later steps
      // still translate themselves.
      if (!symbol.nonterminal) symbol.id = g.terminalIndex(static_cast<char32_t>(symbol.id));
    }
    rules.push_back({rule.lhs, right});
  }
  const std::uint32_t ends[] = {g.start};
  const FirstFollowSets sets =
      firstFollowSets(n, rules, g.nullable, width, std::span(ends, n > 0 ? 1 : 0), g.endIndex);
  BitRows first(n, width), follow(n, width);
  for (std::size_t a = 0; a < n; ++a) {
    sets.first[a].forEach([&](std::size_t bit) { first.set(a, bit); });
    sets.follow[a].forEach([&](std::size_t bit) { follow.set(a, bit); });
  }
  return {std::move(first), std::move(follow)};
}

// What each rest of a rule can start with; from it and FIRST and FOLLOW the
// lookahead of every node.
void buildLookahead(SpanGrammar& g) {
  const std::size_t n = g.nonterminalCount();
  const std::size_t width = g.endIndex + 2;
  const auto [first, follow] = firstAndFollow(g, width);
  // rest[base[r] + k]: what rhs[k..m) starts with; restNullable the same.
  std::vector<std::size_t> base;
  std::size_t rows = 0;
  // A rule of m symbols takes m + 1 rows, the last for the empty rest. Rules of lengths 2 and 1
  // have bases 0 and 3, five rows together.
  for (const SpanRule& rule : g.rules) base.push_back(rows), rows += rule.rhs.size() + 1;
  BitRows rest(rows, width);
  std::vector<bool> restNullable(rows, false);
  for (std::size_t r = 0; r < g.rules.size(); ++r) {
    const auto& rhs = g.rules[r].rhs;
    restNullable[base[r] + rhs.size()] = true;
    // Right to left, because a row whose symbol can be erased takes over the row after it, which
    // must be finished.
    for (std::size_t k = rhs.size(); k-- > 0;) {
      const std::size_t row = base[r] + k;
      if (!rhs[k].nonterminal) {
        rest.set(row, g.terminalIndex(static_cast<char32_t>(rhs[k].id)));
        continue;
      }
      rest.merge(row, first, rhs[k].id);
      if (g.erasable(rhs[k])) {
        rest.merge(row, rest, row + 1);
        restNullable[row] = restNullable[row + 1];
      }
    }
  }
  g.lookahead = BitRows(g.nodeCount, width);
  for (std::uint32_t v = 0; v < g.nodeCount; ++v) {
    if (v < n) {
      g.lookahead.merge(v, follow, v);
      continue;
    }
    // A shared node takes the union over its members: "a" in A -> a b and A -> a c may be followed
    // by b or c. Where a member ends, its rest is empty and nullable, so FOLLOW of the left side
    // comes in.
    for (const auto& [r, k] : g.members[v]) {
      const std::size_t row = base[r] + k;
      g.lookahead.merge(v, rest, row);
      if (restNullable[row]) g.lookahead.merge(v, follow, g.owner[v]);
    }
  }
}

// Left corners: A itself, and the closure of the grammar facts' left-corner
// graph (what a rule starts with after symbols that derive the empty chain).
void buildPredictions(const WorkbenchGrammar& workbench, SpanGrammar& g) {
  const std::size_t n = g.nonterminalCount();
  const std::vector<std::vector<std::uint32_t>>& corners = workbench.leftCorners;
  BitRows leftCorners(n, n);
  std::vector<std::uint32_t> stack;
  for (std::uint32_t a = 0; a < n; ++a) {
    leftCorners.set(a, a);
    stack.assign(1, a);
    while (!stack.empty()) {
      const std::uint32_t b = stack.back();
      stack.pop_back();
      for (const std::uint32_t c : corners[b]) {
        // A symbol is pushed only when its bit is new, so cycles among the left corners end.
        if (addBit(leftCorners, a, c)) stack.push_back(c);
      }
    }
  }
  g.predictStart = BitRows(1, n);
  if (n > 0) g.predictStart.merge(0, leftCorners, g.start);
  g.predictAfter = BitRows(g.nodeCount, n);
  for (std::uint32_t v = 0; v < g.nodeCount; ++v) {
    if (!g.stored[v]) continue;
    for (const auto& [r, k] : g.members[v]) {
      const auto& rhs = g.rules[r].rhs;
      // Goes on past erasable symbols, since the one behind them can then start at the same
      // position, and stops at a terminal or after the first symbol that cannot be erased.
      for (std::size_t t = k; t < rhs.size() && rhs[t].nonterminal; ++t) {
        g.predictAfter.merge(v, leftCorners, rhs[t].id);
        if (!g.erasable(rhs[t])) break;
      }
    }
  }
}

}  // namespace

// The order is fixed: the graph tests prefix costs, the first seeds need node numbers, the
// lookahead takes its width from the terminal indices, and the predictions read the stored flags
// and members.
SpanGrammar buildSpanGrammar(const WorkbenchGrammar& workbench, const Counting& counting) {
  SpanGrammar g;
  readRules(workbench, g);
  readEmptyChain(workbench, counting, g);
  buildGraph(g);
  indexTerminals(g);
  buildLookahead(g);
  buildPredictions(workbench, g);
  return g;
}

}  // namespace chaingen::span
