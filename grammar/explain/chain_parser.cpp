// Explaining one chain: reading it, the verdict and its texts. The parse is
// in span_parser.cpp, the trees in span_trees.cpp.
#include "grammar/explain/chain_parser.h"

#include <algorithm>
#include <new>
#include <optional>
#include <unordered_set>
#include <utility>
#include <vector>

#include "grammar/core/messages.h"
#include "grammar/core/text.h"
#include "grammar/core/workbench_grammar.h"
#include "grammar/explain/span_grammar.h"
#include "grammar/explain/span_parser.h"
#include "grammar/explain/span_trees.h"

namespace chaingen {
namespace {

using span::Cost;
using span::Count;
using span::Counting;
using span::kInf;
using span::kInfiniteCount;
using span::kLargestCap;
using span::SpanGrammar;
using span::SpanParser;

// A set `foreign` means the chain is never parsed; `symbols` stays whole either way, so the length
// can still be reported.
struct Reading {
  std::u32string symbols;
  std::optional<std::string> foreign;  // the first symbol that is not a terminal
};

}  // namespace

struct ChainGrammar::Parts {
  std::string emptySymbol;
  std::int32_t maxChainLength = 0;
  std::int32_t maxDepth = 0;
  std::unordered_set<char32_t> terminals;  // the alphabet's, nonterminals left out
  Counting counting;
  SpanGrammar grammar;
};

ChainGrammar::ChainGrammar(const GrammarState& state, const ExplainOptions& options)
    : ChainGrammar(state, lowerGrammar(state), options) {}

ChainGrammar::ChainGrammar(const GrammarState& state, const WorkbenchGrammar& lowered,
                           const ExplainOptions& options)
    : options_(options) {
  auto parts = std::make_unique<Parts>();
  parts->emptySymbol = state.EmptySymbol;
  parts->maxChainLength = state.MaxChainLength;
  parts->maxDepth = state.MaxDepth;
  // The ceiling is one above the cap, so that exactly the cap and more than the cap stay distinct:
  // a cap of 1000000 gives 1000001. Clamping to kLargestCap comes before the addition, and
  // explainReading repeats the same clamp when it compares.
  parts->counting = Counting{std::min(options.treeCountCap, span::kLargestCap) + 1};
  parts->terminals.insert(lowered.terminals.begin(), lowered.terminals.end());
  // Reads `counting`, so that member has to be set before this call.
  parts->grammar = span::buildSpanGrammar(lowered, parts->counting);
  // From here on the parts are reached only through a pointer to const, which is what lets one
  // ChainGrammar serve several explainChain calls.
  parts_ = std::move(parts);
}

// Defaulted here and not in the header, because unique_ptr can delete Parts only where the type is
// complete.
ChainGrammar::~ChainGrammar() = default;
ChainGrammar::ChainGrammar(ChainGrammar&&) noexcept = default;
ChainGrammar& ChainGrammar::operator=(ChainGrammar&&) noexcept = default;

namespace {

using Parts = ChainGrammar::Parts;

// Stops at the first symbol outside the terminal set, so a chain with several foreign symbols
// reports only the leftmost. Nonterminals were left out of that set and therefore count as foreign
// too.
Reading read(const Parts& parts, std::u32string symbols) {
  Reading reading{std::move(symbols), std::nullopt};
  for (const char32_t c : reading.symbols) {
    if (parts.terminals.count(c) == 0) {
      reading.foreign = encodeUtf8(std::u32string_view(&c, 1));
      break;
    }
  }
  return reading;
}

// Runs the parser over one reading and fills the verdict first, then the trees and counts if the
// options ask for them. Memory and cancellation failures leave as exceptions, which explainChain
// turns into a status.
ChainExplanation explainReading(const Parts& parts, const Reading& reading,
                                const RunControl& control, const ExplainOptions& options) {
  const SpanGrammar& grammar = parts.grammar;
  const Counting& counting = parts.counting;
  ChainExplanation result;
  ChainCheck& check = result.check;
  check.length = static_cast<std::int64_t>(reading.symbols.size());
  check.maxChainLength = parts.maxChainLength;
  check.maxDepth = parts.maxDepth;
  // The length and both limits are already filled in, so this verdict carries them although no
  // parse takes place.
  if (reading.foreign) {
    check.verdict = Verdict::kForeignSymbol;
    check.symbol = *reading.foreign;
    return result;
  }
  SpanParser parser(grammar, reading.symbols, control, counting, options.countTrees);
  parser.parse();
  const Cost steps = parser.cost(parser.root());
  if (steps == kInf) {
    check.verdict = Verdict::kNotDerivable;
    return result;
  }
  check.steps = steps;
  // Length is tested before depth, so a chain that breaks both limits is reported as too long.
  // With limits of 10 symbols and 5 steps, a chain of 12 symbols needing 9 steps gives kTooLong,
  // with `steps` still 9.
  if (check.length > parts.maxChainLength) {
    check.verdict = Verdict::kTooLong;
  } else if (steps > parts.maxDepth) {
    check.verdict = Verdict::kTooDeep;
  } else {
    check.verdict = Verdict::kListed;
  }
  span::TreeItems first;
  // Both the tree and the search for a second tree start from these items, so they are made when
  // either option is on.
  if (options.countTrees || options.buildTrees) {
    parser.reserveTree(steps);
    first = firstTreeItems(parser);
  }
  if (options.buildTrees) result.tree = buildTree(parser, first, false, steps);
  if (options.countTrees) {
    const Count count = parser.rootCount();
    // The infinite marker has to be tested before the cap, since it is not a number of trees to
    // compare or print.
    if (count == kInfiniteCount) {
      check.trees = {TreeCount::Kind::kInfinite, 0};
    } else if (const Count cap = std::min(options.treeCountCap, kLargestCap); count > cap) {
      check.trees = {TreeCount::Kind::kMoreThan, cap};
    } else {
      check.trees = {TreeCount::Kind::kExact, count};
    }
    // Fills the `second` costs in `first`; entry 0 belongs to the root, and kInf there means no
    // other tree exists, so `secondSteps` keeps its -1.
    secondCosts(parser, first);
    if (first[0].second != kInf) {
      check.secondSteps = first[0].second;
      check.secondWithinDepth = first[0].second <= parts.maxDepth;
      // The reported `secondSteps` is the full cost, while the step count handed to buildTree is
      // held to 2 * steps + 1: at most 7 when the first tree has 3 steps.
      if (options.buildTrees)
        result.second = buildTree(parser, first, true, std::min(first[0].second, 2 * steps + 1));
    }
  }
  return result;
}

}  // namespace

// The limits do not matter here: a chain that is too long or too deep still has a tree, and
// explainChain stops trying readings once it finds one.
bool isDerivable(const ChainCheck& check) {
  return check.verdict == Verdict::kListed || check.verdict == Verdict::kTooLong ||
         check.verdict == Verdict::kTooDeep;
}

ChainExplanation explainChain(const GrammarState& state, std::string_view chain,
                              const RunControl& control, const ExplainOptions& options) {
  // Guards the building of the ChainGrammar, which may throw; the overload called here catches its
  // own failures during the parse.
  try {
    return explainChain(ChainGrammar(state, options), chain, control);
  } catch (const std::bad_alloc&) {
    ChainExplanation result;
    result.status = result.check.status = RunStatus::kOutOfMemory;
    return result;
  }
}

ChainExplanation explainChain(const ChainGrammar& grammar, std::string_view chain,
                              const RunControl& control) {
  const Parts& parts = grammar.parts();
  // The empty symbol's text stands for the empty chain; the text itself is
  // read as a chain only when that gives a tree and the empty chain has none.
  std::vector<Reading> readings;
  ChainExplanation result;
  try {
    // Typing the empty symbol's text gives two readings, the empty chain first and the literal
    // text second. No text at all gives only the first, and any other chain only the second.
    if (chain.empty() || chain == parts.emptySymbol) readings.push_back({});
    if (!chain.empty()) readings.push_back(read(parts, decodeUtf8(chain)));
    for (std::size_t r = 0; r < readings.size(); ++r) {
      // A foreign symbol in the literal reading must not replace the empty chain's verdict, so
      // typing the empty symbol is not answered with a complaint about that symbol.
      if (r > 0 && readings[r].foreign) break;
      ChainExplanation explanation = explainReading(parts, readings[r], control, grammar.options());
      // The first reading's result is kept whatever it says; a later one replaces it only when it
      // has a tree.
      if (r == 0 || isDerivable(explanation.check)) result = std::move(explanation);
      if (isDerivable(result.check)) break;
    }
  } catch (const RunStopped& stopped) {
    // Drops whatever an earlier reading left, so that only the two status fields are set after an
    // early end.
    result = {};
    result.status = result.check.status = stopped.status;
  } catch (const std::bad_alloc&) {
    result = {};
    result.status = result.check.status = RunStatus::kOutOfMemory;
  }
  return result;
}

int gridRowOf(const RunInput& input, const GrammarState& state, const RuleRef& rule) {
  const std::string& rhs = state.RuleTable.at(rule.row, rule.alternative);
  // An empty slot holds no rule, and returning now keeps it from matching a row with a blank right
  // cell.
  if (rhs.empty()) return 0;
  const std::u32string nonterminals = decodeUtf8(state.Nonterminals);
  const std::size_t rows = std::min<std::size_t>(input.rules.size(), kRuleRows);
  for (std::size_t r = 0; r < rows; ++r) {
    const RuleRow& row = input.rules[r];
    // The cheap text comparison comes first, so the left cell is decoded only for rows with the
    // right text. If rows 2 and 5 hold the same rule, the answer is 2.
    if (row.left.empty() || row.right != rhs) continue;
    if (positionOf(nonterminals, decodeUtf8(row.left)) == static_cast<std::size_t>(rule.row)) {
      return static_cast<int>(r + 1);
    }
  }
  return 0;
}

std::string verdictText(const ChainCheck& check) {
  const std::string steps = std::to_string(check.steps);
  switch (check.verdict) {
    case Verdict::kForeignSymbol:
      return messages::foreignSymbol(check.symbol);
    case Verdict::kListed:
      return messages::derivedIn(steps);
    case Verdict::kTooLong:
      return messages::derivedButTooLong(steps, std::to_string(check.length),
                                         std::to_string(check.maxChainLength));
    case Verdict::kTooDeep:
      return messages::derivedButTooDeep(steps, std::to_string(check.maxDepth));
    case Verdict::kNotDerivable:
      // Leaves the switch for the final return, which also gives the function a result on every
      // path.
      break;
  }
  return std::string(messages::kNotInLanguage);
}

std::string treeCountText(const TreeCount& count) {
  switch (count.kind) {
    case TreeCount::Kind::kExact:
      return messages::treeCount(std::to_string(count.value));
    case TreeCount::Kind::kMoreThan:
      return messages::treeCountMoreThan(std::to_string(count.value));
    case TreeCount::Kind::kInfinite:
      break;
  }
  return std::string(messages::kInfinitelyManyTrees);
}

}  // namespace chaingen
