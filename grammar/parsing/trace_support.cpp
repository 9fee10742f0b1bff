// The traces' shared pieces: reading the chain, the tree builder and the budget.
#include "grammar/parsing/trace_support.h"

#include "grammar/core/text.h"

namespace chaingen::trace {

Input readInput(const ParsingGrammar& pg, std::string_view chain) {
  Input input;
  // The empty symbol alone means the empty chain, unless the grammar has that character as a
  // terminal; then it is read as ordinary input.
  if (chain == pg.emptySymbol && pg.terminalOf(decodeUtf8(chain).front()) == kNoSymbol)
    return input;
  for (const char32_t c : decodeUtf8(chain)) {
    // A character that is no terminal keeps its place as kNoSymbol, so both vectors stay parallel
    // and a parse can stop at its position.
    input.columns.push_back(pg.terminalOf(c));
    input.names.push_back(encodeUtf8(std::u32string(1, c)));
  }
  return input;
}

std::string restOf(const Input& input, std::size_t at) {
  std::string out;
  for (std::size_t k = at; k < input.names.size(); ++k) out += input.names[k];
  return out + std::string(kEndOfInput);
}

std::string columnList(const ParsingGrammar& pg, const std::vector<std::uint32_t>& columns) {
  std::string out;
  for (const std::uint32_t c : columns) out += (out.empty() ? "" : ", ") + pg.columnName(c);
  return out;
}

std::string errorAction(const ParsingGrammar& pg, const std::vector<std::uint32_t>& expected) {
  if (expected.empty()) return "ошибка: дальше не может идти ни один символ";
  return "ошибка: ожидается " + columnList(pg, expected);
}

// Needs a step already recorded: the error becomes the action of the last one.
void fail(ParseTrace& trace, std::string error) {
  trace.steps.back().action = std::move(error);
  trace.errorStep = trace.steps.size() - 1;
}

std::uint32_t TreeBuilder::leaf(ParseNode::Kind kind, std::string symbol, std::uint32_t position) {
  ParseNode node;
  node.kind = kind;
  node.symbol = std::move(symbol);
  node.begin = position;
  // An empty leaf has no width: at position 2 it spans [2, 2), any other leaf [2, 3).
  node.end = kind == ParseNode::Kind::kEmpty ? position : position + 1;
  nodes_.push_back(std::move(node));
  return static_cast<std::uint32_t>(nodes_.size() - 1);
}

std::uint32_t TreeBuilder::inner(std::uint32_t rule) {
  nodes_.emplace_back();
  const auto id = static_cast<std::uint32_t>(nodes_.size() - 1);
  setRule(id, rule);
  return id;
}

// Leaves the node's children and span as they are; `finish` works out the span.
void TreeBuilder::setRule(std::uint32_t id, std::uint32_t rule) {
  ParseNode& node = nodes_[id];
  node.kind = ParseNode::Kind::kNonterminal;
  node.symbol = pg_.nonterminalNames[pg_.rules[rule].left];
  node.rule = pg_.rules[rule].ref;
  node.rhs = pg_.rules[rule].text;
}

// Can be used once per builder, since its second walk moves the nodes out.
ParseTree TreeBuilder::finish(std::uint32_t root) {
  // Spans from the leaves up: children are made before (LR) or after (LL)
  // their parent, so the spans come from a walk of its own.
  std::vector<std::pair<std::uint32_t, bool>> stack{{root, false}};
  while (!stack.empty()) {
    auto [id, done] = stack.back();
    stack.pop_back();
    ParseNode& node = nodes_[id];
    if (node.kind != ParseNode::Kind::kNonterminal) continue;
    if (done) {
      // The children went on the stack above this entry, so their spans are set by now. A
      // nonterminal here must have at least one child.
      node.begin = nodes_[node.children.front()].begin;
      node.end = nodes_[node.children.back()].end;
      continue;
    }
    stack.emplace_back(id, true);
    for (const std::uint32_t child : node.children) stack.emplace_back(child, false);
  }
  ParseTree tree;
  // Renumbers the nodes parent first, children left to right, dropping those the root doesn't
  // reach. For acb under S → aSb and S → c, a bottom-up build makes a, c, S, b, S as 0 to 4; the
  // walk places 4, 0, 2, 1, 3.
  std::vector<std::pair<std::uint32_t, std::int32_t>> order{{root, -1}};  // (node, new parent)
  while (!order.empty()) {
    const auto [id, parent] = order.back();
    order.pop_back();
    const auto index = static_cast<std::uint32_t>(tree.nodes.size());
    ParseNode node = std::move(nodes_[id]);
    std::vector<std::uint32_t> children = std::move(node.children);
    // These are the builder's numbers; each child adds its new index to the parent when it is
    // placed.
    node.children.clear();
    node.parent = parent;
    if (node.kind == ParseNode::Kind::kNonterminal) ++tree.steps;
    tree.nodes.push_back(std::move(node));
    if (parent >= 0) tree.nodes[static_cast<std::size_t>(parent)].children.push_back(index);
    for (auto child = children.rbegin(); child != children.rend(); ++child) {
      order.emplace_back(*child, static_cast<std::int32_t>(index));
    }
  }
  return tree;
}

// `bytes_` adds up from call to call, so this has to run once per step, after the step's texts are
// filled in.
bool TraceBudget::exceeded(ParseTrace& trace) {
  const TraceStep& step = trace.steps.back();
  bytes_ += step.stack.size() + step.input.size() + step.action.size() + sizeof(TraceStep);
  if (bytes_ > limit_) {
    trace.status = RunStatus::kOutOfMemory;
    return true;
  }
  // The stop flag is looked at when the number of steps is a multiple of 1024.
  if ((trace.steps.size() & 1023) == 0 && control_.stop != nullptr &&
      control_.stop->load(std::memory_order_relaxed)) {
    trace.status = RunStatus::kCancelled;
    return true;
  }
  return false;
}

}  // namespace chaingen::trace
