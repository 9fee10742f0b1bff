// The engine against the literal search: hand-made grammars with known
// answers, then thousands of seeded random grammars in both modes. Every
// failure prints the grammar as a chaingen-cli command line.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <iterator>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "grammar/analysis/ambiguity.h"
#include "grammar/core/grammar_state.h"
#include "grammar/core/text.h"
#include "grammar/explain/derivation.h"
#include "grammar/generation/chain_lengths.h"
#include "grammar/generation/engine_grammar.h"
#include "grammar/generation/generation_run.h"
#include "grammar/generation/level_engine.h"
#include "reference/reference_generator.h"

namespace chaingen {
namespace {

using Chains = std::vector<std::string>;

// Quotes for a POSIX shell, where nothing can be escaped inside single quotes. A quote in the text
// therefore closes the string, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
std::string quoted(const std::string& text) {
  std::string out = "'";
  for (const char c : text) {
    if (c == '\'') {
      out += "'\\''";
    } else {
      out += c;
    }
  }
  return out + "'";
}

// The input as a command line that reproduces it.
std::string describe(const RunInput& input) {
  std::string out = "chaingen-cli ";
  out += input.rightmost ? "--right" : "--left";
  out += " --nonterminals " + quoted(input.nonterminals);
  out += " --terminals " + quoted(input.terminals);
  out += " --length " + quoted(input.chainLength);
  out += " --start " + quoted(input.startSymbol);
  out += " --empty " + quoted(input.emptySymbol);
  out += " --depth " + quoted(input.depth);
  // Rules keep their input order, and an empty side still leaves its equals sign, so faulty rules
  // can be reproduced as well.
  for (const RuleRow& rule : input.rules) out += " --rule " + quoted(rule.left + "=" + rule.right);
  return out;
}

// Shows at most `most` chains and marks a cut with " ...", which keeps the message of a large
// mismatch readable.
std::string list(const Chains& chains, std::size_t most = 12) {
  std::string out = "{";
  for (std::size_t i = 0; i < chains.size() && i < most; ++i) out += (i ? " " : "") + chains[i];
  if (chains.size() > most) out += " ...";
  return out + "}";
}

// std::set_difference needs both lists in ascending order. It compares the strings by bytes, so
// "#" comes before "a".
Chains minus(const Chains& a, const Chains& b) {
  Chains out;
  std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out));
  return out;
}

// RunInput carries the length and the depth as text, so the numbers are written out here and go
// through the same parsing as a typed value.
RunInput makeInput(std::string nonterminals, std::string terminals, std::string start,
                   std::string empty, int length, int depth, std::vector<RuleRow> rules,
                   bool rightmost) {
  RunInput input;
  input.nonterminals = std::move(nonterminals);
  input.terminals = std::move(terminals);
  input.chainLength = std::to_string(length);
  input.startSymbol = std::move(start);
  input.emptySymbol = std::move(empty);
  input.depth = std::to_string(depth);
  input.rules = std::move(rules);
  input.rightmost = rightmost;
  return input;
}

// Whether `forms` derives the listed chain `chain` in the grammar's mode: from
// the start symbol, each step rewriting the leftmost (rightmost) nonterminal
// with an alternative of its row. Returns what is wrong.
std::string checkForms(const reference::Grammar& grammar, const std::string& chain,
                       const std::vector<std::string>& forms) {
  // The test for an empty list has to come first, since front() and back() may not be called on an
  // empty vector.
  if (forms.empty() || decodeUtf8(forms.front()) != grammar.startSymbol)
    return "does not start with the start symbol";
  if (forms.back() != chain) return "ends in " + quoted(forms.back());
  // Each turn checks one step, from form i to form i + 1. Writing the bound as i + 1 < size avoids
  // subtracting from an unsigned size, and a single form has no steps to check.
  for (std::size_t i = 0; i + 1 < forms.size(); ++i) {
    // Decoded so that one position is one symbol: "аЖ" is two symbols but four bytes.
    const std::u32string form = decodeUtf8(forms[i]);
    // The empty chain is shown as the empty symbol.
    const bool last = i + 2 == forms.size();
    const std::u32string next = last && chain == grammar.emptySymbol && !chain.empty()
                                    ? std::u32string()
                                    : decodeUtf8(forms[i + 1]);
    // The last form may also be meant literally. With the empty symbol "ab" and the rules S=aB and
    // B=b, the step from "aB" really produces "ab", while S=ab erases S and produces nothing. Both
    // readings of the shown text are accepted.
    const std::u32string full = decodeUtf8(forms[i + 1]);
    // p equal to form.size() means that no nonterminal has been found yet; the loop below ends as
    // soon as p becomes a real position.
    std::size_t p = form.size(), row = 0;
    for (std::size_t step = 0; step < form.size() && p == form.size(); ++step) {
      // In rightmost mode the scan runs backwards: for a form of three symbols the steps 0, 1, 2
      // look at positions 2, 1, 0.
      const std::size_t at = grammar.rightmost ? form.size() - 1 - step : step;
      // find gives the first place in the alphabet, so a nonterminal written twice uses the row of
      // its first occurrence.
      row = grammar.nonterminals.find(form[at]);
      if (row != std::u32string::npos) p = at;
    }
    // A form without nonterminals is finished, so another form after it can't come from a rule.
    if (p == form.size()) return "a step from the finished form " + quoted(forms[i]);
    const Chains none;
    bool legal = false;
    // A nonterminal whose index lies beyond the stored rows has no alternatives, which makes the
    // step illegal rather than reading past the end.
    for (const std::string& alternative : row < grammar.rows.size() ? grammar.rows[row] : none) {
      // An alternative equal to the empty symbol contributes nothing: A=# turns "aAb" into "ab".
      const std::u32string rhs =
          alternative == grammar.emptySymbol ? std::u32string() : decodeUtf8(alternative);
      const std::u32string rewritten = form.substr(0, p) + rhs + form.substr(p + 1);
      legal = legal || rewritten == next || rewritten == full;
    }
    if (!legal) return "no rule turns " + quoted(forms[i]) + " into " + quoted(forms[i + 1]);
  }
  return "";
}

