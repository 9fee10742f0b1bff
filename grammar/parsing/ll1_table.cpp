// The LL(1) table, its conflicts and the chains that reach them.
#include "grammar/parsing/ll1_table.h"

#include <algorithm>
#include <functional>
#include <queue>
#include <tuple>

#include "grammar/core/graph.h"
#include "grammar/parsing/shortest_yields.h"

namespace chaingen {
namespace {

// Prefixes longer than this are not spelled out.
constexpr std::uint64_t kLongestPrefix = 100000;

std::string alternativeList(const ParsingGrammar& pg, const std::vector<std::uint32_t>& rules) {
  std::string out;
  for (std::size_t k = 0; k < rules.size(); ++k) {
    if (k > 0) out += k + 1 == rules.size() ? " и " : ", ";
    out += pg.ruleText(rules[k]);
  }
  return out;
}

// Shortest prefixes w with S ⇒*lm w A β where β's chains can start with the
// lookahead t (end of input included): a shortest-path search over the pairs
// (A, t), whose edges are the rules' nonterminal positions, each costing the
// shortest chain of the symbols before the position.
class PrefixSearch {
 public:
  // Runs the whole search at once, so that prefix() only looks results up. Indices of `pg` are
  // used directly on part_ and pff_, so productivePart must keep the numbering of symbols and
  // columns. `pg` is held by reference and must outlive the search.
  explicit PrefixSearch(const ParsingGrammar& pg)
      : pg_(pg), part_(productivePart(pg)), pff_(firstFollow(part_)), yields_(shortestYields(pg)) {
    const std::size_t pairs = std::size_t{pg.nonterminalCount} * pg.columnCount();
    dist_.assign(pairs, kNoYield);
    via_.assign(pairs, Via{});
    run();
  }

  // Two ways lead to the cell (a, column). If the column is in FIRST(a), whatever follows a does
  // not matter, so the nearest pair over all t wins. If a is nullable, the lookahead may come from
  // behind a, which only the pair (a, column) stands for. The result is empty when no such pair
  // was reached or the prefix is too long to spell.
  std::optional<std::vector<std::uint32_t>> prefix(std::uint32_t a, std::uint32_t column) const {
    std::size_t best = kNone;
    if (column != pg_.endColumn() && pff_.first[a].contains(column)) {
      for (std::uint32_t t = 0; t < pg_.columnCount(); ++t) {
        const std::size_t p = pairOf(a, t);
        if (dist_[p] != kNoYield && (best == kNone || dist_[p] < dist_[best])) best = p;
      }
    }
    if (pff_.nullable[a]) {
      const std::size_t p = pairOf(a, column);
      if (dist_[p] != kNoYield && (best == kNone || dist_[p] < dist_[best])) best = p;
    }
    if (best == kNone || dist_[best] > kLongestPrefix) return std::nullopt;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> path;  // (rule, position), leaf first
    // The source pair keeps from == kNone, since no distance can fall below its 0, so the walk
    // back ends there.
    for (std::size_t p = best; via_[p].from != kNone; p = via_[p].from) {
      path.emplace_back(via_[p].rule, via_[p].position);
    }
    std::vector<std::uint32_t> out;
    // Replayed from the start symbol down, each step adds the shortest chain of the symbols left
    // of its position. Two steps through S → aSb at position 1 spell "aa".
    for (auto step = path.rbegin(); step != path.rend(); ++step) {
      const std::vector<std::uint32_t>& right = pg_.rules[step->first].right;
      yields_.spell(pg_, std::span(right).first(step->second), out);
    }
    return out;
  }

 private:
  static constexpr std::size_t kNone = ~std::size_t{0};
  struct Via {
    std::size_t from = kNone;
    std::uint32_t rule = 0;
    std::uint32_t position = 0;
  };
  // Row by row, one row per nonterminal; run() undoes this with / and %, so the two must change
  // together.
  std::size_t pairOf(std::uint32_t a, std::uint32_t t) const {
    return std::size_t{a} * pg_.columnCount() + t;
  }

