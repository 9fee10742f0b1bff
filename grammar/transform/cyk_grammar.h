// The grammar the CYK table reads: the workbench grammar brought to Chomsky
// normal form by the transformations room, with the conversion's steps,
// written as the plain rules of grammar/parsing/cyk.h.
//
//   CykGrammar cnf = cykGrammar(lowerGrammar(state, &input));
//   if (!cnf.error) cykTable(cnf.grammar, "aabb");
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "grammar/core/run_control.h"
#include "grammar/core/workbench_grammar.h"
#include "grammar/parsing/cyk.h"
#include "grammar/transform/transform_grammar.h"

namespace chaingen {

struct CykGrammar {
  RunStatus status = RunStatus::kOk;  // kCancelled or kOutOfMemory: nothing below holds
  CnfGrammar grammar;
  std::vector<TransformStep> steps;  // the conversion, step by step
  std::optional<std::string> error;  // why the conversion was refused; then nothing else holds
};

// The conversion keeps within `control`'s memory budget and stops on its flag.
CykGrammar cykGrammar(const WorkbenchGrammar& workbench, const RunControl& control = {});

}  // namespace chaingen
