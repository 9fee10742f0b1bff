// What kind of grammar it is: right-linear or left-linear (so regular) or
// only context-free, whether it is in Chomsky or Greibach normal form,
// whether it is reduced, whether it is left-recursive, whether it is LL(1).
#pragma once

#include <string>
#include <vector>

#include "grammar/transform/transform_grammar.h"

namespace chaingen {

struct GrammarClassification {
  bool rightLinear = false;  // every rule A→w or A→wB, w terminals
  bool leftLinear = false;   // every rule A→w or A→Bw
  bool cnf = false;          // A→BC, A→a, and S→ε with S on no right side
  bool gnf = false;          // A→aα with α nonterminals, and S→ε as above
  // No useless nonterminal, no empty rule but S→ε with S on no right side,
  // no unit rule. The empty language's reduced form, the start symbol alone
  // with no rules, counts as reduced.
  bool reduced = false;
  // Some nonterminal, useful or not, has A ⇒+ Aα (nullable prefixes counted).
  bool leftRecursive = false;
  std::vector<std::uint32_t> leftRecursiveNonterminals;  // in alphabet order
  // The parsing room's verdict, as --ll1 and the parsing window give it: the
  // LL(1) table of the grammar as given has no cell with two alternatives.
  bool ll1 = false;
};

// `lowered` is the grammar's own lowering when there is one (the grammar as
// read); without it the grammar is lowered once, as its file loads back.
GrammarClassification classifyGrammar(const TransformGrammar& grammar,
                                      const WorkbenchGrammar* lowered = nullptr);

// One line per property, in Russian ("Праволинейная (регулярная): да").
std::vector<std::string> describeClassification(const TransformGrammar& grammar,
                                                const GrammarClassification& classification);

}  // namespace chaingen