  // Dijkstra's algorithm from (S, end of input). An unproductive start symbol leaves every pair
  // unreached, and prefix() then finds nothing.
  void run() {
    if (!pg_.productive[pg_.start]) return;
    using Entry = std::pair<std::uint64_t, std::size_t>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> queue;
    const std::size_t source = pairOf(pg_.start, pg_.endColumn());
    dist_[source] = 0;
    queue.emplace(0, source);
    while (!queue.empty()) {
      // Plain copies: a lambda below may not capture structured bindings.
      const auto d = queue.top().first;
      const auto p = queue.top().second;
      queue.pop();
      // A pair is queued again whenever its distance drops, so older entries with a larger
      // distance are skipped here.
      if (d != dist_[p]) continue;
      const auto b = static_cast<std::uint32_t>(p / pg_.columnCount());
      const auto t = static_cast<std::uint32_t>(p % pg_.columnCount());
      for (const std::uint32_t r : pg_.rulesOf[b]) {
        const std::vector<std::uint32_t>& right = pg_.rules[r].right;
        // A single symbol without a yield, even one after the position, keeps the rule out of
        // every finished derivation.
        const bool usable = std::all_of(right.begin(), right.end(), [this](std::uint32_t s) {
          return yields_.of(pg_, s) != kNoYield;
        });
        if (!usable) continue;
        std::uint64_t before = 0;
        for (std::uint32_t i = 0; i < right.size(); ++i) {
          const std::uint32_t symbol = right[i];
          if (!pg_.isTerminal(symbol)) {
            bool restNullable = false;
            TerminalSet next = pff_.firstOf(part_, std::span(right).subspan(i + 1), &restNullable);
            // When the rest can vanish, the lookahead behind b also follows this symbol. From (S,
            // ⊣), the rule S → Ab leads to (A, b) at cost 0, and S → aA to (A, ⊣) at cost 1.
            if (restNullable) next.insert(t);
            const std::uint32_t a = pg_.nonterminalOf(symbol);
            next.forEach([&](std::size_t u) {
              const std::size_t q = pairOf(a, static_cast<std::uint32_t>(u));
              if (d + before < dist_[q]) {
                dist_[q] = d + before;
                via_[q] = Via{p, r, i};
                queue.emplace(dist_[q], q);
              }
            });
          }
          // Added after position i is handled, so `before` covers only the symbols to its left.
          // The cap keeps it below kNoYield, the mark of an unreached pair.
          before = std::min(before + yields_.of(pg_, symbol), kNoYield - 1);
        }
      }
    }
  }

