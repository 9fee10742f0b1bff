// State elimination. The edge labels are terms kept once each (equal terms
// share one id) and simplified as they are made: ∅ and ε vanish from unions
// and concatenations, (x|ε) is x?, x·x* is x+, and the star of a star, of an
// optional or of ε is what it should be. The final term becomes a `Regex`
// tree by an explicit-stack walk.
#include "grammar/automata/state_elimination.h"

#include <algorithm>
#include <atomic>
#include <map>

#include "grammar/automata/automaton_support.h"

namespace chaingen {

using namespace automata;

namespace {

// The defaulted comparison makes a term usable as a map key. It compares `parts` in order, so a|b
// and b|a are different terms with different ids.
struct Term {
  RegexKind kind;
  char32_t symbol = 0;
  std::vector<std::uint32_t> parts;  // concatenation and union: two or more; others: one
  auto operator<=>(const Term&) const = default;
};

// These are the ids that the constructor's first two calls of `make` receive, and they must match
// their order.
inline constexpr std::uint32_t kNothing = 0, kEps = 1;

class Terms {
 public:
  Terms(MemoryBudget& budget, const std::atomic<bool>* stop) : budget_(budget), stop_(stop) {
    // Must stay the first two terms made: the empty language takes id 0 (kNothing) and the empty
    // chain id 1 (kEps).
    make({RegexKind::kEmptyLanguage, 0, {}});
    make({RegexKind::kEmptyChain, 0, {}});
  }

  std::uint32_t symbol(char32_t s) { return make({RegexKind::kSymbol, s, {}}); }

  // Takes both sides apart into alternatives, drops repeats, and remembers ε separately to put it
  // back once at the end. For a? and b, the parts are a and b with `withEps` set, which gives
  // (a|b)?.
  std::uint32_t unite(std::uint32_t a, std::uint32_t b) {
    if (a == kNothing || a == b) return b;
    if (b == kNothing) return a;
    std::vector<std::uint32_t> parts;
    bool withEps = false;
    for (std::uint32_t x : {a, b}) {
      std::uint32_t inner = x;
      if (terms_[x].kind == RegexKind::kOptional) {
        withEps = true;
        inner = terms_[x].parts[0];
      }
      const std::vector<std::uint32_t> pieces = terms_[inner].kind == RegexKind::kUnion
                                                    ? terms_[inner].parts
                                                    : std::vector<std::uint32_t>{inner};
      for (std::uint32_t p : pieces) {
        if (p == kEps) {
          withEps = true;
        } else if (std::find(parts.begin(), parts.end(), p) == parts.end()) {
          parts.push_back(p);
        }
      }
    }
    if (parts.empty()) return kEps;
    std::uint32_t body = parts.size() == 1 ? parts[0] : make({RegexKind::kUnion, 0, parts});
    // A body that already derives the empty chain needs no "?": ε united with a* stays a*.
    // `nullable` looks at the outermost kind only, so a*b* still gets one, which makes the text
    // longer but keeps the language.
    if (withEps && !nullable(body)) body = make({RegexKind::kOptional, 0, {body}});
    return body;
  }

  std::uint32_t concat(std::uint32_t a, std::uint32_t b) {
    // The empty language absorbs everything it is joined with, and ε changes nothing; handling
    // both here keeps them out of the concatenation's parts.
    if (a == kNothing || b == kNothing) return kNothing;
    if (a == kEps) return b;
    if (b == kEps) return a;
    std::vector<std::uint32_t> parts;
    for (std::uint32_t x : {a, b}) {
      // The pieces are copied because `make` in the loop below can grow `terms_` and move its
      // elements.
      const std::vector<std::uint32_t> pieces =
          terms_[x].kind == RegexKind::kConcat ? terms_[x].parts : std::vector<std::uint32_t>{x};
      for (std::uint32_t p : pieces) {
        // Folds x·x* into x+ by comparing the star's body with the single part before it. For a
        // and a* this gives a+; for ab and (ab)* the part before the star is only b, so the three
        // parts a, b, (ab)* stay as they are.
        if (!parts.empty() && terms_[p].kind == RegexKind::kStar &&
            terms_[p].parts[0] == parts.back()) {
          parts.back() = make({RegexKind::kPlus, 0, {parts.back()}});
        } else {
          parts.push_back(p);
        }
      }
    }
    // Folding can leave one part, as with a and a*, and that part is then the result itself.
    return parts.size() == 1 ? parts[0] : make({RegexKind::kConcat, 0, parts});
  }

