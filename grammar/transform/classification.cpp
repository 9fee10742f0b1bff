// Classifying a grammar by the shapes of its rules, and left recursion as the
// grammar facts give it: a nonterminal is left-recursive when it lies on a
// cycle of the left-corner graph.
#include "grammar/transform/classification.h"

#include <algorithm>
#include <optional>

#include "grammar/core/workbench_grammar.h"
#include "grammar/parsing/first_follow.h"
#include "grammar/parsing/ll1_table.h"
#include "grammar/parsing/parsing_grammar.h"
#include "grammar/transform/transform_support.h"

namespace chaingen {

using namespace transform;

namespace {

// Whether the LL(1) table of the lowered grammar is free of conflicts, as the
// parsing room decides it.
bool isLl1(const WorkbenchGrammar& lowered) {
  const ParsingGrammar pg = parsingGrammar(lowered);
  return ll1Table(pg, firstFollow(pg)).ll1();
}

// The grammar lowered as its file loads back.
std::optional<WorkbenchGrammar> lowerWritten(const TransformGrammar& grammar) {
  // Writes the grammar out as a run input and reads it back through the ordinary reader, so the
  // lowering matches what a loaded file would give. A truthy result from readGrammar yields
  // nullopt instead of a grammar.
  const RunInput input = toRunInput(grammar, sampleInput());
  GrammarState state;
  if (readGrammar(input, state)) return std::nullopt;
  return lowerGrammar(state, &input);
}

// True for an empty range as well; the linear tests rely on this for rules such as A→B, where
// nothing is left beside the nonterminal.
bool allTerminals(Alternative::const_iterator first, Alternative::const_iterator last) {
  return std::none_of(first, last, [](const GrammarSymbol& s) { return s.nonterminal; });
}

}  // namespace

GrammarClassification classifyGrammar(const TransformGrammar& grammar,
                                      const WorkbenchGrammar* lowered) {
  GrammarClassification c;
  // The shape flags start true and are only ever cleared, so one offending rule settles a flag and
  // a grammar without rules keeps all four.
  c.rightLinear = c.leftLinear = c.cnf = c.gnf = true;
  bool noEmpty = true, noUnit = true;
  const bool startOnRight = startOnRightSide(grammar);
  const std::size_t n = grammar.nonterminals.size();
  for (std::uint32_t left = 0; left < n; ++left) {
    for (const Alternative& right : grammar.rules[left]) {
      // With S→aS | ε the start stands on a right side, so the empty rule is not allowed: it
      // clears cnf, gnf and noEmpty, but neither linear flag.
      const bool allowedEmpty = right.empty() && left == grammar.start && !startOnRight;
      if (right.empty() && !allowedEmpty) noEmpty = false;
      if (right.size() == 1 && right[0].nonterminal) noUnit = false;
      // A side of terminals alone, the empty one included, fits both linear forms. Past this test
      // the side holds a nonterminal, so back(), front() and the iterator steps are valid. A→aB
      // clears only leftLinear, A→Ba only rightLinear, A→aBb both.
      if (!allTerminals(right.begin(), right.end())) {
        if (!(right.back().nonterminal && allTerminals(right.begin(), right.end() - 1))) {
          c.rightLinear = false;
        }
        if (!(right.front().nonterminal && allTerminals(right.begin() + 1, right.end()))) {
          c.leftLinear = false;
        }
      }
      const bool chomsky = allowedEmpty || (right.size() == 1 && !right[0].nonterminal) ||
                           (right.size() == 2 && right[0].nonterminal && right[1].nonterminal);
      if (!chomsky) c.cnf = false;
      // The emptiness test must come before right[0] and begin() + 1. A→a passes because the range
      // after its first symbol is empty.
      const bool greibach =
          allowedEmpty || (!right.empty() && !right[0].nonterminal &&
                           std::all_of(right.begin() + 1, right.end(),
                                       [](const GrammarSymbol& s) { return s.nonterminal; }));
      if (!greibach) c.gnf = false;
    }
  }
  const GrammarFacts facts = grammarFactsOf(grammar);
  const auto all = [](const std::vector<bool>& set) {
    return std::all_of(set.begin(), set.end(), [](bool b) { return b; });
  };
  const bool useful = all(facts.productive) && all(facts.reachable);
  // A lone start symbol with no rules derives nothing and so cannot pass the usefulness test; it
  // is accepted separately.
  const bool emptyLanguageForm = n == 1 && grammar.ruleCount() == 0;
  c.reduced = emptyLanguageForm || (useful && noEmpty && noUnit);

  for (std::uint32_t id = 0; id < n; ++id) {
    if (facts.leftRecursive[id]) c.leftRecursiveNonterminals.push_back(id);
  }
  c.leftRecursive = !c.leftRecursiveNonterminals.empty();
  // If the grammar cannot be read back, ll1 keeps its default false.
  if (lowered != nullptr) {
    c.ll1 = isLl1(*lowered);
  } else if (const std::optional<WorkbenchGrammar> written = lowerWritten(grammar)) {
    c.ll1 = isLl1(*written);
  }
  return c;
}

std::vector<std::string> describeClassification(const TransformGrammar& grammar,
                                                const GrammarClassification& c) {
  const auto yes = [](bool value) { return std::string(value ? "да" : "нет"); };
  std::string kind = c.rightLinear && c.leftLinear ? "праволинейная и леволинейная (регулярная)"
                     : c.rightLinear ? "праволинейная (регулярная)"
                     : c.leftLinear  ? "леволинейная (регулярная)"
                                     : "только контекстно-свободная";
  std::vector<std::string> lines = {
      "Праволинейная: " + yes(c.rightLinear),     "Леволинейная: " + yes(c.leftLinear),
      "Нормальная форма Хомского: " + yes(c.cnf), "Нормальная форма Грейбах: " + yes(c.gnf),
      "Приведённая: " + yes(c.reduced),           "Леворекурсивная: " + yes(c.leftRecursive),
  };
  // Relies on the left recursion line still being last, so the names go in before the LL(1) line
  // is appended.
  if (c.leftRecursive) lines.back() += " (" + nameList(grammar, c.leftRecursiveNonterminals) + ")";
  lines.push_back("LL(1): " + yes(c.ll1));
  lines.insert(lines.begin(), "Вид: " + kind);
  return lines;
}

}  // namespace chaingen
