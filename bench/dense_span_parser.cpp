// The chain parser as it was before it learned to predict: a cheapest-first
// parse over every span of the chain, with dense tables of every complete
// item. It needs memory quadratic in the chain's length whatever the grammar,
// so it serves only as the benchmark's baseline for the chain parser, never
// in the product. It is built like the parser, so it is no test oracle: the
// tests check the parser against reference/chain_table.h.
//
// Items. For a chain w of n symbols, a complete item C(A, i, l) says that the
// nonterminal A derives w[i, l); a partial item P(r, k, i, l) says that the
// first k symbols of rule r's right-hand side derive w[i, l). Each item keeps
// the fewest rule applications of any derivation of it (its cost) and the
// number of distinct derivations (capped; infinite when a cycle fits in).
// Parts are taken by their right end, and for one right end by their left end
// from right to left; inside one part a fixed graph of unit and erasing edges,
// taken by strongly connected components, closes the part. The fewest-steps
// tree follows the first step that reaches an item's cost; the second tree is
// the cheapest that differs from it at some node.
#include "bench/dense_span_parser.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <limits>
#include <new>
#include <optional>
#include <utility>
#include <vector>

#include "grammar/core/graph.h"
#include "grammar/core/text.h"

namespace chaingen::bench {
namespace {

// Costs saturate at kCostCap ("at least this many steps"), far above any
// depth limit; kInf means "no derivation".
using Cost = std::int64_t;
constexpr Cost kInf = std::numeric_limits<Cost>::max();
constexpr Cost kCostCap = Cost{1} << 61;

Cost addCost(Cost a, Cost b) {
  if (a == kInf || b == kInf) return kInf;
  return std::min(a + b, kCostCap);
}

// Counts: 0 none, up to `saturated` (the cap plus one, "more than the cap"),
// kInfinite. Stored as 32 bits, computed in 64.
using Count = std::uint64_t;
constexpr std::uint32_t kInfiniteCount = std::numeric_limits<std::uint32_t>::max();
constexpr std::uint64_t kLargestCap = (std::uint64_t{1} << 31) - 2;

struct Counting {
  Count saturated;
  Count add(Count a, Count b) const {
    if (a == kInfiniteCount || b == kInfiniteCount) return kInfiniteCount;
    return std::min(a + b, saturated);
  }
  Count mul(Count a, Count b) const {
    if (a == 0 || b == 0) return 0;
    if (a == kInfiniteCount || b == kInfiniteCount) return kInfiniteCount;
    return std::min(a * b, saturated);
  }
};

struct Symbol {
  bool nonterminal = false;
  std::uint32_t id = 0;  // nonterminal: its id; terminal: its code point
};

struct Rule {
  std::uint32_t lhs = 0;
  RuleRef ref;
  std::string text;  // the right-hand side as written
  std::vector<Symbol> rhs;
};

// The grammar as the parser sees it; see `buildGrammar`.
struct Grammar {
  std::vector<std::string> names;  // nonterminal id -> its symbol, UTF-8
  std::vector<Rule> rules;
  std::vector<std::vector<std::uint32_t>> rulesOf;  // by nonterminal id, in table order
  std::uint32_t start = 0;
  std::string emptySymbol;

