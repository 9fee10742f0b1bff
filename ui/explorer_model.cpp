/*
 * Checks a chain against a grammar, rebuilds its parse tree and prepares trees for display as
 * derivations, differences and a layout. analyseChain rejects foreign symbols first, then asks for
 * a derivation and hands its sentential forms to treeOfForms. The other functions read a finished
 * tree, in which node 0 is the root and children are indices into the same vector. walkTree gives
 * them left-to-right order for spans, leaf text and columns, while breadth-first queues carry
 * values from parent to child.
 */
#include "ui/explorer_model.h"

#include <algorithm>
#include <unordered_set>
#include <utility>

#include "grammar/messages.h"
#include "grammar/text.h"

namespace chaingen::ui {

namespace {

// A nonterminal without children has no rule to apply, so derivationSteps leaves it in the form
// instead of looping on it forever.
bool rewritable(const TreeNode& node) {
  return node.kind == NodeKind::kNonterminal && !node.children.empty();
}

// A form that has lost all its symbols is shown as the empty symbol, not as a blank line.
std::string formText(const ParseTree& tree, const std::vector<int>& form,
                     const std::string& emptySymbol) {
  if (form.empty()) return emptySymbol;
  std::string text;
  for (const int node : form) text += tree.nodes[static_cast<std::size_t>(node)].symbol;
  return text;
}

std::string ruleText(const ParseTree& tree, const TreeNode& node) {
  std::string text = node.symbol + " → ";
  for (const int child : node.children) text += tree.nodes[static_cast<std::size_t>(child)].symbol;
  return text;
}

// Visits the nodes depth first, left to right, calling `enter` before a
// node's children and `leave` after them.
template <typename Enter, typename Leave>
void walkTree(const ParseTree& tree, Enter&& enter, Leave&& leave) {
  if (tree.empty()) return;
  // Each entry holds a node and the index of its next child to visit. An explicit stack keeps a
  // very deep tree from exhausting the call stack.
  std::vector<std::pair<int, std::size_t>> stack = {{0, 0}};
  enter(0);
  while (!stack.empty()) {
    auto& [node, next] = stack.back();
    const TreeNode& current = tree.nodes[static_cast<std::size_t>(node)];
    if (next < current.children.size()) {
      // next refers into the stack, so it is advanced before emplace_back, which may move the
      // entries.
      const int child = current.children[next++];
      enter(child);
      stack.emplace_back(child, 0);
    } else {
      // node also refers into the top entry, so leave has to run before the pop.
      leave(node);
      stack.pop_back();
    }
  }
}

// "symbol@start-end#n" of every node: the part of the chain it spans, and n,
// how many of its ancestors span the same part (through unit or erasing
// steps), so that trees with more or fewer such steps differ.
std::vector<std::string> spanKeys(const ParseTree& tree) {
  std::vector<std::size_t> start(tree.nodes.size());
  std::vector<std::size_t> end(tree.nodes.size());
  std::size_t leaves = 0;
  // leaves counts the terminals passed so far: its value on entry is the span's start and on exit
  // its end. Empty leaves do not count, so an erased part has equal start and end. For S → aB, B →
  // b, S spans 0-2, a 0-1, and B and b both 1-2.
  walkTree(
      tree, [&](int node) { start[static_cast<std::size_t>(node)] = leaves; },
      [&](int node) {
        const auto index = static_cast<std::size_t>(node);
        if (tree.nodes[index].kind == NodeKind::kTerminal) ++leaves;
        end[index] = leaves;
      });
  std::vector<std::size_t> sameSpanAbove(tree.nodes.size(), 0);
  std::vector<int> queue = {0};
  // Parents leave the queue before their children, so the parent's count is final when a child
  // adds 1 to it. The size test keeps the seeded 0 from being read as a node of an empty tree.
  for (std::size_t i = 0; i < queue.size() && !tree.empty(); ++i) {
    const auto parent = static_cast<std::size_t>(queue[i]);
    for (const int child : tree.nodes[parent].children) {
      const auto index = static_cast<std::size_t>(child);
      // Spans nest, so ancestors with the same span form an unbroken run directly above the node,
      // and the count restarts at 0 as soon as the span differs. In S → aB, B → b the keys are
      // S@0-2#0, a@0-1#0, B@1-2#0 and b@1-2#1.
      if (start[index] == start[parent] && end[index] == end[parent])
        sameSpanAbove[index] = sameSpanAbove[parent] + 1;
      queue.push_back(child);
    }
  }
  std::vector<std::string> keys(tree.nodes.size());
  for (std::size_t node = 0; node < tree.nodes.size(); ++node)
    keys[node] = tree.nodes[node].symbol + '@' + std::to_string(start[node]) + '-' +
                 std::to_string(end[node]) + '#' + std::to_string(sameSpanAbove[node]);
  return keys;
}

// A node's span key followed by its children's: equal exactly when two nodes
// rewrite the same part of the chain by the same rule into the same parts.
std::vector<std::string> ruleKeys(const ParseTree& tree) {
  const std::vector<std::string> spans = spanKeys(tree);
  // Keys grow in a separate copy, because each parent must append its children's plain span keys
  // and not ones already extended. S above becomes S@0-2#0|a@0-1#0|B@1-2#0.
  std::vector<std::string> keys = spans;
  for (std::size_t node = 0; node < tree.nodes.size(); ++node) {
    for (const int child : tree.nodes[node].children)
      keys[node] += '|' + spans[static_cast<std::size_t>(child)];
  }
  return keys;
}

}  // namespace

// Replays the tree as a derivation by keeping the current form as a list of node indices and
// replacing one node per step by its children. For S → aB, B → b the steps record S at position 0,
// then aB at position 1. The final form ab gets no step, since nothing is left to rewrite.
std::vector<DerivationStep> derivationSteps(const ParseTree& tree, bool rightmost,
                                            const std::string& emptySymbol) {
  std::vector<DerivationStep> steps;
  if (tree.empty()) return steps;
  std::vector<int> form = {0};
  for (;;) {
    // The form's size stands for "nothing found" and ends the outer loop.
    std::size_t position = form.size();
    for (std::size_t i = 0; i < form.size(); ++i) {
      const std::size_t at = rightmost ? form.size() - 1 - i : i;
      if (rewritable(tree.nodes[static_cast<std::size_t>(form[at])])) {
        position = at;
        break;
      }
    }
    if (position == form.size()) break;
    const int node = form[position];
    const TreeNode& rewritten = tree.nodes[static_cast<std::size_t>(node)];
    // Recorded before the splice below, so the step holds the form it rewrites. The position
    // counts nodes in the form, not bytes of its text.
    steps.push_back({node, ruleText(tree, rewritten), formText(tree, form, emptySymbol), position});
    std::vector<int> replacement;
    for (const int child : rewritten.children) {
      // Empty leaves stay out of the form, though ruleText still shows them. Erasing the only
      // symbol leaves an empty form, which formText handles.
      if (tree.nodes[static_cast<std::size_t>(child)].kind != NodeKind::kEmpty)
        replacement.push_back(child);
    }
    const auto at = form.begin() + static_cast<std::ptrdiff_t>(position);
    // erase returns the place where the node stood, so the children go in exactly there and the
    // rest keeps its order.
    form.insert(form.erase(at), replacement.begin(), replacement.end());
  }
  return steps;
}

std::string derivationText(const ParseTree& tree, bool rightmost, const std::string& emptySymbol) {
  if (tree.empty()) return {};
  std::string text;
  for (const DerivationStep& step : derivationSteps(tree, rightmost, emptySymbol))
    text += step.formBefore + '\n';
  // The steps hold only the forms before each rewrite, so the last line is built from the terminal
  // leaves. It is the same for both directions.
  std::vector<int> leaves;
  walkTree(
      tree, [](int) {},
      [&](int node) {
        if (tree.nodes[static_cast<std::size_t>(node)].kind == NodeKind::kTerminal)
          leaves.push_back(node);
      });
  return text + formText(tree, leaves, emptySymbol) + '\n';
}

// Flags follow the node order of tree. A node whose own span matches is still flagged when its
// children split that span differently, because the children are part of the key. Against an empty
// other tree every node differs.
std::vector<bool> differingNodes(const ParseTree& tree, const ParseTree& other) {
  const std::vector<std::string> otherKeys = ruleKeys(other);
  const std::unordered_set<std::string> known(otherKeys.begin(), otherKeys.end());
  std::vector<bool> differs;
  differs.reserve(tree.nodes.size());
  for (const std::string& key : ruleKeys(tree)) differs.push_back(!known.contains(key));
  return differs;
}

std::vector<int> nodeDepths(const ParseTree& tree) {
  std::vector<int> depths(tree.nodes.size(), 0);
  // Children always come after their parent in a breadth-first order.
  std::vector<int> queue = {0};
  for (std::size_t i = 0; i < queue.size() && !tree.empty(); ++i) {
    const auto node = static_cast<std::size_t>(queue[i]);
    for (const int child : tree.nodes[node].children) {
      depths[static_cast<std::size_t>(child)] = depths[node] + 1;
      queue.push_back(child);
    }
  }
  return depths;
}

TreeLayout layoutTree(const ParseTree& tree) {
  TreeLayout layout;
  layout.columns.assign(tree.nodes.size(), 0.0);
  layout.rows = nodeDepths(tree);
  int deepest = 0;
  // Has to be known before the walk, which overwrites the leaves' depths with this row.
  for (const int row : layout.rows) deepest = std::max(deepest, row);
  // The work is done on leaving a node, when its children already have their columns. For S → aB,
  // B → b: a gets 0, b gets 1, B is (1 + 1) / 2 = 1 and S is 0.5. The three levels give rowCount
  // 3.
  walkTree(
      tree, [](int) {},
      [&](int node) {
        const auto index = static_cast<std::size_t>(node);
        const std::vector<int>& children = tree.nodes[index].children;
        if (children.empty()) {
          layout.columns[index] = layout.leafCount++;
          layout.rows[index] = deepest;
        } else {
          layout.columns[index] = (layout.columns[static_cast<std::size_t>(children.front())] +
                                   layout.columns[static_cast<std::size_t>(children.back())]) /
                                  2;
        }
      });
  layout.rowCount = tree.empty() ? 0 : deepest + 1;
  return layout;
}

namespace {

std::string stepsText(std::size_t steps) {
  return "Цепочка выводится за " + std::to_string(steps) + " шагов";
}

std::string foreignSymbolText(char32_t symbol) {
  std::string text = "Символ «";
  appendUtf8(text, symbol);
  return text + "» не входит в терминальный алфавит";
}

// The tree of a derivation given as its sentential forms: each step rewrites
// the leftmost (or rightmost) nonterminal, so the part of the next form
// between the unchanged prefix and suffix is the rule's right-hand side.
ParseTree treeOfForms(const GrammarState& state, const std::vector<std::string>& forms) {
  // Take the leftmost forms S, aB, ab. The first step keeps 0 symbols, so a and B both become
  // children of S. The second rewrites position 1 and keeps 1 symbol, so 2 - 1 = 1 new symbol, b,
  // goes under B.
  ParseTree tree;
  const auto kindOf = [&](char32_t symbol) {
    return nonterminalIndex(state, symbol) > 0 ? NodeKind::kNonterminal : NodeKind::kTerminal;
  };
  tree.nodes.push_back({state.StartSymbol, NodeKind::kNonterminal, {}});
  std::vector<int> form = {0};
  for (std::size_t k = 1; k < forms.size(); ++k) {
    std::size_t position = form.size();
    for (std::size_t i = 0; i < form.size(); ++i) {
      const std::size_t at = state.RightmostMode ? form.size() - 1 - i : i;
      if (tree.nodes[static_cast<std::size_t>(form[at])].kind == NodeKind::kNonterminal) {
        position = at;
        break;
      }
    }
    // Forms that don't fit the expected rewriting give an empty tree: here a further form follows
    // although no nonterminal is left.
    if (position == form.size()) return {};
    const std::size_t keptAround = form.size() - 1;
    // Only when nothing is kept can the whole form be the empty symbol; decoding it would turn the
    // marker into an ordinary child.
    const bool emptyForm = keptAround == 0 && forms[k] == state.EmptySymbol;
    const std::u32string next = emptyForm ? std::u32string() : decodeUtf8(forms[k]);
    // Checked before the subtraction, which is unsigned and would wrap around to a huge length.
    if (next.size() < keptAround) return {};
    const std::size_t rhsLength = next.size() - keptAround;
    const int parent = form[position];
    std::vector<int> inserted;
    for (std::size_t i = 0; i < rhsLength; ++i) {
      // Forms are decoded to code points, one per entry of form, so position indexes both. The
      // symbols before it are the unchanged prefix.
      const char32_t symbol = next[position + i];
      inserted.push_back(static_cast<int>(tree.nodes.size()));
      tree.nodes.push_back({encodeUtf8(std::u32string(1, symbol)), kindOf(symbol), {}});
    }
    tree.nodes[static_cast<std::size_t>(parent)].children = inserted;
    if (inserted.empty()) {
      // The child's index is the current size, so it is taken before the node is added. The empty
      // leaf goes into the tree but not into form, which keeps later positions aligned.
      tree.nodes[static_cast<std::size_t>(parent)].children = {static_cast<int>(tree.nodes.size())};
      tree.nodes.push_back({state.EmptySymbol, NodeKind::kEmpty, {}});
    }
    const auto at = form.begin() + static_cast<std::ptrdiff_t>(position);
    form.insert(form.erase(at), inserted.begin(), inserted.end());
  }
  return tree;
}

}  // namespace

ChainReport analyseChain(const GrammarState& state, const std::string& chain,
                         const RunControl& control) {
  ChainReport report;
  // An empty string and the empty symbol mean the same chain. Both skip the alphabet check, which
  // would treat the marker as an ordinary symbol.
  const bool emptyChain = chain.empty() || chain == state.EmptySymbol;
  if (!emptyChain) {
    const std::u32string terminals = decodeUtf8(state.Terminals);
    for (const char32_t symbol : decodeUtf8(chain)) {
      // A nonterminal is rejected even if it also appears among the terminals. The first offending
      // symbol in the chain's order is the one reported, and no derivation is attempted.
      if (nonterminalIndex(state, symbol) > 0 || terminals.find(symbol) == std::u32string::npos) {
        report.verdict = Verdict::kForeignSymbol;
        report.verdictText = foreignSymbolText(symbol);
        return report;
      }
    }
  }
  const Derivation derivation = deriveChain(state, emptyChain ? state.EmptySymbol : chain, control);
  report.status = derivation.status;
  // Tested before found, because a run that was stopped says nothing about whether the chain can
  // be derived.
  if (derivation.status != RunStatus::kOk) return report;
  if (!derivation.found) {
    report.verdict = Verdict::kOutsideLimits;
    report.verdictText = std::string(messages::kNotDerivable);
    return report;
  }
  report.verdict = Verdict::kListed;
  // The first form has no step before it, so three forms mean 2 steps.
  report.verdictText = stepsText(derivation.forms.size() - 1);
  report.first = treeOfForms(state, derivation.forms);
  return report;
}

}  // namespace chaingen::ui
