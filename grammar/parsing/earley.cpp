// The Earley chart: predicting, scanning and completing set by set, the
// empty-piece completions remembered per set, and the tree read off the
// items' origins.
#include "grammar/parsing/earley.h"

#include <unordered_map>

#include "grammar/parsing/trace_support.h"

namespace chaingen {
namespace {

// One set while it is built: its items, found again by (item, origin).
struct SetBuilder {
  std::vector<EarleyItem> items;
  std::unordered_map<std::uint64_t, std::uint32_t> index;
  // By nonterminal: the items waiting for it (dot before it), and the first
  // item that completed it over the empty piece ending here.
  std::vector<std::vector<std::uint32_t>> waiting;
  std::vector<std::uint32_t> completedEmpty;

  explicit SetBuilder(std::uint32_t nonterminals)
      : waiting(nonterminals), completedEmpty(nonterminals, kNoSymbol) {}

  // True when the item is new.
  bool add(const EarleyItem& item) {
    const std::uint64_t key = std::uint64_t{item.item} << 32 | item.origin;
    const bool fresh = index.emplace(key, static_cast<std::uint32_t>(items.size())).second;
    if (fresh) items.push_back(item);
    return fresh;
  }
};

constexpr std::uint64_t kItemBytes = sizeof(EarleyItem) + 32;  // the item and its index entry

class ChartBuilder {
 public:
  ChartBuilder(const ParsingGrammar& pg, const std::vector<std::uint32_t>& input,
               MemoryBudget& budget)
      : pg_(pg), input_(input), budget_(budget) {}

  // Builds the chart into `sets`; stops early when a set is empty.
  void build(std::vector<SetBuilder>& sets, const RunControl& control) {
    const auto n = static_cast<std::uint32_t>(input_.size());
    sets.emplace_back(pg_.nonterminalCount);
    sets[0].add(EarleyItem{pg_.ruleStart[0], 0, EarleyItem::How::kStart, {}, {}});
    for (std::uint32_t j = 0; j <= n; ++j) {
      checkStop(control.stop);
      if (control.progress) control.progress(j);
      if (j < n) sets.emplace_back(pg_.nonterminalCount);
      budget_.charge(pg_.nonterminalCount * 2 * sizeof(std::vector<std::uint32_t>));
      for (std::uint32_t x = 0; x < sets[j].items.size(); ++x) process(sets, j, x);
      if (j < n && sets[j + 1].items.empty()) {
        sets.pop_back();
        return;
      }
    }
  }

 private:
  void add(SetBuilder& set, const EarleyItem& item) {
    if (set.add(item)) budget_.charge(kItemBytes);
  }

  void process(std::vector<SetBuilder>& sets, std::uint32_t j, std::uint32_t x) {
    const EarleyItem item = sets[j].items[x];
    const std::uint32_t symbol = pg_.itemSymbol[item.item];
    const EarleyRef self{j, x};
    if (symbol == kNoSymbol) {
      complete(sets, j, self);
    } else if (pg_.isTerminal(symbol)) {
      if (j < input_.size() && input_[j] == symbol) {
        add(sets[j + 1], EarleyItem{item.item + 1, item.origin, EarleyItem::How::kScan, self, {}});
      }
    } else {
      const std::uint32_t b = pg_.nonterminalOf(symbol);
      sets[j].waiting[b].push_back(x);
      for (const std::uint32_t r : pg_.rulesOf[b]) {
        add(sets[j], EarleyItem{pg_.ruleStart[r], j, EarleyItem::How::kPredict, self, {}});
      }
      // B already derived the empty piece here: move past it now.
      if (const std::uint32_t done = sets[j].completedEmpty[b]; done != kNoSymbol) {
        add(sets[j], EarleyItem{item.item + 1, item.origin, EarleyItem::How::kComplete, self,
                                EarleyRef{j, done}});
      }
    }
  }

  void complete(std::vector<SetBuilder>& sets, std::uint32_t j, EarleyRef self) {
    const EarleyItem item = sets[j].items[self.index];
    const std::uint32_t a = pg_.rules[pg_.itemRule[item.item]].left;
    if (item.origin == j) {
      if (sets[j].completedEmpty[a] != kNoSymbol) return;  // the waiting items moved already
      sets[j].completedEmpty[a] = self.index;
    }
    const SetBuilder& from = sets[item.origin];
    for (std::size_t k = 0; k < from.waiting[a].size(); ++k) {
      const std::uint32_t w = from.waiting[a][k];
      const EarleyItem waiting = from.items[w];
      add(sets[j], EarleyItem{waiting.item + 1, waiting.origin, EarleyItem::How::kComplete,
                              EarleyRef{item.origin, w}, self});
    }
  }