  std::size_t nonterminalCount() const { return names.size(); }
};

// Nonterminal ids in order of first occurrence in the alphabet; the rules of a
// nonterminal are the alternatives of its row, a text written twice counting
// once; an alternative that is the empty symbol has an empty right-hand side.
Grammar buildGrammar(const GrammarState& state) {
  Grammar grammar;
  grammar.emptySymbol = state.EmptySymbol;
  const std::u32string alphabet = decodeUtf8(state.Nonterminals);
  std::vector<int> rows;
  std::vector<std::pair<char32_t, std::uint32_t>> ids;  // symbol -> id
  const auto idOf = [&](char32_t c) -> std::optional<std::uint32_t> {
    for (const auto& [symbol, id] : ids) {
      if (symbol == c) return id;
    }
    return std::nullopt;
  };
  for (std::size_t p = 0; p < alphabet.size(); ++p) {
    if (idOf(alphabet[p])) continue;
    ids.emplace_back(alphabet[p], static_cast<std::uint32_t>(rows.size()));
    rows.push_back(static_cast<int>(p + 1));
    grammar.names.push_back(encodeUtf8(std::u32string(1, alphabet[p])));
  }
  grammar.rulesOf.resize(rows.size());
  for (std::uint32_t id = 0; id < rows.size(); ++id) {
    const std::vector<std::string> alternatives = state.RuleTable.alternatives(rows[id]);
    for (std::size_t slot = 0; slot < alternatives.size(); ++slot) {
      const std::string& text = alternatives[slot];
      if (std::find(alternatives.begin(), alternatives.begin() + static_cast<std::ptrdiff_t>(slot),
                    text) != alternatives.begin() + static_cast<std::ptrdiff_t>(slot)) {
        continue;  // the same rule again
      }
      Rule rule;
      rule.lhs = id;
      rule.ref = {rows[id], static_cast<int>(slot + 1)};
      rule.text = text;
      if (text != state.EmptySymbol) {
        for (char32_t c : decodeUtf8(text)) {
          if (const auto found = idOf(c)) {
            rule.rhs.push_back({true, *found});
          } else {
            rule.rhs.push_back({false, static_cast<std::uint32_t>(c)});
          }
        }
      }
      grammar.rulesOf[id].push_back(static_cast<std::uint32_t>(grammar.rules.size()));
      grammar.rules.push_back(std::move(rule));
    }
  }
  const std::u32string start = decodeUtf8(state.StartSymbol);
  grammar.start = start.size() == 1 ? idOf(start[0]).value_or(0) : 0;
  return grammar;
}

// What the empty chain costs and counts, by nonterminal and by rule prefix.
struct Nullable {
  std::vector<Cost> cost;                 // by nonterminal
  std::vector<Count> count;               // by nonterminal
  std::vector<std::vector<Cost>> prefix;  // [rule][k]: the first k symbols derive nothing
  std::vector<std::vector<Count>> prefixCount;
};

Nullable nullable(const Grammar& grammar, const Counting& counting) {
  const std::size_t n = grammar.nonterminalCount();
  Nullable result;
  result.cost.assign(n, kInf);
  // A cheapest tree of the empty chain repeats no nonterminal on a path, so
  // as many rounds as there are nonterminals settle every cost.
  for (std::size_t round = 0; round <= n; ++round) {
    bool changed = false;
    for (const Rule& rule : grammar.rules) {
      Cost cost = 1;
      for (const Symbol& symbol : rule.rhs) {
        cost = symbol.nonterminal ? addCost(cost, result.cost[symbol.id]) : kInf;
      }
      if (cost < result.cost[rule.lhs]) result.cost[rule.lhs] = cost, changed = true;
    }
    if (!changed) break;
  }
  // Counts along the nullable nonterminals' dependencies; a cycle among them
  // gives infinitely many trees.
  std::vector<std::vector<std::uint32_t>> uses(n);
  for (const Rule& rule : grammar.rules) {
    if (result.cost[rule.lhs] == kInf) continue;
    bool allNullable = true;
    for (const Symbol& symbol : rule.rhs) {
      allNullable = allNullable && symbol.nonterminal && result.cost[symbol.id] != kInf;
    }
    if (!allNullable) continue;
    for (const Symbol& symbol : rule.rhs) uses[symbol.id].push_back(rule.lhs);
  }
  result.count.assign(n, 0);
  for (const auto& component : stronglyConnectedComponents(uses).members) {
    for (std::uint32_t a : component) {
      if (result.cost[a] == kInf) continue;
      if (component.size() > 1 || std::find(uses[a].begin(), uses[a].end(), a) != uses[a].end()) {
        result.count[a] = kInfiniteCount;
        continue;
      }
      Count total = 0;
      for (std::uint32_t r : grammar.rulesOf[a]) {
        Count ways = 1;
        for (const Symbol& symbol : grammar.rules[r].rhs) {
          ways = symbol.nonterminal ? counting.mul(ways, result.count[symbol.id]) : 0;
        }
        total = counting.add(total, ways);
      }
      result.count[a] = total;
    }
  }
  result.prefix.resize(grammar.rules.size());
  result.prefixCount.resize(grammar.rules.size());
  for (std::size_t r = 0; r < grammar.rules.size(); ++r) {
    const Rule& rule = grammar.rules[r];
    Cost cost = 0;
    Count count = 1;
    result.prefix[r].push_back(cost);
    result.prefixCount[r].push_back(count);
    for (const Symbol& symbol : rule.rhs) {
      cost = symbol.nonterminal ? addCost(cost, result.cost[symbol.id]) : kInf;
      count = symbol.nonterminal ? counting.mul(count, result.count[symbol.id]) : 0;
      result.prefix[r].push_back(cost);
      result.prefixCount[r].push_back(count);
    }
  }
  return result;
}

// An item, see the file's comment. For a partial item `id` is the rule and
// `k` the number of its symbols covered; for a complete item `id` is the
// nonterminal.
struct Item {
  bool complete = true;
  std::uint32_t id = 0;
  std::uint32_t k = 0;
  std::uint32_t i = 0;
  std::uint32_t l = 0;
};

// One way to derive an item: a step of `weight` rule applications from at
// most two items.
struct Step {
  Cost weight = 0;
  Item tails[2];
  int tailCount = 0;
};

struct Stopped {
  RunStatus status;
};

class Parser {
 public:
  Parser(const GrammarState& state, std::u32string chain, const RunControl& control,
         const ExplainOptions& options)
      : grammar_(buildGrammar(state)),
        chain_(std::move(chain)),
        n_(static_cast<std::uint32_t>(chain_.size())),
        control_(control),
        counting_{std::min(options.treeCountCap, kLargestCap) + 1},
        countTrees_(options.countTrees),
        limit_(memoryLimitOf(control)),
        nullable_(nullable(grammar_, counting_)) {}