// Derivations of every listed chain, or when there are more than `most` of
// the first, the middle and the last: each must be legal and as short as the
// shallowest listing.
std::string checkDerivations(const GrammarState& state, const reference::Grammar& grammar,
                             const reference::Result& want, std::size_t most,
                             const RunControl& control) {
  std::ostringstream out;
  const std::size_t n = want.chains.size();
  std::vector<std::size_t> picks;
  if (most >= n) {
    for (std::size_t i = 0; i < n; ++i) picks.push_back(i);
  } else {
    // Here n is greater than `most`, so n - 1 can't wrap. The callers pass either the number of
    // chains, which takes the other branch, or 3, for which the resize changes nothing: ten chains
    // give the indexes 0, 5 and 9.
    picks = {0, n / 2, n - 1};
    picks.resize(most);
  }
  for (const std::size_t i : picks) {
    const std::string& chain = want.chains[i];
    // `state` must already hold the grammar; compareRun passes the one that runGeneration filled.
    const Derivation derivation = deriveChain(state, chain, control);
    if (derivation.status != RunStatus::kOk || !derivation.found) {
      out << "no derivation of " << quoted(chain) << " (status "
          << static_cast<int>(derivation.status) << ")\n";
      // Without a derivation there are no forms to check, so the next chain is tried and the
      // report still covers the others.
      continue;
    }
    const std::string wrong = checkForms(grammar, chain, derivation.forms);
    if (!wrong.empty()) out << "derivation of " << quoted(chain) << ": " << wrong << "\n";
    // n forms are joined by n - 1 steps. The size is made signed before the subtraction, so an
    // empty list gives -1 instead of a huge number.
    const auto steps = static_cast<std::int64_t>(derivation.forms.size()) - 1;
    // fewestSteps runs parallel to chains, so the same index i serves both.
    if (steps != want.fewestSteps[i])
      out << "derivation of " << quoted(chain) << " takes " << steps << " steps, the fewest is "
          << want.fewestSteps[i] << "\n";
  }
  // No terminal alphabet and no empty symbol in these tests contains "z", so a derivation of it
  // can't be right for any grammar used here.
  if (deriveChain(state, "z", control).found) out << "a derivation of \"z\", which is no chain\n";
  return out.str();
}

// Runs the product on `input` and compares it with the reference result `want`
// (or the reference's message). Returns what differs; empty when they agree.
std::string compareRun(const RunInput& input,
                       const std::variant<std::string, reference::Grammar>& read,
                       const reference::Result* want, std::size_t derivations,
                       const RunControl& control);

// Grammars the listing by lengths took in `compareWithProduct`.
std::uint64_t levelsTaken = 0;

std::string compareWithProduct(const RunInput& input,
                               const std::variant<std::string, reference::Grammar>& read,
                               const reference::Result* want, std::size_t derivations) {
  std::ostringstream out;
  GrammarState state;
  const std::optional<std::string> message = readGrammar(input, state);
  if (const auto* refMessage = std::get_if<std::string>(&read)) {
    if (message != *refMessage)
      out << "readGrammar says " << quoted(message.value_or("(valid)")) << ", reference says "
          << quoted(*refMessage) << "\n";
  } else if (message) {
    out << "readGrammar says " << quoted(*message) << ", reference says the grammar is valid\n";
  } else {
    // The rule table the product filled, read back the way the search reads it.
    const auto& refRows = std::get<reference::Grammar>(read).rows;
    const auto rows = reference::fromState(state).rows;
    for (std::size_t k = 0; k < std::max(rows.size(), refRows.size()); ++k) {
      const Chains none;
      const Chains& got = k < rows.size() ? rows[k] : none;
      const Chains& expected = k < refRows.size() ? refRows[k] : none;
      if (got != expected)
        out << "rule row " << k + 1 << ": " << list(got) << ", reference " << list(expected)
            << "\n";
    }
    if (state.MaxChainLength != std::get<reference::Grammar>(read).maxChainLength ||
        state.MaxDepth != std::get<reference::Grammar>(read).maxDepth ||
        state.RightmostMode != input.rightmost)
      out << "readGrammar stored length " << state.MaxChainLength << ", depth " << state.MaxDepth
          << ", rightmost " << state.RightmostMode << "\n";
  }

  // Short chains are kept packed unless told otherwise: check both ways,
  // and the listing by lengths wherever it takes the grammar.
  for (const bool compact : {true, false}) {
    RunControl control;
    control.compactPieces = compact;
    const std::string diff = compareRun(input, read, want, derivations, control);
    if (!diff.empty()) out << (compact ? "packed pieces: " : "general pieces: ") << diff;
  }
  RunControl levels;
  levels.listing = RunControl::Listing::kLevels;
  if (!message && detail::levelsApply(detail::buildGrammar(state), state, levels)) {
    ++levelsTaken;
    const std::string diff = compareRun(input, read, want, derivations, levels);
    if (!diff.empty()) out << "by lengths: " << diff;
  }
  return out.str();
}

