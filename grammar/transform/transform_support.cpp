// The sets (read from the grammar facts), the renumbering and the step helpers the transformations
// share.
#include "grammar/transform/transform_support.h"

#include <algorithm>
#include <unordered_map>

#include "grammar/core/grammar_facts.h"

namespace chaingen::transform {
namespace {

// The working form's rules as the grammar facts read them.
FactsRules factsRules(const TransformGrammar& grammar) {
  // Flattens the per-nonterminal lists into one list of (left, right) pairs, copying each right
  // side. A nonterminal without rules leaves no pair here, which is why the callers pass the
  // number of nonterminals separately.
  FactsRules rules;
  for (std::uint32_t left = 0; left < grammar.rules.size(); ++left) {
    for (const Alternative& right : grammar.rules[left]) rules.push_back({left, right});
  }
  return rules;
}

}  // namespace

// Computed anew from the present rules on each call, so a result goes stale once rules change or
// ids are renumbered; removeUseless calls reachableSet again after dropping rules.
GrammarFacts grammarFactsOf(const TransformGrammar& grammar) {
  return grammarFacts(grammar.nonterminals.size(), grammar.start, factsRules(grammar));
}

std::vector<bool> productiveSet(const TransformGrammar& grammar) {
  return chaingen::productiveSet(grammar.nonterminals.size(), factsRules(grammar));
}

std::vector<bool> nullableSet(const TransformGrammar& grammar) {
  return chaingen::nullableSet(grammar.nonterminals.size(), factsRules(grammar));
}

std::vector<bool> reachableSet(const TransformGrammar& grammar) {
  return chaingen::reachableSet(grammar.nonterminals.size(), grammar.start, factsRules(grammar));
}

// Builds the new grammar aside and moves it in at the end. With keep = {1, 0, 1} the new ids are
// {0, 0, 1}: a dropped nonterminal's entry stays 0, so a rule still naming it would silently name
// the first kept one.
void keepNonterminals(TransformGrammar& grammar, const std::vector<bool>& keep) {
  std::vector<std::uint32_t> newId(grammar.nonterminals.size(), 0);
  std::uint32_t next = 0;
  for (std::uint32_t id = 0; id < keep.size(); ++id) {
    if (keep[id]) newId[id] = next++;
  }
  TransformGrammar kept;
  // The nonterminals are not moved along with these members, since both loops below still read
  // their symbols by old id.
  kept.terminals = std::move(grammar.terminals);
  kept.sharedSymbols = std::move(grammar.sharedSymbols);
  kept.retired = std::move(grammar.retired);
  for (std::uint32_t id = 0; id < keep.size(); ++id) {
    if (!keep[id]) kept.retired.push_back(grammar.nonterminals[id]);
  }
  kept.emptySymbol = std::move(grammar.emptySymbol);
  kept.start = newId[grammar.start];
  for (std::uint32_t id = 0; id < keep.size(); ++id) {
    if (!keep[id]) continue;
    kept.nonterminals.push_back(grammar.nonterminals[id]);
    std::vector<Alternative> alternatives = std::move(grammar.rules[id]);
    for (Alternative& right : alternatives) {
      // Terminal ids stay as they are because the terminals are carried over unchanged.
      for (GrammarSymbol& symbol : right) {
        if (symbol.nonterminal) symbol.id = newId[symbol.id];
      }
    }
    kept.rules.push_back(std::move(alternatives));
  }
  grammar = std::move(kept);
}

bool startOnRightSide(const TransformGrammar& grammar) {
  for (const std::vector<Alternative>& alternatives : grammar.rules) {
    for (const Alternative& right : alternatives) {
      for (const GrammarSymbol& symbol : right) {
        if (symbol.nonterminal && symbol.id == grammar.start) return true;
      }
    }
  }
  return false;
}

std::string nameList(const TransformGrammar& grammar, const std::vector<std::uint32_t>& ids) {
  std::string out;
  for (std::uint32_t id : ids) {
    if (!out.empty()) out += ", ";
    out += grammar.name(id);
  }
  return out;
}

TextRule textRule(const TransformGrammar& grammar, std::uint32_t left, const Alternative& right) {
  return {grammar.name(left), grammar.rightText(right)};
}

TransformStep& addStep(TransformRun& run, std::string_view transform, std::string text) {
  // Charged before the step exists, so a charge that throws leaves no half-made step. The returned
  // reference points into run.steps and may dangle after the next addStep, so callers fill in
  // removed and added first.
  run.chargeText(text.size());
  TransformStep& step = run.steps.emplace_back();
  step.transform = transform;
  step.text = std::move(text);
  return step;
}

std::string ruleList(const std::vector<TextRule>& rules) {
  std::string out;
  for (const TextRule& rule : rules) {
    if (!out.empty()) out += ", ";
    out += rule.left + "→" + rule.right;
  }
  return out;
}

std::optional<std::string> sizeFault(std::size_t rules) {
  // Exactly kMaxTransformRules rules still pass.
  if (rules > kMaxTransformRules) return std::string(kTooManyRules);
  return std::nullopt;
}

std::optional<std::uint32_t> TerminalNonterminals::of(std::uint32_t terminal, TransformRun& run,
                                                      std::string_view transform) {
  // The remembered id holds only while ids stay put: once keepNonterminals renumbers the grammar,
  // an object made earlier would give wrong ones.
  if (const auto made = made_.find(terminal); made != made_.end()) return made->second;
  const std::optional<char32_t> symbol = fresh_.next();
  // The grammar is still untouched here, so running out of symbols adds no nonterminal without its
  // rule.
  if (!symbol) return std::nullopt;
  const std::uint32_t id = grammar_.addNonterminal(*symbol);
  const Alternative right = {GrammarSymbol{false, terminal}};
  run.charge(right);
  grammar_.rules[id].push_back(right);
  made_.emplace(terminal, id);
  TransformStep& step =
      addStep(run, transform,
              "Новый нетерминал " + grammar_.name(id) + " обозначает терминал " +
                  grammar_.rightText(right) + ": правило " + grammar_.ruleText(id, right));
  step.added.push_back(textRule(grammar_, id, right));
  return id;
}

}  // namespace chaingen::transform
