// Whether the language is empty, finite or infinite, and a finite one's
// size: useful rules (from the grammar facts), the graph of their uses with
// the edges that grow a chain, and its strongly connected components.
#include "grammar/analysis/language_size.h"

#include <algorithm>
#include <limits>

#include "grammar/analysis/chain_count.h"
#include "grammar/core/grammar_facts.h"
#include "grammar/core/graph.h"
#include "grammar/core/saturating.h"
#include "grammar/core/text.h"

namespace chaingen::detail {
namespace {

bool hasTerminal(const GrammarRule& rule) {
  return std::any_of(rule.right.begin(), rule.right.end(),
                     [](const GrammarSymbol& s) { return !s.nonterminal; });
}

// The rules a derivation of a terminal chain may use: all their
// nonterminals are productive, and the start symbol reaches them through
// such rules (the grammar facts' reachable set over those rules).
std::vector<bool> usefulRules(const WorkbenchGrammar& g) {
  std::vector<bool> productiveRule(g.rules.size(), false);
  FactsRules productiveRules;
  for (std::uint32_t r = 0; r < g.rules.size(); ++r) {
    const auto& right = g.rules[r].right;
    productiveRule[r] = std::all_of(right.begin(), right.end(), [&](const GrammarSymbol& s) {
      return !s.nonterminal || g.productive[s.id];
    });
    if (productiveRule[r]) productiveRules.push_back({g.rules[r].left, right});
  }
  const std::vector<bool> reachable = reachableSet(g.nonterminalCount(), g.start, productiveRules);
  std::vector<bool> usefulRule(g.rules.size(), false);
  for (std::uint32_t r = 0; r < g.rules.size(); ++r) {
    usefulRule[r] = productiveRule[r] && reachable[g.rules[r].left];
  }
  return usefulRule;
}

// The nonterminals that derive a non-empty chain through useful rules.
std::vector<bool> nonEmptySet(const WorkbenchGrammar& g, const std::vector<bool>& usefulRule) {
  std::vector<bool> flags(g.nonterminalCount(), false);
  std::vector<std::vector<std::uint32_t>> occurrences(g.nonterminalCount());
  std::vector<std::uint32_t> queue;
  const auto mark = [&](std::uint32_t id) {
    if (!flags[id]) flags[id] = true, queue.push_back(id);
  };
  for (std::uint32_t r = 0; r < g.rules.size(); ++r) {
    if (!usefulRule[r]) continue;
    for (const GrammarSymbol& symbol : g.rules[r].right) {
      if (symbol.nonterminal) occurrences[symbol.id].push_back(r);
    }
    if (hasTerminal(g.rules[r])) mark(g.rules[r].left);
  }
  while (!queue.empty()) {
    const std::uint32_t id = queue.back();
    queue.pop_back();
    for (const std::uint32_t r : occurrences[id]) mark(g.rules[r].left);
  }
  return flags;
}

// The graph of uses over useful rules, and whether an edge A -> B of a rule
// A -> xBy whose x or y derives a non-empty chain lies on a cycle: then the
// language is infinite.
struct Uses {
  Components parts;
  bool infinite = false;
};

Uses usesOf(const WorkbenchGrammar& g, const std::vector<bool>& usefulRule) {
  const std::vector<bool> nonEmpty = nonEmptySet(g, usefulRule);
  Successors successors(g.nonterminalCount());
  std::vector<std::pair<std::uint32_t, std::uint32_t>> growing;
  for (std::uint32_t r = 0; r < g.rules.size(); ++r) {
    if (!usefulRule[r]) continue;
    const GrammarRule& rule = g.rules[r];
    const bool terminal = hasTerminal(rule);
    std::size_t solid = 0;
    for (const GrammarSymbol& s : rule.right) solid += s.nonterminal && nonEmpty[s.id];
    for (const GrammarSymbol& s : rule.right) {
      if (!s.nonterminal) continue;
      successors[rule.left].push_back(s.id);
      if (terminal || solid > (nonEmpty[s.id] ? 1u : 0u)) growing.push_back({rule.left, s.id});
    }
  }
  Uses uses{stronglyConnectedComponents(successors), false};
  uses.infinite = std::any_of(growing.begin(), growing.end(), [&](const auto& edge) {
    return uses.parts.of[edge.first] == uses.parts.of[edge.second];
  });
  return uses;
}

// An upper bound of the number of chains (trees, in fact), the longest
// chain's length and one longest chain of a finite language. Inside one
// component every nonterminal derives the others with an empty context, so
// they all have one language: the union over the component's rules that
// leave it.
void measureFinite(const WorkbenchGrammar& g, const std::vector<bool>& usefulRule,
                   const Components& parts, LanguageSize& size) {
  const std::size_t count = parts.members.size();
  std::vector<std::uint64_t> trees(count, 0), longest(count, 0);
  std::vector<std::int64_t> longestRule(count, -1);
  std::vector<std::vector<std::uint32_t>> rulesOfComponent(count);  // table order
  for (std::uint32_t r = 0; r < g.rules.size(); ++r) {
    if (usefulRule[r]) rulesOfComponent[parts.of[g.rules[r].left]].push_back(r);
  }
  for (std::size_t c = count; c-- > 0;) {  // what a component uses first
    for (const std::uint32_t r : rulesOfComponent[c]) {
      std::uint64_t product = 1, length = 0;
      bool leaves = true;
      for (const GrammarSymbol& symbol : g.rules[r].right) {
        if (!symbol.nonterminal) {
          length = addSaturating<std::uint64_t>(length, 1);
          continue;
        }
        const std::uint32_t other = parts.of[symbol.id];
        leaves = other != c;
        if (!leaves) break;
        product = mulSaturating(product, trees[other]);
        length = addSaturating(length, longest[other]);
      }
      if (!leaves) continue;
      trees[c] = addSaturating(trees[c], product);
      if (longestRule[c] < 0 || length > longest[c]) longest[c] = length, longestRule[c] = r;
    }
  }
  const std::uint32_t start = parts.of[g.start];
  size.count = trees[start];
  size.countOverflow = trees[start] == kSaturated;
  size.longestLength = longest[start];
  size.longestOverflow = longest[start] == kSaturated;
  if (size.longestOverflow || size.longestLength > kLongestChainShown) return;
  // Expand the longest rules, leftmost symbol first, with an explicit stack.
  std::u32string chain;
  std::vector<GrammarSymbol> stack{{true, g.start}};
  while (!stack.empty()) {
    const GrammarSymbol symbol = stack.back();
    stack.pop_back();
    if (!symbol.nonterminal) {
      chain.push_back(static_cast<char32_t>(symbol.id));
      continue;
    }
    const auto r = static_cast<std::size_t>(longestRule[parts.of[symbol.id]]);
    const auto& right = g.rules[r].right;
    for (auto it = right.rbegin(); it != right.rend(); ++it) stack.push_back(*it);
  }
  size.longestChain = chain.empty() ? g.emptySymbol : encodeUtf8(chain);
}

// Replaces the upper bound by the number of chains when it is at most
// `kExactCountLimit`, or by that limit when there are more.
void countExactly(const WorkbenchGrammar& g, const std::vector<bool>& usefulRule,
                  const Components& parts, const RunControl& control, LanguageSize& size) {
  if (size.longestOverflow) return;
  const ChainCount counted =
      countChains(g, usefulRule, parts, size.longestLength, kExactCountLimit, control);
  if (counted.kind == ChainCount::Kind::kUnknown) return;
  size.count = counted.count;
  size.countExact = counted.kind == ChainCount::Kind::kExact;
  size.countMoreThan = counted.kind == ChainCount::Kind::kMoreThan;
  size.countOverflow = false;
}

}  // namespace

void addLanguageFinding(const WorkbenchGrammar& grammar, const GrammarState& state,
                        const RunControl& control, GrammarAnalysis& analysis) {
  LanguageSize& language = analysis.language;
  if (grammar.nonterminalCount() == 0 || !grammar.productive[grammar.start]) {
    language.kind = LanguageSize::Kind::kEmpty;
    analysis.diagnostics.push_back({DiagnosticKind::kLanguageEmpty, {state.StartSymbol}, {}});
    return;
  }
  const std::vector<bool> usefulRule = usefulRules(grammar);
  const Uses uses = usesOf(grammar, usefulRule);
  const std::vector<std::string> start{grammar.name(grammar.start)};
  if (uses.infinite) {
    language.kind = LanguageSize::Kind::kInfinite;
    analysis.diagnostics.push_back({DiagnosticKind::kLanguageInfinite, start, {}});
    return;
  }
  language.kind = LanguageSize::Kind::kFinite;
  measureFinite(grammar, usefulRule, uses.parts, language);
  countExactly(grammar, usefulRule, uses.parts, control, language);
  analysis.diagnostics.push_back({DiagnosticKind::kLanguageFinite, start, {}});
}

}  // namespace chaingen::detail