std::string compareRun(const RunInput& input,
                       const std::variant<std::string, reference::Grammar>& read,
                       const reference::Result* want, std::size_t derivations,
                       const RunControl& control) {
  std::ostringstream out;
  GrammarState runState;
  RunResult result = runGeneration(input, runState, control);
  if (const auto* refMessage = std::get_if<std::string>(&read)) {
    if (result.status != RunStatus::kInvalidGrammar || result.message != *refMessage)
      out << "run: status " << static_cast<int>(result.status) << " message "
          << quoted(result.message) << ", reference " << quoted(*refMessage) << "\n";
    return out.str();
  }
  if (result.status != RunStatus::kOk) {
    out << "run: status " << static_cast<int>(result.status) << " message "
        << quoted(result.message) << "\n";
    return out.str();
  }
  const Chains got = result.chains.toVector();
  if (got != want->chains) {
    out << "engine lists " << got.size() << " " << list(got) << "\nreference lists "
        << want->chains.size() << " " << list(want->chains) << "\n  missing "
        << list(minus(want->chains, got)) << "\n  extra " << list(minus(got, want->chains)) << "\n";
  }
  std::string joined, expectedJoined;
  for (std::size_t i = 0; i < result.chains.size(); ++i) result.chains.appendTo(i, joined);
  for (const std::string& chain : got) expectedJoined += chain;
  if (joined != expectedJoined) out << "appendTo gives " << quoted(joined) << "\n";
  const auto size = static_cast<std::uint64_t>(want->chains.size());
  if (result.chainCount != size)
    out << "count " << result.chainCount << ", reference " << size << "\n";
  const RunResult counted = chaingen::countChains(runState, control);
  if (counted.status != RunStatus::kOk || counted.chainCount != size || !counted.chains.empty())
    out << "countChains: status " << static_cast<int>(counted.status) << " count "
        << counted.chainCount << " with " << counted.chains.size() << " listed, reference " << size
        << "\n";
  std::vector<std::uint64_t> byLength = countChainsByLength(runState, control).chainsByLength;
  while (!byLength.empty() && byLength.back() == 0) byLength.pop_back();
  if (byLength != chainsPerListedLength(result.chains)) out << "countChainsByLength differs\n";
  if (got == want->chains && derivations > 0)
    out << checkDerivations(runState, std::get<reference::Grammar>(read), *want, derivations,
                            control);
  return out.str();
}

// ---------------------------------------------------------------------------
// Grammars with known answers, each in both modes.

struct KnownCase {
  const char* name;
  RunInput input;  // the mode is set per run
  // Written in ascending byte order, since the comparison is exact: "#" comes before "aabb", and
  // "aabb" before "ab".
  Chains chains;
  std::uint64_t listed;  // listings of the literal search before duplicate removal
};

// The hand-written answers test the reference search first, and the product is then compared with
// the reference. Agreement between two equally wrong searches would therefore still fail here.
TEST(Differential, KnownGrammars) {
  // These rules make any number of b followed by at least two a. Up to length 5 that is 4 chains
  // without b, 3 with one, 2 with two and 1 with three, 10 in total, each with a single
  // derivation.
  const std::vector<RuleRow> sample = {{"S", "aA"}, {"S", "bS"}, {"A", "aA"}, {"A", "a"}};
  const Chains sampleChains = {"aa",   "aaa",   "aaaa", "aaaaa", "baa",
                               "baaa", "baaaa", "bbaa", "bbaaa", "bbbaa"};
  // A chain of n symbols takes n - 1 uses of S=SS and n of S=a, so 2n - 1 steps. "aaa" needs 5
  // steps and has two trees: depth 4 lists only "a" and "aa", and depth 5 adds "aaa" twice, which
  // makes 4 listings for 3 chains.
  const std::vector<RuleRow> ambiguous = {{"S", "SS"}, {"S", "a"}};
  // Several limits sit right at an edge. "aa" in the sample takes two steps, so depth 1 gives
  // nothing. With S=aSb the next chain, "aaabbb", has six symbols and is over the length of 5. "AB
  // in order" needs all three steps it is allowed.
  const std::vector<KnownCase> cases = {
      {"sample grammar", makeInput("SA", "ab", "S", "#", 5, 10, sample, false), sampleChains, 10},
      {"sample, depth 1", makeInput("SA", "ab", "S", "#", 5, 1, sample, false), {}, 0},
      {"sample, depth 2", makeInput("SA", "ab", "S", "#", 5, 2, sample, false), {"aa"}, 1},
      {"sample, length 2", makeInput("SA", "ab", "S", "#", 2, 10, sample, false), {"aa"}, 1},
      {"aSb with erasing",
       makeInput("S", "ab", "S", "#", 5, 10, {{"S", "aSb"}, {"S", "#"}}, false),
       {"#", "aabb", "ab"},
       3},
      {"ambiguous, depth 4", makeInput("S", "a", "S", "#", 3, 4, ambiguous, false), {"a", "aa"}, 2},
      {"ambiguous, depth 5",
       makeInput("S", "a", "S", "#", 3, 5, ambiguous, false),
       {"a", "aa", "aaa"},
       4},
      {"two derivations of a",
       makeInput("SAB", "a", "S", "#", 5, 10, {{"S", "A"}, {"S", "B"}, {"A", "a"}, {"B", "a"}},
                 false),
       {"a"},
       2},
      {"erasing start only", makeInput("S", "a", "S", "#", 5, 10, {{"S", "#"}}, false), {"#"}, 1},
      {"start without rules", makeInput("SA", "a", "S", "#", 5, 10, {{"A", "a"}}, false), {}, 0},
      {"AB in order",
       makeInput("SAB", "ab", "S", "#", 5, 3, {{"S", "AB"}, {"A", "a"}, {"B", "b"}}, false),
       {"ab"},
       1},
      {"non-ASCII symbols",
       makeInput("SЖ", "ая", "S", "ε", 3, 6, {{"S", "аЖ"}, {"Ж", "я"}, {"Ж", "ε"}, {"S", "ε"}},
                 false),
       {"ε", "а", "ая"},  // by UTF-8 bytes: CE B5 sorts before D0 B0
       3},
      {"empty symbol equal to a chain",
       makeInput("SB", "ab", "S", "ab", 3, 3, {{"S", "ab"}, {"S", "aB"}, {"B", "b"}}, false),
       {"ab"},
       2},
      {"twelfth nonterminal",
       makeInput("SABCDEFGHIJK", "a", "S", "#", 3, 5, {{"S", "K"}, {"K", "aK"}, {"K", "a"}}, false),
       {"a", "aa", "aaa"},
       3},
  };
  for (const KnownCase& known : cases) {
    for (const bool rightmost : {false, true}) {
      RunInput input = known.input;
      // The mode is set on a copy, and both modes are held to the same chains and the same number
      // of listings: they rewrite in a different order but build the same trees.
      input.rightmost = rightmost;
      SCOPED_TRACE(std::string(known.name) + ": " + describe(input));
      const auto read = reference::readInput(input);
      ASSERT_TRUE(std::holds_alternative<reference::Grammar>(read));
      const reference::Result want = reference::generate(std::get<reference::Grammar>(read));
      // A search that was cut short would leave a partial list, which can't serve as the answer.
      ASSERT_TRUE(want.complete);
      EXPECT_EQ(want.chains, known.chains);
      EXPECT_EQ(want.listed, known.listed);
      // Passing the number of chains asks for a derivation check of every one of them.
      EXPECT_EQ(compareWithProduct(input, read, &want, want.chains.size()), "");
    }
  }
}

