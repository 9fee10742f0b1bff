// The triple construction (pda_to_grammar.h). The triples are numbered
// (p, X, q) → (p·|Γ| + X)·|Q| + q and given private-use code points while
// the useless ones are removed; the survivors are then renamed.
#include "grammar/automata/pda_to_grammar.h"

#include <unordered_map>

#include "grammar/automata/pda_acceptance.h"
#include "grammar/core/text.h"
#include "grammar/transform/transformations.h"

namespace chaingen {
namespace {

// Code points standing for triples before the renaming: planes 15 and 16.
constexpr char32_t kFirstTemporary = 0xF0000;
// Each plane gives up its last two code points, which are noncharacters: 2 · 65536 − 4 = 131068.
constexpr std::size_t kTemporaries = 0x20000 - 4;

// Collects the grammar while triples are discovered. Until out is moved away, names runs parallel
// to out.nonterminals, start symbol included, so the size of one gives the next index in both. The
// automaton is held by reference and must outlive the builder.
struct Builder {
  explicit Builder(const PushdownAutomaton& automaton) : a(automaton) {}
  const PushdownAutomaton& a;
  std::size_t q = a.states.size();
  std::size_t g = a.stackAlphabet.size();
  TransformGrammar out;
  std::unordered_map<std::size_t, std::uint32_t> idOf;  // triple -> nonterminal id
  std::vector<std::string> names;                       // by temporary symbol offset
  std::size_t rules = 0;

