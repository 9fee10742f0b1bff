// The command line's tasks, one function each, run by the dispatch in
// cli/main.cpp on the options read and the grammar's fields filled in. Each
// prints its result on standard output and its faults on standard error, and
// gives the exit code.
#pragma once

#include "cli/options.h"

namespace chaingen::cli {

// cli/tasks/list_task.cpp
int runList(const Options& options);      // the chains, one a line
int runCount(const Options& options);     // --count
int runByLength(const Options& options);  // --by-length

// cli/tasks/explain_task.cpp: one chain, with the verdicts of --check
int runDerive(const Options& options);  // --derive
int runCheck(const Options& options);   // --check
int runTree(const Options& options);    // --tree [--second]

// cli/tasks/analyze_task.cpp
int runAnalyze(const Options& options);  // --analyze

// cli/tasks/compare_task.cpp
int runCompare(const Options& options);  // --compare [--unbounded]

// cli/tasks/ambiguous_task.cpp
int runAmbiguous(const Options& options);  // --ambiguous

// cli/tasks/parsing_task.cpp
int runFirstFollow(const Options& options);  // --first-follow
int runLl1(const Options& options);          // --ll1
int runLr(const Options& options);           // --lr KIND
int runParse(const Options& options);        // --parse CHAIN --parser ll1 or an LR kind

// cli/tasks/chart_task.cpp
int runCyk(const Options& options);     // --cyk CHAIN
int runEarley(const Options& options);  // --earley CHAIN
// --parse CHAIN --parser NAME: the charts and precedence parsers here, the tables by runParse
int runChartOrParse(const Options& options);

// cli/tasks/precedence_task.cpp
int runPrecedence(const Options& options);          // --precedence
int runOperatorPrecedence(const Options& options);  // --operator-precedence
int runPrecedenceParse(const Options& options);     // --parse CHAIN --parser [operator-]precedence
// cli/tasks/transform_task.cpp: the grammar read with every rule
int runTransform(const Options& options);  // --transform LIST [--steps]
int runClassify(const Options& options);   // --classify

// cli/tasks/check_file_task.cpp
int runCheckFile(const Options& options);  // --check-file

// cli/tasks/grading_task.cpp
int runSample(const Options& options);          // --sample alone
int runGrade(const Options& options);           // --grade
int runSampledCompare(const Options& options);  // --compare with --sample

// cli/tasks/pda_task.cpp: pushdown automata
int runToPda(const Options& options);          // --to-pda KIND
int runPdaToGrammar(const Options& options);   // --to-grammar with --pda
int runToEmptyStack(const Options& options);   // --to-empty-stack
int runToFinalState(const Options& options);   // --to-final-state
int runDeterministic(const Options& options);  // --deterministic
int runPdaRun(const Options& options);         // --run CHAIN [--max-steps N]
int runPdaList(const Options& options);        // --pda alone: the chains up to the length

// cli/tasks/automaton_task.cpp: on the grammar, --automaton or --regex
int runNfa(const Options& options);         // --nfa
int runDfa(const Options& options);         // --dfa [--complete]
int runMinimize(const Options& options);    // --minimize
int runToRegex(const Options& options);     // --to-regex
int runUnion(const Options& options);       // --union OTHER
int runIntersect(const Options& options);   // --intersect OTHER
int runMinus(const Options& options);       // --minus OTHER
int runComplement(const Options& options);  // --complement
int runReverse(const Options& options);     // --reverse

// cli/tasks/automaton_query_task.cpp
int runRun(const Options& options);         // --run CHAIN
int runToGrammar(const Options& options);   // --to-grammar [--left-linear]
int runEquivalent(const Options& options);  // --equivalent OTHER
// The listing, --count (`byLength` false) and --by-length of an automaton
// or expression.
int runAutomatonList(const Options& options);
int runAutomatonCount(const Options& options, bool byLength);

// cli/tasks/regular_compare_task.cpp: --compare with an automaton or an
// expression on either side
int runRegularCompare(const Options& options);

}  // namespace chaingen::cli