  const ParsingGrammar& pg_;
  // Must stay declared before pff_, which is initialised from it.
  ParsingGrammar part_;
  FirstFollow pff_;
  ShortestYields yields_;
  std::vector<std::uint64_t> dist_;
  std::vector<Via> via_;
};

}  // namespace

// The binary search relies on cells ordered by nonterminal, then column, as ll1Table appends them.
// Null means that no alternative is in the cell.
const Ll1Cell* Ll1Table::find(std::uint32_t nonterminal, std::uint32_t column) const {
  const auto found =
      std::lower_bound(cells.begin(), cells.end(), std::pair(nonterminal, column),
                       [](const Ll1Cell& cell, std::pair<std::uint32_t, std::uint32_t> key) {
                         return std::pair(cell.nonterminal, cell.column) < key;
                       });
  if (found == cells.end() || found->nonterminal != nonterminal || found->column != column) {
    return nullptr;
  }
  return &*found;
}

// An alternative gives an edge to each leading nonterminal up to and including the first that is
// not nullable. A → BAc with B nullable gives A -> B and A -> A, so A is left-recursive although B
// stands first.
std::vector<bool> leftRecursive(const ParsingGrammar& pg, const FirstFollow& ff) {
  const std::uint32_t n = pg.nonterminalCount;
  Successors corner(n);  // A -> B: B can begin A's alternative
  for (const ParsingRule& rule : pg.rules) {
    for (const std::uint32_t symbol : rule.right) {
      if (pg.isTerminal(symbol)) break;
      corner[rule.left].push_back(pg.nonterminalOf(symbol));
      if (!ff.nullable[pg.nonterminalOf(symbol)]) break;
    }
  }
  // A is left-recursive when it sits on a cycle of the left-corner graph.
  const Components parts = stronglyConnectedComponents(corner);
  std::vector<bool> result(n, false);
  for (std::uint32_t a = 0; a < n; ++a) {
    // A component of one member has a cycle only if the nonterminal has an edge to itself, which
    // is looked up separately.
    result[a] = parts.members[parts.of[a]].size() > 1 ||
                std::find(corner[a].begin(), corner[a].end(), a) != corner[a].end();
  }
  return result;
}

// Fills one row per nonterminal below S′, placing each alternative by its FIRST and, if it is
// nullable, by FOLLOW too. byFirst remembers which came by FIRST, since that decides the kind of
// conflict.
Ll1Table ll1Table(const ParsingGrammar& pg, const FirstFollow& ff) {
  Ll1Table table;
  const std::vector<bool> recursive = leftRecursive(pg, ff);
  std::vector<std::vector<std::uint32_t>> row(pg.columnCount());
  std::vector<std::vector<std::uint32_t>> byFirst(pg.columnCount());
  for (std::uint32_t a = 0; a < pg.augmentedStart(); ++a) {
    for (auto& cell : row) cell.clear();
    for (auto& cell : byFirst) cell.clear();
    for (const std::uint32_t r : pg.rulesOf[a]) {
      bool nullable = false;
      const TerminalSet first = ff.firstOf(pg, pg.rules[r].right, &nullable);
      first.forEach([&](std::size_t c) {
        row[c].push_back(r);
        byFirst[c].push_back(r);
      });
      if (nullable) {
        ff.follow[a].forEach([&](std::size_t c) {
          // An alternative already placed by its own FIRST is the last entry of the column, so
          // checking back() is enough to avoid a duplicate, which would look like a conflict.
          if (row[c].empty() || row[c].back() != r) row[c].push_back(r);
        });
      }
    }
    for (std::uint32_t c = 0; c < pg.columnCount(); ++c) {
      if (row[c].empty()) continue;
      table.cells.push_back(Ll1Cell{a, c, row[c]});
      if (row[c].size() < 2) continue;
      Ll1Conflict conflict;
      conflict.cell = table.cells.back();
      conflict.leftRecursive = recursive[a];
      const std::string lookahead = pg.columnName(c);
      // Two alternatives by FIRST make it FIRST/FIRST even if an erasing one shares the cell.
      // Otherwise at most one came by FIRST, so at least one came by FOLLOW alone: A → aA | ε with
      // a in FOLLOW(A) lands here.
      if (byFirst[c].size() >= 2) {
        conflict.kind = Ll1Conflict::Kind::kFirstFirst;
        conflict.reason = "FIRST/FIRST: " + lookahead + " входит в FIRST альтернатив " +
                          alternativeList(pg, byFirst[c]);
      } else {
        conflict.kind = Ll1Conflict::Kind::kFirstFollow;
        std::vector<std::uint32_t> erasing;
        for (const std::uint32_t r : row[c]) {
          if (std::find(byFirst[c].begin(), byFirst[c].end(), r) == byFirst[c].end()) {
            erasing.push_back(r);
          }
        }
        conflict.reason = "FIRST/FOLLOW: " + lookahead + " ∈ FOLLOW(" + pg.nonterminalNames[a] +
                          "), а " + alternativeList(pg, erasing) +
                          (erasing.size() > 1 ? " выводят" : " выводит") + " пустую цепочку";
        // Empty when all the alternatives in the cell came by FOLLOW, as when two of them derive
        // only the empty chain.
        if (!byFirst[c].empty()) {
          conflict.reason +=
              "; " + lookahead + " входит и в FIRST " + alternativeList(pg, byFirst[c]);
        }
      }
      if (recursive[a]) {
        conflict.reason += "; причина — левая рекурсия " + pg.nonterminalNames[a];
      }
      table.conflicts.push_back(std::move(conflict));
    }
  }
  // The search covers all pairs at once, so it is built only when there is a conflict and then
  // shared by all of them.
  if (!table.conflicts.empty()) {
    const PrefixSearch search(pg);
    for (Ll1Conflict& conflict : table.conflicts) {
      conflict.prefix = search.prefix(conflict.cell.nonterminal, conflict.cell.column);
    }
  }
  return table;
}

}  // namespace chaingen
