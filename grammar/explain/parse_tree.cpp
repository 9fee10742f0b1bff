// Derivations, text and DOT of a parse tree; differences between two trees.
#include "grammar/explain/parse_tree.h"

#include <atomic>
#include <utility>

#include "grammar/core/text.h"

namespace chaingen {
namespace {

bool isNonterminal(const ParseNode& node) { return node.kind == ParseNode::Kind::kNonterminal; }

// Depth of every node: its parent's plus one (parents come first in preorder).
std::vector<std::size_t> depths(const ParseTree& tree) {
  std::vector<std::size_t> depth(tree.nodes.size(), 0);
  // Starts after the root, whose parent of -1 must not be used as an index.
  for (std::size_t i = 1; i < tree.nodes.size(); ++i) {
    depth[i] = depth[static_cast<std::size_t>(tree.nodes[i].parent)] + 1;
  }
  return depth;
}

// Writes a quoted DOT string, putting a backslash before quotes and backslashes. Going byte by
// byte does not split UTF-8, whose multibyte sequences contain no ASCII bytes.
void appendDotString(std::string& out, std::string_view text) {
  out += '"';
  for (const char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  out += '"';
}

}  // namespace

std::string ruleText(const ParseNode& node) { return node.symbol + " → " + node.rhs; }

DerivationWalk::DerivationWalk(const ParseTree& tree, bool rightmost, std::string_view emptySymbol)
    : tree_(tree), rightmost_(rightmost), emptySymbol_(emptySymbol) {
  // With an empty tree the form has no symbols, so `next` gives false at once and `form` shows the
  // empty symbol. The walk keeps a reference to the tree, which must outlive it.
  if (tree.empty()) return;
  symbols_.push_back(0);
  text_ = tree.nodes[0].symbol;
}

// Maps a distance from the working end to an index: with 4 symbols, k = 0 is index 0 leftmost and
// index 3 rightmost.
std::size_t DerivationWalk::nth(std::size_t k) const {
  return rightmost_ ? symbols_.size() - 1 - k : k;
}

// Moves `done_` and `doneBytes_` past finished terminals. Those symbols are never rewritten, so
// the scan resumes where it stopped and repeated calls change nothing.
bool DerivationWalk::atEnd() {
  const std::vector<ParseNode>& nodes = tree_.nodes;
  while (done_ < symbols_.size() && !isNonterminal(nodes[symbols_[nth(done_)]])) {
    doneBytes_ += nodes[symbols_[nth(done_)]].symbol.size();
    ++done_;
  }
  return done_ == symbols_.size();
}

bool DerivationWalk::next() {
  if (atEnd()) return false;
  const std::vector<ParseNode>& nodes = tree_.nodes;
  const std::size_t at = nth(done_);
  // Copied out because the slot in `symbols_` is overwritten or erased before the step is
  // recorded.
  const std::uint32_t index = symbols_[at];
  const ParseNode& node = nodes[index];
  replacement_.clear();
  replacementText_.clear();
  for (const std::uint32_t child : node.children) {
    // The empty leaf adds nothing to the form, so an erasing rule leaves the replacement empty and
    // the nonterminal simply disappears.
    if (nodes[child].kind == ParseNode::Kind::kEmpty) continue;
    replacement_.push_back(child);
    replacementText_ += nodes[child].symbol;
  }
  // Rightmost, the offset is measured back from the end of the text. In "aSb" with "b" done, it is
  // 3 - 1 - 1 = 1, the place of "S".
  const std::size_t offset =
      rightmost_ ? text_.size() - doneBytes_ - node.symbol.size() : doneBytes_;
  text_.replace(offset, node.symbol.size(), replacementText_);
  const auto position = symbols_.begin() + static_cast<std::ptrdiff_t>(at);
  if (replacement_.empty()) {
    symbols_.erase(position);
  } else {
    *position = replacement_[0];
    // The first child took the old slot, and the others go right after it. `done_` stays as it is,
    // so the next scan begins at the new symbols.
    symbols_.insert(position + 1, replacement_.begin() + 1, replacement_.end());
  }
  step_.node = index;
  step_.rule = node.rule;
  // Counted from the left in both modes, unlike `done_`.
  step_.position = at;
  ++steps_;
  return true;
}

std::uint64_t DerivationWalk::bytes() const {
  return symbols_.capacity() * sizeof(std::uint32_t) + text_.capacity() +
         replacement_.capacity() * sizeof(std::uint32_t) + replacementText_.capacity();
}

TreeDerivation deriveTree(const ParseTree& tree, bool rightmost, std::string_view emptySymbol,
                          const RunControl& control) {
  TreeDerivation derivation;
  if (tree.empty()) return derivation;
  const std::uint64_t limit = memoryLimitOf(control);
  DerivationWalk walk(tree, rightmost, emptySymbol);
  derivation.start = std::string(walk.form());
  std::uint64_t bytes = 0;
  while (walk.next()) {
    if (walk.steps() % 256 == 0 && stopRequested(control.stop)) {
      derivation.status = RunStatus::kCancelled;
      derivation.steps.clear();
      return derivation;
    }
    DerivationStep step = walk.step();
    step.form = std::string(walk.form());
    bytes += step.form.size() + sizeof(DerivationStep);
    // The stored forms and the walk's own buffers count together. Going over the limit drops every
    // step but leaves `start` filled.
    if (bytes + walk.bytes() > limit) {
      derivation.status = RunStatus::kOutOfMemory;
      derivation.steps.clear();
      return derivation;
    }
    derivation.steps.push_back(std::move(step));
  }
  return derivation;
}

bool writeTreeText(const ParseTree& tree, const TextSink& sink) {
  const std::vector<std::size_t> depth = depths(tree);
  std::string line;
  for (std::size_t i = 0; i < tree.nodes.size(); ++i) {
    line.assign(2 * depth[i], ' ');
    line += isNonterminal(tree.nodes[i]) ? ruleText(tree.nodes[i]) : tree.nodes[i].symbol;
    line += '\n';
    if (!sink(line)) return false;
  }
  return true;
}

std::string treeText(const ParseTree& tree) {
  std::string out;
  // The result can be ignored, since this sink never refuses a piece.
  writeTreeText(tree, [&out](std::string_view piece) {
    out += piece;
    return true;
  });
  return out;
}

bool writeTreeDot(const ParseTree& tree, const TextSink& sink) {
  if (!sink("digraph tree {\n  ordering=out;\n  node [fontname=\"sans-serif\"];\n")) return false;
  // Leaves are gathered during the pass and written as one rank=same group at the end, which
  // places them on one level whatever their depth.
  std::string leaves;
  std::string out;
  for (std::size_t i = 0; i < tree.nodes.size(); ++i) {
    const ParseNode& node = tree.nodes[i];
    const std::string name = "n" + std::to_string(i);
    out = "  " + name + " [label=";
    appendDotString(out, node.symbol);
    if (!isNonterminal(node)) {
      out += node.kind == ParseNode::Kind::kEmpty ? ", shape=box, style=dashed" : ", shape=box";
      leaves += " " + name + ";";
    }
    out += "];\n";
    // Preorder puts the parent's line before this edge and siblings' edges from left to right, the
    // order that ordering=out preserves.
    if (node.parent >= 0) out += "  n" + std::to_string(node.parent) + " -> " + name + ";\n";
    if (!sink(out)) return false;
  }
  out.clear();
  if (!leaves.empty()) out += "  { rank=same;" + leaves + " }\n";
  out += "}\n";
  return sink(out);
}

std::string treeDot(const ParseTree& tree) {
  std::string out;
  writeTreeDot(tree, [&out](std::string_view piece) {
    out += piece;
    return true;
  });
  return out;
}

std::vector<bool> differingNodes(const ParseTree& tree, const ParseTree& other) {
  // Every node starts as differing and is cleared only when a matching pair is reached from the
  // root.
  std::vector<bool> marks(tree.nodes.size(), true);
  if (tree.empty() || other.empty()) return marks;
  const auto same = [&](const ParseNode& a, const ParseNode& b) {
    return a.kind == b.kind && a.symbol == b.symbol && a.begin == b.begin && a.end == b.end &&
           a.rule == b.rule && a.children.size() == b.children.size();
  };
  // An explicit stack of node pairs replaces recursion, so a deep tree cannot exhaust the call
  // stack.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> pending{{0, 0}};
  while (!pending.empty()) {
    const auto [a, b] = pending.back();
    pending.pop_back();
    const ParseNode& left = tree.nodes[a];
    const ParseNode& right = other.nodes[b];
    // Children of a mismatched pair are not visited, so the whole subtree stays marked. The equal
    // child counts checked by `same` keep the indexing below in range.
    if (!same(left, right)) continue;
    marks[a] = false;
    for (std::size_t c = 0; c < left.children.size(); ++c) {
      pending.emplace_back(left.children[c], right.children[c]);
    }
  }
  return marks;
}

}  // namespace chaingen
