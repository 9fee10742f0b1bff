// --first-follow, --ll1, --lr KIND and --parse CHAIN --parser NAME: thin
// adapters over one parsing session (grammar/parsing/parsing_session.h), in
// text, JSON or (for --lr) Graphviz DOT. They exit with 3 when the table has
// conflicts or the chain is rejected, and --parse with 4 when the chosen
// table has conflicts.
#include <algorithm>
#include <memory>
#include <nlohmann/json.hpp>

#include "cli/parsing_output.h"
#include "cli/task_support.h"
#include "cli/tasks.h"
#include "grammar/core/text.h"
#include "grammar/core/workbench_grammar.h"
#include "grammar/parsing/automaton_text.h"
#include "grammar/parsing/parse_trace.h"
#include "grammar/parsing/parsing_session.h"

namespace chaingen::cli {
namespace {

// Turns a set of column numbers into an array of terminal names. The end marker shares the set's
// numbering but is skipped before terminalNames is read, so a set holding nothing else gives [],
// and a caller that needs the marker has to test for it separately.
Json terminalsJson(const ParsingGrammar& pg, const TerminalSet& set) {
  Json out = Json::array();
  set.forEach([&](std::size_t c) {
    if (c != pg.endColumn()) out.push_back(pg.terminalNames[c]);
  });
  return out;
}

// Gives a two-element array: the left nonterminal's name, then the right side as one text. The
// rule number indexes pg.rules directly, so it must be below pg.rules.size().
Json ruleJson(const ParsingGrammar& pg, std::uint32_t rule) {
  return Json::array(
      {pg.nonterminalNames[pg.rules[rule].left], pg.symbolsText(pg.rules[rule].right)});
}

// Keeps the order of the given numbers. Starting from Json::array() makes an empty list come out
// as [] and not null.
Json rulesJson(const ParsingGrammar& pg, const std::vector<std::uint32_t>& rules) {
  Json out = Json::array();
  for (const std::uint32_t r : rules) out.push_back(ruleJson(pg, r));
  return out;
}

// --first-follow
int firstFollowTask(const ParsingSession& session, const Options& options) {
  const ParsingGrammar& pg = session.grammar();
  const FirstFollow& ff = session.firstFollow();
  if (options.format == Format::kJson) {
    Json list = Json::array();
    // Nonterminals are numbered from 0 and the loop stops before the augmented start, so the
    // symbol added for parsing stays out of the output.
    for (std::uint32_t a = 0; a < pg.augmentedStart(); ++a) {
      // The cast makes nullable a JSON true or false whatever its stored element type. followsEnd
      // carries the end marker that terminalsJson drops from the follow list.
      list.push_back(Json{{"symbol", pg.nonterminalNames[a]},
                          {"nullable", static_cast<bool>(ff.nullable[a])},
                          {"first", terminalsJson(pg, ff.first[a])},
                          {"follow", terminalsJson(pg, ff.follow[a])},
                          {"followsEnd", ff.follow[a].contains(pg.endColumn())}});
    }
    return writeOr(jsonText(Json{{"nonterminals", list}}), 0);
  }
  std::string out;
  for (std::uint32_t a = 0; a < pg.augmentedStart(); ++a) out += firstFollowLine(pg, ff, a) + "\n";
  return writeOr(out, 0);
}

// --ll1 --format json
std::string ll1Json(ParsingSession& session) {
  const ParsingGrammar& pg = session.grammar();
  const Ll1Table& table = session.ll1();
  // Table cells and conflicts share this shape: a conflict entry is its cell's object with more
  // keys added, so a reader can match the two by nonterminal and lookahead.
  auto cellJson = [&pg](const Ll1Cell& cell) {
    return Json{{"nonterminal", pg.nonterminalNames[cell.nonterminal]},
                {"lookahead", columnJson(pg, cell.column)},
                {"rules", rulesJson(pg, cell.rules)}};
  };
  Json cells = Json::array(), conflicts = Json::array();
  for (const Ll1Cell& cell : table.cells) cells.push_back(cellJson(cell));
  for (const Ll1Conflict& conflict : table.conflicts) {
    Json entry = cellJson(conflict.cell);
    entry["kind"] =
        conflict.kind == Ll1Conflict::Kind::kFirstFirst ? "FIRST/FIRST" : "FIRST/FOLLOW";
    entry["leftRecursive"] = conflict.leftRecursive;
    entry["reason"] = conflict.reason;
    // An absent prefix becomes null, which keeps it distinct from a prefix that is present but
    // empty. Both arms are wrapped in Json because the conditional needs one common type.
    entry["prefix"] = conflict.prefix ? Json(session.chainText(*conflict.prefix)) : Json(nullptr);
    conflicts.push_back(std::move(entry));
  }
  return jsonText(Json{{"ll1", table.ll1()}, {"table", cells}, {"conflicts", conflicts}});
}

// --ll1 as text: the table, then its conflicts.
std::string ll1Text(ParsingSession& session) {
  const ParsingGrammar& pg = session.grammar();
  const Ll1Table& table = session.ll1();
  // Row 0 is the header; its empty first cell stands above the column of nonterminal names, so
  // each row has 1 + columnCount() cells.
  std::vector<std::vector<std::string>> rows(1, std::vector<std::string>{""});
  for (std::uint32_t c = 0; c < pg.columnCount(); ++c) rows[0].push_back(pg.columnName(c));
  for (std::uint32_t a = 0; a < pg.augmentedStart(); ++a) {
    std::vector<std::string> row{pg.nonterminalNames[a]};
    for (std::uint32_t c = 0; c < pg.columnCount(); ++c) {
      std::string text;
      // A cell that find does not have leaves the text empty. One with several rules joins their
      // right sides, so right sides "a S" and "a" show as "a S | a", which is how a conflict
      // appears in the table.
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
  // The table is printed in both cases; only the ending depends on whether there are conflicts.
  if (table.ll1()) {
    out += "Грамматика LL(1)\n";
  } else {
    out += "Конфликты LL(1): " + std::to_string(table.conflicts.size()) + "\n";
    for (const Ll1Conflict& conflict : table.conflicts)
      out += session.ll1ConflictLine(conflict) + "\n";
  }
  return out;
}

// --ll1
int ll1Task(ParsingSession& session, const Options& options) {
  // The code depends on the table alone, so text and JSON exit alike: 0 without conflicts, 3 with
  // them. Formats other than JSON get the text.
  const int code = session.ll1().ll1() ? 0 : 3;
  return writeOr(options.format == Format::kJson ? ll1Json(session) : ll1Text(session), code);
}

// One state of --lr KIND --format json.
Json lrStateJson(ParsingSession& session, LrKind kind, std::uint32_t s) {
  // The state number s indexes the automaton's states, the action table and the lookaheads alike,
  // so it must be below states.size(), and the parser of this kind must already be built.
  const ParsingGrammar& pg = session.grammar();
  const LrParser& parser = session.lr(kind);
  const LrState& state = parser.automaton.states[s];
  Json transitions = Json::object(), actions = Json::object(), reductions = Json::array();
  for (const auto& [symbol, to] : state.transitions) transitions[pg.symbolName(symbol)] = to;
  for (const LrAction& action : parser.table.actions[s]) {
    // The first push_back turns the missing key's null into an array, so a column's actions are a
    // list even when there is one. A shift and a reduce on the same column give two entries under
    // one key, and the conflict stays visible.
    actions[pg.columnName(action.column)].push_back(actionText(action));
  }
  // Position k ties a reduce rule to its lookahead set: reduceRules[k] goes with lookaheads[s][k].
  for (std::size_t k = 0; k < state.reduceRules.size(); ++k) {
    Json lookaheads = Json::array();
    // Unlike terminalsJson, this keeps the end marker, since a reduction may be made at the end of
    // the chain.
    parser.lookaheads[s][k].forEach([&](std::size_t c) {
      lookaheads.push_back(columnJson(pg, static_cast<std::uint32_t>(c)));
    });
    // LR(0) reduces without looking ahead, so its lookaheads are given as null, not as a list that
    // would suggest a restriction.
    reductions.push_back(Json{{"rule", ruleJson(pg, state.reduceRules[k])},
                              {"lookaheads", kind == LrKind::kLr0 ? Json(nullptr) : lookaheads}});
  }
  return Json{{"id", s},
              {"items", session.stateItems(kind, s)},
              {"transitions", transitions},
              {"actions", actions},
              {"reductions", reductions}};
}

// One conflict of --lr KIND --format json.
Json lrConflictJson(ParsingSession& session, LrKind kind, const LrConflict& c) {
  // Joins the conflict's place in the table with a symbol prefix for its state and, if the session
  // found one, an example chain. A conflict without a column (kNoSymbol) has a null lookahead.
  const ParsingGrammar& pg = session.grammar();
  const StatePrefix prefix = session.prefixes(kind).of(c.state);
  const std::optional<LookaheadChain> chain = session.lrConflictChain(kind, c);
  // The chain and reachable keys tell three outcomes apart: a found chain gives its text and true;
  // a search that ended without one gives null and false; no result or kNotSearched gives null and
  // null, meaning unknown and not unreachable.
  const bool found = chain && chain->kind == LookaheadChain::Kind::kFound;
  return Json{
      {"state", c.state},
      {"lookahead", c.column == kNoSymbol ? Json(nullptr) : columnJson(pg, c.column)},
      {"kind", lrConflictKindName(c.kind)},
      {"rules", rulesJson(pg, c.rules)},
      {"prefix", pg.symbolsText(prefix.symbols)},
      {"chain", found ? Json(session.chainText(chain->chain)) : Json(nullptr)},
      {"reachable",
       chain && chain->kind != LookaheadChain::Kind::kNotSearched ? Json(found) : Json(nullptr)}};
}

// --lr KIND --format json
std::string lrJson(ParsingSession& session, LrKind kind) {
  const ParsingGrammar& pg = session.grammar();
  const LrParser& parser = session.lr(kind);
  Json states = Json::array(), conflicts = Json::array(), rules = Json::array();
  // States are added in number order, so a state's position in the array equals its id and the
  // targets in transitions can be used as indexes.
  for (std::uint32_t s = 0; s < parser.automaton.states.size(); ++s) {
    states.push_back(lrStateJson(session, kind, s));
  }
  for (const LrConflict& c : parser.table.conflicts) {
    conflicts.push_back(lrConflictJson(session, kind, c));
  }
  // Rules also go out in number order, so a rule's number is its position in this array.
  for (std::uint32_t r = 0; r < pg.rules.size(); ++r) rules.push_back(ruleJson(pg, r));
  return jsonText(Json{{"kind", lrKindName(kind)},
                       {"stateCount", parser.automaton.states.size()},
                       {"deterministic", parser.table.deterministic()},
                       {"rules", rules},
                       {"states", states},
                       {"conflicts", conflicts}});
}

// The heading, the rules and every state's items and transitions.
std::string lrStatesText(ParsingSession& session, LrKind kind) {
  const ParsingGrammar& pg = session.grammar();
  const LrAutomaton& automaton = session.lr(kind).automaton;
  std::string out = std::string(lrKindTitle(kind)) + ": состояний " +
                    std::to_string(automaton.states.size()) + "\n";
  out += "Правила:\n";
  for (std::uint32_t r = 0; r < pg.rules.size(); ++r) {
    out += "  " + std::to_string(r) + ". " + pg.ruleText(r) + "\n";
  }
  for (std::uint32_t s = 0; s < automaton.states.size(); ++s) {
    out += "Состояние " + std::to_string(s) + ":\n";
    for (const std::string& line : session.stateItems(kind, s)) out += "  " + line + "\n";
    // Collected apart so that a state without transitions prints no line for them. Two moves read
    // as "a → 3, S → 1".
    std::string moves;
    for (const auto& [symbol, to] : automaton.states[s].transitions) {
      moves += (moves.empty() ? "" : ", ") + pg.symbolName(symbol) + " → " + std::to_string(to);
    }
    if (!moves.empty()) out += "  переходы: " + moves + "\n";
  }
  return out;
}

// The ACTION columns, then the GOTO columns.
std::string lrTableText(const ParsingSession& session, LrKind kind) {
  // A row holds the state number at index 0, the ACTION cells from 1, and the GOTO cells from 1 +
  // columnCount(). With 3 columns and 2 nonterminals it has 6 cells: action column 2 is at index
  // 3, nonterminal 1 at index 5.
  const ParsingGrammar& pg = session.grammar();
  const LrParser& parser = session.lr(kind);
  std::vector<std::vector<std::string>> rows(1, std::vector<std::string>{""});
  for (std::uint32_t c = 0; c < pg.columnCount(); ++c) rows[0].push_back(pg.columnName(c));
  for (std::uint32_t a = 0; a < pg.augmentedStart(); ++a) rows[0].push_back(pg.nonterminalNames[a]);
  for (std::uint32_t s = 0; s < parser.automaton.states.size(); ++s) {
    std::vector<std::string> row{std::to_string(s)};
    // The row gets its full width first, because the loops below write to cells by index and in no
    // set order.
    row.resize(1 + pg.columnCount() + pg.augmentedStart());
    for (const LrAction& action : parser.table.actions[s]) {
      std::string& cell = row[1 + action.column];
      // Several actions in one cell are joined with "/", which marks a conflict in the table.
      cell += (cell.empty() ? "" : "/") + actionText(action);
    }
    for (std::uint32_t a = 0; a < pg.augmentedStart(); ++a) {
      // A nonterminal's number must be turned into a symbol before the lookup; kNoSymbol means the
      // state has no move on it.
      const std::uint32_t to = parser.automaton.target(s, pg.symbolOf(a));
      if (to != kNoSymbol) row[1 + pg.columnCount() + a] = std::to_string(to);
    }
    // Dots go in last, since the action loop takes an empty cell to mean that no action has been
    // written yet. Index 0 is the state number and is passed over.
    for (std::size_t c = 1; c < row.size(); ++c) {
      if (row[c].empty()) row[c] = "·";
    }
    rows.push_back(std::move(row));
  }
  return "Таблица ACTION и GOTO:\n" + tableText(rows);
}

// --lr KIND as text: the states, the table, then its conflicts.
std::string lrText(ParsingSession& session, LrKind kind) {
  // States and table are printed even when there are conflicts, so the conflict lines at the end
  // can be checked against them.
  const LrTable& table = session.lr(kind).table;
  std::string out = lrStatesText(session, kind) + lrTableText(session, kind);
  if (table.deterministic()) return out + "Конфликтов нет\n";
  out += "Конфликты: " + std::to_string(table.conflicts.size()) + "\n";
  for (const LrConflict& c : table.conflicts) out += session.lrConflictLine(kind, c) + "\n";
  return out;
}

// --lr KIND
int lrTask(ParsingSession& session, const Options& options, LrKind kind) {
  RunControl control;
  control.memoryLimit = options.memoryLimit;
  // The build runs under the memory limit and may stop early. Everything below reads
  // session.lr(kind), so it must come after a kOk status.
  if (const RunStatus status = session.buildLr(kind, control); status != RunStatus::kOk)
    return stopped(status);
  // The exit code is settled before the format is chosen, so DOT, JSON and text agree on it.
  const int code = session.lr(kind).table.deterministic() ? 0 : 3;
  switch (options.format) {
    case Format::kDot:
      return writeOr(session.automatonDot(kind), code);
    case Format::kJson:
      return writeOr(lrJson(session, kind), code);
    // Any format other than DOT and JSON gets the text.
    default:
      return writeOr(lrText(session, kind), code);
  }
}

// --parse CHAIN --parser NAME
int parseTask(ParsingSession& session, const Options& options) {
  const ParsingGrammar& pg = session.grammar();
  RunControl control;
  control.memoryLimit = options.memoryLimit;
  if (options.parser == "ll1") {
    const Ll1Table& table = session.ll1();
    // A trace needs at most one rule per cell, so a table with conflicts ends the task before the
    // chain is looked at. The conflicts are listed as plain text in any format, with exit code 4.
    if (!table.ll1()) {
      std::string out = "Таблица LL(1) с конфликтами, разбор не выполняется:\n";
      for (const Ll1Conflict& conflict : table.conflicts)
        out += session.ll1ConflictLine(conflict) + "\n";
      return writeOr(out, 4);
    }
    return traceOut(traceLl1(pg, table, options.chain, control), options);
  }
  // Any name but "ll1" is taken as an LR kind. It must be one lrKindFromName knows, since the
  // result is dereferenced without a test.
  const LrKind kind = *lrKindFromName(options.parser);
  if (const RunStatus status = session.buildLr(kind, control); status != RunStatus::kOk)
    return stopped(status);
  const LrParser& parser = session.lr(kind);
  // As with LL(1), the trace runs only on a table with one action per cell. Each conflict is
  // listed by its place and kind alone.
  if (!parser.table.deterministic()) {
    std::string out =
        "Таблица " + std::string(lrKindTitle(kind)) + " с конфликтами, разбор не выполняется:\n";
    for (const LrConflict& c : parser.table.conflicts) {
      out += session.lrConflictPlace(c) + ": " + std::string(lrConflictKindText(c.kind)) + "\n";
    }
    return writeOr(out, 4);
  }
  return traceOut(traceLr(pg, parser, options.chain, control), options);
}

// The grammar, read and lowered once; prints its fault and gives nothing
// when it has one.
std::unique_ptr<ParsingSession> readSession(const Options& options) {
  // A null result means the grammar could not be read; the callers turn it into exit code 1.
  // Otherwise the caller owns the session and lends it to its task by reference.
  const std::optional<GrammarState> state = readState(options.input);
  if (!state) return nullptr;
  return std::make_unique<ParsingSession>(lowerGrammar(*state, &options.input));
}

}  // namespace

// Needs no table, so conflicts do not affect its exit code.
int runFirstFollow(const Options& options) {
  const std::unique_ptr<ParsingSession> session = readSession(options);
  return session ? firstFollowTask(*session, options) : 1;
}

int runLl1(const Options& options) {
  const std::unique_ptr<ParsingSession> session = readSession(options);
  return session ? ll1Task(*session, options) : 1;
}

// The kind's name is looked up only once a session exists, and must be a known one, because the
// optional is dereferenced directly.
int runLr(const Options& options) {
  const std::unique_ptr<ParsingSession> session = readSession(options);
  return session ? lrTask(*session, options, *lrKindFromName(options.lrKind)) : 1;
}

// Both the parser's name and the chain are read from the options inside parseTask, which also
// builds just the table it needs.
int runParse(const Options& options) {
  const std::unique_ptr<ParsingSession> session = readSession(options);
  return session ? parseTask(*session, options) : 1;
}

}  // namespace chaingen::cli
