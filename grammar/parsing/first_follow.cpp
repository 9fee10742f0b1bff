// Nullable, FIRST and FOLLOW read from the grammar facts.
#include "grammar/parsing/first_follow.h"

namespace chaingen {
ParsingFacts parsingFacts(const ParsingGrammar& pg) {
  ParsingFacts facts;
  facts.rights.reserve(pg.rules.size());
  for (const ParsingRule& rule : pg.rules) {
    std::vector<GrammarSymbol>& right = facts.rights.emplace_back();
    for (const std::uint32_t symbol : rule.right) {
      right.push_back(pg.isTerminal(symbol) ? GrammarSymbol{false, symbol}
                                            : GrammarSymbol{true, pg.nonterminalOf(symbol)});
    }
  }
  facts.rules.reserve(pg.rules.size());
  // The views are taken in a second pass, once every right side is complete: a push_back into a
  // right side may move its symbols and would leave an earlier view dangling.
  for (std::size_t r = 0; r < pg.rules.size(); ++r) {
    facts.rules.push_back({pg.rules[r].left, facts.rights[r]});
  }
  return facts;
}

// Scans from the left and unites FIRST sets until a symbol that cannot vanish ends the scan. For A
// B c with A nullable, FIRST(A) = {a}, FIRST(B) = {b} and B not nullable, the result is {a, b} and
// c is not read. The empty string gives the empty set and counts as nullable.
TerminalSet FirstFollow::firstOf(const ParsingGrammar& pg, std::span<const std::uint32_t> symbols,
                                 bool* nullableOut) const {
  TerminalSet out(pg.columnCount());
  bool allNullable = true;
  for (const std::uint32_t symbol : symbols) {
    if (pg.isTerminal(symbol)) {
      out.insert(symbol);
      allNullable = false;
      break;
    }
    const std::uint32_t a = pg.nonterminalOf(symbol);
    out.unite(first[a]);
    if (!nullable[a]) {
      allNullable = false;
      break;
    }
  }
  if (nullableOut != nullptr) *nullableOut = allNullable;
  return out;
}

std::string columnsText(const ParsingGrammar& pg, const TerminalSet& set) {
  std::string out = "{";
  set.forEach([&](std::size_t c) {
    if (out.size() > 1) out += ", ";
    out += pg.columnName(static_cast<std::uint32_t>(c));
  });
  return out + "}";
}

std::string firstFollowLine(const ParsingGrammar& pg, const FirstFollow& ff,
                            std::uint32_t nonterminal) {
  std::string first = columnsText(pg, ff.first[nonterminal]);
  if (ff.nullable[nonterminal]) {
    // The empty symbol goes in before the closing brace. A size of 2 is the bare "{}", which needs
    // no comma.
    first.insert(first.size() - 1, (first.size() > 2 ? ", " : "") + pg.emptySymbol);
  }
  return pg.nonterminalNames[nonterminal] + ": FIRST = " + first +
         ", FOLLOW = " + columnsText(pg, ff.follow[nonterminal]);
}

FirstFollow firstFollow(const ParsingGrammar& pg) {
  const ParsingFacts facts = parsingFacts(pg);
  FirstFollow ff;
  // Nullability comes first because firstFollowSets takes it as input; `facts` must outlive both
  // calls, since its rules are views into its rights.
  ff.nullable = nullableSet(pg.nonterminalCount, facts.rules);
  const std::uint32_t ends[] = {pg.start, pg.augmentedStart()};
  FirstFollowSets sets = firstFollowSets(pg.nonterminalCount, facts.rules, ff.nullable,
                                         pg.columnCount(), ends, pg.endColumn());
  ff.first = std::move(sets.first);
  ff.follow = std::move(sets.follow);
  return ff;
}

}  // namespace chaingen
