// Thompson's construction, bottom-up over the expression's nodes (children
// come first, so one pass builds every fragment): each subexpression gets a
// start and a final state, and the operators join the fragments by
// ε-transitions.
#include "grammar/automata/thompson.h"

#include <algorithm>

#include "grammar/automata/automaton_support.h"
#include "grammar/automata/messages.h"
#include "grammar/automata/regex_alphabet.h"
#include "grammar/core/text.h"

namespace chaingen {

using namespace automata;

namespace automata {

// Returns the message for the first symbol of the expression that the given alphabet lacks, and
// nothing on success. `alphabet` is filled before the check, so the caller gets it on both
// outcomes; a non-empty `given` is kept whole and in its own order, even where the expression uses
// fewer symbols.
std::optional<std::string> regexAlphabet(const Regex& regex, const std::vector<char32_t>& given,
                                         std::vector<char32_t>& alphabet) {
  alphabet = given.empty() ? regex.symbols() : given;
  for (char32_t symbol : regex.symbols()) {
    if (std::find(alphabet.begin(), alphabet.end(), symbol) == alphabet.end()) {
      std::string text;
      appendUtf8(text, symbol);
      return automata_messages::symbolNotInAlphabet(text);
    }
  }
  return std::nullopt;
}

}  // namespace automata

namespace {

// State numbers in the automaton being built. An operator reads just these two ends of its parts,
// whatever lies between them.
struct Fragment {
  std::uint32_t start = 0, final = 0;
};

std::string operatorText(RegexKind kind) {
  switch (kind) {
    case RegexKind::kEmptyChain:
      return "ε: переход по ε из начального в заключительное.";
    case RegexKind::kEmptyLanguage:
      return "∅: два состояния без переходов.";
    case RegexKind::kSymbol:
      return "символ: переход по нему из начального в заключительное.";
    case RegexKind::kConcat:
      return "конкатенация: ε-переход из заключительного первой части в начальное второй.";
    case RegexKind::kUnion:
      return "объединение: новое начальное с ε-переходами в начальные обеих частей, их "
             "заключительные — ε-переходами в новое заключительное.";
    case RegexKind::kStar:
      return "итерация: новые начальное и заключительное, ε-переходы в часть, из её конца — "
             "назад в её начало и в новое заключительное, и мимо неё.";
    case RegexKind::kPlus:
      return "положительная итерация: как итерация, но без ε-перехода мимо части.";
    case RegexKind::kOptional:
      return "необязательная часть: как объединение с ε.";
  }
  return {};
}

}  // namespace

AutomatonResult thompsonNfa(const Regex& regex, const std::vector<char32_t>& alphabet,
                            const ConstructionOptions& options) {
  AutomatonResult result;
  FiniteAutomaton& nfa = result.automaton;
  nfa.emptySymbol = regex.emptySymbol;
  // The alphabet goes straight into the result's automaton. On a fault the function returns before
  // any state exists.
  if (std::optional<std::string> fault = regexAlphabet(regex, alphabet, nfa.alphabet)) {
    result.status = RunStatus::kInvalidGrammar;
    result.message = *fault;
    return result;
  }
  std::vector<Fragment> fragments(regex.nodes.size());
  // Steps per subexpression are left out when the expression has more than kMaxTableRows nodes,
  // and their texts are then not built either; the closing table step depends on `options.steps`
  // alone.
  const bool steps = options.steps && regex.nodes.size() <= kMaxTableRows;
  const std::vector<std::string> texts =
      steps ? subexpressionTexts(regex) : std::vector<std::string>{};
  // The name takes the state count before the addition, so names run q0, q1, q2 in order of
  // creation.
  auto state = [&]() { return nfa.addState("q" + std::to_string(nfa.stateCount())); };
  auto eps = [&](std::uint32_t from, std::uint32_t to) {
    nfa.transitions.push_back({from, kEpsilon, to});
  };
  for (std::uint32_t i = 0; i <= regex.root && i < regex.nodes.size(); ++i) {
    const RegexNode& node = regex.nodes[i];
    // Copied for every kind of node, so `left` and `right` must be valid indexes even in a leaf,
    // where the copies go unused.
    const Fragment left = fragments[node.left], right = fragments[node.right];
    Fragment& f = fragments[i];
    // Concatenation adds no states, it reuses the outer ends of its parts. For ab, a is q0 to q1
    // and b is q2 to q3; the result runs from q0 to q3 with one ε-transition q1 to q2.
    if (node.kind == RegexKind::kConcat) {
      f = {left.start, right.final};
      eps(left.final, right.start);
    } else {
      f.start = state();
      f.final = state();
    }
    switch (node.kind) {
      case RegexKind::kEmptyChain:
        eps(f.start, f.final);
        break;
      case RegexKind::kSymbol:
        nfa.transitions.push_back({f.start, node.symbol, f.final});
        break;
      case RegexKind::kUnion:
        eps(f.start, left.start);
        eps(f.start, right.start);
        eps(left.final, f.final);
        eps(right.final, f.final);
        break;
      case RegexKind::kStar:
      case RegexKind::kPlus:
      case RegexKind::kOptional:
        eps(f.start, left.start);
        eps(left.final, f.final);
        // These two tests separate the three operators: a star gets both the way back and the
        // bypass, a plus just the way back, an optional part just the bypass. For a* with a as q0
        // to q1 and new states q2, q3, the ε-transitions are q2 to q0, q1 to q3, q1 to q0 and q2
        // to q3.
        if (node.kind != RegexKind::kOptional) eps(left.final, left.start);
        if (node.kind != RegexKind::kPlus) eps(f.start, f.final);
        break;
      // Concatenation was joined above, and the empty language needs its final state to stay
      // unreachable, so neither adds a transition here.
      default:
        break;
    }
    if (steps) {
      addStep(result.steps, "thompson",
              "«" + texts[i] + "» — " + operatorText(node.kind) + " Начало " + nfa.states[f.start] +
                  ", конец " + nfa.states[f.final] + ".");
    }
  }
  if (regex.nodes.empty()) {
    nfa.addState("q0");
  } else {
    nfa.start = fragments[regex.root].start;
    // Just the root's end accepts; the ends of inner fragments are joints, and marking them would
    // accept parts of a chain.
    nfa.finals[fragments[regex.root].final] = true;
  }
  if (options.steps) {
    addTableStep(result.steps, "thompson",
                 "ε-НКА выражения «" + regexText(regex) + "»: состояний " +
                     std::to_string(nfa.stateCount()) + ".",
                 nfa);
  }
  return result;
}

}  // namespace chaingen
