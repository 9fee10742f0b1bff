// The transformations by name, applied in a chain, the reduced grammar, and
// the language check.
#include "grammar/transform/transformations.h"

#include <array>

#include "grammar/core/messages.h"
#include "grammar/transform/transform_support.h"

namespace chaingen {
namespace {

// One row per transformation. `apply` changes the grammar in place and gives nothing on success or
// the message of the refusal.
struct Entry {
  Transformation transformation;
  std::string_view name;
  std::string_view title;
  std::optional<std::string> (*apply)(TransformGrammar&, TransformRun&);
};

// The rows must stand in the order of the enum, because entryOf uses the enum value as the index:
// kCnf is 4 and has to be row 4. The unknown-name message lists the names in this order too.
constexpr std::array<Entry, 8> kEntries = {{
    {Transformation::kUseless, "useless", "Удаление бесполезных символов", removeUseless},
    {Transformation::kEpsilon, "epsilon", "Удаление пустых правил", removeEmptyRules},
    {Transformation::kUnit, "unit", "Удаление цепных правил", removeUnitRules},
    {Transformation::kReduce, "reduce", "Приведённая грамматика", reduceGrammar},
    {Transformation::kCnf, "cnf", "Нормальная форма Хомского", toChomskyForm},
    {Transformation::kGnf, "gnf", "Нормальная форма Грейбах", toGreibachForm},
    {Transformation::kLeftRecursion, "left-recursion", "Удаление левой рекурсии",
     removeLeftRecursion},
    {Transformation::kLeftFactor, "left-factor", "Левая факторизация", factorLeft},
}};

// Kept apart from kEntries, so a new transformation needs its place here as well, with both array
// sizes raised.
constexpr std::array<Transformation, 8> kAll = {
    Transformation::kUseless,       Transformation::kEpsilon,   Transformation::kUnit,
    Transformation::kReduce,        Transformation::kCnf,       Transformation::kGnf,
    Transformation::kLeftRecursion, Transformation::kLeftFactor};

const Entry& entryOf(Transformation transformation) {
  return kEntries[static_cast<std::size_t>(transformation)];
}

}  // namespace

std::span<const Transformation> allTransformations() { return kAll; }

std::string_view transformationName(Transformation transformation) {
  return entryOf(transformation).name;
}

std::string_view transformationTitle(Transformation transformation) {
  return entryOf(transformation).title;
}

// Names are matched exactly, without trimming: "reduce, cnf" fails on " cnf", and an empty list or
// a trailing comma fails on an empty name. Order and repeats are kept, so a transformation named
// twice is applied twice.
TransformationList parseTransformationList(std::string_view list) {
  TransformationList parsed;
  std::size_t begin = 0;
  for (;;) {
    const std::size_t comma = list.find(',', begin);
    // For "reduce,cnf" the first comma is at 6, giving "reduce"; begin becomes 7, no comma
    // follows, and the rest, "cnf", is the last name.
    const std::string_view name = list.substr(
        begin, comma == std::string_view::npos ? std::string_view::npos : comma - begin);
    const Entry* found = nullptr;
    for (const Entry& entry : kEntries) {
      if (entry.name == name) found = &entry;
    }
    if (found == nullptr) {
      std::string message = "Неизвестное преобразование «" + std::string(name) + "»; есть: ";
      for (std::size_t i = 0; i < kEntries.size(); ++i) {
        message += (i == 0 ? "" : ", ") + std::string(kEntries[i].name);
      }
      // One unknown name discards the whole list, including the names already recognised.
      return {{}, message};
    }
    parsed.transformations.push_back(found->transformation);
    if (comma == std::string_view::npos) break;
    begin = comma + 1;
  }
  return parsed;
}

TransformResult applyTransformations(const TransformGrammar& grammar,
                                     std::span<const Transformation> transformations,
                                     const RunControl& control) {
  TransformResult result;
  TransformRun run(control);
  try {
    // The input's own rules are charged before they are copied, so a budget too small for them
    // stops the run before the copy is made.
    for (const std::vector<Alternative>& alternatives : grammar.rules) {
      for (const Alternative& right : alternatives) run.charge(right);
    }
    result.grammar = grammar;
    for (Transformation transformation : transformations) {
      std::optional<std::string> fault = entryOf(transformation).apply(result.grammar, run);
      // Checked after each transformation, so an oversized result is refused before the next one
      // works on it.
      if (!fault) fault = transform::sizeFault(result.grammar.ruleCount());
      if (fault) {
        // A new result is returned because result.grammar may be half transformed by now; neither
        // it nor the steps made so far reach the caller.
        TransformResult refused;
        refused.error = std::move(fault);
        return refused;
      }
    }
  } catch (const RunStopped& stopped) {
    TransformResult ended;
    ended.status = stopped.status;
    return ended;
  }
  result.steps = std::move(run.steps);
  return result;
}

// The reduced grammar: useless first so that no work is spent on symbols
// that go anyway, then epsilon and unit, which can leave symbols useless
// (S′→S with S's rules copied makes S unreachable), so useless once more.
std::optional<std::string> reduceGrammar(TransformGrammar& grammar, TransformRun& run) {
  // Each pass is checked for size, so a large intermediate result is refused even if the last pass
  // would have shrunk it. On a fault the grammar stays as the failing pass left it;
  // applyTransformations then discards it.
  for (auto* apply : {removeUseless, removeEmptyRules, removeUnitRules, removeUseless}) {
    std::optional<std::string> fault = apply(grammar, run);
    if (!fault) fault = transform::sizeFault(grammar.ruleCount());
    if (fault) return fault;
  }
  return std::nullopt;
}

GrammarComparison checkLanguage(const RunInput& original, const TransformGrammar& result,
                                std::int32_t maxChainLength, const RunControl& control) {
  RunInput first = original;
  // Both grammars have to be read with all their rules, or the comparison would not cover the
  // whole language.
  first.allRules = true;
  GrammarState firstState, secondState;
  GrammarComparison failed;
  failed.status = RunStatus::kInvalidGrammar;
  // readGrammar requires a chain length and a depth of at least 1, so the original's fields must
  // be valid even when maxChainLength is given.
  if (std::optional<std::string> fault = readGrammar(first, firstState)) {
    failed.message = *fault;
    return failed;
  }
  if (std::optional<std::string> fault = readGrammar(toRunInput(result, first), secondState)) {
    failed.message = *fault;
    failed.failedGrammar = 2;
    return failed;
  }
  CompareOptions options;
  options.maxChainLength = maxChainLength;
  // The same chain can take a different number of steps in the two grammars: S→abc derives it in
  // one, its Chomsky form in five. A common depth limit could report a difference that the
  // languages do not have.
  options.unboundedDepth = true;
  return compareGrammars(firstState, secondState, options, control);
}

std::vector<std::string> describeCheck(const GrammarComparison& comparison) {
  if (comparison.agree()) {
    return {"Язык не изменился: цепочки совпадают до длины " +
            std::to_string(comparison.maxChainLength)};
  }
  // A grammar that could not be read was never compared, so its fault message is the only line.
  if (comparison.status == RunStatus::kInvalidGrammar) return {comparison.message};
  return describe(comparison);
}

}  // namespace chaingen
