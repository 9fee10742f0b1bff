// Transformations of a context-free grammar, step by step: each takes a
// grammar and gives the new one with the list of its steps, every step
// saying in Russian what was removed, added or replaced, and why.
//
//   useless         the unproductive nonterminals, then the unreachable ones
//   epsilon         the empty rules (a new start symbol when it is nullable)
//   unit            the unit rules A→B, through the unit closure
//   reduce          useless, epsilon, unit, useless: the reduced grammar
//   cnf             Chomsky normal form (after reduce)
//   gnf             Greibach normal form (after reduce and left-recursion)
//   left-recursion  direct and indirect left recursion, by ordered substitution
//   left-factor     alternatives sharing a first symbol, factored
//
// A transformation never changes the language; `checkLanguage` shows it by
// comparing both grammars' chains up to a length. One whose result would
// have more than `kMaxTransformRules` rules is refused with a message, and so
// is one made of others (reduce, and the normal forms, which start with it)
// when a part's result would; every rule made is charged to the run's memory
// budget.
//
//   TransformGrammar g = fromWorkbench(lowerGrammar(state, &input));
//   TransformResult result = applyTransformations(g, {Transformation::kCnf});
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "grammar/analysis/comparison.h"
#include "grammar/transform/transform_grammar.h"

namespace chaingen {

enum class Transformation {
  kUseless,
  kEpsilon,
  kUnit,
  kReduce,
  kCnf,
  kGnf,
  kLeftRecursion,
  kLeftFactor,
};

// Every transformation, in the order of the list above.
std::span<const Transformation> allTransformations();
std::string_view transformationName(Transformation transformation);
// Its title in Russian, for the window ("Удаление пустых правил").
std::string_view transformationTitle(Transformation transformation);

// The transformations of a comma-separated list of names ("reduce,cnf"), or
// the message naming the unknown one.
struct TransformationList {
  std::vector<Transformation> transformations;
  std::optional<std::string> error;
};
TransformationList parseTransformationList(std::string_view list);

struct TransformResult {
  RunStatus status = RunStatus::kOk;  // out of memory or cancelled: nothing else holds
  TransformGrammar grammar;
  std::vector<TransformStep> steps;
  std::optional<std::string> error;  // why the transformation was refused; then nothing else holds
};

// Applies the transformations in order, within the memory budget of
// `control` and until its stop flag is raised.
TransformResult applyTransformations(const TransformGrammar& grammar,
                                     std::span<const Transformation> transformations,
                                     const RunControl& control = {});

// Each transformation alone, on `grammar` in place; the steps are appended
// to the run. They give the message when refused, and throw `RunStopped`
// when the run's budget runs out or its stop flag is raised.
std::optional<std::string> removeUseless(TransformGrammar& grammar, TransformRun& run);
std::optional<std::string> removeEmptyRules(TransformGrammar& grammar, TransformRun& run);
std::optional<std::string> removeUnitRules(TransformGrammar& grammar, TransformRun& run);
std::optional<std::string> reduceGrammar(TransformGrammar& grammar, TransformRun& run);
std::optional<std::string> toChomskyForm(TransformGrammar& grammar, TransformRun& run);
std::optional<std::string> toGreibachForm(TransformGrammar& grammar, TransformRun& run);
std::optional<std::string> removeLeftRecursion(TransformGrammar& grammar, TransformRun& run);
std::optional<std::string> factorLeft(TransformGrammar& grammar, TransformRun& run);

// The language check: the chains of the original grammar (as read, with
// every rule) against the result's, up to `maxChainLength` (0: the
// original's own length), with no depth limit.
GrammarComparison checkLanguage(const RunInput& original, const TransformGrammar& result,
                                std::int32_t maxChainLength = 0, const RunControl& control = {});

// "Язык не изменился: цепочки совпадают до длины 5", or the comparison's
// lines when the chains differ or the check did not finish.
std::vector<std::string> describeCheck(const GrammarComparison& comparison);

}  // namespace chaingen