// Grammars whose rules have at most one nonterminal each, at the edge of
// what lets the engine store a nonterminal's pieces without looking them up:
// rules that tell their chains apart by a prefix, a suffix or the length, and
// rules that look alike but can make the same chain. The limits let the
// longest pieces end the search by their length, by their steps, or both
// (such pieces are listed without being combined any further).
TEST(Differential, RulesWithOneNonterminalAgree) {
  struct Case {
    const char* name;
    const char* nonterminals;
    std::vector<RuleRow> rules;
  };
  // Examples of rules that look apart but meet: with S=aS, S=a and S=aa, the chain "aa" comes from
  // the first two rules and from the third alone. With S=aS, S=ab and S=b, the chain "ab" is made
  // both in one step and in two.
  const std::vector<Case> cases = {
      {"apart by prefix and length", "S", {{"S", "aS"}, {"S", "bS"}, {"S", "a"}, {"S", "b"}}},
      {"apart by suffix", "S", {{"S", "Sa"}, {"S", "Sb"}, {"S", "a"}}},
      {"same prefix, lengths overlap", "S", {{"S", "aS"}, {"S", "a"}, {"S", "aa"}}},
      {"terminals equal to a step", "S", {{"S", "aS"}, {"S", "ab"}, {"S", "b"}}},
      {"erasing in the middle", "SA", {{"S", "aAb"}, {"S", "ab"}, {"A", "aA"}, {"A", "#"}}},
      {"two unit rules", "SAB", {{"S", "A"}, {"S", "B"}, {"A", "aA"}, {"A", "a"}, {"B", "a"}}},
      {"a cycle of unit rules", "SA", {{"S", "A"}, {"S", "a"}, {"A", "S"}, {"A", "b"}}},
      {"prefix against suffix", "S", {{"S", "aS"}, {"S", "Sa"}, {"S", "b"}}},
      {"erasing start", "SA", {{"S", "aA"}, {"S", "#"}, {"A", "bA"}, {"A", "b"}}},
      {"two steps a symbol", "SA", {{"S", "aA"}, {"S", "b"}, {"A", "bS"}, {"A", "a"}}},
      {"the start inside another", "SA", {{"S", "aA"}, {"S", "b"}, {"A", "Sb"}, {"A", "a"}}},
      // Rules of terminals and a last nonterminal, apart by their terminals
      // in front or not: the chains come sorted by construction only when
      // no rule's terminals begin the next one's.
      {"a finite automaton",
       "SA",
       {{"S", "aA"}, {"S", "bS"}, {"S", "#"}, {"A", "aS"}, {"A", "bA"}}},
      {"terminals that begin another rule's", "S", {{"S", "aS"}, {"S", "abS"}, {"S", "b"}}},
      {"a rule's terminals alone, erasing after them",
       "SA",
       {{"S", "aA"}, {"S", "a"}, {"A", "bA"}, {"A", "#"}}},
      {"a rule's terminals alone, no erasing after them",
       "SA",
       {{"S", "aA"}, {"S", "a"}, {"A", "bA"}, {"A", "b"}}},
      {"a unit rule alone", "SA", {{"S", "A"}, {"A", "aA"}, {"A", "b"}, {"A", "bb"}}},
      {"two nonterminals in a row", "SAB", {{"S", "aAB"}, {"A", "aA"}, {"A", "b"}, {"B", "b"}}},
  };
  // Pairs of length and depth. In the first grammar a chain of n symbols takes n steps, so {6, 8}
  // and {4, 9} stop it by length, {8, 5} by steps, and {6, 6} by both at once.
  const std::pair<int, int> limits[] = {{6, 8}, {6, 6}, {8, 5}, {4, 9}};
  for (const Case& known : cases) {
    for (const auto& [length, depth] : limits) {
      for (const bool rightmost : {false, true}) {
        RunInput input =
            makeInput(known.nonterminals, "ab", "S", "#", length, depth, known.rules, rightmost);
        SCOPED_TRACE(std::string(known.name) + ": " + describe(input));
        const auto read = reference::readInput(input);
        ASSERT_TRUE(std::holds_alternative<reference::Grammar>(read));
        const reference::Result want = reference::generate(std::get<reference::Grammar>(read));
        ASSERT_TRUE(want.complete);
        EXPECT_EQ(compareWithProduct(input, read, &want, want.chains.size()), "");
      }
    }
  }
}

