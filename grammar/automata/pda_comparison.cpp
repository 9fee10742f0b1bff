// A grammar against a pushdown automaton up to a length (pda_comparison.h).
#include "grammar/automata/pda_comparison.h"

#include <algorithm>
#include <limits>

#include "grammar/analysis/sufficient_depth.h"
#include "grammar/automata/pda_chains.h"
#include "grammar/core/messages.h"
#include "grammar/core/text.h"

namespace chaingen {
namespace {

// The grammar's chains up to the length, as symbol sequences in code-point order.
std::vector<std::u32string> grammarChains(GrammarState state, const CompareOptions& options,
                                          ComparedGrammar& side, const RunControl& control,
                                          RunResult& run) {
  // Worked out even when the grammar keeps its own depth, because the coverage flag below needs
  // it.
  const std::optional<std::int32_t> enough = sufficientDepth(state, state.MaxChainLength);
  // When no sufficient depth is known, the largest 32-bit value stands in for it, and the coverage
  // flag stays false.
  if (options.unboundedDepth)
    state.MaxDepth = enough.value_or(std::numeric_limits<std::int32_t>::max());
  side.depth = state.MaxDepth;
  // True only for a known bound that the depth in use reaches: with 7 needed and 5 allowed, chains
  // within the length may be missing.
  side.depthCoversLength = enough && state.MaxDepth >= *enough;
  // The status is left for the caller to check through `run`; the chains gathered from a failed
  // run are not used there.
  run = generateChains(state, control);
  std::vector<std::u32string> chains;
  const std::optional<std::size_t> empty = run.chains.emptyChainIndex();
  for (std::size_t i = 0; i < run.chains.size(); ++i) {
    // The empty chain is recognised by its index, not by its text, and becomes a sequence of no
    // symbols, the form the automaton's list uses. When there is no empty chain the optional
    // matches no index.
    chains.push_back(i == empty ? std::u32string() : decodeUtf8(run.chains.at(i)));
  }
  // The set differences in compareWithPda need both lists in this same order.
  std::sort(chains.begin(), chains.end());
  return chains;
}

// The shortest `keep` of `chains`, shortest first, then by code point.
std::vector<std::string> shortest(std::vector<std::u32string> chains, std::size_t keep,
                                  const std::string& emptyText) {
  // Stability keeps the code-point order among chains of equal length, given sorted input: aab,
  // ab, b becomes b, ab, aab.
  std::stable_sort(chains.begin(), chains.end(),
                   [](const auto& a, const auto& b) { return a.size() < b.size(); });
  std::vector<std::string> out;
  for (std::size_t i = 0; i < std::min(keep, chains.size()); ++i) {
    out.push_back(chains[i].empty() ? emptyText : encodeUtf8(chains[i]));
  }
  return out;
}

}  // namespace

PdaComparison compareWithPda(const GrammarState& grammar, const PushdownAutomaton& automaton,
                             const CompareOptions& options, std::uint64_t maxSteps,
                             const RunControl& control) {
  PdaComparison result;
  GrammarComparison& c = result.comparison;
  // A length of zero or less in the options means the grammar's own limit. The chosen value then
  // bounds both sides, so the two lists are comparable.
  c.maxChainLength = options.maxChainLength > 0 ? options.maxChainLength : grammar.MaxChainLength;
  c.unboundedDepth = options.unboundedDepth;
  // The limits are changed on a copy, as the caller's grammar is const.
  GrammarState state = grammar;
  state.MaxChainLength = c.maxChainLength;
  RunResult run;
  const std::vector<std::u32string> fromGrammar =
      grammarChains(state, options, c.grammars[0], control, run);
  if (run.status != RunStatus::kOk) {
    c.status = run.status;
    c.message = run.message;
    // Sides are numbered from 1 here: 1 is the grammar, 2 the automaton. The counts stay unfilled
    // on this path, so the status has to be looked at first.
    c.failedGrammar = 1;
    return result;
  }
  const PdaChains fromAutomaton =
      pdaChains(automaton, static_cast<std::size_t>(c.maxChainLength), maxSteps, control);
  if (fromAutomaton.status != RunStatus::kOk) {
    c.status = fromAutomaton.status;
    c.message = "Out of memory";
    c.failedGrammar = 2;
    return result;
  }
  result.automatonComplete = fromAutomaton.complete;
  c.grammars[1].depthCoversLength = fromAutomaton.complete;
  std::vector<std::u32string> onlyGrammar, onlyAutomaton;
  // Each call is one pass over two sorted lists and keeps what only its first list has.
  std::set_difference(fromGrammar.begin(), fromGrammar.end(), fromAutomaton.chains.begin(),
                      fromAutomaton.chains.end(), std::back_inserter(onlyGrammar));
  std::set_difference(fromAutomaton.chains.begin(), fromAutomaton.chains.end(), fromGrammar.begin(),
                      fromGrammar.end(), std::back_inserter(onlyAutomaton));
  c.grammars[0].chainCount = fromGrammar.size();
  c.grammars[1].chainCount = fromAutomaton.chains.size();
  // The full counts are taken here, while the example lists below are cut to options.examples;
  // describePdaComparison tells from the gap that some were left out.
  c.grammars[0].onlyHere = onlyGrammar.size();
  c.grammars[1].onlyHere = onlyAutomaton.size();
  // Whatever is not only in the grammar is shared: 10 chains with 3 only here leave 7 in both.
  c.inBoth = fromGrammar.size() - onlyGrammar.size();
  c.grammars[0].shortestOnlyHere = shortest(onlyGrammar, options.examples, grammar.EmptySymbol);
  c.grammars[1].shortestOnlyHere = shortest(onlyAutomaton, options.examples, grammar.EmptySymbol);
  return result;
}

std::vector<std::string> describePdaComparison(const PdaComparison& result) {
  const GrammarComparison& c = result.comparison;
  std::string verdict(c.agree() ? messages::kLanguagesAgree : messages::kLanguagesDiffer);
  std::vector<std::string> lines = {verdict + std::to_string(c.maxChainLength)};
  // With a list cut short, a chain shown as only in the grammar may still be one the automaton
  // accepts, so the warning stands before the counts.
  if (!result.automatonComplete) {
    lines.push_back(
        "Поиск цепочек автомата дошёл до предела конфигураций: его список может быть неполным");
  }
  lines.push_back("Цепочек и в грамматике, и в автомате: " + std::to_string(c.inBoth));
  for (std::size_t k = 0; k < 2; ++k) {
    const ComparedGrammar& side = c.grammars[k];
    lines.push_back((k == 0 ? "Только в грамматике: " : "Только в автомате: ") +
                    std::to_string(side.onlyHere));
    for (const std::string& chain : side.shortestOnlyHere) lines.push_back("  " + chain);
    // The ellipsis marks differences that aren't shown, as when 12 chains are only here and 5 are
    // listed.
    if (side.onlyHere > side.shortestOnlyHere.size()) lines.push_back("  …");
  }
  return lines;
}

}  // namespace chaingen
