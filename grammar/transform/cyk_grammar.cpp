// The workbench grammar in Chomsky normal form for the CYK table: the
// transformations room converts it, and its rules are read into the table's
// plain form.
#include "grammar/transform/cyk_grammar.h"

#include "grammar/core/text.h"
#include "grammar/transform/transformations.h"

namespace chaingen {

CykGrammar cykGrammar(const WorkbenchGrammar& workbench, const RunControl& control) {
  CykGrammar out;
  TransformGrammar g = fromWorkbench(workbench);
  TransformRun run(control);
  try {
    std::optional<std::string> fault = toChomskyForm(g, run);
    out.steps = std::move(run.steps);
    if (fault) {
      out.error = std::move(fault);
      return out;
    }
  } catch (const RunStopped& stopped) {
    CykGrammar stoppedOut;
    stoppedOut.status = stopped.status;
    return stoppedOut;
  }
  CnfGrammar& cnf = out.grammar;
  cnf.start = g.start;
  cnf.emptySymbol = workbench.emptySymbol.empty() ? std::string("ε") : workbench.emptySymbol;
  cnf.terminalCodes = workbench.terminals;
  for (const char32_t c : workbench.terminals) {
    cnf.terminalNames.push_back(encodeUtf8(std::u32string(1, c)));
  }
  for (std::uint32_t a = 0; a < g.nonterminals.size(); ++a) {
    cnf.nonterminalNames.push_back(g.name(a));
    // A useless nonterminal was dropped, so its symbol may have been given out again.
    const std::int64_t id = workbench.idOf(g.nonterminals[a]);
    cnf.added.push_back(id < 0 || !workbench.productive[static_cast<std::size_t>(id)] ||
                        !workbench.reachable[static_cast<std::size_t>(id)]);
  }
  for (std::uint32_t a = 0; a < g.rules.size(); ++a) {
    int slot = 0;
    for (const Alternative& right : g.rules[a]) {
      CnfRule rule;
      rule.left = a;
      rule.ref = RuleRef{static_cast<int>(a) + 1, ++slot};
      if (right.empty()) {
        rule.first = kNoSymbol;
        cnf.startErases = cnf.startErases || a == g.start;
      } else if (right.size() == 1 && !right[0].nonterminal) {
        rule.first = cnf.terminalOf(right[0].id);
      } else if (right.size() == 2 && right[0].nonterminal && right[1].nonterminal) {
        rule.first = right[0].id;
        rule.second = right[1].id;
      } else {
        out.error = "Правило " + g.ruleText(a, right) + " не в нормальной форме Хомского";
        return out;
      }
      cnf.rules.push_back(rule);
    }
  }
  return out;
}

}  // namespace chaingen