  std::uint32_t star(std::uint32_t a) {
    // Zero repetitions are always allowed, so the star of the empty language is ε, not the empty
    // language.
    if (a == kNothing || a == kEps) return kEps;
    const RegexKind kind = terms_[a].kind;
    if (kind == RegexKind::kStar) return a;
    // (x?)* and (x+)* both describe x*, so the star goes on the inner term.
    if (kind == RegexKind::kOptional || kind == RegexKind::kPlus) a = terms_[a].parts[0];
    return make({RegexKind::kStar, 0, {a}});
  }

  // The term as an expression tree (shared terms copied), children first.
  Regex toRegex(std::uint32_t root, std::string emptySymbol) {
    Regex regex;
    regex.emptySymbol = std::move(emptySymbol);
    // (term, parts done) on the stack; finished nodes on `made`.
    std::vector<std::pair<std::uint32_t, std::size_t>> stack{{root, 0}};
    std::vector<std::uint32_t> made;
    while (!stack.empty()) {
      checkStop(stop_);
      // References into the stack: `done` is advanced before `emplace_back` can move the elements,
      // and the `continue` after it makes sure they are not used again.
      auto& [id, done] = stack.back();
      const Term& t = terms_[id];
      if (done < t.parts.size()) {
        stack.emplace_back(t.parts[done++], 0);
        continue;
      }
      // Charged for two nodes per visited term: its own, and its share of the joining nodes, since
      // a term of n parts adds n-1 of them.
      budget_.charge(sizeof(RegexNode) * 2);
      std::uint32_t node = 0;
      if (t.parts.empty()) {
        node = add(regex, {t.kind, t.symbol, 0, 0, 0});
      } else if (t.parts.size() == 1) {
        node = add(regex, {t.kind, 0, made.back(), 0, 0});
        made.pop_back();
      } else {
        // The parts of this term are the last entries of `made`, in order. They are joined from
        // the left into binary nodes: a, b, c become (ab)c with two new nodes.
        const std::size_t first = made.size() - t.parts.size();
        node = made[first];
        for (std::size_t i = first + 1; i < made.size(); ++i) {
          node = add(regex, {t.kind, 0, node, made[i], 0});
        }
        made.resize(first);
      }
      made.push_back(node);
      stack.pop_back();
    }
    // Each finished term replaces its parts by one node, so only the root's node is left.
    regex.root = made.back();
    return regex;
  }

  // Writes the term out as a whole tree first, so each text shown in a step also counts against
  // the memory budget.
  std::string text(std::uint32_t id, const std::string& emptySymbol) {
    return regexText(toRegex(id, emptySymbol));
  }

 private:
  static std::uint32_t add(Regex& regex, RegexNode node) {
    regex.nodes.push_back(node);
    return static_cast<std::uint32_t>(regex.nodes.size() - 1);
  }

  bool nullable(std::uint32_t id) const {
    const RegexKind kind = terms_[id].kind;
    return kind == RegexKind::kEmptyChain || kind == RegexKind::kStar ||
           kind == RegexKind::kOptional;
  }

  std::uint32_t make(Term term) {
    // Equal terms find the id given before, so two equal terms can be compared by id alone, as
    // `unite` and `concat` do. A new id is the term's index in `terms_`.
    auto [it, added] = ids_.emplace(term, static_cast<std::uint32_t>(terms_.size()));
    if (added) {
      budget_.charge(64 + term.parts.size() * 8);
      terms_.push_back(std::move(term));
    }
    return it->second;
  }