  char32_t temporary(std::size_t offset) const {
    // Offset 0xFFFD gives 0xFFFFD, and offset 0xFFFE jumps over the two noncharacters to 0x100000.
    return static_cast<char32_t>(kFirstTemporary + offset + (offset >= 0xFFFE ? 2 : 0));
  }
  // A triple gets its nonterminal when first mentioned, so unmentioned ones cost nothing. With 2
  // stack symbols and 3 states, p = 1, the second symbol and r = 2 give key (1·2 + 1)·3 + 2 = 11.
  std::uint32_t triple(std::uint32_t p, char32_t x, std::uint32_t r) {
    const std::size_t key = (p * g + a.stackAlphabet.find(x)) * q + r;
    const auto [at, added] =
        idOf.try_emplace(key, static_cast<std::uint32_t>(out.nonterminals.size()));
    if (added) {
      if (names.size() == kTemporaries) throw std::string("слишком много нетерминалов");
      out.addNonterminal(temporary(names.size()));
      std::string name = "[" + a.states[p] + " ";
      appendUtf8(name, x);
      names.push_back(name + " " + a.states[r] + "]");
    }
    return at->second;
  }
  void rule(std::uint32_t left, Alternative right) {
    // The count includes repeated rules, and the limit cuts off the growth in move, where one
    // transition yields |Q|^k rules.
    if (++rules > kMaxTripleRules)
      throw std::string("больше " + std::to_string(kMaxTripleRules) + " правил");
    out.rules[left].push_back(std::move(right));
  }
  void move(const PdaTransition& t, const std::atomic<bool>* stop);
};

// Every choice of the states s₁…sₖ, as an odometer.
void Builder::move(const PdaTransition& t, const std::atomic<bool>* stop) {
  const std::size_t k = t.push.size();
  if (k == 0) {
    Alternative right;
    if (t.input) right.push_back({false, *t.input});
    // With nothing pushed, the popped symbol is gone as soon as the move ends, so the last state
    // of the triple can only be t.to.
    rule(triple(t.from, t.pop, t.to), std::move(right));
    return;
  }
  std::vector<std::uint32_t> s(k, 0);
  while (true) {
    checkStop(stop);
    Alternative right;
    if (t.input) right.push_back({false, *t.input});
    std::uint32_t at = t.to;
    for (std::size_t i = 0; i < k; ++i) {
      // Each triple starts in the state where the previous one ended. Pushing YZ gives [from X s₂]
      // → a [to Y s₁] [s₁ Z s₂], and the left side ends where the last pushed symbol is gone.
      right.push_back({true, triple(at, t.push[i], s[i])});
      at = s[i];
    }
    rule(triple(t.from, t.pop, s[k - 1]), std::move(right));
    // The last digit turns fastest. With two states, (0,1) wraps its last digit and becomes (1,0),
    // stopping at i = 1; (1,1) wraps both, and i = 0 ends the enumeration.
    std::size_t i = k;
    while (i > 0 && ++s[i - 1] == q) s[--i] = 0;
    if (i == 0) return;
  }
}

// The names of the survivors, renamed to single characters.
void rename(PdaGrammar& result, const Builder& b) {
  TransformGrammar& g = result.grammar;
  TransformGrammar named;
  named.terminals = g.terminals;
  named.emptySymbol = g.emptySymbol;
  const bool startFree =
      std::find(g.terminals.begin(), g.terminals.end(), U'S') == g.terminals.end() &&
      g.emptySymbol != "S";
  // Entered before the fresh symbols are set up, so that S counts as taken and goes to the start
  // symbol alone.
  if (startFree) named.addNonterminal(U'S');
  FreshSymbols fresh(named);
  std::vector<char32_t> symbols;
  for (std::uint32_t id = 0; id < g.nonterminals.size(); ++id) {
    const char32_t symbol = id == g.start && startFree ? U'S' : fresh.next().value_or(0);
    if (symbol == 0) throw std::string("не хватает символов для нетерминалов");
    symbols.push_back(symbol);
    const std::size_t offset = g.nonterminals[id] - kFirstTemporary;
    // Undoes the jump in temporary: 0x100000 has offset 0x10000 and maps back to name 0xFFFE. The
    // name is looked up by symbol because removing useless nonterminals may have changed the ids.
    const std::string& name = b.names[offset >= 0x10000 ? offset - 2 : offset];
    result.names.push_back(name);
    std::string line;
    appendUtf8(line, symbol);
    if (id != g.start) result.steps.push_back(line + " = " + name);
  }
  // Replaced after the loop, which still reads the temporary symbols. The rules refer to
  // nonterminals by id and need no rewriting.
  g.nonterminals = symbols;
}

}  // namespace

PdaGrammar grammarOfPda(const PushdownAutomaton& automaton, const RunControl& control) {
  PdaGrammar result;
  const PdaConversion converted = toEmptyStack(automaton);
  if (automaton.acceptance == PdaAcceptance::kFinalState) {
    for (const std::string& step : converted.steps)
      result.steps.push_back("к пустому магазину: " + step);
  }
  const PushdownAutomaton& a = converted.automaton;
  Builder b(a);
  b.out.terminals.assign(a.alphabet.begin(), a.alphabet.end());
  b.out.emptySymbol.clear();
  appendUtf8(b.out.emptySymbol, a.empty);
  try {
    // The start must come first: it takes offset 0, and its name is pushed by hand to keep names
    // in step with the nonterminals.
    b.out.start = b.out.addNonterminal(b.temporary(0));
    b.names.push_back("S");
    for (std::uint32_t r = 0; r < a.states.size(); ++r) {
      // The stack may run empty in any state, so the start gets one alternative for each.
      b.rule(b.out.start, {{true, b.triple(a.start, a.stackStart, r)}});
    }
    for (const PdaTransition& t : a.transitions) b.move(t, control.stop);
    for (std::vector<Alternative>& alternatives : b.out.rules) removeDuplicates(alternatives);
  } catch (const std::string& error) {
    result.error = "Грамматика по тройкам не построена: " + error;
    return result;
  } catch (const RunStopped& stopped) {
    result.status = stopped.status;
    return result;
  }
  // The counts are taken before the grammar is moved out of the builder; the rule count still
  // includes the duplicates removed above.
  result.triples = b.out.nonterminals.size();
  result.tripleRules = b.rules;
  result.steps.push_back("по тройкам [p X q]: нетерминалов " + std::to_string(result.triples) +
                         ", правил " + std::to_string(result.tripleRules));
  result.grammar = std::move(b.out);
  // The transformations room charges the budget and watches the stop flag.
  TransformRun useless(control);
  try {
    if (std::optional<std::string> error = removeUseless(result.grammar, useless)) {
      result.error = *error;
      return result;
    }
  } catch (const RunStopped& stopped) {
    result.status = stopped.status;
    return result;
  }
  result.steps.push_back("без бесполезных нетерминалов: нетерминалов " +
                         std::to_string(result.grammar.nonterminals.size()) + ", правил " +
                         std::to_string(result.grammar.ruleCount()));
  try {
    // Renaming waits until useless nonterminals are gone, so single characters are spent on
    // survivors alone.
    rename(result, b);
  } catch (const std::string& error) {
    result.error = "Грамматика по тройкам не построена: " + error;
  }
  return result;
}

}  // namespace chaingen