  // Fills every item's cost (and count); throws Stopped.
  void parse();

  Item root() const { return {true, grammar_.start, 0, 0, n_}; }
  Cost cost(const Item& item) const;
  Count rootCount() const;

  // The steps that derive `item`, in a fixed order.
  void steps(const Item& item, std::vector<Step>& out) const;

  const Grammar& grammar() const { return grammar_; }
  const std::u32string& chain() const { return chain_; }
  void checkMemory(std::uint64_t more);
  // A tree of `steps` rule applications has to fit, with its items.
  void reserveTree(Cost steps);
  void checkStop() const;

 private:
  struct Entry {
    Cost cost;
    std::uint32_t count;
    std::uint32_t right;  // the item's right end l
  };

  std::size_t tri(std::uint32_t l) const { return std::size_t{l} * (l + 1) / 2; }
  std::size_t cIndex(std::uint32_t a, std::uint32_t i, std::uint32_t l) const {
    return std::size_t{a} * tri(n_ + 1) + tri(l) + i;
  }
  // Partial items that are stored: k from 1 to m - 1.
  bool stored(std::uint32_t r, std::uint32_t k) const {
    return k >= 1 && k < grammar_.rules[r].rhs.size();
  }
  const std::vector<Entry>& list(std::uint32_t r, std::uint32_t k, std::uint32_t i) const {
    return lists_[(listBase_[r] + k - 1) * (std::size_t{n_} + 1) + i];
  }
  std::vector<Entry>& list(std::uint32_t r, std::uint32_t k, std::uint32_t i) {
    return lists_[(listBase_[r] + k - 1) * (std::size_t{n_} + 1) + i];
  }
  void buildSpanGraph();
  void closeSpan(std::uint32_t i, std::uint32_t l);

  Grammar grammar_;
  std::u32string chain_;
  std::uint32_t n_;
  const RunControl& control_;
  Counting counting_;
  bool countTrees_;
  std::uint64_t limit_;
  std::uint64_t used_ = 0;
  Nullable nullable_;

  // The fixed graph inside one part: nodes 0 .. N-1 are C(A); node
  // pNode_[r] + k - 1 is P(r, k), k from 1 to m.
  struct Edge {
    std::uint32_t to;
    Cost weight;
    Count ways;
  };
  std::vector<std::uint32_t> pNode_;
  std::vector<std::vector<Edge>> out_;
  std::vector<std::vector<std::uint32_t>> order_;  // components, in topological order
  std::vector<bool> cyclic_;                       // by component

  std::vector<Cost> cCost_;
  std::vector<std::uint32_t> cCount_;
  std::vector<std::size_t> listBase_;  // by rule: first list slot of P(r, 1)
  std::vector<std::vector<Entry>> lists_;

