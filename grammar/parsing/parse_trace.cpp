// Tracing a chain through an LL(1) or LR table, and the tree it builds.
#include "grammar/parsing/parse_trace.h"

#include <algorithm>

#include "grammar/core/text.h"
#include "grammar/parsing/trace_support.h"

namespace chaingen {
namespace {

using namespace trace;

// A table without conflicts still loops on a grammar whose nonterminals
// derive no chain (S → AS, A → ε reduces A forever). A parse that makes
// progress rewrites or reduces at most this often between two input symbols,
// given the stack's size after the last one.
std::size_t stallLimit(const ParsingGrammar& pg, std::size_t stackSize, std::size_t states) {
  // With a stack of 3, 10 states, 4 rules and 3 nonterminals the limit is (3 + 10 + 4) * (3 + 1) =
  // 68. The LL(1) trace passes 0 states.
  return (stackSize + states + pg.rules.size()) * (pg.nonterminalCount + 1);
}

constexpr std::string_view kStalled = "ошибка: разбор не продвигается (цикл без чтения входа)";

// A symbol on the LL(1) stack with its node; a nonterminal's gets its rule
// when expanded.
struct Ll1Entry {
  std::uint32_t symbol;
  std::uint32_t node;
};

// The stack as the trace shows it: its top first, end of input last.
std::string ll1StackText(const ParsingGrammar& pg, const std::vector<Ll1Entry>& stack) {
  std::string text;
  for (auto e = stack.rbegin(); e != stack.rend(); ++e) text += pg.symbolName(e->symbol);
  return text + std::string(kEndOfInput);
}

// Replaces the nonterminal on top of the stack by the right side of `rule`,
// its first symbol on top, each with a node of its own under the
// nonterminal's (an empty leaf for an empty right side, at `at`).
void expandTop(const ParsingGrammar& pg, std::uint32_t rule, std::size_t at, TreeBuilder& tree,
               std::vector<Ll1Entry>& stack) {
  const std::uint32_t self = stack.back().node;
  stack.pop_back();
  tree.setRule(self, rule);
  const std::vector<std::uint32_t>& right = pg.rules[rule].right;
  // Made first: a new node may move the others.
  if (right.empty()) {
    const std::uint32_t leaf =
        tree.leaf(ParseNode::Kind::kEmpty, pg.emptySymbol, static_cast<std::uint32_t>(at));
    tree[self].children.push_back(leaf);
  }
  for (const std::uint32_t symbol : right) {
    const std::uint32_t child = tree.leaf(ParseNode::Kind::kTerminal, pg.symbolName(symbol), 0);
    tree[self].children.push_back(child);
  }
  for (std::size_t k = right.size(); k-- > 0;) {
    stack.push_back(Ll1Entry{right[k], tree[self].children[k]});
  }
}

}  // namespace

ParseTrace traceLl1(const ParsingGrammar& pg, const Ll1Table& table, std::string_view chain,
                    const RunControl& control) {
  ParseTrace trace;
  const Input input = readInput(pg, chain);
  TreeBuilder tree(pg);
  TraceBudget budget(control);
  const std::uint32_t root = tree.leaf(ParseNode::Kind::kNonterminal, "", 0);
  std::vector<Ll1Entry> stack{{pg.symbolOf(pg.start), root}};
  std::size_t at = 0;
  std::size_t sinceMatch = 0, stackAtMatch = 1;
  for (;;) {
    trace.steps.push_back(TraceStep{ll1StackText(pg, stack), restOf(input, at), "", ""});
    TraceStep& step = trace.steps.back();
    const std::uint32_t column = at < input.columns.size() ? input.columns[at] : pg.endColumn();
    if (stack.empty()) {
      if (column == pg.endColumn()) {
        step.action = "допуск";
        trace.accepted = true;
        trace.tree = tree.finish(root);
        return trace;
      }
      trace.expected = {pg.endColumn()};
    } else if (pg.isTerminal(stack.back().symbol)) {
      if (column == stack.back().symbol) {
        step.action = "совпадение " + pg.terminalNames[column];
        ParseNode& leaf = tree[stack.back().node];
        leaf.begin = static_cast<std::uint32_t>(at);
        leaf.end = leaf.begin + 1;
        stack.pop_back();
        ++at;
        sinceMatch = 0;
        stackAtMatch = stack.size();
        if (budget.exceeded(trace)) return trace;
        continue;
      }
      trace.errorTop = stack.back().symbol;
      trace.expected = {stack.back().symbol};
    } else {
      const std::uint32_t a = pg.nonterminalOf(stack.back().symbol);
      const Ll1Cell* cell = column == kNoSymbol ? nullptr : table.find(a, column);
      if (cell != nullptr && ++sinceMatch > stallLimit(pg, stackAtMatch, 0)) {
        step.action = kStalled;
        trace.errorStep = trace.steps.size() - 1;
        return trace;
      }
      if (cell != nullptr) {
        step.action = pg.ruleText(cell->rules.front());
        expandTop(pg, cell->rules.front(), at, tree, stack);
        if (budget.exceeded(trace)) return trace;
        continue;
      }
      trace.errorTop = stack.back().symbol;
      for (std::uint32_t c = 0; c < pg.columnCount(); ++c) {
        if (table.find(a, c) != nullptr) trace.expected.push_back(c);
      }
    }
    step.action = errorAction(pg, trace.expected);
    trace.errorStep = trace.steps.size() - 1;
    return trace;
  }
}

ParseTrace traceLr(const ParsingGrammar& pg, const LrParser& parser, std::string_view chain,
                   const RunControl& control) {
  ParseTrace trace;
  const Input input = readInput(pg, chain);
  TreeBuilder tree(pg);
  TraceBudget budget(control);
  struct Entry {
    std::uint32_t state;
    std::uint32_t symbol;  // kNoSymbol at the bottom
    std::uint32_t node;
  };
  std::vector<Entry> stack{{0, kNoSymbol, 0}};
  std::size_t at = 0;
  std::size_t sinceShift = 0, stackAtShift = 1;
  for (;;) {
    std::string stackText;
    for (const Entry& e : stack) {
      if (e.symbol != kNoSymbol) stackText += " " + pg.symbolName(e.symbol) + " ";
      stackText += std::to_string(e.state);
    }
    trace.steps.push_back(TraceStep{std::move(stackText), restOf(input, at), "", ""});
    TraceStep& step = trace.steps.back();
    const std::uint32_t state = stack.back().state;
    const std::uint32_t column = at < input.columns.size() ? input.columns[at] : pg.endColumn();
    const std::vector<LrAction>& actions = parser.table.actions[state];
    const auto found = std::find_if(actions.begin(), actions.end(),
                                    [column](const LrAction& a) { return a.column == column; });
    if (found == actions.end()) {
      trace.errorState = state;
      for (const LrAction& a : actions) {
        if (trace.expected.empty() || trace.expected.back() != a.column) {
          trace.expected.push_back(a.column);
        }
      }
      step.action = errorAction(pg, trace.expected);
      trace.errorStep = trace.steps.size() - 1;
      return trace;
    }
    if (found->kind == LrAction::Kind::kAccept) {
      step.action = "допуск";
      trace.accepted = true;
      trace.tree = tree.finish(stack.back().node);
      return trace;
    }
    if (found->kind == LrAction::Kind::kShift) {
      step.action = "перенос в " + std::to_string(found->value);
      const std::uint32_t node = tree.leaf(ParseNode::Kind::kTerminal, pg.terminalNames[column],
                                           static_cast<std::uint32_t>(at));
      stack.push_back(Entry{found->value, column, node});
      ++at;
      sinceShift = 0;
      stackAtShift = stack.size();
    } else if (++sinceShift > stallLimit(pg, stackAtShift, parser.automaton.states.size())) {
      step.action = kStalled;
      trace.errorState = state;
      trace.errorStep = trace.steps.size() - 1;
      return trace;
    } else {
      const std::uint32_t rule = found->value;
      const ParsingRule& r = pg.rules[rule];
      const std::uint32_t node = tree.inner(rule);
      if (r.right.empty()) {
        const std::uint32_t leaf =
            tree.leaf(ParseNode::Kind::kEmpty, pg.emptySymbol, static_cast<std::uint32_t>(at));
        tree[node].children.push_back(leaf);
      } else {
        for (std::size_t k = stack.size() - r.right.size(); k < stack.size(); ++k) {
          tree[node].children.push_back(stack[k].node);
        }
        stack.resize(stack.size() - r.right.size());
      }
      const std::uint32_t to = parser.automaton.target(stack.back().state, pg.symbolOf(r.left));
      step.action = "свёртка по " + pg.ruleText(rule) + ", переход в " + std::to_string(to);
      stack.push_back(Entry{to, pg.symbolOf(r.left), node});
    }
    if (budget.exceeded(trace)) return trace;
  }
}

}  // namespace chaingen
