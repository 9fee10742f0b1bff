// --first-follow, --ll1, --lr KIND and --parse CHAIN --parser NAME: thin
// adapters over the parsing room, in text, JSON or (for --lr) Graphviz DOT.
// They exit with 3 when the table has conflicts or the chain is rejected,
// and --parse with 4 when the chosen table has conflicts.
#include <algorithm>
#include <nlohmann/json.hpp>

#include "cli/parsing_output.h"
#include "cli/task_support.h"
#include "cli/tasks.h"
#include "grammar/core/text.h"
#include "grammar/core/workbench_grammar.h"
#include "grammar/parsing/automaton_text.h"
#include "grammar/parsing/conflict_prefix.h"
#include "grammar/parsing/first_follow.h"
#include "grammar/parsing/ll1_table.h"
#include "grammar/parsing/lr_table.h"
#include "grammar/parsing/parse_trace.h"

namespace chaingen::cli {
namespace {

// Everything a task reads: the grammar once lowered, and its FIRST and FOLLOW.
struct Grammar {
  GrammarState state;
  WorkbenchGrammar workbench;
  ParsingGrammar pg;
  FirstFollow ff;
};

Json terminalsJson(const ParsingGrammar& pg, const TerminalSet& set) {
  Json out = Json::array();
  set.forEach([&](std::size_t c) {
    if (c != pg.endColumn()) out.push_back(pg.terminalNames[c]);
  });
  return out;
}

Json ruleJson(const ParsingGrammar& pg, std::uint32_t rule) {
  return Json::array(
      {pg.nonterminalNames[pg.rules[rule].left], pg.symbolsText(pg.rules[rule].right)});
}

std::string chainText(const ParsingGrammar& pg, const std::vector<std::uint32_t>& terminals) {
  std::string out;
  for (const std::uint32_t t : terminals) out += pg.terminalNames[t];
  return out;
}

// «text», with the empty chain as the empty symbol.
std::string quoted(const ParsingGrammar& pg, const std::string& text) {
  return "«" + (text.empty() ? pg.emptySymbol : text) + "»";
}

std::string_view conflictKindName(LrConflict::Kind kind) {
  return kind == LrConflict::Kind::kShiftReduce ? "shift-reduce" : "reduce-reduce";
}
std::string_view conflictKindText(LrConflict::Kind kind) {
  return kind == LrConflict::Kind::kShiftReduce ? "перенос/свёртка" : "свёртка/свёртка";
}

// --first-follow
int firstFollowTask(const Grammar& g, const Options& options) {
  const ParsingGrammar& pg = g.pg;
  if (options.format == Format::kJson) {
    Json list = Json::array();
    for (std::uint32_t a = 0; a < pg.augmentedStart(); ++a) {
      list.push_back(Json{{"symbol", pg.nonterminalNames[a]},
                          {"nullable", static_cast<bool>(g.ff.nullable[a])},
                          {"first", terminalsJson(pg, g.ff.first[a])},
                          {"follow", terminalsJson(pg, g.ff.follow[a])},
                          {"followsEnd", g.ff.follow[a].contains(pg.endColumn())}});
    }
    return writeOr(jsonText(Json{{"nonterminals", list}}), 0);
  }
  std::string out;
  for (std::uint32_t a = 0; a < pg.augmentedStart(); ++a)
    out += firstFollowLine(pg, g.ff, a) + "\n";
  return writeOr(out, 0);
}

std::string ll1ConflictLine(const ParsingGrammar& pg, const Ll1Conflict& conflict) {
  std::string line = "(" + pg.nonterminalNames[conflict.cell.nonterminal] + ", " +
                     pg.columnName(conflict.cell.column) + "): " + conflict.reason + "; ";
  line += conflict.prefix ? "префикс " + quoted(pg, chainText(pg, *conflict.prefix))
                          : std::string("ни одна цепочка языка сюда не ведёт");
  return line;
}

// --ll1
int ll1Task(const Grammar& g, const Options& options) {
  const ParsingGrammar& pg = g.pg;
  const Ll1Table table = ll1Table(pg, g.ff);
  if (options.format == Format::kJson) {
    auto cellJson = [&pg](const Ll1Cell& cell) {
      Json rules = Json::array();
      for (const std::uint32_t r : cell.rules) rules.push_back(ruleJson(pg, r));
      return Json{{"nonterminal", pg.nonterminalNames[cell.nonterminal]},
                  {"lookahead", columnJson(pg, cell.column)},
                  {"rules", rules}};
    };
    Json cells = Json::array(), conflicts = Json::array();
    for (const Ll1Cell& cell : table.cells) cells.push_back(cellJson(cell));
    for (const Ll1Conflict& conflict : table.conflicts) {
      Json entry = cellJson(conflict.cell);
      entry["kind"] =
          conflict.kind == Ll1Conflict::Kind::kFirstFirst ? "FIRST/FIRST" : "FIRST/FOLLOW";
      entry["leftRecursive"] = conflict.leftRecursive;
      entry["reason"] = conflict.reason;
      entry["prefix"] = conflict.prefix ? Json(chainText(pg, *conflict.prefix)) : Json(nullptr);
      conflicts.push_back(std::move(entry));
    }
    return writeOr(jsonText(Json{{"ll1", table.ll1()}, {"table", cells}, {"conflicts", conflicts}}),
                   table.ll1() ? 0 : 3);
  }
  std::vector<std::vector<std::string>> rows(1, std::vector<std::string>{""});
  for (std::uint32_t c = 0; c < pg.columnCount(); ++c) rows[0].push_back(pg.columnName(c));
  for (std::uint32_t a = 0; a < pg.augmentedStart(); ++a) {
    std::vector<std::string> row{pg.nonterminalNames[a]};
    for (std::uint32_t c = 0; c < pg.columnCount(); ++c) {
      std::string text;
      if (const Ll1Cell* cell = table.find(a, c)) {
        for (const std::uint32_t r : cell->rules) {
          text += (text.empty() ? "" : " | ") + pg.symbolsText(pg.rules[r].right);
        }
      }
      row.push_back(text.empty() ? "·" : text);
    }
    rows.push_back(std::move(row));
  }
  std::string out = tableText(rows);
  if (table.ll1()) {
    out += "Грамматика LL(1)\n";
  } else {
    out += "Конфликты LL(1): " + std::to_string(table.conflicts.size()) + "\n";
    for (const Ll1Conflict& conflict : table.conflicts) out += ll1ConflictLine(pg, conflict) + "\n";
  }
  return writeOr(out, table.ll1() ? 0 : 3);
}

// The chain a conflict line gives: for a lookahead, one after which the
// parser is in the state with it next (or word that there is none); for
// LR(0), one into the state. Nothing when none is known.
std::optional<LookaheadChain> conflictChain(const StatePrefixes& prefixes,
                                            const StatePrefix& prefix, const LrConflict& c) {
  if (c.column != kNoSymbol) return prefixes.withLookahead(c.state, c.column);
  if (!prefix.chain) return std::nullopt;
  return LookaheadChain{LookaheadChain::Kind::kFound, *prefix.chain};
}

// --lr KIND
int lrTask(const Grammar& g, const Options& options, LrKind kind) {
  const ParsingGrammar& pg = g.pg;
  RunControl control;
  control.memoryLimit = options.memoryLimit;
  const LrParser parser = lrParser(pg, g.ff, kind, control);
  if (parser.automaton.status != RunStatus::kOk) return stopped(parser.automaton.status);
  const LrAutomaton& automaton = parser.automaton;
  const LrTable& table = parser.table;
  const int code = table.deterministic() ? 0 : 3;

  if (options.format == Format::kDot) return writeOr(automatonDot(pg, g.ff, parser), code);

  const StatePrefixes prefixes(pg, automaton);
  ClosureReader closures(pg, g.ff, automaton);
  if (options.format == Format::kJson) {
    Json states = Json::array();
    for (std::uint32_t s = 0; s < automaton.states.size(); ++s) {
      Json transitions = Json::object(), actions = Json::object(), reductions = Json::array();
      for (const auto& [symbol, to] : automaton.states[s].transitions) {
        transitions[pg.symbolName(symbol)] = to;
      }
      for (const LrAction& action : table.actions[s]) {
        actions[pg.columnName(action.column)].push_back(actionText(action));
      }
      const LrState& state = automaton.states[s];
      for (std::size_t k = 0; k < state.reduceRules.size(); ++k) {
        Json lookaheads = Json::array();
        parser.lookaheads[s][k].forEach([&](std::size_t c) {
          lookaheads.push_back(columnJson(pg, static_cast<std::uint32_t>(c)));
        });
        reductions.push_back(
            Json{{"rule", ruleJson(pg, state.reduceRules[k])},
                 {"lookaheads", kind == LrKind::kLr0 ? Json(nullptr) : lookaheads}});
      }
      states.push_back(Json{{"id", s},
                            {"items", stateItemLines(pg, parser, closures, s)},
                            {"transitions", transitions},
                            {"actions", actions},
                            {"reductions", reductions}});
    }
    Json conflicts = Json::array();
    for (const LrConflict& c : table.conflicts) {
      Json rules = Json::array();
      for (const std::uint32_t r : c.rules) rules.push_back(ruleJson(pg, r));
      const StatePrefix prefix = prefixes.of(c.state);
      const std::optional<LookaheadChain> chain = conflictChain(prefixes, prefix, c);
      const bool found = chain && chain->kind == LookaheadChain::Kind::kFound;
      conflicts.push_back(
          Json{{"state", c.state},
               {"lookahead", c.column == kNoSymbol ? Json(nullptr) : columnJson(pg, c.column)},
               {"kind", conflictKindName(c.kind)},
               {"rules", rules},
               {"prefix", pg.symbolsText(prefix.symbols)},
               {"chain", found ? Json(chainText(pg, chain->chain)) : Json(nullptr)},
               {"reachable", chain && chain->kind != LookaheadChain::Kind::kNotSearched
                                 ? Json(found)
                                 : Json(nullptr)}});
    }
    Json rules = Json::array();
    for (std::uint32_t r = 0; r < pg.rules.size(); ++r) rules.push_back(ruleJson(pg, r));
    return writeOr(jsonText(Json{{"kind", lrKindName(kind)},
                                 {"stateCount", automaton.states.size()},
                                 {"deterministic", table.deterministic()},
                                 {"rules", rules},
                                 {"states", states},
                                 {"conflicts", conflicts}}),
                   code);
  }

  std::string out = std::string(lrKindTitle(kind)) + ": состояний " +
                    std::to_string(automaton.states.size()) + "\n";
  out += "Правила:\n";
  for (std::uint32_t r = 0; r < pg.rules.size(); ++r) {
    out += "  " + std::to_string(r) + ". " + pg.ruleText(r) + "\n";
  }
  for (std::uint32_t s = 0; s < automaton.states.size(); ++s) {
    out += "Состояние " + std::to_string(s) + ":\n";
    for (const std::string& line : stateItemLines(pg, parser, closures, s))
      out += "  " + line + "\n";
    std::string moves;
    for (const auto& [symbol, to] : automaton.states[s].transitions) {
      moves += (moves.empty() ? "" : ", ") + pg.symbolName(symbol) + " → " + std::to_string(to);
    }
    if (!moves.empty()) out += "  переходы: " + moves + "\n";
  }
  // ACTION columns, then GOTO columns.
  std::vector<std::vector<std::string>> rows(1, std::vector<std::string>{""});
  for (std::uint32_t c = 0; c < pg.columnCount(); ++c) rows[0].push_back(pg.columnName(c));
  for (std::uint32_t a = 0; a < pg.augmentedStart(); ++a) rows[0].push_back(pg.nonterminalNames[a]);
  for (std::uint32_t s = 0; s < automaton.states.size(); ++s) {
    std::vector<std::string> row{std::to_string(s)};
    row.resize(1 + pg.columnCount() + pg.augmentedStart());
    for (const LrAction& action : table.actions[s]) {
      std::string& cell = row[1 + action.column];
      cell += (cell.empty() ? "" : "/") + actionText(action);
    }
    for (std::uint32_t a = 0; a < pg.augmentedStart(); ++a) {
      const std::uint32_t to = automaton.target(s, pg.symbolOf(a));
      if (to != kNoSymbol) row[1 + pg.columnCount() + a] = std::to_string(to);
    }
    for (std::size_t c = 1; c < row.size(); ++c) {
      if (row[c].empty()) row[c] = "·";
    }
    rows.push_back(std::move(row));
  }
  out += "Таблица ACTION и GOTO:\n" + tableText(rows);
  if (table.deterministic()) {
    out += "Конфликтов нет\n";
  } else {
    out += "Конфликты: " + std::to_string(table.conflicts.size()) + "\n";
    for (const LrConflict& c : table.conflicts) {
      std::string line = "состояние " + std::to_string(c.state);
      if (c.column != kNoSymbol) line += ", " + pg.columnName(c.column);
      line += ": " + std::string(conflictKindText(c.kind)) + " (" +
              std::string(conflictKindName(c.kind)) + "), правила ";
      for (std::size_t k = 0; k < c.rules.size(); ++k) {
        line += (k > 0 ? "; " : "") + pg.ruleText(c.rules[k]);
      }
      const StatePrefix prefix = prefixes.of(c.state);
      line +=
          "; путь " + quoted(pg, pg.symbolsText(prefix.symbols)
                                     .substr(prefix.symbols.empty() ? pg.emptySymbol.size() : 0));
      const std::optional<LookaheadChain> chain = conflictChain(prefixes, prefix, c);
      if (chain && chain->kind == LookaheadChain::Kind::kFound) {
        line += ", цепочка " + quoted(pg, chainText(pg, chain->chain));
      } else if (chain && chain->kind == LookaheadChain::Kind::kNone) {
        line += ", " + std::string(kNoChainWithLookahead) + "«" + pg.columnName(c.column) + "»";
      }
      out += line + "\n";
    }
  }
  return writeOr(out, code);
}

// --parse CHAIN --parser NAME
int parseTask(const Grammar& g, const Options& options) {
  const ParsingGrammar& pg = g.pg;
  RunControl control;
  control.memoryLimit = options.memoryLimit;
  if (options.parser == "ll1") {
    const Ll1Table table = ll1Table(pg, g.ff);
    if (!table.ll1()) {
      std::string out = "Таблица LL(1) с конфликтами, разбор не выполняется:\n";
      for (const Ll1Conflict& conflict : table.conflicts)
        out += ll1ConflictLine(pg, conflict) + "\n";
      return writeOr(out, 4);
    }
    return traceOut(traceLl1(pg, table, options.chain, control), options);
  }
  const LrKind kind = *lrKindFromName(options.parser);
  const LrParser parser = lrParser(pg, g.ff, kind, control);
  if (parser.automaton.status != RunStatus::kOk) return stopped(parser.automaton.status);
  if (!parser.table.deterministic()) {
    std::string out =
        "Таблица " + std::string(lrKindTitle(kind)) + " с конфликтами, разбор не выполняется:\n";
    for (const LrConflict& c : parser.table.conflicts) {
      out += "состояние " + std::to_string(c.state) +
             (c.column != kNoSymbol ? ", " + pg.columnName(c.column) : std::string()) + ": " +
             std::string(conflictKindText(c.kind)) + "\n";
    }
    return writeOr(out, 4);
  }
  return traceOut(traceLr(pg, parser, options.chain, control), options);
}

// The grammar, read and lowered once; prints its fault and gives nothing
// when it has one.
std::optional<Grammar> readParsingGrammar(const Options& options) {
  std::optional<Grammar> g(std::in_place);
  if (std::optional<GrammarState> state = readState(options.input)) {
    g->state = std::move(*state);
  } else {
    return std::nullopt;
  }
  g->workbench = lowerGrammar(g->state, &options.input);
  g->pg = parsingGrammar(g->workbench);
  g->ff = firstFollow(g->pg);
  return g;
}

}  // namespace

int runFirstFollow(const Options& options) {
  const std::optional<Grammar> g = readParsingGrammar(options);
  return g ? firstFollowTask(*g, options) : 1;
}

int runLl1(const Options& options) {
  const std::optional<Grammar> g = readParsingGrammar(options);
  return g ? ll1Task(*g, options) : 1;
}

int runLr(const Options& options) {
  const std::optional<Grammar> g = readParsingGrammar(options);
  return g ? lrTask(*g, options, *lrKindFromName(options.lrKind)) : 1;
}

int runParse(const Options& options) {
  const std::optional<Grammar> g = readParsingGrammar(options);
  return g ? parseTask(*g, options) : 1;
}

}  // namespace chaingen::cli
