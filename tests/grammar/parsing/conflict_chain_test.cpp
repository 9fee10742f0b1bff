// The chains a conflict line gives: each is checked by running the table's
// actions (every action of a conflict's cell) on it, to see the parser in the
// conflict's state with the conflict's lookahead next. On the grammar where
// the chain used to stop short of that, and on random grammars.
#include <gtest/gtest.h>

#include <deque>
#include <random>
#include <set>

#include "grammar/parsing/conflict_prefix.h"
#include "grammar/parsing/lr_table.h"
#include "tests/grammar/parsing/parsing_test_support.h"

namespace chaingen {
namespace {

using Stacks = std::set<std::vector<std::uint32_t>>;

// The configurations closed under the reductions the table allows with
// `column` next, within a bound on the stack and on their number; it stops
// early once one has `stop` on top.
Stacks reduced(const ParsingGrammar& pg, const LrParser& parser, Stacks stacks,
               std::uint32_t column, std::uint32_t stop = kNoSymbol) {
  // Breadth first, so that short stacks come before the bound cuts.
  std::deque<std::vector<std::uint32_t>> work(stacks.begin(), stacks.end());
  while (!work.empty() && stacks.size() < 200000) {
    const std::vector<std::uint32_t> stack = std::move(work.front());
    work.pop_front();
    if (stack.back() == stop) return {stack};
    for (const LrAction& action : parser.table.cell(stack.back(), column)) {
      if (action.kind != LrAction::Kind::kReduce) continue;
      const ParsingRule& rule = pg.rules[action.value];
      if (rule.right.size() >= stack.size()) continue;
      std::vector<std::uint32_t> next(stack.begin(), stack.end() - rule.right.size());
      const std::uint32_t to = parser.automaton.target(next.back(), pg.symbolOf(rule.left));
      if (to == kNoSymbol || next.size() > 60) continue;
      next.push_back(to);
      if (stacks.insert(next).second) work.push_back(std::move(next));
    }
  }
  return stacks;
}

// Whether some run of the table on `chain` has `state` on top with `column`
// next.
bool reachesWithNext(const ParsingGrammar& pg, const LrParser& parser,
                     const std::vector<std::uint32_t>& chain, std::uint32_t state,
                     std::uint32_t column) {
  Stacks stacks = {{0}};
  for (const std::uint32_t terminal : chain) {
    Stacks shifted;
    for (const std::vector<std::uint32_t>& stack : reduced(pg, parser, stacks, terminal)) {
      for (const LrAction& action : parser.table.cell(stack.back(), terminal)) {
        if (action.kind != LrAction::Kind::kShift) continue;
        std::vector<std::uint32_t> next = stack;
        next.push_back(action.value);
        shifted.insert(std::move(next));
      }
    }
    stacks = std::move(shifted);
  }
  for (const std::vector<std::uint32_t>& stack : reduced(pg, parser, stacks, column, state)) {
    if (stack.back() == state) return true;
  }
  return false;
}

std::string chainText(const ParsingGrammar& pg, const std::vector<std::uint32_t>& chain) {
  std::string text;
  for (const std::uint32_t t : chain) text += pg.terminalNames[t];
  return text;
}

// Every conflict on a lookahead of every kind: a found chain gets there; and
// counts of the found chains and of the lookaheads no chain reaches.
void expectChainsReach(const testing::TestGrammar& g, int& found, int& none) {
  const FirstFollow ff = firstFollow(g.pg);
  for (const LrKind kind : {LrKind::kSlr1, LrKind::kLalr1, LrKind::kLr1}) {
    const LrParser parser = lrParser(g.pg, ff, kind);
    const StatePrefixes prefixes(g.pg, parser.automaton);
    for (const LrConflict& c : parser.table.conflicts) {
      const LookaheadChain chain = prefixes.withLookahead(c.state, c.column);
      ASSERT_NE(chain.kind, LookaheadChain::Kind::kNotSearched);
      if (chain.kind == LookaheadChain::Kind::kNone) {
        ++none;
        // Canonical LR(1) lookaheads of completable forms are all reached.
        const bool allProductive =
            std::all_of(g.pg.productive.begin(), g.pg.productive.end(), [](bool p) { return p; });
        EXPECT_FALSE(kind == LrKind::kLr1 && allProductive)
            << "state " << c.state << ", " << g.pg.columnName(c.column);
        continue;
      }
      ++found;
      EXPECT_TRUE(reachesWithNext(g.pg, parser, chain.chain, c.state, c.column))
          << lrKindTitle(kind) << ": state " << c.state << ", " << g.pg.columnName(c.column)
          << ", chain «" << chainText(g.pg, chain.chain) << "»";
    }
  }
}

TEST(ConflictChains, ReachTheStateWithTheLookaheadNext) {
  RunInput input = testing::inputOf("Д", "y0a", {"Д=ДД0y", "Д=ДД", "Д=0ДДy", "Д=@"});
  input.startSymbol = "Д";
  input.emptySymbol = "@";
  testing::TestGrammar g;
  g.input = input;
  ASSERT_EQ(readGrammar(g.input, g.state), std::nullopt);
  g.workbench = lowerGrammar(g.state, &g.input);
  g.pg = parsingGrammar(g.workbench);
  int found = 0, none = 0;
  expectChainsReach(g, found, none);
  EXPECT_GT(found, 10);
  // The LALR(1) conflict in state 3 on y: the empty chain leaves the parser
  // there with 0 or the end next, never y.
  const FirstFollow ff = firstFollow(g.pg);
  const LrParser lalr = lrParser(g.pg, ff, LrKind::kLalr1);
  const std::uint32_t y = g.pg.terminalOf(U'y');
  EXPECT_FALSE(reachesWithNext(g.pg, lalr, {}, 3, y));
  const LookaheadChain chain = StatePrefixes(g.pg, lalr.automaton).withLookahead(3, y);
  ASSERT_EQ(chain.kind, LookaheadChain::Kind::kFound);
  EXPECT_FALSE(chain.chain.empty());
}

TEST(ConflictChains, OnRandomGrammarsEachChainReachesItsConflict) {
  std::mt19937 random(1515);
  int found = 0, none = 0;
  for (int round = 0; round < 400; ++round) {
    const testing::TestGrammar g = testing::randomGrammar(random);
    std::string text;
    for (const RuleRow& rule : g.input.rules) text += rule.left + "=" + rule.right + " ";
    SCOPED_TRACE(text);
    expectChainsReach(g, found, none);
  }
  EXPECT_GT(found, 500);
  EXPECT_GT(none, 0);  // SLR(1) and LALR(1) lookaheads no chain brings
}

}  // namespace
}  // namespace chaingen
