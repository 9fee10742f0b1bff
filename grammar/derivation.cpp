// The derivation of one chain: the engine's least-steps parse tree, replayed
// as sentential forms in the run's mode.
#include "grammar/derivation.h"

#include "grammar/engine.h"
#include "grammar/text.h"

namespace chaingen {
namespace {

// The forms of the derivation that `tree` stands for, rewriting the leftmost
// or the rightmost nonterminal at each step.
std::vector<std::string> replay(const detail::ParseTree& tree, bool rightmost) {
  const detail::Grammar& grammar = tree.grammar;
  struct Entry {
    bool nonterminal;
    std::uint32_t id;    // nonterminal id or terminal code index
    std::uint32_t node;  // the nonterminal's node in the tree
  };
  std::vector<Entry> form{{true, grammar.start, 0}};
  const auto text = [&]() {
    std::string out;
    for (const Entry& entry : form) {
      appendUtf8(out,
                 entry.nonterminal ? grammar.symbols[entry.id] : grammar.terminalPoints[entry.id]);
    }
    return out;
  };
  std::vector<std::string> forms;
  // A root for a start form of several symbols is not a symbol of its own.
  const bool hiddenRoot = grammar.symbols[grammar.start] == 0;
  if (!hiddenRoot) forms.push_back(text());
  while (true) {
    std::size_t at = form.size();
    for (std::size_t i = 0; i < form.size(); ++i) {
      const std::size_t p = rightmost ? form.size() - 1 - i : i;
      if (form[p].nonterminal) {
        at = p;
        break;
      }
    }
    if (at == form.size()) break;
    const detail::ParseTree::Node& node = tree.nodes[form[at].node];
    const detail::Rule& rule = grammar.rules[node.rule];
    std::vector<Entry> replacement;
    std::size_t child = 0;
    for (const detail::Symbol& symbol : rule.rhs) {
      replacement.push_back(
          {symbol.nonterminal, symbol.id, symbol.nonterminal ? node.children[child++] : 0});
    }
    form.erase(form.begin() + static_cast<std::ptrdiff_t>(at));
    form.insert(form.begin() + static_cast<std::ptrdiff_t>(at), replacement.begin(),
                replacement.end());
    forms.push_back(text());
  }
  return forms;
}

}  // namespace

Derivation deriveChain(const GrammarState& state, std::string_view chain,
                       const RunControl& control) {
  const std::uint64_t limit = memoryLimitOf(control);
  // The empty symbol's text stands for the empty chain; try that reading
  // first, then the text itself.
  std::vector<std::u32string> readings;
  if (chain == state.EmptySymbol) readings.emplace_back();
  readings.push_back(decodeUtf8(chain));
  Derivation derivation;
  for (const std::u32string& reading : readings) {
    const detail::ParseTree tree = detail::parseWithEngine(state, reading, control, limit);
    derivation.status = tree.status;
    if (tree.status != RunStatus::kOk) return derivation;
    if (tree.found) {
      derivation.found = true;
      derivation.forms = replay(tree, state.RightmostMode);
      for (std::string& form : derivation.forms) {
        if (form.empty()) form = state.EmptySymbol;
      }
      return derivation;
    }
  }
  return derivation;
}

}  // namespace chaingen