// ---------------------------------------------------------------------------
// Seeded random grammars.

class GrammarMaker {
 public:
  // Right-hand sides of up to `longest` symbols; with `unitCycles`, unit
  // rules that go round through two or three nonterminals in every grammar.
  explicit GrammarMaker(std::uint64_t seed, int longest = 3, bool unitCycles = false)
      : random_(seed), longest_(longest), unitCycles_(unitCycles) {}

  RunInput make() {
    RunInput input;
    const bool longAlphabet = chance(0.15);
    std::vector<std::string> nonterminals =
        pick(kNonterminalPool, longAlphabet ? between(11, 13) : between(1, 4));
    if (chance(0.15)) {  // a nonterminal written twice
      const std::string again = nonterminals[index(nonterminals.size())];
      nonterminals.insert(nonterminals.begin() + static_cast<long>(index(nonterminals.size() + 1)),
                          again);
    }
    std::vector<std::string> terminals = pick(kTerminalPool, between(1, 3));
    if (chance(0.15)) terminals.push_back(oneOf(nonterminals));  // in both alphabets
    if (chance(0.02)) terminals.clear();
    input.nonterminals = join(nonterminals);
    input.terminals = join(terminals);

    const double e = unit();
    // Two symbols only come from the command line; such an empty symbol is
    // never a single character of a rule, but a whole alternative can equal it.
    input.emptySymbol =
        e < 0.05   ? oneOf(terminals.empty() ? kTerminalPool : terminals) + oneOf(nonterminals)
        : e < 0.25 ? ""
        : e < 0.65 ? "#"
        : e < 0.75 ? "ε"
        : e < 0.88 ? oneOf(terminals.empty() ? kTerminalPool : terminals)
                   : oneOf(nonterminals);

    const double s = unit();
    input.startSymbol = s < 0.6    ? nonterminals.front()
                        : s < 0.94 ? oneOf(nonterminals)
                        : s < 0.96 ? nonterminals.front() + oneOf(nonterminals)
                        : s < 0.98 ? std::string("z")
                                   : std::string();

    input.chainLength = chance(0.04) ? oneOf(kOddIntegers) : std::to_string(between(1, 5));
    input.depth = chance(0.03) ? oneOf(kOddIntegers) : std::to_string(between(1, 9));
    input.rightmost = false;

    const int rows = chance(0.04) ? between(21, 22) : between(1, 9);
    if (longAlphabet && chance(0.6)) {  // make a late row reachable
      const std::string& late = nonterminals[static_cast<std::size_t>(
          between(10, static_cast<int>(nonterminals.size()) - 1))];
      input.rules.push_back({input.startSymbol, late});
      input.rules.push_back({late, oneOf(terminals.empty() ? kTerminalPool : terminals) + late});
      if (chance(0.5))
        input.rules.push_back({late, oneOf(terminals.empty() ? kTerminalPool : terminals)});
    }
    while (static_cast<int>(input.rules.size()) < rows) {
      input.rules.push_back(
          {left(nonterminals), right(nonterminals, terminals, input.emptySymbol)});
    }
    if (unitCycles_ && nonterminals.size() >= 2) addUnitCycle(nonterminals, input);
    return input;
  }

 private:
  // The last two entries take two bytes each in UTF-8, so code that mixes up bytes and symbols
  // would show a difference.
  static inline const std::vector<std::string> kNonterminalPool = {
      "S", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "Б", "Ж"};
  static inline const std::vector<std::string> kTerminalPool = {"a", "b", "c", "ε", "ж"};
  static inline const std::vector<std::string> kOddIntegers = {"0", "", "-1", " 3", "x", "$2"};

  // About 91% of left sides are one nonterminal and 5.8% two neighbours from the alphabet. The
  // rest are two random nonterminals, an unknown symbol or nothing. With a single nonterminal
  // there are no neighbours, so that share falls back to the plain case.
  std::string left(const std::vector<std::string>& nonterminals) {
    const double l = unit();
    if (l < 0.912 || (l < 0.97 && nonterminals.size() < 2)) return oneOf(nonterminals);
    if (l < 0.97) {  // a piece of the alphabet
      // Drawn from size - 1 places, so at + 1 is still inside the list.
      const std::size_t at = index(nonterminals.size() - 1);
      return nonterminals[at] + nonterminals[at + 1];
    }
    if (l < 0.974) return oneOf(nonterminals) + oneOf(nonterminals);
    if (l < 0.978) return "z";
    return "";
  }

