// JSON objects for --analyze, --compare and --check.
#include "cli/json_output.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "grammar/core/text.h"

namespace chaingen::cli {
namespace {

using Json = nlohmann::ordered_json;

// Texts are UTF-8 on every path that reaches here; a stray byte is replaced
// rather than ending the program.
std::string dump(const Json& json) {
  // Two-space indent, letters beyond ASCII written as they are, and a newline at the end.
  // `CheckJsonWriter` cuts and continues this exact layout, so a change here must be made there
  // too.
  return json.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

// A chain or a last form as JSON spells it: the empty chain, typed as the
// empty symbol or as nothing, is "".
std::string chainText(std::string_view chain, std::string_view emptySymbol) {
  // With "ε" as the empty symbol, "ε" becomes "" and "ab" stays "ab". An empty `chain` needs no
  // case of its own, as it is copied as "".
  return chain == emptySymbol ? std::string() : std::string(chain);
}

Json chainsJson(const std::vector<std::string>& chains, std::string_view emptySymbol) {
  Json list = Json::array();
  for (const std::string& chain : chains) list.push_back(chainText(chain, emptySymbol));
  return list;
}

// With no default in the switch, a compiler that warns about unhandled enumerators points to a
// newly added kind. The final return serves only values outside the enumeration.
const char* languageKind(LanguageSize::Kind kind) {
  switch (kind) {
    case LanguageSize::Kind::kEmpty:
      return "empty";
    case LanguageSize::Kind::kFinite:
      return "finite";
    case LanguageSize::Kind::kInfinite:
      return "infinite";
  }
  return "";
}

// A short stable name of each finding's kind.
const char* kindName(DiagnosticKind kind) {
  switch (kind) {
    case DiagnosticKind::kUnreachable:
      return "unreachable";
    case DiagnosticKind::kUnproductive:
      return "unproductive";
    case DiagnosticKind::kNeverFinishing:
      return "never-finishing-rules";
    case DiagnosticKind::kNullable:
      return "nullable";
    case DiagnosticKind::kCycle:
      return "cycle";
    case DiagnosticKind::kUnusedTerminals:
      return "unused-terminals";
    case DiagnosticKind::kDuplicateRules:
      return "duplicate-rules";
    case DiagnosticKind::kNoRules:
      return "no-rules";
    case DiagnosticKind::kBothAlphabets:
      return "in-both-alphabets";
    case DiagnosticKind::kIgnoredRules:
      return "ignored-rules";
    case DiagnosticKind::kDroppedRules:
      return "dropped-rules";
    case DiagnosticKind::kLanguageEmpty:
      return "language-empty";
    case DiagnosticKind::kLanguageFinite:
      return "language-finite";
    case DiagnosticKind::kLanguageInfinite:
      return "language-infinite";
  }
  return "";
}

const char* verdictName(Verdict verdict) {
  switch (verdict) {
    case Verdict::kForeignSymbol:
      return "foreign-symbol";
    case Verdict::kListed:
      return "listed";
    case Verdict::kTooLong:
      return "too-long";
    case Verdict::kTooDeep:
      return "too-deep";
    case Verdict::kNotDerivable:
      return "not-derivable";
  }
  return "";
}

const char* treeKind(TreeCount::Kind kind) {
  switch (kind) {
    case TreeCount::Kind::kExact:
      return "exact";
    case TreeCount::Kind::kMoreThan:
      return "more-than";
    case TreeCount::Kind::kInfinite:
      return "infinite";
  }
  return "";
}

// `value` is written whatever the kind is, so a reader of the output has to look at `kind` before
// using the number.
Json treesJson(const TreeCount& count) {
  return Json{
      {"kind", treeKind(count.kind)}, {"value", count.value}, {"text", treeCountText(count)}};
}

Json side(const ComparedGrammar& grammar, std::string_view emptySymbol) {
  return Json{{"depth", grammar.depth},
              {"depthCoversLength", grammar.depthCoversLength},
              {"chains", grammar.chainCount},
              {"onlyHere", grammar.onlyHere},
              {"shortestOnlyHere", chainsJson(grammar.shortestOnlyHere, emptySymbol)}};
}

}  // namespace

// The finding's `kind` is the stable name for programs, while `text` is the sentence for people,
// which needs the whole analysis to be worded.
std::string analysisJson(const GrammarAnalysis& analysis, std::string_view emptySymbol) {
  Json findings = Json::array();
  for (const Diagnostic& diagnostic : analysis.diagnostics) {
    Json rules = Json::array();
    for (const FindingRule& rule : diagnostic.rules) {
      rules.push_back({{"row", rule.gridRow}, {"left", rule.left}, {"right", rule.right}});
    }
    findings.push_back({{"kind", kindName(diagnostic.kind)},
                        {"text", describe(diagnostic, analysis)},
                        {"symbols", diagnostic.symbols},
                        {"rules", rules}});
  }
  const LanguageSize& size = analysis.language;
  Json language{{"kind", languageKind(size.kind)}};
  // An empty or infinite language gets `kind` alone; the members below exist only for a finite
  // one.
  if (size.kind == LanguageSize::Kind::kFinite) {
    // A count that overflowed is written as null, so that no wrapped number can pass for a real
    // one. The longest length is handled alike.
    language["count"] = size.countOverflow ? Json(nullptr) : Json(size.count);
    language["countExact"] = size.countExact;
    language["countMoreThan"] = size.countMoreThan;
    language["longestLength"] = size.longestOverflow ? Json(nullptr) : Json(size.longestLength);
    // Null means that no longest chain is at hand, which differs from "", the empty chain being
    // the longest.
    language["longestChain"] =
        size.longestChain ? Json(chainText(*size.longestChain, emptySymbol)) : Json(nullptr);
  }
  return dump(Json{{"findings", findings}, {"language", language}});
}

std::string comparisonJson(const GrammarComparison& comparison, std::string_view emptySymbol) {
  const Json json{{"agree", comparison.agree()},
                  {"maxChainLength", comparison.maxChainLength},
                  {"unboundedDepth", comparison.unboundedDepth},
                  {"inBoth", comparison.inBoth},
                  {"first", side(comparison.grammars[0], emptySymbol)},
                  {"second", side(comparison.grammars[1], emptySymbol)}};
  return dump(json);
}

void appendJsonContents(std::string& out, std::string_view text, bool knownUtf8) {
  // Most texts need no escape, and a long one is written much faster
  // without the library's escaping.
  const bool plain = std::none_of(text.begin(), text.end(), [](char c) {
    // The cast matters where char is signed: the bytes of a non-ASCII letter would be negative
    // there, count as below 0x20 and send every such text down the slow path.
    return c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20;
  });
  if (plain && (knownUtf8 || isValidUtf8(text))) {
    out += text;
    return;
  }
  // The slow path lets the library escape the text and replace bad bytes, giving a complete string
  // with its quotes.
  const std::string quoted = Json(text).dump(-1, ' ', false, Json::error_handler_t::replace);
  // Leaves out the first and last character, the quotes: an empty text gives two characters, of
  // which none is appended.
  out.append(quoted, 1, quoted.size() - 2);
}

// Joins the new bytes to those held back, writes out what is complete and keeps an unfinished
// sequence for the next call.
std::string JsonStringWriter::piece(std::string_view text) {
  held_ += text;
  // An incomplete sequence at the end waits for the bytes that finish it.
  std::size_t cut = held_.size();
  // A UTF-8 sequence has at most four bytes, so an unfinished one has at most three, and looking
  // further back is needless.
  for (std::size_t back = 1; back <= std::min<std::size_t>(3, held_.size()); ++back) {
    const auto byte = static_cast<unsigned char>(held_[held_.size() - back]);
    // Below 0xC0 a byte does not start a sequence of several bytes, so the search goes on to the
    // one before it.
    if (byte < 0xC0) continue;
    const std::size_t length = byte >= 0xF0 ? 4 : (byte >= 0xE0 ? 3 : 2);
    // Held bytes ending in E2 82 give `back` 2 and `length` 3, so the cut falls before E2 until
    // the third byte arrives. After C3 A9 both are 2, and everything is written.
    if (length > back) cut = held_.size() - back;
    break;
  }
  std::string out;
  appendJsonContents(out, std::string_view(held_).substr(0, cut), false);
  // Only now may the bytes go, since the view passed above points into `held_`.
  held_.erase(0, cut);
  return out;
}

std::string JsonStringWriter::finish() {
  std::string out;
  // No more bytes will come, so a sequence still unfinished is written as a replacement character.
  // The writer is then empty and can start another string.
  appendJsonContents(out, held_, false);
  held_.clear();
  return out;
}

namespace {

// The verdict on one chain as JSON, without its derivation.
Json checkObject(std::string_view chain, const ChainCheck& check, std::string_view emptySymbol) {
  Json json{{"chain", chainText(chain, emptySymbol)},
            {"verdict", verdictName(check.verdict)},
            {"text", verdictText(check)},
            {"listed", check.verdict == Verdict::kListed},
            {"length", check.length},
            {"maxChainLength", check.maxChainLength},
            {"maxDepth", check.maxDepth}};
  if (check.verdict == Verdict::kForeignSymbol) json["symbol"] = check.symbol;
  // The steps and the trees appear only for a derivable chain, so a reader must expect these
  // members to be absent.
  if (isDerivable(check)) {
    json["steps"] = check.steps;
    json["trees"] = treesJson(check.trees);
    // A negative number marks that there is no second derivation to count, and is written as null.
    json["secondSteps"] = check.secondSteps >= 0 ? Json(check.secondSteps) : Json(nullptr);
    json["secondWithinDepth"] = check.secondWithinDepth;
  }
  return json;
}

}  // namespace

std::string checkJson(std::string_view chain, const ChainCheck& check,
                      std::string_view emptySymbol) {
  return dump(checkObject(chain, check, emptySymbol));
}

std::string checkJsonLine(std::string_view chain, const ChainCheck& check,
                          std::string_view emptySymbol) {
  // The indent of -1 puts the object on one line, and a line break inside the chain is escaped, so
  // each call gives exactly one line.
  return checkObject(chain, check, emptySymbol)
             .dump(-1, ' ', false, Json::error_handler_t::replace) +
         "\n";
}

// Must be called before the other methods: it stores the empty symbol for `lastForm` and notes for
// `tail` whether an array was left open.
std::string CheckJsonWriter::head(std::string_view chain, const ChainCheck& check,
                                  std::string_view emptySymbol) {
  emptySymbol_ = emptySymbol;
  open_ = isDerivable(check);
  Json json = checkObject(chain, check, emptySymbol);
  if (!open_) return dump(json);
  // Added last, and the ordered JSON type keeps insertion order, so the empty array is the last
  // thing before the closing brace.
  json["derivation"] = Json::array();
  std::string text = dump(json);
  // The text ends in "[]", a newline, the brace and a newline. Dropping the last four characters
  // leaves it ending in "[", ready for the forms.
  text.resize(text.size() - std::string_view("]\n}\n").size());  // open the empty array
  return text;
}

std::string CheckJsonWriter::form(std::string_view form) {
  // The comma goes before each form but the first, so no form needs to know whether another
  // follows. Four spaces match the indent `dump` gives to array elements.
  std::string text = forms_ == 0 ? "\n    \"" : ",\n    \"";
  ++forms_;
  // A form is the tree's symbols, each encoded from its code point, so it is
  // valid UTF-8.
  appendJsonContents(text, form, true);
  text += '"';
  return text;
}

std::string CheckJsonWriter::lastForm(std::string_view form) {
  // `this->` is needed because the parameter `form` hides the method of the same name.
  return this->form(chainText(form, emptySymbol_));
}

std::string CheckJsonWriter::tail() const {
  // Without an open array `head` has already written the whole object, so nothing is left to
  // close.
  if (!open_) return {};
  // With no forms the bracket closes at once, giving "[]" as `dump` would; otherwise it goes on
  // its own line.
  return forms_ == 0 ? "]\n}\n" : "\n  ]\n}\n";
}

// `trees` is read by the index of the chain, so it must hold at least as many entries as
// `ambiguity.chains`, in the same order.
std::string ambiguityJson(const Ambiguity& ambiguity, const std::vector<TreeCount>& trees,
                          std::string_view emptySymbol) {
  Json chains = Json::array();
  for (std::size_t i = 0; i < ambiguity.chains.size(); ++i) {
    const AmbiguousChain& chain = ambiguity.chains[i];
    chains.push_back({{"chain", chainText(chain.chain, emptySymbol)},
                      {"steps", chain.steps},
                      {"secondSteps", chain.secondSteps},
                      {"trees", treesJson(trees[i])}});
  }
  return dump(
      Json{{"ambiguous", ambiguity.total != 0}, {"total", ambiguity.total}, {"chains", chains}});
}

}  // namespace chaingen::cli
