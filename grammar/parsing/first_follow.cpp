// Nullable from the grammar facts; FIRST and FOLLOW by rounds over the rules.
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
  for (std::size_t r = 0; r < pg.rules.size(); ++r) {
    facts.rules.push_back({pg.rules[r].left, facts.rights[r]});
  }
  return facts;
}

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
    first.insert(first.size() - 1, (first.size() > 2 ? ", " : "") + pg.emptySymbol);
  }
  return pg.nonterminalNames[nonterminal] + ": FIRST = " + first +
         ", FOLLOW = " + columnsText(pg, ff.follow[nonterminal]);
}

FirstFollow firstFollow(const ParsingGrammar& pg) {
  FirstFollow ff;
  const std::uint32_t n = pg.nonterminalCount;
  ff.nullable = nullableSet(pg.nonterminalCount, parsingFacts(pg).rules);
  ff.first.assign(n, TerminalSet(pg.columnCount()));
  ff.follow.assign(n, TerminalSet(pg.columnCount()));
  for (bool changed = true; changed;) {
    changed = false;
    for (const ParsingRule& rule : pg.rules) {
      for (const std::uint32_t symbol : rule.right) {
        if (pg.isTerminal(symbol)) {
          changed |= ff.first[rule.left].insert(symbol);
          break;
        }
        const std::uint32_t a = pg.nonterminalOf(symbol);
        if (a != rule.left) changed |= ff.first[rule.left].unite(ff.first[a]);
        if (!ff.nullable[a]) break;
      }
    }
  }

  ff.follow[pg.start].insert(pg.endColumn());
  ff.follow[pg.augmentedStart()].insert(pg.endColumn());
  TerminalSet trailer(pg.columnCount());
  for (bool changed = true; changed;) {
    changed = false;
    for (const ParsingRule& rule : pg.rules) {
      // Walking right to left, `trailer` is what may follow the symbol.
      trailer = ff.follow[rule.left];
      for (std::size_t k = rule.right.size(); k-- > 0;) {
        const std::uint32_t symbol = rule.right[k];
        if (pg.isTerminal(symbol)) {
          trailer.clear();
          trailer.insert(symbol);
          continue;
        }
        const std::uint32_t a = pg.nonterminalOf(symbol);
        changed |= ff.follow[a].unite(trailer);
        if (!ff.nullable[a]) trailer.clear();
        trailer.unite(ff.first[a]);
      }
    }
  }
  return ff;
}

}  // namespace chaingen
