// The parsing session: the grammar lowered once, the tables of every kind
// kept as they are built, and the texts of their conflicts.
#include "grammar/parsing/parsing_session.h"

#include <cassert>
#include <utility>

#include "grammar/parsing/automaton_text.h"

namespace chaingen {

// Keeps one grammar with the tables built from it, and words their conflicts in Russian for
// display. The constructor lowers the grammar and computes its sets; tables are added later, each
// LR parser in a slot chosen by its kind. The helpers of a parser are made on demand from its
// stored automaton, so a parser has to be kept before its prefixes, items or conflict paths are
// asked for. The line functions assemble their text from the smaller place, rule, path and chain
// functions.
std::string_view lrConflictKindText(LrConflict::Kind kind) {
  return kind == LrConflict::Kind::kShiftReduce ? "перенос/свёртка" : "свёртка/свёртка";
}

std::string_view lrConflictKindName(LrConflict::Kind kind) {
  return kind == LrConflict::Kind::kShiftReduce ? "shift-reduce" : "reduce-reduce";
}

// Lives on the heap, so the parser keeps its address while the helpers made from its automaton
// exist. They are declared after the parser and so are destroyed before it.
struct ParsingSession::Kept {
  LrParser parser;
  // Made on the first call that needs them.
  std::unique_ptr<ClosureReader> closures;
  std::unique_ptr<StatePrefixes> prefixes;
};

// Each member is built from the one before it, so the declaration order in the class matters. The
// qualified `chaingen::firstFollow` is needed because the member function of that name hides the
// free one.
ParsingSession::ParsingSession(WorkbenchGrammar workbench)
    : workbench_(std::move(workbench)),
      pg_(parsingGrammar(workbench_)),
      ff_(chaingen::firstFollow(pg_)) {}

// Defined here, where `Kept` is complete, as `unique_ptr` needs the full type to delete it.
ParsingSession::~ParsingSession() = default;

const Ll1Table& ParsingSession::ll1() {
  if (!ll1_) ll1_ = ll1Table(pg_, ff_);
  return *ll1_;
}

RunStatus ParsingSession::buildLr(LrKind kind, const RunControl& control) {
  if (built(kind)) return RunStatus::kOk;
  LrParser parser = makeLr(kind, control);
  const RunStatus status = parser.automaton.status;
  // A build that stopped is dropped and its slot stays empty, so `built` still gives false and the
  // caller may try again.
  if (status == RunStatus::kOk) keepLr(std::move(parser));
  return status;
}

LrParser ParsingSession::makeLr(LrKind kind, const RunControl& control) const {
  return lrParser(pg_, ff_, kind, control);
}

void ParsingSession::keepLr(LrParser parser) {
  // Replacing a kept parser would destroy the one that references from `lr` and `prefixes` lead
  // to, so each slot is filled once.
  assert(parser.automaton.status == RunStatus::kOk && !built(parser.kind));
  const auto at = static_cast<std::size_t>(parser.kind);
  lr_[at] = std::make_unique<Kept>(Kept{std::move(parser), nullptr, nullptr});
  ++lrBuilds_;
}

bool ParsingSession::built(LrKind kind) const {
  return lr_[static_cast<std::size_t>(kind)] != nullptr;
}

// The kind must have been kept already; an empty slot would be dereferenced otherwise.
ParsingSession::Kept& ParsingSession::kept(LrKind kind) {
  assert(built(kind));
  return *lr_[static_cast<std::size_t>(kind)];
}

const ParsingSession::Kept& ParsingSession::kept(LrKind kind) const {
  assert(built(kind));
  return *lr_[static_cast<std::size_t>(kind)];
}

const LrParser& ParsingSession::lr(LrKind kind) const { return kept(kind).parser; }

const StatePrefixes& ParsingSession::prefixes(LrKind kind) {
  Kept& k = kept(kind);
  // Made from the automaton in its final place, after `keepLr` has moved the parser into the slot.
  if (!k.prefixes) k.prefixes = std::make_unique<StatePrefixes>(pg_, k.parser.automaton);
  return *k.prefixes;
}

std::vector<std::string> ParsingSession::stateItems(LrKind kind, std::uint32_t state) {
  Kept& k = kept(kind);
  if (!k.closures) k.closures = std::make_unique<ClosureReader>(pg_, ff_, k.parser.automaton);
  return stateItemLines(pg_, k.parser, *k.closures, state);
}

std::string ParsingSession::automatonDot(LrKind kind) {
  return chaingen::automatonDot(pg_, ff_, kept(kind).parser);
}

// Takes terminal indices only: the end column has no entry in `terminalNames`.
std::string ParsingSession::chainText(const std::vector<std::uint32_t>& terminals) const {
  std::string out;
  for (const std::uint32_t t : terminals) out += pg_.terminalNames[t];
  return out;
}

std::string ParsingSession::quoted(const std::string& text) const {
  return "«" + (text.empty() ? pg_.emptySymbol : text) + "»";
}

std::string ParsingSession::ll1ConflictCell(const Ll1Conflict& conflict) const {
  return "(" + pg_.nonterminalNames[conflict.cell.nonterminal] + ", " +
         pg_.columnName(conflict.cell.column) + ")";
}

std::string ParsingSession::ll1ConflictReason(const Ll1Conflict& conflict) const {
  // A missing prefix differs from an empty one: the empty prefix is still printed, as the quoted
  // empty symbol.
  if (!conflict.prefix) return conflict.reason;
  return conflict.reason + "; префикс " + quoted(chainText(*conflict.prefix));
}

std::string ParsingSession::ll1ConflictLine(const Ll1Conflict& conflict) const {
  return ll1ConflictCell(conflict) + ": " + ll1ConflictReason(conflict) +
         (conflict.prefix ? "" : "; ни одна цепочка языка сюда не ведёт");
}

std::string ParsingSession::lrConflictPlace(const LrConflict& conflict) const {
  std::string place = "состояние " + std::to_string(conflict.state);
  if (conflict.column != kNoSymbol) place += ", " + pg_.columnName(conflict.column);
  return place;
}

std::string ParsingSession::lrConflictRules(const LrConflict& conflict) const {
  std::string rules;
  for (const std::uint32_t r : conflict.rules) {
    rules += (rules.empty() ? "" : "; ") + pg_.ruleText(r);
  }
  return rules;
}

// Unlike a chain, the path may hold nonterminals. Asking for it can build the prefixes, which is
// why the function is not const.
std::string ParsingSession::lrConflictPath(LrKind kind, const LrConflict& conflict) {
  std::string path;
  for (const std::uint32_t symbol : prefixes(kind).of(conflict.state).symbols) {
    path += pg_.symbolName(symbol);
  }
  return path;
}

std::optional<LookaheadChain> ParsingSession::lrConflictChain(LrKind kind,
                                                              const LrConflict& conflict) {
  const StatePrefixes& reaching = prefixes(kind);
  // With a lookahead the answer must also fit the next symbol; without one, any known chain into
  // the state will do, and it is reported as found.
  if (conflict.column != kNoSymbol) return reaching.withLookahead(conflict.state, conflict.column);
  std::optional<std::vector<std::uint32_t>> chain = reaching.of(conflict.state).chain;
  if (!chain) return std::nullopt;
  return LookaheadChain{LookaheadChain::Kind::kFound, std::move(*chain)};
}

std::string ParsingSession::lrConflictLine(LrKind kind, const LrConflict& conflict) {
  std::string line = lrConflictPlace(conflict) + ": " +
                     std::string(lrConflictKindText(conflict.kind)) + " (" +
                     std::string(lrConflictKindName(conflict.kind)) + "), правила " +
                     lrConflictRules(conflict) + "; путь " + quoted(lrConflictPath(kind, conflict));
  const std::optional<LookaheadChain> chain = lrConflictChain(kind, conflict);
  if (chain && chain->kind == LookaheadChain::Kind::kFound) {
    line += ", цепочка " + quoted(chainText(chain->chain));
  } else if (chain && chain->kind == LookaheadChain::Kind::kNone) {
    line += ", " + std::string(kNoChainWithLookahead) + "«" + pg_.columnName(conflict.column) + "»";
  }
  return line;
}

}  // namespace chaingen