  // A right-hand side: the empty symbol alone, or symbols of the grammar other
  // than the empty symbol, now and then with a fault.
  std::string right(const std::vector<std::string>& nonterminals,
                    const std::vector<std::string>& terminals, const std::string& empty) {
    const double r = unit();
    // When the empty symbol is itself an empty text, this test fails and the draw falls to the
    // next line, so such grammars get an empty right side in 21% of the draws instead of 3%.
    if (r < 0.18 && !empty.empty()) return empty;
    if (r < 0.21) return "";
    std::string text;
    // `r` is at least 0.21 here unless one of the returns above was passed over, so the values up
    // to 0.45 ask for a single symbol and the others for 1 to longest_.
    const int length = r < 0.45 ? 1 : between(1, longest_);
    for (int i = 0; i < length; ++i) {
      const auto& from = chance(0.55) ? terminals : nonterminals;
      const std::string& symbol = from.empty() ? oneOf(nonterminals) : oneOf(from);
      // The empty symbol may stand alone as an alternative but is left out of longer texts, so the
      // result can be shorter than `length`.
      if (symbol != empty || length == 1) text += symbol;
    }
    // Reached when every drawn symbol was the empty symbol and was left out.
    if (text.empty()) text = nonterminals.front();
    // Two rare faults, drawn separately: a symbol outside both alphabets, and the empty symbol put
    // behind other symbols.
    if (chance(0.004)) text += "z";
    if (chance(0.006) && !empty.empty()) text += empty;
    return text;
  }

  // A -> B, B -> A (or through three), each step now and then beside a
  // nonterminal that derives the empty chain (A -> BC, C -> #).
  void addUnitCycle(const std::vector<std::string>& nonterminals, RunInput& input) {
    std::vector<std::string> circle =
        pick(nonterminals, std::min(between(2, 3), static_cast<int>(nonterminals.size())));
    if (chance(0.6)) circle.front() = input.startSymbol;
    const bool erasing = input.emptySymbol == "#" || input.emptySymbol == "ε";
    const std::string& erasable = oneOf(nonterminals);
    if (erasing) input.rules.push_back({erasable, input.emptySymbol});
    for (std::size_t i = 0; i < circle.size(); ++i) {
      const std::string& to = circle[(i + 1) % circle.size()];
      const double shape = unit();
      input.rules.push_back({circle[i], !erasing || shape < 0.5 ? to
                                        : shape < 0.75          ? to + erasable
                                                                : erasable + to});
    }
  }

  // The pool is taken by value, so shuffling and cutting don't touch the shared list. `count` may
  // not exceed its size, or the resize would add empty strings; the largest requests are 13 of 15
  // nonterminals and 3 of 5 terminals.
  std::vector<std::string> pick(std::vector<std::string> pool, int count) {
    std::shuffle(pool.begin(), pool.end(), random_);
    pool.resize(static_cast<std::size_t>(count));
    return pool;
  }
  static std::string join(const std::vector<std::string>& parts) {
    std::string out;
    for (const std::string& part : parts) out += part;
    return out;
  }
  // Returns a reference into `from`, which must not be empty and has to outlive the use of the
  // result.
  const std::string& oneOf(const std::vector<std::string>& from) {
    return from[index(from.size())];
  }
  // `size` must be at least 1: for 0 the upper bound would wrap around to the largest value.
  std::size_t index(std::size_t size) {
    return std::uniform_int_distribution<std::size_t>(0, size - 1)(random_);
  }
  int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
  double unit() { return std::uniform_real_distribution<double>(0, 1)(random_); }
  // unit() lies in [0, 1), so p is the share of true answers. Each call uses up a draw whatever
  // the answer is.
  bool chance(double p) { return unit() < p; }

  std::mt19937_64 random_;
  int longest_;
  bool unitCycles_;
};

// An unset or empty variable gives the fallback. Base 0 accepts decimal, hexadecimal with 0x and
// octal with a leading 0; a text that isn't a number becomes 0.
std::uint64_t envOr(const char* name, std::uint64_t fallback) {
  const char* text = std::getenv(name);
  return text && *text ? std::strtoull(text, nullptr, 0) : fallback;
}

// Compares `cases` random grammars from `maker`; `seed` is only reported.
void compareRandomGrammars(GrammarMaker& maker, std::uint64_t seed, std::uint64_t cases) {
  constexpr std::uint64_t kBudget = 5000;  // calls of the literal search per run
  int failures = 0;
  std::uint64_t invalid = 0, withChains = 0, withDuplicates = 0, shallower = 0;
  const std::uint64_t levelsBefore = levelsTaken;
  for (std::uint64_t n = 0; n < cases && failures < 5; ++n) {
    RunInput input = maker.make();
    auto read = reference::readInput(input);
    if (std::holds_alternative<std::string>(read)) {
      ++invalid;
      const std::string diff = compareWithProduct(input, read, nullptr, 0);
      if (!diff.empty()) {
        ++failures;
        ADD_FAILURE() << "case " << n << " (seed " << seed << "): " << describe(input) << "\n"
                      << diff;
      }
      continue;
    }
    // Lower the depth until the literal search fits its budget in both modes.
    auto& grammar = std::get<reference::Grammar>(read);
    const std::int32_t chosenDepth = grammar.maxDepth;
    reference::Result left, right;
    for (;;) {
      grammar.rightmost = false;
      left = reference::generate(grammar, kBudget);
      grammar.rightmost = true;
      right = reference::generate(grammar, kBudget);
      if ((left.complete && right.complete) || grammar.maxDepth == 1) break;
      --grammar.maxDepth;
    }
    if (!left.complete || !right.complete) continue;  // even depth 1 too costly: cannot happen
    if (grammar.maxDepth != chosenDepth) {
      input.depth = std::to_string(grammar.maxDepth);
      ++shallower;
    }
    // Both modes count one listing per parse tree.
    EXPECT_EQ(left.chains, right.chains) << describe(input);
    EXPECT_EQ(left.listed, right.listed) << describe(input);
    withChains += left.chains.empty() ? 0 : 1;
    withDuplicates += left.listed > left.chains.size() ? 1 : 0;
    for (const bool rightmost : {false, true}) {
      input.rightmost = rightmost;
      grammar.rightmost = rightmost;
      const std::string diff = compareWithProduct(input, read, rightmost ? &right : &left, 3);
      if (!diff.empty()) {
        ++failures;
        ADD_FAILURE() << "case " << n << " (seed " << seed << "): " << describe(input) << "\n"
                      << diff;
      }
    }
  }
  // The maker must keep producing grammars worth comparing.
  EXPECT_GT(withChains, cases / 3)
      << "invalid " << invalid << ", with duplicates " << withDuplicates;
  EXPECT_GT(withDuplicates, cases / 50);
  EXPECT_GT(invalid, cases / 50);
  // Both modes of a third of the grammars at least go by lengths too.
  EXPECT_GT(levelsTaken - levelsBefore, 2 * cases / 3);
  std::cout << "random grammars: " << cases << ", invalid " << invalid << ", with chains "
            << withChains << ", with duplicate listings " << withDuplicates
            << ", depth lowered to fit the budget " << shallower << ", by lengths "
            << levelsTaken - levelsBefore << "\n";
}

