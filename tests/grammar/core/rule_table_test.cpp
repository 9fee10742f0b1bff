// The rule table and the nonterminal index.
#include <gtest/gtest.h>

#include "grammar/core/grammar_state.h"

namespace chaingen {
namespace {

TEST(RuleTableTest, AppendsInSlotOrderAndClears) {
  RuleTable table;
  // Rows and slots count from 1, and each append takes the next slot of its row, so the third one
  // is read back from slot 3.
  EXPECT_TRUE(table.append(2, "aA"));
  EXPECT_TRUE(table.append(2, "b"));
  EXPECT_TRUE(table.append(2, "#"));
  EXPECT_EQ(table.alternatives(2), (std::vector<std::string>{"aA", "b", "#"}));
  EXPECT_EQ(table.at(2, 3), "#");
  EXPECT_TRUE(table.alternatives(1).empty());
  table.clear();
  for (int row = 1; row <= 10; ++row) {
    for (int slot = 1; slot <= RuleTable::kSlotsPerRow; ++slot) EXPECT_EQ(table.at(row, slot), "");
  }
}

TEST(RuleTableTest, FullRowHoldsTwentyAlternativesAndRefusesMore) {
  RuleTable table;
  for (int i = 0; i < RuleTable::kSlotsPerRow; ++i) EXPECT_TRUE(table.append(1, "a"));
  EXPECT_FALSE(table.append(1, "b"));
  EXPECT_EQ(table.alternatives(1).size(), 20u);
  // Reading past the last slot gives an empty string, not an error. Appending to row 0 or below is
  // refused, which matters because nonterminalIndex returns 0 for an unknown symbol.
  EXPECT_EQ(table.at(1, 21), "");
  EXPECT_FALSE(table.append(0, "a"));
  EXPECT_FALSE(table.append(-5, "a"));
}

TEST(RuleTableTest, RowsPastTheTenthExist) {
  RuleTable table;
  EXPECT_TRUE(table.append(1000000, "a"));
  EXPECT_EQ(table.at(1000000, 1), "a");
  // The row count follows the highest row appended to, even though the rows before it hold
  // nothing.
  EXPECT_EQ(table.rowCount(), 1000000);
}

TEST(NonterminalIndexTest, FirstOccurrenceCountsInSymbols) {
  GrammarState state;
  state.Nonterminals = "SAS";
  EXPECT_EQ(nonterminalIndex(state, U'S'), 1);
  EXPECT_EQ(nonterminalIndex(state, U'A'), 2);
  EXPECT_EQ(nonterminalIndex(state, U'B'), 0);
  // Σ and Б take two bytes each, so counting bytes would put A at 5 instead of 3.
  state.Nonterminals = "ΣБA";  // multi-byte symbols are one position each
  EXPECT_EQ(nonterminalIndex(state, U'A'), 3);
}

}  // namespace
}  // namespace chaingen