  // Owned by the caller and must outlive this object.
  MemoryBudget& budget_;
  // Polled while a term is written out: shared terms are copied, so the
  // tree can be much larger than the terms.
  const std::atomic<bool>* stop_;
  std::vector<Term> terms_;
  std::map<Term, std::uint32_t> ids_;
};

using Edges = std::vector<std::map<std::uint32_t, std::uint32_t>>;  // by state: other -> term

}  // namespace

// Keeps each edge twice, in `out` by its source and in `in` by its target, so that both sides of a
// state are at hand when it is removed. Every change must reach both maps.
RegexResult eliminateStates(const FiniteAutomaton& automaton, const ConstructionOptions& options) {
  RegexResult result;
  MemoryBudget budget(memoryLimitOf(options.control));
  try {
    Terms terms(budget, options.control.stop);
    const auto n = static_cast<std::uint32_t>(automaton.stateCount());
    // The new start has no edges into it and the new final state none out of it, so both survive
    // the loop, and the edge between them collects the whole expression.
    const std::uint32_t begin = n, end = n + 1;  // the new start and final states
    Edges out(n + 2), in(n + 2);
    auto addEdge = [&](std::uint32_t from, std::uint32_t to, std::uint32_t term) {
      // A new edge starts as the empty language, which `unite` ignores, so the first term is
      // stored as it is and later ones are added as alternatives.
      std::uint32_t& label = out[from].emplace(to, kNothing).first->second;
      label = terms.unite(label, term);
      in[to][from] = label;
    };
    addEdge(begin, automaton.start, kEps);
    for (std::uint32_t q = 0; q < n; ++q) {
      // All final states lead to the one new final state, so there is a single edge to read at the
      // end.
      if (automaton.finals[q]) addEdge(q, end, kEps);
    }
    for (const Transition& t : automaton.transitions) {
      addEdge(t.from, t.to, t.symbol == kEpsilon ? kEps : terms.symbol(t.symbol));
    }
    // The tables are written only for a small automaton; the closing step with the expression is
    // added whenever steps are asked for.
    const bool steps = options.steps && n <= kMaxTableRows;
    if (steps) {
      addStep(result.steps, "elimination",
              "Добавлены новое начальное состояние и новое заключительное, связанные "
              "ε-переходами со старыми; переходы между парами состояний объединены в выражения.");
    }
    for (std::uint32_t k = 0; k < n; ++k) {
      checkStop(options.control.stop);
      const auto selfLoop = out[k].find(k);
      const bool hasLoop = selfLoop != out[k].end();
      // Without a loop the factor is ε, which `concat` drops, so the path needs no separate case.
      const std::uint32_t loop = hasLoop ? terms.star(selfLoop->second) : kEps;
      // The loop is taken out before the pairs are walked: p and r then differ from k, and
      // `addEdge` cannot change in[k] or out[k] during the walk.
      out[k].erase(k);
      in[k].erase(k);
      ConstructionStep* step = nullptr;
      if (steps) {
        step = &addStep(result.steps, "elimination",
                        "Исключаем состояние " + automaton.states[k] +
                            (!hasLoop ? std::string()
                                      : ": петля даёт " + terms.text(loop, automaton.emptySymbol)) +
                            ". Каждый путь p→" + automaton.states[k] +
                            "→r заменён ребром p→r с выражением R(p," + automaton.states[k] + ")·" +
                            "петля*·R(" + automaton.states[k] + ",r).");
        step->table.header = {"откуда", "куда", "выражение"};
      }
      // A state with many edges in and out makes many paths: the flag is
      // polled at each.
      for (const auto& [p, toK] : in[k]) {
        for (const auto& [r, fromK] : out[k]) {
          checkStop(options.control.stop);
          // With a into k, a loop b on it and c out of it, the path gives ab*c; an edge d already
          // between p and r makes it d|ab*c. When p equals r the result is a new loop on p.
          addEdge(p, r, terms.concat(terms.concat(toK, loop), fromK));
          if (step != nullptr) {
            auto name = [&](std::uint32_t s) {
              // The two added states lie past the end of `automaton.states` and need names of
              // their own.
              return s == begin ? std::string("начало")
                     : s == end ? std::string("конец")
                                : automaton.states[s];
            };
            step->table.rows.push_back(
                {name(p), name(r), terms.text(out[p][r], automaton.emptySymbol)});
          }
        }
      }
      // The neighbours forget k before its own maps are cleared, since those maps tell who the
      // neighbours are. An edge left behind would bring k back as a neighbour in a later
      // elimination.
      for (const auto& [p, label] : in[k]) out[p].erase(k);
      for (const auto& [r, label] : out[k]) in[r].erase(k);
      in[k].clear();
      out[k].clear();
    }
    // No edge from the new start to the new final state means that no final state can be reached,
    // so the expression is the empty language.
    const auto found = out[begin].find(end);
    result.regex =
        terms.toRegex(found == out[begin].end() ? kNothing : found->second, automaton.emptySymbol);
    result.text = regexText(result.regex);
  } catch (const RunStopped& stopped) {
    // Steps recorded before the stop stay in the result; the message tells a cancelled run from
    // one that ran out of its budget.
    result.status = stopped.status;
    result.message = stopped.status == RunStatus::kCancelled
                         ? "Отменено"
                         : budgetMessage("Исключение состояний", automaton.stateCount());
    return result;
  }
  if (options.steps) addStep(result.steps, "elimination", "Выражение: " + result.text);
  return result;
}

}  // namespace chaingen
