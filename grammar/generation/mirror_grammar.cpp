// The right-linear mirror of a left-linear grammar; see mirror_grammar.h.
#include "grammar/generation/mirror_grammar.h"

#include <algorithm>

namespace chaingen::detail {

// Turns each derivation upside down, keeping its chain and step count: A -> B w becomes B -> w A,
// and A -> w leaves the fresh start. Gives nothing if a nonterminal stands past a right side's
// first place.
std::optional<Grammar> mirrorLeftLinear(const Grammar& grammar) {
  for (const Rule& rule : grammar.rules) {
    for (std::size_t i = 1; i < rule.rhs.size(); ++i) {
      if (rule.rhs[i].nonterminal) return std::nullopt;
    }
  }
  Grammar mirror;
  mirror.nonterminalCount = grammar.nonterminalCount + 1;
  mirror.start = grammar.nonterminalCount;
  mirror.terminalPoints = grammar.terminalPoints;
  mirror.symbols = grammar.symbols;
  mirror.symbols.push_back(U'\0');  // the fresh start has no symbol of its own
  mirror.rules.reserve(grammar.rules.size() * 2);
  for (const Rule& rule : grammar.rules) {
    const bool fromStart = rule.rhs.empty() || !rule.rhs.front().nonterminal;
    const std::uint32_t from = fromStart ? mirror.start : rule.rhs.front().id;
    Rule move{from, rule.applyCost, {rule.rhs.begin() + (fromStart ? 0 : 1), rule.rhs.end()}};
    // Reaching the old start may end the chain or go on, so S -> S a gives both S -> a and S -> a
    // S. The ending copy is taken before the nonterminal is appended.
    if (rule.lhs == grammar.start) mirror.rules.push_back(move);
    move.rhs.push_back({true, rule.lhs});
    mirror.rules.push_back(std::move(move));
  }
  std::sort(mirror.rules.begin(), mirror.rules.end());
  return mirror;
}

}  // namespace chaingen::detail