// The fallback seed is fixed, so a run without the variables repeats the same grammars. The case
// number and the seed in a failure message identify the grammar again.
TEST(Differential, RandomGrammars) {
  // CHAINGEN_DIFF_SEED and CHAINGEN_DIFF_CASES widen the search locally.
  const std::uint64_t seed = envOr("CHAINGEN_DIFF_SEED", 20240611);
  GrammarMaker maker(seed);
  compareRandomGrammars(maker, seed, envOr("CHAINGEN_DIFF_CASES", 4000));
}

// Right sides of up to eight symbols: rules the engine takes apart into
// partial items, one nonterminal at a time.
TEST(Differential, RandomGrammarsWithLongRightSides) {
  const std::uint64_t seed = envOr("CHAINGEN_DIFF_SEED", 20261221);
  // The second argument raises the longest right side from 3 symbols to 8.
  GrammarMaker maker(seed, 8);
  compareRandomGrammars(maker, seed, envOr("CHAINGEN_DIFF_CASES", 1500));
}

// Unit rules that go round in a circle, which the listing by lengths
// unfolds into shortest paths.
TEST(Differential, RandomGrammarsWithUnitCycles) {
  const std::uint64_t seed = envOr("CHAINGEN_DIFF_SEED", 20261231);
  GrammarMaker maker(seed, 4, true);
  compareRandomGrammars(maker, seed, envOr("CHAINGEN_DIFF_CASES", 1500));
}

