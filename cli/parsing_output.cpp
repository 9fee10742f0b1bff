// The parsing tasks' shared output: JSON, text tables and traces.
#include "cli/parsing_output.h"

#include <algorithm>

#include "cli/task_support.h"

namespace chaingen::cli {
namespace {

// Picks the column set for the whole trace, lets tableText align it, then adds the verdict. The
// tree follows only when the chain was accepted and a tree was recorded.
std::string traceText(const ParseTrace& trace) {
  // One step with a relation is enough to give every row the extra column; steps without one then
  // show a dot there.
  const bool relations = std::any_of(trace.steps.begin(), trace.steps.end(),
                                     [](const TraceStep& step) { return !step.relation.empty(); });
  std::vector<std::vector<std::string>> rows;
  if (relations) {
    rows.push_back({"Стек", "Отношение", "Вход", "Действие"});
    for (const TraceStep& step : trace.steps) {
      rows.push_back(
          {step.stack, step.relation.empty() ? "·" : step.relation, step.input, step.action});
    }
  } else {
    rows.push_back({"Стек", "Вход", "Действие"});
    for (const TraceStep& step : trace.steps) rows.push_back({step.stack, step.input, step.action});
  }
  std::string out = tableText(rows);
  out += trace.accepted ? "Цепочка принята\n" : "Цепочка отвергнута\n";
  if (trace.accepted && !trace.tree.empty()) out += "Дерево разбора:\n" + treeText(trace.tree);
  return out;
}

}  // namespace

// Counts the bytes that don't continue a UTF-8 sequence, so "Стек" is 8 bytes but 4 wide. Padding
// by size() would misalign Cyrillic columns.
std::size_t widthOf(std::string_view text) {
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

std::optional<ParsingInput> readParsingInput(const Options& options) {
  std::optional<ParsingInput> in(std::in_place);
  std::optional<GrammarState> state = readState(options.input);
  if (!state) return std::nullopt;
  // The state moves into the result first, since the lowering below reads it from there and the
  // grammar is built from that lowering.
  in->state = std::move(*state);
  in->workbench = lowerGrammar(in->state, &options.input);
  in->pg = parsingGrammar(in->workbench);
  return in;
}

// The end column gives null, so it can't be mistaken for a terminal's name.
Json columnJson(const ParsingGrammar& pg, std::uint32_t column) {
  return column == pg.endColumn() ? Json(nullptr) : Json(pg.terminalNames[column]);
}

std::string jsonText(const Json& json) {
  // With the replace handler, invalid UTF-8 becomes U+FFFD; the default handler would throw.
  return json.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

std::string tableText(const std::vector<std::vector<std::string>>& rows) {
  std::vector<std::size_t> width;
  std::size_t bytes = 0;
  for (const auto& row : rows) {
    // Rows may differ in length, so the widths only ever grow.
    width.resize(std::max(width.size(), row.size()), 0);
    for (std::size_t c = 0; c < row.size(); ++c) {
      width[c] = std::max(width[c], widthOf(row[c]));
      bytes += row[c].size();
    }
  }
  std::string out;
  out.reserve(bytes + rows.size() * (width.size() * 3 + 1));
  for (const auto& row : rows) {
    const std::size_t lineStart = out.size();
    for (std::size_t c = 0; c < row.size(); ++c) {
      out += row[c];
      // Pads to the column width plus a gap of two: "·" under "Отношение" gets 9 - 1 + 2 = 10
      // spaces.
      if (c + 1 < row.size()) out.append(width[c] - widthOf(row[c]) + 2, ' ');
    }
    while (out.size() > lineStart && out.back() == ' ') out.pop_back();
    out += '\n';
  }
  return out;
}

int traceOut(const ParseTrace& trace, const Options& options) {
  if (trace.status != RunStatus::kOk) return stopped(trace.status);
  std::string out;
  if (options.format == Format::kJson) {
    Json steps = Json::array();
    for (const TraceStep& step : trace.steps) {
      Json entry{{"stack", step.stack}, {"input", step.input}, {"action", step.action}};
      // The key is absent, not empty, for a step without a relation.
      if (!step.relation.empty()) entry["relation"] = step.relation;
      steps.push_back(std::move(entry));
    }
    Json json{{"accepted", trace.accepted}, {"steps", steps}};
    if (trace.accepted && !trace.tree.empty()) json["tree"] = treeText(trace.tree);
    out = jsonText(json);
  } else {
    out = traceText(trace);
  }
  // A rejected chain still prints its full trace; only the code passed on differs, 3 instead of 0.
  return writeOr(out, trace.accepted ? 0 : 3);
}

}  // namespace chaingen::cli
