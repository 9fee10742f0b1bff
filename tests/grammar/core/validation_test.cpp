// Reading and validating the fields: the fixed order and every message.
#include <gtest/gtest.h>

#include <functional>

#include "grammar/core/messages.h"
#include "grammar/core/text.h"
#include "grammar/generation/generation_run.h"
#include "tests/param_rows.h"

namespace chaingen {
namespace {

using param_rows::PrintTo;  // rows print as their names

// Starts from a valid sample grammar, changes a field or a rule row, and checks what readGrammar
// answers: nothing for a valid input, or the message of the first fault. Cases with several faults
// at once pin the order of the checks. The later tests also look at the state that is left behind,
// both after success and after a failed row, and at alphabets and left cells of several hundred
// thousand symbols. Rule table rows are numbered from 1, by the position of the left symbol in the
// nonterminal alphabet.
struct Case {
  const char* name;
  // Edits a fresh copy of the sample, whose alphabets are "SA" and "ab", so no case sees another's
  // change.
  std::function<void(RunInput&)> change;
  // std::nullopt means that the changed input must still be valid.
  std::optional<std::string> message;
};

// A std::string is made from a string_view only explicitly, so the table could not put a view
// straight into its optional message.
std::string text(std::string_view view) { return std::string(view); }

class ValidationTest : public testing::TestWithParam<Case> {};

TEST_P(ValidationTest, NamesTheFirstFault) {
  RunInput input = sampleInput();
  GetParam().change(input);
  GrammarState state;
  EXPECT_EQ(readGrammar(input, state), GetParam().message);
}

using R = RunInput;
INSTANTIATE_TEST_SUITE_P(
    Order, ValidationTest,
    testing::Values(
        Case{"sample_is_valid", [](R&) {}, std::nullopt},
        Case{"length_zero", [](R& in) { in.chainLength = "0"; }, text(messages::kChainLength)},
        Case{"length_negative", [](R& in) { in.chainLength = "-3"; }, text(messages::kChainLength)},
        Case{"length_not_a_number", [](R& in) { in.chainLength = "x"; },
             text(messages::kChainLength)},
        Case{"length_before_everything_else",
             [](R& in) {
               in.chainLength = "";
               // All these fields are faulty too, yet the length message must win because the
               // length is checked first.
               in.nonterminals = in.terminals = in.startSymbol = in.depth = "";
             },
             text(messages::kChainLength)},
        Case{"no_nonterminals", [](R& in) { in.nonterminals = in.terminals = ""; },
             text(messages::kNoNonterminals)},
        Case{"no_terminals", [](R& in) { in.terminals = in.startSymbol = ""; },
             text(messages::kNoTerminals)},
        Case{"start_two_symbols", [](R& in) { in.startSymbol = "SA"; },
             text(messages::kStartSymbol)},
        Case{"start_empty", [](R& in) { in.startSymbol = ""; }, text(messages::kStartSymbol)},
        Case{"start_not_nonterminal", [](R& in) { in.startSymbol = "a"; },
             text(messages::kStartSymbol)},
        Case{"start_multibyte_symbol",
             [](R& in) {
               in.nonterminals = "ΣA";
               in.startSymbol = "Σ";
               // The sample's rules have to go as well: their left cell S is no longer in the
               // alphabet "ΣA" and would be reported. Σ takes two bytes in UTF-8 but must count as
               // one start symbol.
               in.rules = {{"Σ", "aA"}};
             },
             std::nullopt},
        Case{"depth_empty_after_the_rest", [](R& in) { in.depth = ""; }, text(messages::kDepth)},
        Case{"depth_zero", [](R& in) { in.depth = "0"; }, text(messages::kDepth)},
        Case{"unknown_left_cell",
             [](R& in) {
               in.rules.push_back({"B", "a"});
             },
             messages::unknownNonterminal("B")},
        Case{"multi_symbol_left_cell_inside_alphabet",
             [](R& in) {
               // "SA" occurs as a run in the alphabet "SA", and that is enough for a left cell to
               // be accepted.
               in.rules.push_back({"SA", "a"});
             },
             std::nullopt},
        Case{"multi_symbol_left_cell_not_inside",
             [](R& in) {
               // Both symbols are nonterminals, but "AS" is not a run of "SA", so the whole cell
               // is named as unknown.
               in.rules.push_back({"AS", "a"});
             },
             messages::unknownNonterminal("AS")},
        Case{"control_character_left_cell",
             [](R& in) {
               in.rules.push_back({"\r", "a"});
             },
             messages::unknownNonterminal("\r")},
        Case{"empty_symbol_with_others",
             [](R& in) {
               // "a" is a terminal, so the fault is that "#" stands next to another symbol.
               in.rules.push_back({"S", "a#"});
             },
             text(messages::kEmptyNotAlone)},
        Case{"empty_symbol_alone",
             [](R& in) {
               in.rules.push_back({"S", "#"});
             },
             std::nullopt},
        Case{"unknown_right_symbol",
             [](R& in) {
               in.rules.push_back({"S", "aC"});
             },
             messages::unknownSymbol("C")},
        Case{"unknown_multibyte_right_symbol",
             [](R& in) {
               // Ж is two bytes long, and the message must name the whole symbol, not its first
               // byte.
               in.rules.push_back({"S", "aЖ"});
             },
             messages::unknownSymbol("Ж")},
        Case{"first_bad_character_wins",
             [](R& in) {
               // Two faults in one right side: C is unknown and "#" is not alone. Symbols are
               // checked from the left, so C is reported.
               in.rules.push_back({"S", "C#"});
             },
             messages::unknownSymbol("C")},
        Case{"empty_symbol_cleared_makes_hash_unknown",
             [](R& in) {
               // Without an empty symbol "#" has no special meaning, and it is in neither
               // alphabet.
               in.emptySymbol = "";
               in.rules.push_back({"S", "#"});
             },
             messages::unknownSymbol("#")},
        Case{"only_left_cell_is_skipped",
             [](R& in) {
               // B is not in the alphabet, so this passes only if a row with an empty cell is
               // skipped before its other cell is checked.
               in.rules.push_back({"B", ""});
             },
             std::nullopt},
        Case{"only_right_cell_is_skipped",
             [](R& in) {
               in.rules.push_back({"", "zz"});
             },
             std::nullopt},
        Case{"rows_past_twenty_are_ignored",
             [](R& in) {
               // Fills up with blank rows, which are skipped, so that the faulty row below is the
               // first one past the limit.
               in.rules.resize(kRuleRows);
               in.rules.push_back({"B", "z"});
             },
             std::nullopt},
        Case{"rule_rows_checked_in_order",
             [](R& in) {
               // Puts a faulty row at the front and another at the back; the front one must be
               // named.
               in.rules.insert(in.rules.begin(), {"S", "aC"});
               in.rules.push_back({"B", "a"});
             },
             messages::unknownSymbol("C")}),
    [](const testing::TestParamInfo<Case>& row) { return std::string(row.param.name); });

TEST(ReadGrammarTest, FillsStateAndRuleTable) {
  RunInput input = sampleInput();
  input.rightmost = true;
  // The field reading takes leading spaces and hex, so " $A" is 10.
  input.chainLength = " $A";
  GrammarState state;
  ASSERT_EQ(readGrammar(input, state), std::nullopt);
  EXPECT_EQ(state.Nonterminals, "SA");
  EXPECT_EQ(state.Terminals, "ab");
  EXPECT_EQ(state.MaxChainLength, 10);
  EXPECT_EQ(state.MaxDepth, 10);
  EXPECT_EQ(state.StartSymbol, "S");
  EXPECT_EQ(state.EmptySymbol, "#");
  EXPECT_TRUE(state.RightmostMode);
  // Row 1 belongs to S and row 2 to A, after their places in "SA"; the alternatives keep the order
  // of the input rows.
  EXPECT_EQ(state.RuleTable.alternatives(1), (std::vector<std::string>{"aA", "bS"}));
  EXPECT_EQ(state.RuleTable.alternatives(2), (std::vector<std::string>{"aA", "a"}));
}

TEST(ReadGrammarTest, FailedRowLeavesEarlierRowsAndTheFieldsRead) {
  RunInput input = sampleInput();
  // The second row fails, so S's rule is already stored while A's valid rule after it is never
  // reached.
  input.rules = {{"S", "a"}, {"B", "b"}, {"A", "a"}};
  GrammarState state;
  // A leftover from an earlier grammar; reading must clear the table even when it then fails.
  state.RuleTable.append(5, "stale");
  EXPECT_EQ(readGrammar(input, state), messages::unknownNonterminal("B"));
  EXPECT_EQ(state.RuleTable.alternatives(1), std::vector<std::string>{"a"});
  EXPECT_TRUE(state.RuleTable.alternatives(2).empty());
  EXPECT_TRUE(state.RuleTable.alternatives(5).empty());
  // The depth was stored although a rule row failed, so the plain fields are read before the
  // rules.
  EXPECT_EQ(state.MaxDepth, 10);
}

TEST(ReadGrammarTest, RepeatedNonterminalUsesItsFirstRow) {
  RunInput input = sampleInput();
  input.nonterminals = "SAS";
  // In "SAS" the S stands at places 1 and 3, and its rule goes to row 1. "AS" starts at place 2,
  // so its rule goes to row 2, the row of A.
  input.rules = {{"S", "a"}, {"AS", "b"}};
  GrammarState state;
  ASSERT_EQ(readGrammar(input, state), std::nullopt);
  EXPECT_EQ(state.RuleTable.alternatives(1), std::vector<std::string>{"a"});
  EXPECT_EQ(state.RuleTable.alternatives(2), std::vector<std::string>{"b"});
}

// Inputs far larger than the window's fields allow, as a file or the command
// line can give them. Checking each symbol by scanning the alphabets took
// minutes here (about a minute a check at half this size, in an optimised
// build); the tests' time limit (see CMakeLists.txt) catches that.
constexpr std::size_t kLargeAlphabet = 400'000;

// `count` distinct symbols from `first` on, all four bytes long in UTF-8.
std::u32string distinctSymbols(char32_t first, std::size_t count) {
  std::u32string symbols;
  // The ranges must not overlap. 400,000 symbols from 0x10000 end below 0x80000, and as many from
  // 0x80000 end below 0x100000, which leaves 0x100000 free as an unknown symbol.
  for (std::size_t i = 0; i < count; ++i) symbols.push_back(first + static_cast<char32_t>(i));
  return symbols;
}

TEST(ReadGrammarTest, LongRuleOverLargeAlphabetsIsValidated) {
  // S stays in front because it is still the sample's start symbol; it makes the alphabet one
  // symbol longer than kLargeAlphabet.
  const std::u32string nonterminals = U"S" + distinctSymbols(0x10000, kLargeAlphabet);
  const std::u32string terminals = distinctSymbols(0x80000, kLargeAlphabet);
  // Every symbol of both alphabets, each found last by a scan from the front.
  std::u32string right(terminals.rbegin(), terminals.rend());
  right.append(nonterminals.rbegin(), nonterminals.rend());
  RunInput input = sampleInput();
  input.nonterminals = encodeUtf8(nonterminals);
  input.terminals = encodeUtf8(terminals);
  // With S at index 0 the last symbol has index kLargeAlphabet, so the substring is that one
  // symbol and its table row is kLargeAlphabet + 1.
  const std::string lastNonterminal = encodeUtf8(nonterminals.substr(kLargeAlphabet));
  input.rules = {{"S", encodeUtf8(right)}, {lastNonterminal, lastNonterminal}};
  GrammarState state;
  ASSERT_EQ(readGrammar(input, state), std::nullopt);
  EXPECT_EQ(state.RuleTable.alternatives(1), std::vector<std::string>{encodeUtf8(right)});
  EXPECT_EQ(state.RuleTable.alternatives(static_cast<int>(kLargeAlphabet) + 1),
            std::vector<std::string>{lastNonterminal});

  // One unknown symbol at the very end, after all the valid ones, must still be found and named.
  right.push_back(0x100000);
  input.rules = {{"S", encodeUtf8(right)}};
  EXPECT_EQ(readGrammar(input, state), messages::unknownSymbol(encodeUtf8(U"\U00100000")));
}

// A left cell of many symbols is looked up as a whole: here it nearly matches
// at every position of a long alphabet before it matches at the end.
TEST(ReadGrammarTest, LongLeftCellIsFoundAsAWhole) {
  const std::string many(kLargeAlphabet, 'A');
  const std::string half(kLargeAlphabet / 2, 'A');
  RunInput input = sampleInput();
  input.nonterminals = "S" + many + "B";
  // The second cell differs from the first in its last symbol alone and occurs nowhere, so it is
  // the one reported, after the first row has been stored.
  input.rules = {{half + "B", "a"}, {half + "C", "a"}};
  GrammarState state;
  EXPECT_EQ(readGrammar(input, state), messages::unknownNonterminal(half + "C"));
  // The alphabet is S, 400,000 times A, then B at place 400,002. The cell of 200,000 A's and a B
  // must end there, so it starts at place 200,002, and that is its row.
  EXPECT_EQ(state.RuleTable.alternatives(static_cast<int>(kLargeAlphabet - half.size()) + 2),
            std::vector<std::string>{"a"});
}

}  // namespace
}  // namespace chaingen