  // One part's working values, by graph node.
  std::vector<Cost> value_;
  std::vector<Count> ways_;
};

void Parser::checkMemory(std::uint64_t more) {
  used_ += more;
  if (used_ > limit_) throw Stopped{RunStatus::kOutOfMemory};
}

void Parser::reserveTree(Cost steps) {
  constexpr std::uint64_t kBytesPerStep = 512;  // tree nodes, items and their texts
  if (static_cast<std::uint64_t>(steps) > (limit_ - std::min(limit_, used_)) / kBytesPerStep) {
    throw Stopped{RunStatus::kOutOfMemory};
  }
}

void Parser::checkStop() const {
  if (control_.stop != nullptr && control_.stop->load(std::memory_order_relaxed)) {
    throw Stopped{RunStatus::kCancelled};
  }
}

void Parser::buildSpanGraph() {
  const std::size_t nonterminals = grammar_.nonterminalCount();
  std::uint32_t nodes = static_cast<std::uint32_t>(nonterminals);
  for (const Rule& rule : grammar_.rules) {
    pNode_.push_back(nodes);
    nodes += static_cast<std::uint32_t>(rule.rhs.size());
  }
  out_.assign(nodes, {});
  for (std::uint32_t r = 0; r < grammar_.rules.size(); ++r) {
    const Rule& rule = grammar_.rules[r];
    const std::uint32_t m = static_cast<std::uint32_t>(rule.rhs.size());
    for (std::uint32_t k = 1; k <= m; ++k) {
      const Symbol& symbol = rule.rhs[k - 1];
      if (!symbol.nonterminal) continue;
      if (nullable_.prefix[r][k - 1] != kInf) {
        out_[symbol.id].push_back(
            {pNode_[r] + k - 1, nullable_.prefix[r][k - 1], nullable_.prefixCount[r][k - 1]});
      }
      if (k >= 2 && nullable_.cost[symbol.id] != kInf) {
        out_[pNode_[r] + k - 2].push_back(
            {pNode_[r] + k - 1, nullable_.cost[symbol.id], nullable_.count[symbol.id]});
      }
    }
    if (m >= 1) out_[pNode_[r] + m - 1].push_back({rule.lhs, 1, 1});
  }
  std::vector<std::vector<std::uint32_t>> successors(nodes);
  for (std::uint32_t v = 0; v < nodes; ++v) {
    for (const Edge& edge : out_[v]) successors[v].push_back(edge.to);
  }
  order_ = stronglyConnectedComponents(successors).members;
  for (const auto& component : order_) cyclic_.push_back(component.size() > 1);
  value_.assign(nodes, kInf);
  ways_.assign(nodes, 0);
}

// Closes the part [i, l), l > i, whose partial items from other parts are in
// value_ and ways_ already, and stores its items.
void Parser::closeSpan(std::uint32_t i, std::uint32_t l) {
  for (std::size_t c = 0; c < order_.size(); ++c) {
    const auto& component = order_[c];
    if (cyclic_[c]) {
      bool any = false;
      for (std::uint32_t v : component) any = any || value_[v] != kInf;
      if (!any) continue;
      // Relax the component's own edges as often as it has nodes.
      for (std::size_t round = 0; round < component.size(); ++round) {
        bool changed = false;
        for (std::uint32_t v : component) {
          if (value_[v] == kInf) continue;
          for (const Edge& edge : out_[v]) {
            const Cost next = addCost(value_[v], edge.weight);
            if (next < value_[edge.to]) value_[edge.to] = next, changed = true;
          }
        }
        if (!changed) break;
      }
      for (std::uint32_t v : component) {
        if (value_[v] != kInf) ways_[v] = kInfiniteCount;
      }
    }
    for (std::uint32_t v : component) {
      if (value_[v] == kInf) continue;
      for (const Edge& edge : out_[v]) {
        value_[edge.to] = std::min(value_[edge.to], addCost(value_[v], edge.weight));
        if (countTrees_) {
          ways_[edge.to] = counting_.add(ways_[edge.to], counting_.mul(ways_[v], edge.ways));
        }
      }
    }
  }
  for (std::uint32_t a = 0; a < grammar_.nonterminalCount(); ++a) {
    cCost_[cIndex(a, i, l)] = value_[a];
    cCount_[cIndex(a, i, l)] = static_cast<std::uint32_t>(ways_[a]);
    value_[a] = kInf;
    ways_[a] = 0;
  }
  for (std::uint32_t r = 0; r < grammar_.rules.size(); ++r) {
    const std::uint32_t m = static_cast<std::uint32_t>(grammar_.rules[r].rhs.size());
    for (std::uint32_t k = 1; k <= m; ++k) {
      const std::uint32_t v = pNode_[r] + k - 1;
      if (k < m && value_[v] != kInf) {
        checkMemory(sizeof(Entry));
        list(r, k, i).push_back({value_[v], static_cast<std::uint32_t>(ways_[v]), l});
      }
      value_[v] = kInf;
      ways_[v] = 0;
    }
  }
}

void Parser::parse() {
  buildSpanGraph();
  const std::size_t nonterminals = grammar_.nonterminalCount();
  const std::size_t dense = nonterminals * tri(n_ + 1);
  checkMemory(dense * (sizeof(Cost) + sizeof(std::uint32_t)));
  cCost_.assign(dense, kInf);
  cCount_.assign(dense, 0);
  std::size_t slots = 0;
  for (const Rule& rule : grammar_.rules) {
    listBase_.push_back(slots);
    if (!rule.rhs.empty()) slots += rule.rhs.size() - 1;
  }
  checkMemory(slots * (std::size_t{n_} + 1) * sizeof(std::vector<Entry>));
  lists_.resize(slots * (std::size_t{n_} + 1));
  for (std::uint32_t a = 0; a < nonterminals; ++a) {
    for (std::uint32_t i = 0; i <= n_; ++i) {
      cCost_[cIndex(a, i, i)] = nullable_.cost[a];
      cCount_[cIndex(a, i, i)] = static_cast<std::uint32_t>(nullable_.count[a]);
    }
  }

  using Clock = std::chrono::steady_clock;
  Clock::time_point lastReport = Clock::now();
  for (std::uint32_t l = 1; l <= n_; ++l) {
    checkStop();
    if (control_.progress && Clock::now() - lastReport >= std::chrono::milliseconds(100)) {
      control_.progress(l - 1);
      lastReport = Clock::now();
    }
    const char32_t last = chain_[l - 1];
    for (std::uint32_t i = l; i-- > 0;) {
      if ((l - i) % 64 == 0) checkStop();
      bool any = false;
      for (std::uint32_t r = 0; r < grammar_.rules.size(); ++r) {
        const Rule& rule = grammar_.rules[r];
        const std::uint32_t m = static_cast<std::uint32_t>(rule.rhs.size());
        for (std::uint32_t k = 1; k <= m; ++k) {
          const Symbol& symbol = rule.rhs[k - 1];
          Cost best = kInf;
          Count ways = 0;
          if (!symbol.nonterminal) {
            if (symbol.id != static_cast<std::uint32_t>(last)) continue;
            // The symbols before it derive w[i, l - 1).
            if (l - 1 == i) {
              best = nullable_.prefix[r][k - 1];
              ways = nullable_.prefixCount[r][k - 1];
            } else if (k >= 2) {
              const auto& before = list(r, k - 1, i);
              if (!before.empty() && before.back().right == l - 1) {
                best = before.back().cost;
                ways = before.back().count;
              }
            }
          } else if (k >= 2) {
            // The symbols before B derive w[i, j) and B derives w[j, l), i < j < l.
            const std::size_t row = cIndex(symbol.id, 0, l);
            for (const Entry& entry : list(r, k - 1, i)) {
              const Cost c = cCost_[row + entry.right];
              if (c == kInf) continue;
              best = std::min(best, addCost(entry.cost, c));
              if (countTrees_) {
                ways = counting_.add(ways, counting_.mul(entry.count, cCount_[row + entry.right]));
              }
            }
          }
          if (best == kInf) continue;
          const std::uint32_t v = pNode_[r] + k - 1;
          value_[v] = best;
          ways_[v] = ways;
          any = true;
        }
      }
      if (any) closeSpan(i, l);
    }
  }
}

Cost Parser::cost(const Item& item) const {
  if (item.complete) return cCost_[cIndex(item.id, item.i, item.l)];
  if (item.i == item.l) return nullable_.prefix[item.id][item.k];
  if (item.k == 0) return kInf;
  if (stored(item.id, item.k)) {
    const auto& entries = list(item.id, item.k, item.i);
    const auto found = std::lower_bound(
        entries.begin(), entries.end(), item.l,
        [](const Entry& entry, std::uint32_t right) { return entry.right < right; });
    return found != entries.end() && found->right == item.l ? found->cost : kInf;
  }
  // A whole right-hand side: the cheapest of its steps.
  std::vector<Step> options;
  steps(item, options);
  Cost best = kInf;
  for (const Step& step : options) {
    Cost total = step.weight;
    for (int t = 0; t < step.tailCount; ++t) total = addCost(total, cost(step.tails[t]));
    best = std::min(best, total);
  }
  return best;
}

Count Parser::rootCount() const { return cCount_[cIndex(grammar_.start, 0, n_)]; }

void Parser::steps(const Item& item, std::vector<Step>& out) const {
  out.clear();
  if (item.complete) {
    for (std::uint32_t r : grammar_.rulesOf[item.id]) {
      const auto m = static_cast<std::uint32_t>(grammar_.rules[r].rhs.size());
      out.push_back({1, {{false, r, m, item.i, item.l}, {}}, 1});
    }
    return;
  }
  if (item.k == 0) {
    if (item.i == item.l) out.push_back({0, {}, 0});
    return;
  }
  const Symbol& symbol = grammar_.rules[item.id].rhs[item.k - 1];
  const Item before{false, item.id, item.k - 1, item.i, item.l};
  if (!symbol.nonterminal) {
    if (item.l > item.i && static_cast<std::uint32_t>(chain_[item.l - 1]) == symbol.id) {
      Item shorter = before;
      shorter.l = item.l - 1;
      out.push_back({0, {shorter, {}}, 1});
    }
    return;
  }
  const auto split = [&](std::uint32_t j) {
    Item head = before;
    head.l = j;
    out.push_back({0, {head, {true, symbol.id, 0, j, item.l}}, 2});
  };
  split(item.i);
  if (stored(item.id, item.k - 1)) {
    for (const Entry& entry : list(item.id, item.k - 1, item.i)) {
      if (entry.right > item.l) break;
      split(entry.right);
    }
  }
}

// The first tree's items, each with the step it takes, and the second costs.
struct Node {
  Item item;
  Cost cost;
  int step = -1;  // index among the item's steps
  std::int64_t tails[2] = {-1, -1};
  Cost second = kInf;   // the cheapest derivation of the item that differs
  int secondStep = -1;  // the step it takes
  int secondTail = -1;  // the tail that is itself second, or -1
};

Cost stepCost(const Parser& parser, const Step& step) {
  Cost total = step.weight;
  for (int t = 0; t < step.tailCount; ++t) total = addCost(total, parser.cost(step.tails[t]));
  return total;
}

// Finds the first step of `node.item` that reaches its cost.
void chooseStep(const Parser& parser, Node& node, std::vector<Step>& options) {
  parser.steps(node.item, options);
  Cost best = kInf;
  for (std::size_t s = 0; s < options.size(); ++s) {
    const Cost total = stepCost(parser, options[s]);
    if (total == node.cost) {
      node.step = static_cast<int>(s);
      return;
    }
    if (total < best) best = total, node.step = static_cast<int>(s);
  }
}

std::vector<Node> firstTreeItems(const Parser& parser) {
  std::vector<Node> nodes;
  std::vector<Step> options;
  nodes.push_back({parser.root(), parser.cost(parser.root())});
  for (std::size_t at = 0; at < nodes.size(); ++at) {
    if (at % 1024 == 0) parser.checkStop();
    chooseStep(parser, nodes[at], options);
    const Step step = options[static_cast<std::size_t>(nodes[at].step)];
    for (int t = 0; t < step.tailCount; ++t) {
      nodes[at].tails[t] = static_cast<std::int64_t>(nodes.size());
      nodes.push_back({step.tails[t], parser.cost(step.tails[t])});
    }
  }
  return nodes;
}

// Second costs, children before parents (they come later in `nodes`).
void secondCosts(const Parser& parser, std::vector<Node>& nodes) {
  std::vector<Step> options;
  for (std::size_t at = nodes.size(); at-- > 0;) {
    if (at % 1024 == 0) parser.checkStop();
    Node& node = nodes[at];
    parser.steps(node.item, options);
    for (std::size_t s = 0; s < options.size(); ++s) {
      const Step& step = options[s];
      if (static_cast<int>(s) != node.step) {
        const Cost total = stepCost(parser, step);
        if (total < node.second) {
          node.second = total, node.secondStep = static_cast<int>(s), node.secondTail = -1;
        }
        continue;
      }
      for (int t = 0; t < step.tailCount; ++t) {
        const Node& tail = nodes[static_cast<std::size_t>(node.tails[t])];
        Cost total = addCost(step.weight, tail.second);
        for (int o = 0; o < step.tailCount; ++o) {
          if (o != t) total = addCost(total, parser.cost(step.tails[o]));
        }
        if (total < node.second) {
          node.second = total, node.secondStep = static_cast<int>(s), node.secondTail = t;
        }
      }
    }
  }
}

// Builds the tree of the root: the first tree, or with `second` the witness.
ParseTree buildTree(Parser& parser, const std::vector<Node>& first, bool second) {
  const Grammar& grammar = parser.grammar();
  const std::u32string& chain = parser.chain();
  // How an item is to be derived: its cheapest way, or (for an item of the
  // first tree) its second way.
  struct Want {
    Item item;
    std::int64_t secondOf = -1;  // index into `first`, or -1 for the cheapest way
  };
  // The step taken and its tails' wants.
  std::vector<Step> options;
  const auto resolve = [&](const Want& want, Want tails[2]) -> Step {
    if (want.secondOf < 0) {
      Node node{want.item, parser.cost(want.item)};
      chooseStep(parser, node, options);
      const Step step = options[static_cast<std::size_t>(node.step)];
      for (int t = 0; t < step.tailCount; ++t) tails[t] = {step.tails[t], -1};
      return step;
    }
    const Node& node = first[static_cast<std::size_t>(want.secondOf)];
    parser.steps(node.item, options);
    const Step step = options[static_cast<std::size_t>(node.secondStep)];
    for (int t = 0; t < step.tailCount; ++t) tails[t] = {step.tails[t], -1};
    if (node.secondTail >= 0) {
      tails[node.secondTail].secondOf = node.tails[node.secondTail];
    }
    return step;
  };

  ParseTree tree;
  struct Pending {
    bool leaf;
    Want want;         // !leaf: a complete item
    std::uint32_t at;  // leaf: position in the chain (kEmpty: where it stands)
    bool empty;        // leaf: the empty symbol
    std::int32_t parent;
    std::uint32_t slot;  // index among the parent's children
  };
  std::vector<Pending> pending{{false, {parser.root(), second ? 0 : -1}, 0, false, -1, 0}};
  std::vector<Pending> children;
  Want tails[2];
  while (!pending.empty()) {
    if (tree.nodes.size() % 1024 == 0) parser.checkStop();
    const Pending next = pending.back();
    pending.pop_back();
    const auto index = static_cast<std::uint32_t>(tree.nodes.size());
    parser.checkMemory(sizeof(ParseNode) + 16);
    ParseNode& node = tree.nodes.emplace_back();
    node.parent = next.parent;
    if (next.parent >= 0)
      tree.nodes[static_cast<std::size_t>(next.parent)].children[next.slot] = index;
    if (next.leaf) {
      ParseNode& leaf = tree.nodes.back();
      leaf.kind = next.empty ? ParseNode::Kind::kEmpty : ParseNode::Kind::kTerminal;
      leaf.symbol = next.empty ? grammar.emptySymbol : encodeUtf8(chain.substr(next.at, 1));
      leaf.begin = next.at;
      leaf.end = next.empty ? next.at : next.at + 1;
      continue;
    }
    // The rule, then its right-hand side from the last symbol back.
    Step step = resolve(next.want, tails);
    const Item whole = step.tails[0];
    const Rule& rule = grammar.rules[whole.id];
    children.clear();
    Want part = tails[0];
    while (part.item.k > 0) {
      const Item item = part.item;
      step = resolve(part, tails);
      if (step.tailCount == 2) {
        children.push_back({false, tails[1], 0, false, 0, 0});
      } else {
        children.push_back({true, {}, item.l - 1, false, 0, 0});
      }
      part = tails[0];
    }
    if (rule.rhs.empty()) children.push_back({true, {}, whole.i, true, 0, 0});
    std::reverse(children.begin(), children.end());
    {
      ParseNode& inner = tree.nodes.back();
      inner.kind = ParseNode::Kind::kNonterminal;
      inner.symbol = grammar.names[rule.lhs];
      inner.rule = rule.ref;
      inner.rhs = rule.text;
      inner.begin = whole.i;
      inner.end = whole.l;
      inner.children.assign(children.size(), 0);
    }
    ++tree.steps;
    for (std::size_t c = children.size(); c-- > 0;) {
      children[c].parent = static_cast<std::int32_t>(index);
      children[c].slot = static_cast<std::uint32_t>(c);
      pending.push_back(children[c]);
    }
  }
  return tree;
}

struct Reading {
  std::u32string symbols;
  std::optional<std::string> foreign;  // the first symbol that is not a terminal
};

Reading read(const GrammarState& state, std::u32string symbols) {
  Reading reading{std::move(symbols), std::nullopt};
  const std::u32string nonterminals = decodeUtf8(state.Nonterminals);
  const std::u32string terminals = decodeUtf8(state.Terminals);
  for (char32_t c : reading.symbols) {
    const std::u32string_view symbol(&c, 1);
    if (positionOf(nonterminals, symbol) != 0 || positionOf(terminals, symbol) == 0) {
      reading.foreign = encodeUtf8(symbol);
      break;
    }
  }
  return reading;
}

ChainExplanation explainReading(const GrammarState& state, const Reading& reading,
                                const RunControl& control, const ExplainOptions& options) {
  ChainExplanation result;
  ChainCheck& check = result.check;
  check.length = static_cast<std::int64_t>(reading.symbols.size());
  check.maxChainLength = state.MaxChainLength;
  check.maxDepth = state.MaxDepth;
  if (reading.foreign) {
    check.verdict = Verdict::kForeignSymbol;
    check.symbol = *reading.foreign;
    return result;
  }
  Parser parser(state, reading.symbols, control, options);
  parser.parse();
  const Cost steps = parser.cost(parser.root());
  if (steps == kInf) {
    check.verdict = Verdict::kNotDerivable;
    return result;
  }
  check.steps = steps;
  if (check.length > state.MaxChainLength) {
    check.verdict = Verdict::kTooLong;
  } else if (steps > state.MaxDepth) {
    check.verdict = Verdict::kTooDeep;
  } else {
    check.verdict = Verdict::kListed;
  }
  std::vector<Node> first;
  if (options.countTrees || options.buildTrees) {
    parser.reserveTree(steps);
    first = firstTreeItems(parser);
  }
  if (options.buildTrees) result.tree = buildTree(parser, first, false);
  if (options.countTrees) {
    const Count count = parser.rootCount();
    if (count == kInfiniteCount) {
      check.trees = {TreeCount::Kind::kInfinite, 0};
    } else if (const Count cap = std::min(options.treeCountCap, kLargestCap); count > cap) {
      check.trees = {TreeCount::Kind::kMoreThan, cap};
    } else {
      check.trees = {TreeCount::Kind::kExact, count};
    }
    secondCosts(parser, first);
    if (first[0].second != kInf) {
      check.secondSteps = first[0].second;
      check.secondWithinDepth = first[0].second <= state.MaxDepth;
      if (options.buildTrees) result.second = buildTree(parser, first, true);
    }
  }
  return result;
}

}  // namespace

ChainExplanation explainChainDense(const GrammarState& state, std::string_view chain,
                                   const RunControl& control, const ExplainOptions& options) {
  // The empty symbol's text stands for the empty chain; the text itself is
  // read as a chain only when that gives a tree and the empty chain has none.
  std::vector<Reading> readings;
  if (chain.empty() || chain == state.EmptySymbol) readings.push_back({});
  if (!chain.empty()) readings.push_back(read(state, decodeUtf8(chain)));
  ChainExplanation result;
  try {
    for (std::size_t r = 0; r < readings.size(); ++r) {
      if (r > 0 && readings[r].foreign) break;
      ChainExplanation explanation = explainReading(state, readings[r], control, options);
      if (r == 0 || isDerivable(explanation.check)) result = std::move(explanation);
      if (isDerivable(result.check)) break;
    }
  } catch (const Stopped& stopped) {
    result = {};
    result.status = result.check.status = stopped.status;
  } catch (const std::bad_alloc&) {
    result = {};
    result.status = result.check.status = RunStatus::kOutOfMemory;
  }
  return result;
}

}  // namespace chaingen::bench
