// Derivations of listed chains: every step rewrites the leftmost (or the
// rightmost) nonterminal with one of its alternatives, within the limits.
#include <gtest/gtest.h>

#include "grammar/core/text.h"
#include "grammar/generation/generation_run.h"
#include "tests/param_rows.h"

namespace chaingen {
namespace {

using param_rows::PrintTo;  // rows print as their names

// Checks one derivation against the rule table; returns what is wrong.
std::string checkDerivation(const GrammarState& state, const std::string& chain,
                            const std::vector<std::string>& forms) {
  // Comes first because front() and back() below are undefined on an empty vector.
  if (forms.empty()) return "no forms";
  if (forms.front() != state.StartSymbol) return "does not start with the start symbol";
  // The forms include the start symbol itself, so six forms are five steps.
  if (static_cast<std::int64_t>(forms.size()) - 1 > state.MaxDepth) return "too many steps";
  if (forms.back() != chain) return "ends in " + forms.back();
  // Decoded to code points so that one index is one symbol: Я takes two bytes in UTF-8.
  const std::u32string alphabet = decodeUtf8(state.Nonterminals);
  for (std::size_t i = 0; i + 1 < forms.size(); ++i) {
    const std::u32string form = decodeUtf8(forms[i]);
    std::u32string next = decodeUtf8(forms[i + 1]);
    // Only the last form may be written as the empty symbol. It is cleared because erasing the
    // final nonterminal below gives an empty string: S with an empty right side leaves nothing on
    // either side.
    if (i + 2 == forms.size() && forms[i + 1] == state.EmptySymbol) next.clear();
    // The form's size stands for "no nonterminal found", as no real index can equal it.
    std::size_t at = form.size();
    for (std::size_t k = 0; k < form.size(); ++k) {
      // In AB the first position tried is 0 for leftmost and 1 for rightmost, so the first hit is
      // the symbol that must be rewritten.
      const std::size_t p = state.RightmostMode ? form.size() - 1 - k : k;
      if (positionOf(alphabet, std::u32string_view(&form[p], 1)) != 0) {
        at = p;
        break;
      }
    }
    if (at == form.size()) return "step from a terminal form " + forms[i];
    // The nonzero position of the symbol in the nonterminal list is also its row in the rule
    // table.
    const int row = static_cast<int>(positionOf(alphabet, std::u32string_view(&form[at], 1)));
    bool matched = false;
    for (const std::string& alternative : state.RuleTable.alternatives(row)) {
      const std::u32string rhs =
          alternative == state.EmptySymbol ? std::u32string() : decodeUtf8(alternative);
      // The whole form is rebuilt around the rewritten symbol: aSb with S -> SS at index 1 gives a
      // + SS + b.
      if (form.substr(0, at) + rhs + form.substr(at + 1) == next) matched = true;
    }
    if (!matched) return "no rule turns " + forms[i] + " into " + forms[i + 1];
  }
  return "";
}

struct Case {
  const char* name;
  RunInput input;
};

// Fields without a parameter keep the sample's values, the start symbol among them, so a grammar
// passed here must use that symbol.
RunInput grammar(std::string nonterminals, std::string terminals, std::string length,
                 std::string depth, std::vector<RuleRow> rules) {
  RunInput input = sampleInput();
  input.nonterminals = std::move(nonterminals);
  input.terminals = std::move(terminals);
  input.chainLength = std::move(length);
  input.depth = std::move(depth);
  input.rules = std::move(rules);
  return input;
}

class DerivationTest : public testing::TestWithParam<Case> {};

TEST_P(DerivationTest, EveryListedChainHasAValidDerivationInBothModes) {
  for (bool rightmost : {false, true}) {
    RunInput input = GetParam().input;
    input.rightmost = rightmost;
    GrammarState state;
    // The run also fills the state, which deriveChain and checkDerivation read afterwards.
    RunResult result = runGeneration(input, state);
    ASSERT_EQ(result.status, RunStatus::kOk) << result.message;
    // With no chains the loop below would check nothing and still pass.
    ASSERT_FALSE(result.chains.empty());
    for (const std::string& chain : result.chains.toVector()) {
      const Derivation derivation = deriveChain(state, chain);
      ASSERT_TRUE(derivation.found) << chain;
      EXPECT_EQ(checkDerivation(state, chain, derivation.forms), "")
          << "chain " << chain << ", rightmost " << rightmost;
    }
  }
}

// In unit_cycles, S -> A -> B -> S returns to S without adding a symbol. Case names become part of
// the test names, so they must be unique and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Grammars, DerivationTest,
    testing::Values(
        Case{"sample", sampleInput()},
        Case{"concatenation",
             grammar("SAB", "ab", "4", "9",
                     {{"S", "AB"}, {"A", "aA"}, {"A", "a"}, {"B", "b"}, {"B", "#"}})},
        Case{"ambiguous", grammar("S", "ab", "4", "9", {{"S", "SS"}, {"S", "a"}, {"S", "b"}})},
        Case{"erasing", grammar("S", "ab", "6", "9", {{"S", "aSb"}, {"S", "SS"}, {"S", "#"}})},
        Case{"unit_cycles", grammar("SAB", "ab", "3", "12",
                                    {{"S", "A"}, {"A", "B"}, {"B", "S"}, {"B", "aS"}, {"A", "b"}})},
        Case{"non_ascii", grammar("SЯ", "αβ", "4", "8", {{"S", "αЯ"}, {"Я", "βS"}, {"Я", "β"}})}),
    [](const testing::TestParamInfo<Case>& row) { return std::string(row.param.name); });

TEST(DerivationTest, FewestStepsAndUnreachableChains) {
  GrammarState state;
  RunInput input = grammar("S", "a", "3", "5", {{"S", "SS"}, {"S", "a"}});
  ASSERT_EQ(readGrammar(input, state), std::nullopt);
  // Three symbols take two uses of S -> SS and three of S -> a; the sixth form is the start
  // symbol.
  EXPECT_EQ(deriveChain(state, "aaa").forms.size(), 6u);  // five steps
  EXPECT_FALSE(deriveChain(state, "aaaa").found);         // longer than the limit
  EXPECT_FALSE(deriveChain(state, "b").found);            // not a terminal chain
  // The lowered limit is set straight in the state, without reading the grammar again.
  state.MaxDepth = 4;
  EXPECT_FALSE(deriveChain(state, "aaa").found);  // needs five steps
}

}  // namespace
}  // namespace chaingen
