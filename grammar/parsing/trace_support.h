// What the traces of the parsing room share: the chain read as terminal
// columns, the rest of the input as a trace writes it, a parse tree built
// bottom-up or top-down and put in preorder at the end, and the budget that
// stops a trace on the stop flag or when its text outgrows the memory limit.
// Internal to grammar/parsing/.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "grammar/core/run_control.h"
#include "grammar/explain/parse_tree.h"
#include "grammar/parsing/parse_trace.h"
#include "grammar/parsing/parsing_grammar.h"

namespace chaingen::trace {

// The chain as columns; a symbol outside the terminal alphabet is kNoSymbol.
struct Input {
  std::vector<std::uint32_t> columns;
  std::vector<std::string> names;
};

// `chain` is UTF-8; the empty chain is the empty symbol or no text.
Input readInput(const ParsingGrammar& pg, std::string_view chain);

// The input from `at` on, ending with ⊣.
std::string restOf(const Input& input, std::size_t at);

// "a, b, ⊣".
std::string columnList(const ParsingGrammar& pg, const std::vector<std::uint32_t>& columns);

// The action of the step where the parse stops: what could have come next,
// or that nothing could (a state or a stack top with no action at all).
std::string errorAction(const ParsingGrammar& pg, const std::vector<std::uint32_t>& expected);

// Ends the trace at its last step with the action `error`.
void fail(ParseTrace& trace, std::string error);
// Ends it with the error action for the columns `expects` says the parser accepts.
template <class Expects>
void failExpecting(const ParsingGrammar& pg, ParseTrace& trace, Expects expects) {
  for (std::uint32_t c = 0; c < pg.columnCount(); ++c) {
    if (expects(c)) trace.expected.push_back(c);
  }
  fail(trace, errorAction(pg, trace.expected));
}

// A tree under construction: nodes in the order made, put in preorder at the end.
class TreeBuilder {
 public:
  explicit TreeBuilder(const ParsingGrammar& pg) : pg_(pg) {}

  std::uint32_t leaf(ParseNode::Kind kind, std::string symbol, std::uint32_t position);
  std::uint32_t inner(std::uint32_t rule);
  void setRule(std::uint32_t id, std::uint32_t rule);
  ParseNode& operator[](std::uint32_t id) { return nodes_[id]; }
  // The tree below `root`, in preorder, with every node's span.
  ParseTree finish(std::uint32_t root);

 private:
  const ParsingGrammar& pg_;
  std::vector<ParseNode> nodes_;
};

// Stops a trace on the stop flag or when its text outgrows the budget.
class TraceBudget {
 public:
  explicit TraceBudget(const RunControl& control)
      : control_(control), limit_(memoryLimitOf(control)) {}
  // Counts the trace's last step; true (with the status set) when the trace must end.
  bool exceeded(ParseTrace& trace);

 private:
  const RunControl& control_;
  std::uint64_t limit_;
  std::uint64_t bytes_ = 0;
};

}  // namespace chaingen::trace
