// Explaining one chain: is it in the grammar's language, is it in the bounded
// list, which tree derives it in the fewest steps, how many trees it has, and
// the cheapest tree that differs from the first.
//
// The answer does not depend on the depth limit: a cheapest-first parse over
// the spans of the chain (an extension of the engine's items to a fixed
// chain) finds, for every nonterminal and every part of the chain, the fewest
// rule applications of any tree that derives it, erasing rules, unit rules and
// their cycles included. It builds only the items that can be in a tree of
// the whole chain (predicting from the left, and looking at the symbol after
// each part), so a grammar with one tree per chain costs time and memory
// about linear in the chain's length; any grammar at most cubic time and
// quadratic memory. Nothing recurses on the chain's length.
//
// Symbols are read as a run reads them: a symbol of the nonterminal alphabet
// is a nonterminal even when the terminal alphabet has it too, and an
// alternative that is the empty symbol alone erases its nonterminal.
//
//   GrammarState state;                 // after readGrammar() succeeded
//   ChainExplanation e = explainChain(state, "aabb");
//   verdictText(e.check);               // "Цепочка выводится за 3 шага"
//   deriveTree(e.tree, state.RightmostMode, state.EmptySymbol);
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "grammar/core/grammar_state.h"
#include "grammar/core/run_control.h"
#include "grammar/core/validation.h"
#include "grammar/core/workbench_grammar.h"
#include "grammar/explain/parse_tree.h"

namespace chaingen {

enum class Verdict {
  kForeignSymbol,  // `symbol` is not a terminal (the first such symbol)
  kListed,         // derivable within both limits in `steps` steps
  kTooLong,        // derivable in `steps` steps, but `length` > maxChainLength
  kTooDeep,        // derivable, but in no fewer than `steps` > maxDepth steps
  kNotDerivable,   // no tree at all, whatever the limits
};

// The number of distinct parse trees of a chain (no step limit). Two trees
// differ when their shapes or the rules at some node differ.
struct TreeCount {
  enum class Kind {
    kExact,     // `value` trees
    kMoreThan,  // more than `value` (the cap) trees
    kInfinite,  // a cycle of unit or erasing rules fits into a tree of the chain
  };
  Kind kind = Kind::kExact;
  std::uint64_t value = 0;
};

// The verdict on one chain: plain values only, so that it can be written out
// as it is.
struct ChainCheck {
  RunStatus status = RunStatus::kOk;  // kOutOfMemory or kCancelled: nothing below is set
  Verdict verdict = Verdict::kNotDerivable;
  std::string symbol;               // kForeignSymbol: the symbol (UTF-8)
  std::int64_t length = 0;          // symbols in the chain (0 for the empty chain)
  std::int64_t steps = 0;           // fewest rule applications (kListed, kTooLong, kTooDeep)
  std::int32_t maxChainLength = 0;  // the state's limits
  std::int32_t maxDepth = 0;
  TreeCount trees;                 // derivable chains only; zero otherwise
  std::int64_t secondSteps = -1;   // steps of the witness tree; -1 with fewer than two trees
  bool secondWithinDepth = false;  // secondSteps <= maxDepth
};

// True for the three verdicts of a chain that has a tree.
bool isDerivable(const ChainCheck& check);

struct ExplainOptions {
  // Counts above it are "more than" it; a cap above 2^31 - 2 counts as that.
  std::uint64_t treeCountCap = 1'000'000;
  bool countTrees = true;  // count the trees and look for the witness
  bool buildTrees = true;  // fill the trees, not only their step counts
};

struct ChainExplanation {
  // kOk, or kOutOfMemory / kCancelled when the work ended early; then
  // `check.status` says the same and nothing else is set.
  RunStatus status = RunStatus::kOk;
  ChainCheck check;
  ParseTree tree;    // the fewest-steps tree; empty unless derivable
  ParseTree second;  // the witness: the fewest-steps tree among those that differ from
                     // `tree`; empty with fewer than two trees
};

// The grammar lowered for the chain parser once, for many chains (a file of
// chains): what `explainChain` would otherwise build for each. Building it
// may throw std::bad_alloc.
class ChainGrammar {
 public:
  ChainGrammar(const GrammarState& state, const ExplainOptions& options = {});
  // The same on the grammar already lowered from `state`.
  ChainGrammar(const GrammarState& state, const WorkbenchGrammar& lowered,
               const ExplainOptions& options = {});
  ~ChainGrammar();
  ChainGrammar(ChainGrammar&&) noexcept;
  ChainGrammar& operator=(ChainGrammar&&) noexcept;

  const ExplainOptions& options() const { return options_; }

  struct Parts;  // what the parser reads, in chain_parser.cpp
  const Parts& parts() const { return *parts_; }

 private:
  ExplainOptions options_;
  std::unique_ptr<const Parts> parts_;
};

// Checks `chain` (UTF-8; the empty chain is the empty symbol's text or no
// text at all) against the grammar in `state` after `readGrammar` succeeded.
// Long work looks at `control.stop`, reports through `control.progress` the
// number of the chain's symbols parsed so far, and keeps within
// `control.memoryLimit`. Does not modify `state`; safe on another thread while
// nobody writes `state`.
ChainExplanation explainChain(const GrammarState& state, std::string_view chain,
                              const RunControl& control = {}, const ExplainOptions& options = {});
// The same against a grammar lowered before, with its options; safe on
// several threads at once.
ChainExplanation explainChain(const ChainGrammar& grammar, std::string_view chain,
                              const RunControl& control = {});

// The row of the rule grid (1 to 20) that wrote `rule`, for a state that
// `readGrammar` filled from `input`: the first row whose left cell names the
// rule's nonterminal and whose right cell is its right-hand side; 0 when none.
int gridRowOf(const RunInput& input, const GrammarState& state, const RuleRef& rule);

// The verdict as one line of text, for example "Цепочка выводится за 3 шага".
std::string verdictText(const ChainCheck& check);

// "Деревьев вывода: 2", "Деревьев вывода: больше 1000000" or "Деревьев
// вывода: бесконечно много".
std::string treeCountText(const TreeCount& count);

}  // namespace chaingen
