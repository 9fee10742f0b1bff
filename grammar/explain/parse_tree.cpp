// Derivations, text and DOT of a parse tree; differences between two trees.
#include "grammar/explain/parse_tree.h"

#include <atomic>
#include <utility>

#include "grammar/core/text.h"

namespace chaingen {
namespace {

// Reads trees through their node indices, with loops in place of recursion, and leaves them
// unchanged. deriveTree expands one nonterminal at a time in a list of node indices and records
// the form after the step; treeText and treeDot walk the nodes once in stored order;
// differingNodes descends two trees together from their roots. The code relies on preorder
// storage: node 0 is the root, and a parent stands before its children.
bool isNonterminal(const ParseNode& node) { return node.kind == ParseNode::Kind::kNonterminal; }

// Depth of every node: its parent's plus one (parents come first in preorder).
std::vector<std::size_t> depths(const ParseTree& tree) {
  std::vector<std::size_t> depth(tree.nodes.size(), 0);
  // Node 0 is skipped: its parent is -1, which the cast would turn into a huge index.
  for (std::size_t i = 1; i < tree.nodes.size(); ++i) {
    depth[i] = depth[static_cast<std::size_t>(tree.nodes[i].parent)] + 1;
  }
  return depth;
}

void appendDotString(std::string& out, std::string_view text) {
  out += '"';
  for (const char c : text) {
    // The bytes of a multi-byte UTF-8 symbol are 0x80 or above, so none is mistaken for a quote or
    // a backslash.
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  out += '"';
}

}  // namespace

std::string ruleText(const ParseNode& node) { return node.symbol + " → " + node.rhs; }

TreeDerivation deriveTree(const ParseTree& tree, bool rightmost, std::string_view emptySymbol,
                          const RunControl& control) {
  TreeDerivation derivation;
  if (tree.empty()) return derivation;
  const std::uint64_t limit = memoryLimitOf(control);
  derivation.start = tree.nodes[0].symbol;
  // The form as node indices; every symbol before `done` (leftmost) or after
  // it (rightmost) is a terminal.
  std::vector<std::uint32_t> form{0};
  // Counts the settled terminals at the end where the work goes on. It never shrinks, since a
  // replacement lands beyond them, so they are not scanned again.
  std::size_t done = 0;
  std::uint64_t bytes = 0;
  std::vector<std::uint32_t> replacement;
  while (true) {
    std::size_t at = form.size();
    if (!rightmost) {
      while (done < form.size() && !isNonterminal(tree.nodes[form[done]])) ++done;
      at = done;
    } else {
      while (done < form.size() && !isNonterminal(tree.nodes[form[form.size() - 1 - done]])) {
        ++done;
      }
      if (done < form.size()) at = form.size() - 1 - done;
    }
    if (at == form.size()) break;
    // Zero steps pass this test too, so a stop requested beforehand ends the replay before its
    // first step. Steps already made stay in the result, unlike at the memory limit below.
    if (derivation.steps.size() % 256 == 0 && stopRequested(control.stop)) {
      derivation.status = RunStatus::kCancelled;
      return derivation;
    }
    const std::uint32_t index = form[at];
    const ParseNode& node = tree.nodes[index];
    replacement.clear();
    for (std::uint32_t child : node.children) {
      // An empty leaf never enters the form, so an erasing rule shortens it by one symbol: aSb
      // becomes ab.
      if (tree.nodes[child].kind != ParseNode::Kind::kEmpty) replacement.push_back(child);
    }
    form.erase(form.begin() + static_cast<std::ptrdiff_t>(at));
    form.insert(form.begin() + static_cast<std::ptrdiff_t>(at), replacement.begin(),
                replacement.end());

    DerivationStep step;
    step.node = index;
    step.rule = node.rule;
    step.position = at;
    for (std::uint32_t symbol : form) step.form += tree.nodes[symbol].symbol;
    if (form.empty()) step.form = std::string(emptySymbol);
    // Each step keeps the full text of its form, so the total can grow with the square of the
    // chain's length.
    bytes += step.form.size() + sizeof(DerivationStep);
    if (bytes > limit) {
      derivation.status = RunStatus::kOutOfMemory;
      derivation.steps.clear();
      return derivation;
    }
    derivation.steps.push_back(std::move(step));
  }
  return derivation;
}

std::string treeText(const ParseTree& tree) {
  std::string out;
  const std::vector<std::size_t> depth = depths(tree);
  for (std::size_t i = 0; i < tree.nodes.size(); ++i) {
    out.append(2 * depth[i], ' ');
    out += isNonterminal(tree.nodes[i]) ? ruleText(tree.nodes[i]) : tree.nodes[i].symbol;
    out += '\n';
  }
  return out;
}

std::string treeDot(const ParseTree& tree) {
  std::string out = "digraph tree {\n  ordering=out;\n  node [fontname=\"sans-serif\"];\n";
  std::string leaves;
  for (std::size_t i = 0; i < tree.nodes.size(); ++i) {
    const ParseNode& node = tree.nodes[i];
    const std::string name = "n" + std::to_string(i);
    out += "  " + name + " [label=";
    appendDotString(out, node.symbol);
    if (!isNonterminal(node)) {
      out += node.kind == ParseNode::Kind::kEmpty ? ", shape=box, style=dashed" : ", shape=box";
      leaves += " " + name + ";";
    }
    out += "];\n";
    if (node.parent >= 0) out += "  n" + std::to_string(node.parent) + " -> " + name + ";\n";
  }
  if (!leaves.empty()) out += "  { rank=same;" + leaves + " }\n";
  out += "}\n";
  return out;
}

std::vector<bool> differingNodes(const ParseTree& tree, const ParseTree& other) {
  // Marks are cleared only for pairs reached through matching parents. Below a mismatch nothing is
  // visited, so that whole subtree stays marked.
  std::vector<bool> marks(tree.nodes.size(), true);
  if (tree.empty() || other.empty()) return marks;
  const auto same = [&](const ParseNode& a, const ParseNode& b) {
    // Equal child counts let the loop below index both child lists with one `c`.
    return a.kind == b.kind && a.symbol == b.symbol && a.begin == b.begin && a.end == b.end &&
           a.rule == b.rule && a.children.size() == b.children.size();
  };
  std::vector<std::pair<std::uint32_t, std::uint32_t>> pending{{0, 0}};
  while (!pending.empty()) {
    const auto [a, b] = pending.back();
    pending.pop_back();
    const ParseNode& left = tree.nodes[a];
    const ParseNode& right = other.nodes[b];
    if (!same(left, right)) continue;
    marks[a] = false;
    for (std::size_t c = 0; c < left.children.size(); ++c) {
      pending.emplace_back(left.children[c], right.children[c]);
    }
  }
  return marks;
}

}  // namespace chaingen
