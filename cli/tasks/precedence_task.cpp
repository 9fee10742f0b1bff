// --precedence, --operator-precedence and --parse CHAIN --parser
// precedence|operator-precedence: the head and tail sets, the matrix with
// its conflicts and their reasons, the precedence functions or the cycle
// that forbids them, and the traces; in text, JSON, or CSV for the matrix.
// The end marker ⊣ is written null in JSON, as the LR tables write end of
// input. Exit codes as --ll1 and --parse: 3 for a grammar that is not a
// precedence grammar or a chain rejected, 4 for a trace the grammar cannot
// have.
#include <nlohmann/json.hpp>

#include "cli/parsing_output.h"
#include "cli/task_support.h"
#include "cli/tasks.h"
#include "grammar/parsing/first_follow.h"
#include "grammar/parsing/operator_precedence.h"
#include "grammar/parsing/precedence_functions.h"
#include "grammar/parsing/simple_precedence.h"

namespace chaingen::cli {
namespace {

// Compares the index with m.end() instead of comparing names, so a grammar symbol that looks like
// the marker keeps its name and only the real end becomes null.
Json symbolJson(const PrecedenceMatrix& m, std::uint32_t s) {
  return s == m.end() ? Json(nullptr) : Json(m.name(s));
}

// The members of the set are used as symbol numbers of the matrix, so the set must share its
// numbering. The names are taken directly, without the null that symbolJson gives the end marker.
Json setJson(const PrecedenceMatrix& m, const TerminalSet& set) {
  Json out = Json::array();
  set.forEach([&](std::size_t s) { out.push_back(m.name(static_cast<std::uint32_t>(s))); });
  return out;
}

// The matrix, its conflicts and the functions: what both precedences write.
void matrixJson(const PrecedenceMatrix& m, const std::vector<PrecedenceConflict>& conflictList,
                Json& json) {
  // Adds its keys to the object the caller has begun, leaving the caller's own keys in place.
  Json symbols = Json::array(), relations = Json::array(), conflicts = Json::array();
  for (std::uint32_t s = 0; s < m.size(); ++s) symbols.push_back(symbolJson(m, s));
  for (std::uint32_t x = 0; x < m.size(); ++x) {
    for (std::uint32_t y = 0; y < m.size(); ++y) {
      // One triple is written per relation, not per cell. A cell without a relation adds nothing,
      // and a conflicting cell with two relations adds two triples with the same symbols.
      for (const Relation r : m.relations(x, y)) {
        relations.push_back(Json::array({symbolJson(m, x), symbolJson(m, y), relationAscii(r)}));
      }
    }
  }
  for (const PrecedenceConflict& c : conflictList) {
    Json kinds = Json::array();
    // The relations of a conflict are read again from its cell in the matrix, so they agree with
    // the triples above; the conflict itself supplies the position and the reason.
    for (const Relation r : m.relations(c.row, c.column)) kinds.push_back(relationAscii(r));
    conflicts.push_back(Json{{"left", symbolJson(m, c.row)},
                             {"right", symbolJson(m, c.column)},
                             {"relations", kinds},
                             {"reason", c.reason}});
  }
  json["symbols"] = symbols;
  json["relations"] = relations;
  json["conflicts"] = conflicts;
  const PrecedenceFunctions fg = precedenceFunctions(m);
  // Both keys are always present and exactly one is null: either the functions exist, or the cycle
  // shows why they do not.
  if (fg.exist) {
    Json functions = Json::array();
    for (std::uint32_t s = 0; s < m.size(); ++s) {
      // f and g are indexed by the same symbol numbers as the rows and columns of the matrix.
      functions.push_back(Json{{"symbol", symbolJson(m, s)}, {"f", fg.f[s]}, {"g", fg.g[s]}});
    }
    json["functions"] = functions;
    json["cycle"] = nullptr;
  } else {
    Json cycle = Json::array();
    for (const PrecedenceStepOfCycle& step : fg.cycle) {
      cycle.push_back(Json::array(
          {symbolJson(m, step.row), symbolJson(m, step.column), relationAscii(step.relation)}));
    }
    json["functions"] = nullptr;
    json["cycle"] = cycle;
  }
}

// The matrix as a grid, its conflicts and the functions, as text.
std::string matrixText(const PrecedenceMatrix& m,
                       const std::vector<PrecedenceConflict>& conflicts) {
  // The empty corner cell shifts the header so that each name stands over its column. Two symbols
  // give three rows of three cells.
  std::vector<std::vector<std::string>> rows{{""}};
  for (std::uint32_t s = 0; s < m.size(); ++s) rows[0].push_back(m.name(s));
  for (std::uint32_t x = 0; x < m.size(); ++x) {
    std::vector<std::string> row{m.name(x)};
    for (std::uint32_t y = 0; y < m.size(); ++y) {
      const std::string cell = m.cellText(x, y);
      // An empty cell gets a visible dot, so a pair without a relation can be told from a gap in
      // the grid.
      row.push_back(cell.empty() ? "·" : cell);
    }
    rows.push_back(std::move(row));
  }
  std::string out = "Матрица предшествования:\n" + tableText(rows);
  if (conflicts.empty()) {
    out += "Конфликтов нет\n";
  } else {
    out += "Конфликты: " + std::to_string(conflicts.size()) + "\n";
    for (const PrecedenceConflict& c : conflicts) {
      out += "(" + m.name(c.row) + ", " + m.name(c.column) + "): " + c.reason + "\n";
    }
  }
  // The functions are looked for even when the matrix has conflicts, as the two results are
  // reported independently.
  const PrecedenceFunctions fg = precedenceFunctions(m);
  if (!fg.exist) return out + "Функций предшествования нет: цикл " + cycleText(m, fg) + "\n";
  // This table lies on its side compared with the matrix: three fixed rows for the names, f and g,
  // and one column added per symbol.
  std::vector<std::vector<std::string>> functions{{""}, {"f"}, {"g"}};
  for (std::uint32_t s = 0; s < m.size(); ++s) {
    functions[0].push_back(m.name(s));
    functions[1].push_back(std::to_string(fg.f[s]));
    functions[2].push_back(std::to_string(fg.g[s]));
  }
  return out + "Функции предшествования:\n" + tableText(functions);
}

int simpleTask(const ParsingInput& in, const Options& options) {
  const ParsingGrammar& pg = in.pg;
  const SimplePrecedence sp = simplePrecedence(pg, runControl(options));
  // A stopped computation leaves before the matrix or the sets are read, so partial results are
  // not printed as an answer.
  if (sp.status != RunStatus::kOk) return stopped(sp.status);
  const PrecedenceMatrix& m = sp.matrix;
  // The code is settled before the format is chosen, so the CSV, which is written from the matrix
  // alone, still reports the verdict through 0 or 3.
  const int code = sp.simplePrecedence() ? 0 : 3;
  if (options.format == Format::kCsv) return writeOr(precedenceCsv(m), code);
  if (options.format == Format::kJson) {
    Json heads = Json::array();
    // The bound leaves out the augmented start, which is not a nonterminal of the user's grammar.
    // If its number is 3, nonterminals 0, 1 and 2 are written.
    for (std::uint32_t a = 0; a < pg.augmentedStart(); ++a) {
      heads.push_back(Json{{"nonterminal", pg.nonterminalNames[a]},
                           {"first", setJson(m, sp.heads[a])},
                           {"last", setJson(m, sp.tails[a])}});
    }
    Json json{{"simplePrecedence", sp.simplePrecedence()}, {"heads", heads}};
    // The verdict and the head sets are already in the object; this call adds the matrix,
    // conflicts and functions, and the faults follow.
    matrixJson(m, sp.conflicts, json);
    json["faults"] = sp.faults;
    return writeOr(jsonText(json), code);
  }
  std::string out;
  for (std::uint32_t a = 0; a < pg.augmentedStart(); ++a) {
    out += pg.nonterminalNames[a] + ": FIRST⁺ = " + symbolSetText(m, sp.heads[a]) +
           ", LAST⁺ = " + symbolSetText(m, sp.tails[a]) + "\n";
  }
  out += matrixText(m, sp.conflicts);
  // A passing grammar ends here with a single line. Otherwise the faults are listed, because
  // conflicts in the matrix need not be the only reason for failing.
  if (sp.simplePrecedence()) return writeOr(out + "Грамматика простого предшествования\n", code);
  out += "Грамматика не простого предшествования:\n";
  for (const std::string& fault : sp.faults) out += "  " + fault + "\n";
  return writeOr(out, code);
}

int operatorTask(const ParsingInput& in, const Options& options) {
  const ParsingGrammar& pg = in.pg;
  const OperatorPrecedence op = operatorPrecedence(pg, runControl(options));
  if (op.status != RunStatus::kOk) return stopped(op.status);
  const PrecedenceMatrix& m = op.matrix;
  const int code = op.operatorPrecedence() ? 0 : 3;
  if (options.format == Format::kCsv) return writeOr(precedenceCsv(m), code);
  if (options.format == Format::kJson) {
    Json sets = Json::array();
    for (std::uint32_t a = 0; a < pg.augmentedStart(); ++a) {
      sets.push_back(Json{{"nonterminal", pg.nonterminalNames[a]},
                          {"leading", setJson(m, op.leading[a])},
                          {"trailing", setJson(m, op.trailing[a])}});
    }
    // Two separate answers: operatorGrammar concerns the form of the rules, operatorPrecedence the
    // final verdict. notOperator holds the text of the reason, or null when the form is right.
    Json json{{"operatorPrecedence", op.operatorPrecedence()},
              {"operatorGrammar", !op.notOperator},
              {"notOperator", op.notOperator ? Json(*op.notOperator) : Json(nullptr)},
              {"sets", sets}};
    matrixJson(m, op.conflicts, json);
    return writeOr(jsonText(json), code);
  }
  std::string out;
  out += op.notOperator ? "Грамматика не операторная: " + *op.notOperator + "\n"
                        : std::string("Грамматика операторная\n");
  // The text names the set members through the grammar's columns, while the JSON names them
  // through the matrix, so both must number the terminals alike.
  for (std::uint32_t a = 0; a < pg.augmentedStart(); ++a) {
    out += pg.nonterminalNames[a] + ": LEADING = " + columnsText(pg, op.leading[a]) +
           ", TRAILING = " + columnsText(pg, op.trailing[a]) + "\n";
  }
  // The matrix is printed even when the grammar is not an operator one, so the reader sees the
  // relations along with the refusal.
  out += matrixText(m, op.conflicts);
  out += op.operatorPrecedence() ? "Грамматика операторного предшествования\n"
                                 : "Грамматика не операторного предшествования\n";
  return writeOr(out, code);
}

}  // namespace

// Reading and analysis are kept apart: a grammar that cannot be read gives 1 here, and the codes 0
// and 3 come from simpleTask.
int runPrecedence(const Options& options) {
  const std::optional<ParsingInput> in = readParsingInput(options);
  return in ? simpleTask(*in, options) : 1;
}

int runOperatorPrecedence(const Options& options) {
  const std::optional<ParsingInput> in = readParsingInput(options);
  return in ? operatorTask(*in, options) : 1;
}

int runPrecedenceParse(const Options& options) {
  const std::optional<ParsingInput> in = readParsingInput(options);
  if (!in) return 1;
  // One control serves both the building of the relations and the trace.
  const RunControl control = runControl(options);
  // Only "precedence" is tested; any other parser name falls through to operator precedence, so
  // the caller must send just these two here.
  if (options.parser == "precedence") {
    const SimplePrecedence sp = simplePrecedence(in->pg, control);
    if (sp.status != RunStatus::kOk) return stopped(sp.status);
    // The trace relies on relations without faults, so the grammar is checked first. The refusal
    // lists every fault as plain text, whatever format was asked for.
    if (!sp.simplePrecedence()) {
      std::string out = "Грамматика не простого предшествования, разбор не выполняется:\n";
      for (const std::string& fault : sp.faults) out += fault + "\n";
      return writeOr(out, 4);
    }
    return traceOut(traceSimplePrecedence(in->pg, sp, options.chain, control), options);
  }
  const OperatorPrecedence op = operatorPrecedence(in->pg, control);
  if (op.status != RunStatus::kOk) return stopped(op.status);
  if (!op.operatorPrecedence()) {
    std::string out = "Грамматика не операторного предшествования, разбор не выполняется:\n";
    // A wrong rule form and conflicts in the matrix can occur together, so the form's reason comes
    // first and the conflicts follow; either part may be absent.
    if (op.notOperator) out += *op.notOperator + "\n";
    for (const PrecedenceConflict& c : op.conflicts) {
      out +=
          "(" + op.matrix.name(c.row) + ", " + op.matrix.name(c.column) + "): " + c.reason + "\n";
    }
    return writeOr(out, 4);
  }
  return traceOut(traceOperatorPrecedence(in->pg, op, options.chain, control), options);
}

}  // namespace chaingen::cli
