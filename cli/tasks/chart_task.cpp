// --cyk CHAIN and --earley CHAIN (also --parse CHAIN --parser cyk|earley):
// the CYK table with the Chomsky normal form it reads, and the Earley chart,
// each with the verdict and a tree, in text or JSON. Positions are written
// from 1, as the textbooks number the cells: (i, j) holds the nonterminals
// deriving the chain's symbols i to j. Exit code 0 for a chain in the
// language, 3 for one that is not, 4 when the grammar cannot be brought to
// normal form.
#include <algorithm>
#include <nlohmann/json.hpp>

#include "cli/parsing_output.h"
#include "cli/task_support.h"
#include "cli/tasks.h"
#include "grammar/core/saturating.h"
#include "grammar/parsing/cyk.h"
#include "grammar/parsing/earley.h"
#include "grammar/transform/cyk_grammar.h"

namespace chaingen::cli {
namespace {

std::string countText(std::uint64_t trees) {
  return trees == kSaturated ? "не меньше " + std::to_string(kSaturated) : std::to_string(trees);
}

std::string cellName(std::uint32_t from, std::uint32_t to) {
  return "(" + std::to_string(from + 1) + ", " + std::to_string(to) + ")";
}

std::string foreignText(const std::vector<std::string>& symbols, std::uint32_t at) {
  return "Символ «" + symbols[at] + "» (позиция " + std::to_string(at + 1) +
         ") не входит в алфавит терминалов\n";
}

// Indents every line of `json` (dumped by two) but the first by `indent`,
// for a value written inside an array that is written piece by piece.
std::string nested(const Json& json, std::string_view indent) {
  std::string text = json.dump(2, ' ', false, Json::error_handler_t::replace);
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    out += c;
    if (c == '\n') out += indent;
  }
  return out;
}

std::string cellText(const CnfGrammar& cnf, const CykTable& table, std::uint32_t from,
                     std::uint32_t to) {
  std::string text;
  for (const CykEntry& e : table.cell(from, to)) {
    text += (text.empty() ? "" : ",") + cnf.nonterminalNames[e.nonterminal];
  }
  return text.empty() ? "∅" : text;
}

// The triangle as a student draws it: the whole chain's cell on top, the
// single symbols at the bottom, the chain under them; in columns as
// `tableText` makes them, written a row at a time (a long chain's triangle
// is far larger than its table).
bool writeTriangle(const CnfGrammar& cnf, const CykTable& table, Output& out) {
  const std::uint32_t n = table.length;
  // Column 0 holds the lengths, column i the cells starting at symbol i.
  std::vector<std::size_t> width(std::size_t{n} + 1, 0);
  width[0] = std::to_string(n).size();
  for (std::uint32_t from = 0; from < n; ++from) {
    std::size_t& w = width[from + 1];
    w = std::max({w, std::to_string(from + 1).size(), widthOf(table.symbols[from])});
    for (std::uint32_t to = from + 1; to <= n; ++to) {
      w = std::max(w, widthOf(cellText(cnf, table, from, to)));
    }
  }
  auto writeRow = [&](const std::vector<std::string>& row) {
    std::string line;
    for (std::size_t c = 0; c < row.size(); ++c) {
      line += row[c];
      if (c + 1 < row.size()) line.append(width[c] - widthOf(row[c]) + 2, ' ');
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    return out.add(line + '\n');
  };
  std::vector<std::string> row{""};
  for (std::uint32_t i = 1; i <= n; ++i) row.push_back(std::to_string(i));
  if (!writeRow(row)) return false;
  for (std::uint32_t l = n; l >= 1; --l) {
    row.assign(1, std::to_string(l));
    for (std::uint32_t from = 0; from + l <= n; ++from) {
      row.push_back(cellText(cnf, table, from, from + l));
    }
    if (!writeRow(row)) return false;
  }
  row.assign(1, "");
  for (const std::string& symbol : table.symbols) row.push_back(symbol);
  return writeRow(row);
}

// "S → BC: (1, 1) и (2, 5)", or "B → b" for a single symbol.
std::string entryText(const CnfGrammar& cnf, std::uint32_t from, std::uint32_t to,
                      const CykEntry& e) {
  std::string text = cnf.ruleText(e.rule);
  if (!cnf.rules[e.rule].terminal()) {
    text += ": " + cellName(from, e.split) + " и " + cellName(e.split, to);
  }
  return text;
}

// The JSON object as `jsonText` would write it, the cells one at a time.
bool writeCykJson(const CykGrammar& converted, const CykTable& table, const ParseTree& tree,
                  bool mapped, Output& out) {
  const CnfGrammar& cnf = converted.grammar;
  Json steps = Json::array(), rules = Json::array();
  for (const TransformStep& step : converted.steps) steps.push_back(step.text);
  for (std::uint32_t r = 0; r < cnf.rules.size(); ++r) {
    rules.push_back(Json::array({cnf.nonterminalNames[cnf.rules[r].left], cnf.rightText(r)}));
  }
  Json head{{"steps", steps}, {"rules", rules}, {"start", cnf.nonterminalNames[cnf.start]}};
  std::string text = head.dump(2, ' ', false, Json::error_handler_t::replace);
  text.pop_back();  // the closing brace: the cells and the rest follow
  while (text.back() == '\n' || text.back() == ' ') text.pop_back();
  if (!out.add(text + ",\n  \"cells\": [")) return false;
  bool first = true;
  for (std::uint32_t l = 1; l <= table.length; ++l) {
    for (std::uint32_t from = 0; from + l <= table.length; ++from) {
      Json names = Json::array(), entries = Json::array();
      for (const CykEntry& e : table.cell(from, from + l)) {
        names.push_back(cnf.nonterminalNames[e.nonterminal]);
        Json entry{{"nonterminal", cnf.nonterminalNames[e.nonterminal]},
                   {"rule", rules[e.rule]},
                   {"split", nullptr},
                   {"trees", e.trees == kSaturated ? Json(nullptr) : Json(e.trees)}};
        if (!cnf.rules[e.rule].terminal()) entry["split"] = e.split;
        entries.push_back(std::move(entry));
      }
      const Json cell{
          {"from", from + 1}, {"to", from + l}, {"nonterminals", names}, {"entries", entries}};
      if (!out.add((first ? "\n    " : ",\n    ") + nested(cell, "    "))) return false;
      first = false;
    }
  }
  Json tail{{"accepted", table.accepted},
            {"trees", table.trees == kSaturated ? Json(nullptr) : Json(table.trees)}};
  if (table.accepted) {
    tail["tree"] = treeText(tree);
    tail["treeOfOriginal"] = mapped;
  }
  std::string rest = tail.dump(2, ' ', false, Json::error_handler_t::replace);
  rest.erase(0, 1);  // the opening brace: these members go on the same object
  return out.add((first ? "]," : "\n  ],") + rest + "\n");
}

int cykTask(const ParsingInput& in, const Options& options) {
  const RunControl control = runControl(options);
  const CykGrammar converted = cykGrammar(in.workbench, control);
  if (converted.status != RunStatus::kOk) return stopped(converted.status);
  if (converted.error) return writeOr(*converted.error + "\n", 4);
  const CnfGrammar& cnf = converted.grammar;
  const CykTable table = cykTable(cnf, options.chain, control);
  if (table.status != RunStatus::kOk) return stopped(table.status);
  const int code = table.accepted ? 0 : 3;
  ParseTree tree = originalTree(table.tree, cnf, in.workbench);
  const bool mapped = !tree.empty();
  if (!mapped) tree = table.tree;
  Output out;
  if (options.format == Format::kJson) {
    return writeCykJson(converted, table, tree, mapped, out) && out.ok() ? code : cannotWrite();
  }
  std::string text = "Нормальная форма Хомского:\n";
  for (const TransformStep& step : converted.steps) text += "  " + step.text + "\n";
  text += "Правила:\n";
  for (std::uint32_t r = 0; r < cnf.rules.size(); ++r) text += "  " + cnf.ruleText(r) + "\n";
  if (table.foreignAt != kNoSymbol) {
    return writeOr(text + foreignText(table.symbols, table.foreignAt), 3);
  }
  bool written = true;
  if (table.length > 0) {
    written =
        out.add(text + "Таблица CYK:\n") && writeTriangle(cnf, table, out) && out.add("Клетки:\n");
    text.clear();
    for (std::uint32_t l = 1; written && l <= table.length; ++l) {
      for (std::uint32_t from = 0; written && from + l <= table.length; ++from) {
        for (const CykEntry& e : table.cell(from, from + l)) {
          written = written && out.add("  " + cellName(from, from + l) + " " +
                                       entryText(cnf, from, from + l, e) + "\n");
        }
      }
    }
  }
  text += table.accepted ? "Цепочка выводится\n" : "Цепочка не выводится\n";
  if (table.accepted) {
    text += "Деревьев вывода в нормальной форме: " + countText(table.trees) + "\n";
    text += mapped ? "Дерево разбора:\n"
                   : "Дерево разбора (в нормальной форме: преобразование изменило правила):\n";
    text += treeText(tree);
  }
  return written && out.add(text) && out.ok() ? code : cannotWrite();
}

std::string_view howName(EarleyItem::How how) {
  switch (how) {
    case EarleyItem::How::kStart:
      return "start";
    case EarleyItem::How::kPredict:
      return "predict";
    case EarleyItem::How::kScan:
      return "scan";
    case EarleyItem::How::kComplete:
      return "complete";
  }
  return {};
}

Json refJson(EarleyRef ref) {
  return ref.set == kNoSymbol ? Json(nullptr) : Json::array({ref.set, ref.index});
}

int earleyTask(const ParsingInput& in, const Options& options) {
  const ParsingGrammar& pg = in.pg;
  const EarleyChart chart = earleyChart(pg, options.chain, runControl(options));
  if (chart.status != RunStatus::kOk) return stopped(chart.status);
  const int code = chart.accepted ? 0 : 3;
  Output out;
  if (options.format == Format::kJson) {
    // As `jsonText` would write it, a set at a time.
    bool written = out.add("{\n  \"sets\": [");
    for (std::uint32_t j = 0; written && j < chart.sets.size(); ++j) {
      Json items = Json::array();
      for (const EarleyItem& item : chart.sets[j]) {
        const std::uint32_t rule = pg.itemRule[item.item];
        items.push_back(Json{{"item", earleyItemText(pg, item)},
                             {"rule", Json::array({pg.nonterminalNames[pg.rules[rule].left],
                                                   pg.symbolsText(pg.rules[rule].right)})},
                             {"dot", pg.itemDot(item.item)},
                             {"origin", item.origin},
                             {"how", howName(item.how)},
                             {"from", refJson(item.from)},
                             {"by", refJson(item.by)}});
      }
      written = out.add((j == 0 ? "\n    " : ",\n    ") + nested(items, "    "));
    }
    Json tail{{"accepted", chart.accepted}};
    if (chart.accepted) tail["tree"] = treeText(chart.tree);
    std::string rest = tail.dump(2, ' ', false, Json::error_handler_t::replace);
    rest.erase(0, 1);  // the opening brace: these members go on the same object
    written = written && out.add((chart.sets.empty() ? "]," : "\n  ],") + rest + "\n");
    return written && out.ok() ? code : cannotWrite();
  }
  bool written = true;
  for (std::uint32_t j = 0; written && j < chart.sets.size(); ++j) {
    std::string text =
        earleySetName(j) + (j > 0 ? " (после «" + chart.symbols[j - 1] + "»)" : "") + ":\n";
    std::vector<std::vector<std::string>> rows;
    for (const EarleyItem& item : chart.sets[j]) {
      rows.push_back({"  " + earleyItemText(pg, item), earleyOriginText(pg, chart, item)});
    }
    written = out.add(text + tableText(rows));
  }
  std::string text;
  if (chart.foreignAt != kNoSymbol) text += foreignText(chart.symbols, chart.foreignAt);
  text += chart.accepted ? "Цепочка выводится\n" : "Цепочка не выводится\n";
  if (chart.accepted) text += "Дерево разбора:\n" + treeText(chart.tree);
  return written && out.add(text) && out.ok() ? code : cannotWrite();
}

}  // namespace

int runCyk(const Options& options) {
  const std::optional<ParsingInput> in = readParsingInput(options);
  return in ? cykTask(*in, options) : 1;
}

int runEarley(const Options& options) {
  const std::optional<ParsingInput> in = readParsingInput(options);
  return in ? earleyTask(*in, options) : 1;
}

int runChartOrParse(const Options& options) {
  if (options.parser == "cyk") return runCyk(options);
  if (options.parser == "earley") return runEarley(options);
  if (options.parser == "precedence" || options.parser == "operator-precedence") {
    return runPrecedenceParse(options);
  }
  return runParse(options);
}

}  // namespace chaingen::cli
