// The language finding of the analysis: empty, finite with its size and
// longest chain, or infinite. Internal to the analysis.
#pragma once

#include "grammar/analysis/diagnostics.h"
#include "grammar/core/workbench_grammar.h"

namespace chaingen::detail {

// Fills `analysis.language` and appends its finding (always the last one).
void addLanguageFinding(const WorkbenchGrammar& grammar, const GrammarState& state,
                        const RunControl& control, GrammarAnalysis& analysis);

}  // namespace chaingen::detail