// Ambiguity within the limits against the literal search, which lists a chain
// once per leftmost derivation: on random grammars (repeated alternatives
// removed, as they make the same tree twice), the chains listed twice or
// more, with the depths of their first two listings.
TEST(Differential, AmbiguousChainsAreThoseListedTwice) {
  const std::uint64_t seed = envOr("CHAINGEN_DIFF_SEED", 20261222);
  GrammarMaker maker(seed, 5);
  constexpr std::uint64_t kBudget = 5000;
  std::uint64_t compared = 0, ambiguous = 0, counted = 0;
  for (std::uint64_t n = 0; n < envOr("CHAINGEN_DIFF_CASES", 2000); ++n) {
    RunInput input = maker.make();
    auto read = reference::readInput(input);
    if (!std::holds_alternative<reference::Grammar>(read)) continue;
    auto& grammar = std::get<reference::Grammar>(read);
    // Only the reference grammar is changed. `input` keeps its repeated rules, so the product has
    // to ignore the repetition by itself.
    for (auto& row : grammar.rows) {
      std::vector<std::string> distinct;
      for (const std::string& alternative : row) {
        if (std::find(distinct.begin(), distinct.end(), alternative) == distinct.end())
          distinct.push_back(alternative);
      }
      row = distinct;
    }
    // The empty chain is listed as the empty symbol; skip grammars where that
    // text could also be a chain of terminals.
    const std::u32string empty = decodeUtf8(grammar.emptySymbol);
    const std::u32string terminals = decodeUtf8(input.terminals);
    // Skips a grammar whose empty symbol consists only of terminals that aren't nonterminals too.
    // With "a" as both the empty symbol and a terminal, a listed "a" could mean either chain, and
    // their derivations would be added up.
    if (!empty.empty() && std::all_of(empty.begin(), empty.end(), [&](char32_t c) {
          return terminals.find(c) != std::u32string::npos &&
                 grammar.nonterminals.find(c) == std::u32string::npos;
        }))
      continue;
    reference::Result want;
    for (;;) {
      want = reference::generate(grammar, kBudget);
      if (want.complete || grammar.maxDepth == 1) break;
      --grammar.maxDepth;
    }
    if (!want.complete) continue;
    // Carries the lowered depth over to the product, so both sides search the same limits.
    input.depth = std::to_string(grammar.maxDepth);
    struct Expected {
      std::size_t symbols;
      std::u32string points;
      AmbiguousChain chain;
    };
    std::vector<Expected> expected;
    for (std::size_t i = 0; i < want.chains.size(); ++i) {
      // One derivation is not ambiguous, and secondFewestSteps is needed only for the chains that
      // have another.
      if (want.derivations[i] < 2) continue;
      // The empty chain counts as zero symbols, so it sorts in front of the others even though its
      // shown text may have a length.
      const bool emptyChain = want.chains[i] == grammar.emptySymbol;
      const std::u32string points = emptyChain ? std::u32string() : decodeUtf8(want.chains[i]);
      expected.push_back({points.size(), points,
                          AmbiguousChain{want.chains[i], want.fewestSteps[i],
                                         want.secondFewestSteps[i], want.derivations[i]}});
    }
    // Shorter chains first, then by code point, so "b" comes before "aa". The results are compared
    // index by index, which makes this order part of the check.
    std::sort(expected.begin(), expected.end(), [](const Expected& a, const Expected& b) {
      return a.symbols != b.symbols ? a.symbols < b.symbols : a.points < b.points;
    });
    ++compared;
    ambiguous += expected.empty() ? 0 : 1;
    for (const bool compact : {true, false}) {
      GrammarState state;
      ASSERT_EQ(readGrammar(input, state), std::nullopt) << describe(input);
      RunControl control;
      control.compactPieces = compact;
      // SIZE_MAX sets no practical limit, so the total and the length of the list must both equal
      // the reference's number.
      const Ambiguity got = findAmbiguousChains(state, SIZE_MAX, control, true);
      ASSERT_EQ(got.status, RunStatus::kOk);
      std::ostringstream diff;
      if (got.total != expected.size() || got.chains.size() != expected.size())
        diff << "total " << got.total << ", reference " << expected.size() << "\n";
      // Compares only the indexes both lists have; a difference in length has already been noted
      // above.
      for (std::size_t i = 0; i < std::min(got.chains.size(), expected.size()); ++i) {
        const AmbiguousChain& a = got.chains[i];
        const AmbiguousChain& b = expected[i].chain;
        // A tree count, when given, is the number of listings.
        if (a.chain != b.chain || a.steps != b.steps || a.secondSteps != b.secondSteps ||
            (a.trees && a.trees != b.trees))
          diff << i << ": " << quoted(a.chain) << " " << a.steps << "/" << a.secondSteps << " "
               << (a.trees ? std::to_string(*a.trees) : "-") << " trees, reference "
               << quoted(b.chain) << " " << b.steps << "/" << b.secondSteps << " " << *b.trees
               << "\n";
        // Counted in the packed and in the general pass, so one chain can add two.
        counted += a.trees ? 1 : 0;
      }
      ASSERT_EQ(diff.str(), "") << "case " << n << " (seed " << seed << ", "
                                << (compact ? "packed" : "general") << "): " << describe(input);
    }
    // The first K are the K shortest.
    GrammarState state;
    ASSERT_EQ(readGrammar(input, state), std::nullopt);
    // With a limit of 1 the result must be the first chain of the sorted reference list, not just
    // any ambiguous one.
    const Ambiguity first = findAmbiguousChains(state, 1);
    ASSERT_EQ(first.chains.size(), std::min<std::size_t>(1, expected.size()));
    if (!expected.empty()) {
      EXPECT_EQ(first.chains[0].chain, expected[0].chain.chain);
    }
  }
  EXPECT_GT(ambiguous, compared / 20) << "compared " << compared;
  // `counted` adds up chains over both passes and `ambiguous` adds up grammars, so this asks for
  // more than one tree count per ambiguous grammar on average.
  EXPECT_GT(counted, ambiguous) << "tree counts given";
  std::cout << "ambiguity: " << compared << " grammars compared, " << ambiguous
            << " with ambiguous chains, " << counted << " tree counts\n";
}

// The shapes whose cost once grew with the ways of spreading a chain over a
// long right side, at sizes the literal search can do.
TEST(Differential, LongRightSides) {
  const std::string a8(8, 'A');
  // The depths are chosen against the long sides. Eight A take 1 + 8 = 9 steps, just what the
  // first grammar allows, and "a" then has eight trees, one for each A that isn't erased. S=SSSS
  // with four endings takes 5 steps, and a second use would need 9, over the limit of 7.
  const std::vector<RunInput> inputs = {
      makeInput("SA", "a", "S", "#", 5, 9, {{"S", a8}, {"A", "a"}, {"A", "#"}}, false),
      makeInput("S", "a", "S", "#", 3, 7, {{"S", "SSSS"}, {"S", "a"}, {"S", "#"}}, false),
      makeInput("SA", "ab", "S", "#", 3, 7, {{"S", "AAAAAA"}, {"A", "a"}, {"A", "b"}, {"A", "#"}},
                false),
      makeInput("SA", "a", "S", "#", 8, 17, {{"S", a8}, {"A", "a"}}, false),
      makeInput("SAB", "ab", "S", "#", 4, 12,
                {{"S", "aAbAB"}, {"S", "ABABA"}, {"A", "a"}, {"A", "#"}, {"B", "bB"}, {"B", "b"}},
                false),
  };
  for (RunInput input : inputs) {
    for (const bool rightmost : {false, true}) {
      input.rightmost = rightmost;
      SCOPED_TRACE(describe(input));
      const auto read = reference::readInput(input);
      ASSERT_TRUE(std::holds_alternative<reference::Grammar>(read));
      const reference::Result want = reference::generate(std::get<reference::Grammar>(read));
      ASSERT_TRUE(want.complete);
      // Two empty lists would agree without testing anything, so each grammar has to produce at
      // least one chain.
      ASSERT_FALSE(want.chains.empty());
      EXPECT_EQ(compareWithProduct(input, read, &want, want.chains.size()), "");
    }
  }
}

}  // namespace
}  // namespace chaingen
