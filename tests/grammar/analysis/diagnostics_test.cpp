// Diagnostics: a table of small grammars with every finding they should
// give, the texts of the findings, and the depth that lists every chain.
#include "grammar/analysis/diagnostics.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>

#include "grammar/analysis/sufficient_depth.h"
#include "tests/param_rows.h"

namespace chaingen {
namespace {

using param_rows::PrintTo;  // rows print as their names

// "L=R" rule strings to grid rows (the first '=' after the first byte splits,
// so "==a" is the rule = -> a).
std::vector<RuleRow> rows(const std::vector<std::string>& rules) {
  // Row order is kept, so the first string is row 1 in findings such as "r1".
  std::vector<RuleRow> result;
  for (const std::string& rule : rules) {
    // Searching from byte 1 keeps the left side from being empty: "==a" gives "=" and "a", and
    // "Ж==" gives "Ж" and "=", since Ж takes two bytes. Every string needs a '=' after its first
    // byte; without one, find returns npos and the whole string would land on both sides.
    const std::size_t equals = rule.find('=', 1);
    result.push_back({rule.substr(0, equals), rule.substr(equals + 1)});
  }
  return result;
}

// Builds the input that the tests here start from. "#" is the empty symbol, so "A=#" is an erasing
// rule. The length 5 and depth 10 do not bound what the analysis reports: the cases below expect
// longest chains of 20, 40 and 65536. The listing tests set their own limits in listAll.
RunInput grammar(std::string nonterminals, std::string terminals,
                 const std::vector<std::string>& rules, std::string start = "S") {
  RunInput input;
  input.nonterminals = std::move(nonterminals);
  input.terminals = std::move(terminals);
  input.startSymbol = std::move(start);
  input.emptySymbol = "#";
  input.chainLength = "5";
  input.depth = "10";
  input.rules = rows(rules);
  return input;
}

// The kinds as the tables below name them, in the order of DiagnosticKind.
const char* const kKindNames[] = {"unreachable",
                                  "unproductive",
                                  "never-finishing-rules",
                                  "nullable",
                                  "cycle",
                                  "unused-terminals",
                                  "duplicate-rules",
                                  "no-rules",
                                  "in-both-alphabets",
                                  "ignored-rules",
                                  "dropped-rules",
                                  "language-empty",
                                  "language-finite",
                                  "language-infinite"};

// Each finding as "kind: items", items being symbols, or the grid rows of
// rules; the language finding with its size.
std::vector<std::string> summary(const GrammarAnalysis& analysis) {
  std::vector<std::string> lines;
  for (const Diagnostic& d : analysis.diagnostics) {
    // The kind is used as an index, so a kind added to the enum needs its name at the same place
    // in kKindNames. Otherwise later kinds are misnamed, or the read runs past the array.
    std::string line = kKindNames[static_cast<int>(d.kind)];
    std::string items;
    for (const std::string& symbol : d.symbols) items += (items.empty() ? "" : ",") + symbol;
    // Rules are appended to the same string as symbols, with an "r" before the row, as in
    // "duplicate-rules: r1,r3".
    for (const FindingRule& rule : d.rules) {
      items += (items.empty() ? "r" : ",r") + std::to_string(rule.gridRow);
    }
    // The size replaces the symbols gathered above. Overflow is tested first, then "more than",
    // and only then whether the count is exact: "overflow", ">10000000", "<=21" or a bare "8".
    if (d.kind == DiagnosticKind::kLanguageFinite) {
      const LanguageSize& size = analysis.language;
      items = size.countOverflow ? "overflow"
              : size.countMoreThan
                  ? ">" + std::to_string(size.count)
                  : std::string(size.countExact ? "" : "<=") + std::to_string(size.count);
      // The longest length has an overflow flag of its own, apart from that of the count.
      items +=
          " longest " + (size.longestOverflow ? "overflow" : std::to_string(size.longestLength));
      // The chain itself is optional: a small language ends in "longest 3 aaa", the one with
      // chains of 65536 symbols just in "longest 65536".
      if (size.longestChain) items += " " + *size.longestChain;
    }
    // These two kinds are compared by name alone, so symbols carried by the finding are dropped
    // and the line gets no colon.
    if (d.kind == DiagnosticKind::kLanguageEmpty || d.kind == DiagnosticKind::kLanguageInfinite) {
      items.clear();
    }
    lines.push_back(items.empty() ? line : line + ": " + items);
  }
  return lines;
}

// One row of the table. The name becomes part of the test's name, so it must be unique and made of
// letters, digits and underscores. The findings are compared as a whole list, so a missing, extra
// or reordered one fails the row.
struct Case {
  const char* name;
  RunInput input;
  std::vector<std::string> findings;
};

class DiagnosticsTest : public testing::TestWithParam<Case> {};

// The status is asserted first, so that a refused grammar shows its message instead of a confusing
// difference between lists.
TEST_P(DiagnosticsTest, GivesEveryFinding) {
  const AnalysisResult result = analyzeGrammar(GetParam().input);
  ASSERT_EQ(result.status, RunStatus::kOk) << result.message;
  EXPECT_EQ(summary(result.analysis), GetParam().findings);
}

// Counts are of distinct chains, not of trees. Twenty A's that each give a or b make 2^20 =
// 1048576 chains, but twenty that each give zero, one or two a's make only the lengths 0 to 40, so
// 41. Four levels of sixteen symbols give chains of 16^4 = 65536 symbols, and their number is
// reported only as above the limit. The function at the end takes each test's name from its row.
INSTANTIATE_TEST_SUITE_P(
    Grammars, DiagnosticsTest,
    testing::Values(
        Case{"sample_is_clean_and_infinite",
             grammar("SA", "ab", {"S=aA", "S=bS", "A=aA", "A=a"}),
             {"language-infinite"}},
        Case{"unreachable_and_without_rules",
             grammar("SAB", "ab", {"S=a", "A=b"}),
             {"unreachable: A,B", "unproductive: B", "no-rules: B",
              "language-finite: 1 longest 1 a"}},
        Case{"unproductive_rules_never_finish",
             grammar("SA", "ab", {"S=aS", "S=A", "S=b", "A=aA"}),
             {"unproductive: A", "never-finishing-rules: r2,r4", "language-infinite"}},
        Case{"empty_language",
             grammar("S", "a", {"S=aS"}),
             {"unproductive: S", "never-finishing-rules: r1", "language-empty"}},
        Case{"unit_cycle_through_erasing",
             grammar("SA", "a", {"S=A", "S=a", "A=S", "A=#"}),
             {"nullable: S,A", "cycle: S,A", "language-finite: 2 longest 1 a"}},
        Case{"erasing_context_cycle_keeps_language_finite",
             grammar("SB", "ab", {"S=SB", "S=b", "B=#"}),
             {"nullable: B", "cycle: S", "unused-terminals: a", "language-finite: 1 longest 1 b"}},
        Case{"non_empty_context_makes_it_infinite",
             grammar("SB", "ab", {"S=SB", "S=b", "B=#", "B=a"}),
             {"nullable: B", "cycle: S", "language-infinite"}},
        Case{"erasing_only_language",
             grammar("S", "a", {"S=#"}),
             {"nullable: S", "unused-terminals: a", "language-finite: 1 longest 0 #"}},
        Case{"unproductive_cycle_is_not_reported_as_cycle",
             grammar("SAB", "a", {"S=a", "A=B", "B=A"}),
             {"unreachable: A,B", "unproductive: A,B", "never-finishing-rules: r2,r3",
              "language-finite: 1 longest 1 a"}},
        Case{"finite_product_counted_exactly",
             grammar("SA", "ab", {"S=AAA", "A=a", "A=b"}),
             {"language-finite: 8 longest 3 aaa"}},
        Case{"ambiguous_finite_language_counts_chains_not_trees",
             grammar("SAB", "a", {"S=A", "S=B", "A=a", "B=a"}),
             {"language-finite: 1 longest 1 a"}},
        Case{"large_finite_language_counted_exactly",
             grammar("SA", "ab", {"S=AAAAAAAAAAAAAAAAAAAA", "A=a", "A=b"}),
             {"language-finite: 1048576 longest 20 aaaaaaaaaaaaaaaaaaaa"}},
        Case{"ambiguous_product_counts_chains_not_trees",
             grammar("SA", "a", {"S=AAAAAAAAAAAAAAAAAAAA", "A=a", "A=#", "A=aa"}),
             {"nullable: S,A", "language-finite: 41 longest 40 " + std::string(40, 'a')}},
        Case{"huge_finite_language_has_more_chains_than_counted",
             grammar("STUVA", "ab",
                     {"S=TTTTTTTTTTTTTTTT", "T=UUUUUUUUUUUUUUUU", "U=VVVVVVVVVVVVVVVV",
                      "V=AAAAAAAAAAAAAAAA", "A=a", "A=b"}),
             {"language-finite: >10000000 longest 65536"}},
        Case{"duplicates_and_a_longer_left_cell",
             grammar("SA", "ab", {"S=a", "S=b", "SA=a", "A=a"}),
             {"unreachable: A", "duplicate-rules: r1,r3", "language-finite: 2 longest 1 a"}},
        Case{"symbol_in_both_alphabets_is_a_nonterminal",
             grammar("Sa", "abc", {"S=b", "S=a"}),
             {"unproductive: a", "never-finishing-rules: r2", "unused-terminals: c", "no-rules: a",
              "in-both-alphabets: a", "language-finite: 1 longest 1 b"}},
        Case{"row_of_a_repeated_symbol_is_ignored",
             grammar("ABAC", "ab", {"A=a", "AC=b"}, "A"),
             {"unreachable: B,C", "unproductive: B,C", "unused-terminals: b", "no-rules: B,C",
              "ignored-rules: r2", "language-finite: 1 longest 1 a"}},
        Case{"cyrillic_and_equals_sign",
             grammar("Ж=", "яю", {"Ж==", "==я", "==ю"}, "Ж"),
             {"language-finite: 2 longest 1 я"}}),
    [](const testing::TestParamInfo<Case>& row) { return std::string(row.param.name); });

// C is in neither alphabet, so the input is refused with a message that names it, and there are no
// findings to compare.
TEST(DiagnosticsTest, InvalidGrammarGivesTheRunsMessage) {
  const AnalysisResult result = analyzeGrammar(grammar("S", "a", {"S=aC"}));
  EXPECT_EQ(result.status, RunStatus::kInvalidGrammar);
  EXPECT_EQ(result.message, "Не задан символ \"C\"");
}

// One grammar that brings out seven findings. B is never reached and has no rules; A only leads
// back to A, so rows 3 and 4 never finish; b and c appear in no rule; rows 2 and 5 are the same;
// and S → aS makes the language infinite.
TEST(DiagnosticsTest, TextsNameTheSymbolsAndRows) {
  const AnalysisResult result =
      analyzeGrammar(grammar("SAB", "abc", {"S=aS", "S=a", "S=A", "A=aA", "S=a"}));
  ASSERT_EQ(result.status, RunStatus::kOk);
  std::vector<std::string> texts;
  for (const Diagnostic& d : result.analysis.diagnostics) {
    texts.push_back(describe(d, result.analysis));
  }
  // The list also fixes the order of the findings, with the language last, and the numbers in
  // brackets are grid rows counted from 1.
  EXPECT_EQ(texts, (std::vector<std::string>{
                       "Недостижимые из целевого символа нетерминалы: «B»",
                       "Нетерминалы, из которых не выводится ни одна терминальная цепочка: "
                       "«A», «B»",
                       "Правила, вывод по которым никогда не завершается: S → A (строка 3), "
                       "A → aA (строка 4)",
                       "Терминалы, которых нет ни в одном правиле: «b», «c»",
                       "Правила, записанные повторно: S → a (строки 2, 5)",
                       "Нетерминалы без правил: «B»",
                       "Язык бесконечен",
                   }));
}

TEST(DiagnosticsTest, FiniteLanguageTexts) {
  // Reads the last finding, which is the one on the language. The grammars passed here must be
  // valid, because back() needs a list that is not empty.
  const auto text = [](const RunInput& input) {
    const AnalysisResult result = analyzeGrammar(input);
    return describe(result.analysis.diagnostics.back(), result.analysis);
  };
  // The Russian noun has to agree with the number: 8 цепочек here, 2 цепочки and 10001 цепочка
  // below.
  EXPECT_EQ(text(grammar("SA", "ab", {"S=AAA", "A=a", "A=b"})),
            "Язык конечен: 8 цепочек, самая длинная — aaa (длина 3)");
  // The two chains are ab and the empty one, which counts as a chain too.
  EXPECT_EQ(text(grammar("SA", "ab", {"S=A", "S=#", "A=ab"})),
            "Язык конечен: 2 цепочки, самая длинная — ab (длина 2)");
  // A chain of 20 symbols is still quoted in full, while for the one of 10000 symbols below only
  // the length is given.
  EXPECT_EQ(text(grammar("SA", "ab", {"S=AAAAAAAAAAAAAAAAAAAA", "A=a", "A=b"})),
            "Язык конечен: 1048576 цепочек, самая длинная — aaaaaaaaaaaaaaaaaaaa (длина 20)");
  // Two to the 10000th trees, and 10001 chains.
  EXPECT_EQ(text(grammar("SA", "ab", {"S=" + std::string(10000, 'A'), "A=a", "A=#"})),
            "Язык конечен: 10001 цепочка, длина самой длинной — 10000");
  // The only rule always leaves another S, so no derivation ends and the text names the start
  // symbol.
  EXPECT_EQ(text(grammar("S", "a", {"S=aS"})),
            "Язык пуст: из целевого символа «S» не выводится ни одна цепочка");
}

// The analysis is filled by hand and no grammar is read: for this finding the text comes from the
// language size. The three checks share one object, so each starts from the flags the one before
// it left.
TEST(DiagnosticsTest, CountBeyondTheLimitOrUnknown) {
  GrammarAnalysis analysis;
  analysis.language.kind = LanguageSize::Kind::kFinite;
  analysis.language.longestLength = 65536;
  const Diagnostic finite{DiagnosticKind::kLanguageFinite, {"S"}, {}};
  // With this flag the count is a bound that was passed, so the text says "больше" and the limit,
  // 10000000.
  analysis.language.countMoreThan = true;
  analysis.language.count = kExactCountLimit;
  EXPECT_EQ(describe(finite, analysis),
            "Язык конечен: больше 10000000 цепочек, длина самой длинной — 65536");
  // Neither exact nor "more than", the count is an upper bound. After "не более" the noun is in
  // the genitive, hence 21 цепочки and not 21 цепочка.
  analysis.language.countMoreThan = false;
  analysis.language.count = 21;
  EXPECT_EQ(describe(finite, analysis),
            "Язык конечен: не более 21 цепочки, длина самой длинной — 65536");
  // The count is still 21, but the overflow flag wins and the number is left out of the text.
  analysis.language.countOverflow = true;
  EXPECT_EQ(describe(finite, analysis),
            "Язык конечен: число цепочек не сосчитано, длина самой длинной — 65536");
}

// Twenty rows for A, then rows a run without every rule never reads.
TEST(DiagnosticsTest, RowsPastTheTwentiethAreListed) {
  RunInput input = grammar("SA", "ab", std::vector<std::string>(20, "A=a"));
  // The blank row takes number 21 but is not reported as dropped, so the first dropped row is 22
  // and the text below counts two rows.
  input.rules.push_back({"", ""});
  input.rules.push_back({"S", "b"});
  input.rules.push_back({"S", "aA"});
  const AnalysisResult dropped = analyzeGrammar(input);
  ASSERT_EQ(dropped.status, RunStatus::kOk);
  // Only the twenty rows for A are read. S is therefore left without rules, which makes it
  // unproductive, A unreachable, b unused and the language empty.
  EXPECT_EQ(summary(dropped.analysis),
            (std::vector<std::string>{"unreachable: A", "unproductive: S", "unused-terminals: b",
                                      "duplicate-rules: r1,r2,r3,r4,r5,r6,r7,r8,r9,r10,r11,r12,"
                                      "r13,r14,r15,r16,r17,r18,r19,r20",
                                      "no-rules: S", "dropped-rules: r22,r23", "language-empty"}));
  // Index 5 is the dropped-rules finding in the list just checked; a new finding before it would
  // shift the index.
  const Diagnostic& finding = dropped.analysis.diagnostics[5];
  EXPECT_EQ(describe(finding, dropped.analysis),
            "Правила после 20-й строки не читаются (2), первое — S → b (строка 22)");
  // With every row read, S gives b and aA, and A gives a, so the chains are b and aa.
  input.allRules = true;
  const AnalysisResult all = analyzeGrammar(input);
  ASSERT_EQ(all.status, RunStatus::kOk);
  EXPECT_EQ(summary(all.analysis).back(), "language-finite: 2 longest 2 aa");
  for (const Diagnostic& d : all.analysis.diagnostics) {
    EXPECT_NE(d.kind, DiagnosticKind::kDroppedRules);
  }
}

// A random grammar over S, A, B with terminals a, b, erasing and unit rules.
RunInput randomGrammar(std::mt19937& random) {
  // The sides use only S, A, B, a, b and the empty symbol, so whatever is drawn can be read as a
  // grammar.
  static const char* const kSides[] = {"#",  "a",  "b",  "S",   "A",  "B",   "AB", "SA",
                                       "aS", "Sb", "BB", "aAb", "SS", "BAS", "ba"};
  RunInput input = grammar("SAB", "ab", {});
  // Rows may repeat and S may get none, so empty languages occur as well. The standard leaves the
  // algorithm of the distribution open, so one seed can give different grammars with different
  // standard libraries.
  const int count = std::uniform_int_distribution<int>(1, 6)(random);
  for (int r = 0; r < count; ++r) {
    // Picks one letter of the literal; the 0 after it ends the string.
    const char left[] = {"SAB"[random() % 3], 0};
    input.rules.push_back({left, kSides[random() % std::size(kSides)]});
  }
  return input;
}

// The state is taken by value, so the limits set here do not reach the caller, who lists the same
// state several times.
std::vector<std::string> listAll(GrammarState state, std::int32_t length, std::int32_t depth) {
  state.MaxChainLength = length;
  state.MaxDepth = depth;
  RunResult result = generateChains(state);
  // EXPECT and not ASSERT, because ASSERT returns without a value and so cannot be used in a
  // function that returns a vector.
  EXPECT_EQ(result.status, RunStatus::kOk);
  return result.chains.toVector();
}

// Lists each grammar twice, at the depth said to suffice and at the largest depth an int32 holds.
// A depth that is too small loses a chain and fails; one that is larger than needed passes. The
// fixed seed makes a failing round repeatable, and the message names it.
TEST(SufficientDepthTest, ListsWhatAnUnlimitedDepthLists) {
  std::mt19937 random(7);
  for (int round = 0; round < 300; ++round) {
    const RunInput input = randomGrammar(random);
    GrammarState state;
    // readGrammar returns a value only for a fault, so nullopt means that the state was filled.
    ASSERT_EQ(readGrammar(input, state), std::nullopt);
    for (std::int32_t length : {1, 4}) {
      const std::optional<std::int32_t> depth = sufficientDepth(state, length);
      ASSERT_TRUE(depth.has_value());
      EXPECT_EQ(listAll(state, length, *depth),
                listAll(state, length, std::numeric_limits<std::int32_t>::max()))
          << "round " << round << ", length " << length << ", depth " << *depth;
    }
  }
}

// Checks the analysis against chains listed independently of it: whether S can be empty, how many
// chains there are and how long the longest is.
TEST(DiagnosticsTest, RandomGrammarsAgreeWithTheListing) {
  std::mt19937 random(11);
  for (int round = 0; round < 300; ++round) {
    const RunInput input = randomGrammar(random);
    GrammarState state;
    ASSERT_EQ(readGrammar(input, state), std::nullopt);
    const GrammarAnalysis analysis = analyzeGrammar(state, input.rules);
    const LanguageSize& size = analysis.language;
    // Longer chains than the longest never appear, however long the limit.
    const std::int32_t length = static_cast<std::int32_t>(
        size.kind == LanguageSize::Kind::kFinite ? size.longestLength + 3 : 12);
    const std::vector<std::string> chains =
        listAll(state, length, std::numeric_limits<std::int32_t>::max());
    // The start symbol is nullable exactly when the empty chain is listed.
    const bool startNullable = std::any_of(
        analysis.diagnostics.begin(), analysis.diagnostics.end(), [](const Diagnostic& d) {
          return d.kind == DiagnosticKind::kNullable &&
                 std::find(d.symbols.begin(), d.symbols.end(), "S") != d.symbols.end();
        });
    // The listing writes the empty chain as "#", not as an empty string.
    EXPECT_EQ(startNullable, std::find(chains.begin(), chains.end(), "#") != chains.end())
        << "round " << round;
    switch (size.kind) {
      // No chain at all may be listed here, not even "#", which would be a language of one chain.
      case LanguageSize::Kind::kEmpty:
        EXPECT_TRUE(chains.empty()) << "round " << round;
        break;
      case LanguageSize::Kind::kFinite:
        // Grammars this small must be counted exactly; an upper bound would make the next
        // comparison meaningless.
        ASSERT_TRUE(size.countExact) << "round " << round;
        // The listing goes three symbols past the longest length, so a chain that the analysis
        // missed just above it would show up here as a larger number.
        EXPECT_EQ(size.count, chains.size()) << "round " << round;
        ASSERT_TRUE(size.longestChain.has_value());
        // The chain named as longest must itself be derivable. For a language of only the empty
        // chain it is "#", the same form as in the listing.
        EXPECT_NE(std::find(chains.begin(), chains.end(), *size.longestChain), chains.end());
        for (const std::string& chain : chains) {
          // "#" is counted as length 0. For other chains size() counts bytes, which equals symbols
          // because a and b take one byte each.
          EXPECT_LE(chain == "#" ? 0 : chain.size(), size.longestLength) << "round " << round;
        }
        break;
      case LanguageSize::Kind::kInfinite:
        // An infinite language has chains longer than any bound; these small
        // rules reach 5 symbols well within 12.
        EXPECT_TRUE(std::any_of(chains.begin(), chains.end(),
                                [](const std::string& c) { return c.size() > 4; }))
            << "round " << round;
        break;
    }
  }
}

}  // namespace
}  // namespace chaingen
