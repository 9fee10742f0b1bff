// --cyk CHAIN and --earley CHAIN (also --parse CHAIN --parser cyk|earley):
// the CYK table with the Chomsky normal form it reads, and the Earley chart,
// each with the verdict and a tree, in text or JSON. Positions are written
// from 1, as the textbooks number the cells: (i, j) holds the nonterminals
// deriving the chain's symbols i to j. Exit code 0 for a chain in the
// language, 3 for one that is not, 4 when the grammar cannot be brought to
// normal form.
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

// The triangle as a student draws it: the whole chain's cell on top, the
// single symbols at the bottom, the chain under them.
std::string triangleText(const CnfGrammar& cnf, const CykTable& table) {
  const std::uint32_t n = table.length;
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> header{""};
  for (std::uint32_t i = 1; i <= n; ++i) header.push_back(std::to_string(i));
  rows.push_back(std::move(header));
  for (std::uint32_t l = n; l >= 1; --l) {
    std::vector<std::string> row{std::to_string(l)};
    for (std::uint32_t from = 0; from + l <= n; ++from) {
      std::string text;
      for (const CykEntry& e : table.cell(from, from + l)) {
        text += (text.empty() ? "" : ",") + cnf.nonterminalNames[e.nonterminal];
      }
      row.push_back(text.empty() ? "∅" : text);
    }
    rows.push_back(std::move(row));
  }
  std::vector<std::string> chain{""};
  for (const std::string& s : table.symbols) chain.push_back(s);
  rows.push_back(std::move(chain));
  return tableText(rows);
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

Json cykJson(const CykGrammar& converted, const CykTable& table, const ParseTree& tree,
             bool mapped) {
  const CnfGrammar& cnf = converted.grammar;
  Json steps = Json::array(), rules = Json::array(), cells = Json::array();
  for (const TransformStep& step : converted.steps) steps.push_back(step.text);
  for (std::uint32_t r = 0; r < cnf.rules.size(); ++r) {
    rules.push_back(Json::array({cnf.nonterminalNames[cnf.rules[r].left], cnf.rightText(r)}));
  }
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
      cells.push_back(Json{
          {"from", from + 1}, {"to", from + l}, {"nonterminals", names}, {"entries", entries}});
    }
  }
  Json json{{"steps", steps},
            {"rules", rules},
            {"start", cnf.nonterminalNames[cnf.start]},
            {"cells", cells},
            {"accepted", table.accepted},
            {"trees", table.trees == kSaturated ? Json(nullptr) : Json(table.trees)}};
  if (table.accepted) {
    json["tree"] = treeText(tree);
    json["treeOfOriginal"] = mapped;
  }
  return json;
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
  if (options.format == Format::kJson) {
    return writeOr(jsonText(cykJson(converted, table, tree, mapped)), code);
  }
  std::string out = "Нормальная форма Хомского:\n";
  for (const TransformStep& step : converted.steps) out += "  " + step.text + "\n";
  out += "Правила:\n";
  for (std::uint32_t r = 0; r < cnf.rules.size(); ++r) out += "  " + cnf.ruleText(r) + "\n";
  if (table.foreignAt != kNoSymbol)
    return writeOr(out + foreignText(table.symbols, table.foreignAt), 3);
  if (table.length > 0) {
    out += "Таблица CYK:\n" + triangleText(cnf, table) + "Клетки:\n";
    for (std::uint32_t l = 1; l <= table.length; ++l) {
      for (std::uint32_t from = 0; from + l <= table.length; ++from) {
        for (const CykEntry& e : table.cell(from, from + l)) {
          out += "  " + cellName(from, from + l) + " " + entryText(cnf, from, from + l, e) + "\n";
        }
      }
    }
  }
  out += table.accepted ? "Цепочка выводится\n" : "Цепочка не выводится\n";
  if (!table.accepted) return writeOr(out, code);
  out += "Деревьев вывода в нормальной форме: " + countText(table.trees) + "\n";
  out += mapped ? "Дерево разбора:\n"
                : "Дерево разбора (в нормальной форме: преобразование изменило правила):\n";
  return writeOr(out + treeText(tree), code);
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
  if (options.format == Format::kJson) {
    Json sets = Json::array();
    for (const std::vector<EarleyItem>& set : chart.sets) {
      Json items = Json::array();
      for (const EarleyItem& item : set) {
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
      sets.push_back(std::move(items));
    }
    Json json{{"sets", sets}, {"accepted", chart.accepted}};
    if (chart.accepted) json["tree"] = treeText(chart.tree);
    return writeOr(jsonText(json), code);
  }
  std::string out;
  for (std::uint32_t j = 0; j < chart.sets.size(); ++j) {
    out += earleySetName(j) + (j > 0 ? " (после «" + chart.symbols[j - 1] + "»)" : "") + ":\n";
    std::vector<std::vector<std::string>> rows;
    for (const EarleyItem& item : chart.sets[j]) {
      rows.push_back({"  " + earleyItemText(pg, item), earleyOriginText(pg, chart, item)});
    }
    out += tableText(rows);
  }
  if (chart.foreignAt != kNoSymbol) out += foreignText(chart.symbols, chart.foreignAt);
  out += chart.accepted ? "Цепочка выводится\n" : "Цепочка не выводится\n";
  if (chart.accepted) out += "Дерево разбора:\n" + treeText(chart.tree);
  return writeOr(out, code);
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