  const ParsingGrammar& pg_;
  const std::vector<std::uint32_t>& input_;
  MemoryBudget& budget_;
};

// What a tree node holds besides its texts.
constexpr std::uint64_t kNodeBytes = sizeof(ParseNode) + sizeof(std::uint32_t);

// The tree below the completed item `root`, in preorder, from the first
// origins. Items over the empty piece may be met many times (a tree of
// nullable rules can double with every level), so every node is charged and
// the stop flag is looked at now and then.
ParseTree readTree(const ParsingGrammar& pg, const EarleyChart& chart, EarleyRef root,
                   const RunControl& control, MemoryBudget& budget) {
  ParseTree tree;
  struct Pending {
    EarleyRef ref;  // a completed item, or {set, kNoSymbol} for the terminal before `set`
    std::int32_t parent;
  };
  std::vector<Pending> stack{{root, -1}};
  while (!stack.empty()) {
    const Pending p = stack.back();
    stack.pop_back();
    budget.charge(kNodeBytes + sizeof(Pending));
    if (tree.nodes.size() % 4096 == 0) checkStop(control.stop);
    ParseNode node;
    node.parent = p.parent;
    std::vector<EarleyRef> children;
    if (p.ref.index == kNoSymbol) {
      node.kind = ParseNode::Kind::kTerminal;
      node.symbol = chart.symbols[p.ref.set - 1];
      node.begin = p.ref.set - 1;
      node.end = p.ref.set;
    } else {
      const EarleyItem& item = chart.sets[p.ref.set][p.ref.index];
      const std::uint32_t rule = pg.itemRule[item.item];
      node.symbol = pg.nonterminalNames[pg.rules[rule].left];
      node.rule = pg.rules[rule].ref;
      node.rhs = pg.rules[rule].text;
      budget.charge(node.symbol.size() + node.rhs.size());
      node.begin = item.origin;
      node.end = p.ref.set;
      ++tree.steps;
      // Back along the rule: each step names the child it moved past.
      for (EarleyRef at = p.ref; pg.itemDot(chart.sets[at.set][at.index].item) > 0;) {
        const EarleyItem& step = chart.sets[at.set][at.index];
        children.push_back(step.how == EarleyItem::How::kScan ? EarleyRef{at.set, kNoSymbol}
                                                              : step.by);
        at = step.from;
      }
    }
    tree.nodes.push_back(std::move(node));
    const auto id = static_cast<std::int32_t>(tree.nodes.size() - 1);
    if (p.parent >= 0) {
      tree.nodes[static_cast<std::size_t>(p.parent)].children.push_back(
          static_cast<std::uint32_t>(id));
    }
    if (tree.nodes.back().kind == ParseNode::Kind::kNonterminal && children.empty()) {
      budget.charge(kNodeBytes);
      ParseNode leaf;
      leaf.kind = ParseNode::Kind::kEmpty;
      leaf.symbol = pg.emptySymbol;
      leaf.begin = leaf.end = tree.nodes.back().begin;
      leaf.parent = id;
      tree.nodes.push_back(std::move(leaf));
      tree.nodes[static_cast<std::size_t>(id)].children.push_back(
          static_cast<std::uint32_t>(tree.nodes.size() - 1));
    }
    // `children` runs right to left, so the leftmost is popped first.
    for (const EarleyRef& child : children) stack.push_back(Pending{child, id});
  }
  return tree;
}

std::string subscript(std::uint32_t value) {
  static constexpr std::string_view kDigits[] = {"₀", "₁", "₂", "₃", "₄", "₅", "₆", "₇", "₈", "₉"};
  std::string out;
  for (const char c : std::to_string(value)) out += kDigits[c - '0'];
  return out;
}

}  // namespace

EarleyChart earleyChart(const ParsingGrammar& pg, std::string_view chain,
                        const RunControl& control) {
  EarleyChart chart;
  const trace::Input input = trace::readInput(pg, chain);
  chart.symbols = input.names;
  for (std::uint32_t k = 0; k < input.columns.size(); ++k) {
    if (input.columns[k] == kNoSymbol) {
      chart.foreignAt = k;
      break;
    }
  }
  MemoryBudget budget(memoryLimitOf(control));
  std::vector<SetBuilder> sets;
  try {
    ChartBuilder(pg, input.columns, budget).build(sets, control);
  } catch (const RunStopped& stopped) {
    EarleyChart out;
    out.status = stopped.status;
    return out;
  }
  for (SetBuilder& set : sets) chart.sets.push_back(std::move(set.items));
  if (chart.sets.size() != input.columns.size() + 1) return chart;
  const std::vector<EarleyItem>& last = chart.sets.back();
  for (std::uint32_t x = 0; x < last.size(); ++x) {
    if (last[x].item == pg.ruleStart[0] + 1 && last[x].origin == 0) {
      chart.accepted = true;
      try {
        chart.tree = readTree(pg, chart, last[x].by, control, budget);
      } catch (const RunStopped& stopped) {
        EarleyChart out;
        out.status = stopped.status;
        return out;
      }
      break;
    }
  }
  return chart;
}

std::string earleySetName(std::uint32_t set) { return "S" + subscript(set); }

std::string earleyItemText(const ParsingGrammar& pg, const EarleyItem& item) {
  return pg.itemText(item.item) + ", " + std::to_string(item.origin);
}

std::string earleyOriginText(const ParsingGrammar& pg, const EarleyChart& chart,
                             const EarleyItem& item) {
  auto ref = [&](EarleyRef r) {
    return earleySetName(r.set) + ": " + earleyItemText(pg, chart.sets[r.set][r.index]);
  };
  switch (item.how) {
    case EarleyItem::How::kStart:
      return "начало";
    case EarleyItem::How::kPredict:
      return "предсказание из " + ref(item.from);
    case EarleyItem::How::kScan:
      return "сканирование из " + ref(item.from);
    case EarleyItem::How::kComplete:
      return "завершение: " + ref(item.from) + " и " + ref(item.by);
  }
  return {};
}

}  // namespace chaingen
