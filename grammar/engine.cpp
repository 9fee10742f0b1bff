// Least-steps computation of the pieces each nonterminal derives, within the
// length and step limits; see engine.h for why this equals the search.
#include "grammar/engine.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <map>
#include <new>
#include <optional>
#include <string>
#include <unordered_map>

#include "grammar/large_array.h"
#include "grammar/text.h"

namespace chaingen::detail {
namespace {

constexpr std::uint64_t kInfinite = std::uint64_t{1} << 62;

std::uint64_t addSaturating(std::uint64_t a, std::uint64_t b) {
  return (a >= kInfinite || b >= kInfinite || a + b >= kInfinite) ? kInfinite : a + b;
}

struct Symbol {
  bool nonterminal;
  std::uint32_t id;  // nonterminal id, or terminal code index
};

struct Rule {
  std::uint32_t lhs;
  std::uint32_t applyCost;  // 1 for a rule; 0 for the root of a multi-symbol start
  std::vector<Symbol> rhs;
  bool operator<(const Rule& other) const {
    if (lhs != other.lhs) return lhs < other.lhs;
    return std::lexicographical_compare(
        rhs.begin(), rhs.end(), other.rhs.begin(), other.rhs.end(),
        [](const Symbol& a, const Symbol& b) {
          return a.nonterminal != b.nonterminal ? a.nonterminal < b.nonterminal : a.id < b.id;
        });
  }
  bool operator==(const Rule& other) const {
    return lhs == other.lhs && rhs.size() == other.rhs.size() &&
           std::equal(rhs.begin(), rhs.end(), other.rhs.begin(),
                      [](const Symbol& a, const Symbol& b) {
                        return a.nonterminal == b.nonterminal && a.id == b.id;
                      });
  }
};

struct Grammar {
  std::uint32_t nonterminalCount = 0;
  std::uint32_t start = 0;
  std::vector<Rule> rules;
  std::vector<char32_t> terminalPoints;  // code index -> code point, ascending
  std::vector<char32_t> symbols;         // nonterminal id -> its symbol (0 for a root)
};

// The grammar as the search sees it: a symbol is a nonterminal when it occurs
// in the nonterminal alphabet, and its rules are the alternatives of the row
// of its first occurrence; an alternative equal to the empty symbol erases.
Grammar buildGrammar(const GrammarState& state) {
  Grammar grammar;
  const std::u32string alphabet = decodeUtf8(state.Nonterminals);
  std::unordered_map<char32_t, std::uint32_t> ids;
  std::vector<int> rows;
  for (std::size_t p = 0; p < alphabet.size(); ++p) {
    if (ids.emplace(alphabet[p], static_cast<std::uint32_t>(rows.size())).second) {
      rows.push_back(static_cast<int>(p + 1));
      grammar.symbols.push_back(alphabet[p]);
    }
  }
  grammar.nonterminalCount = static_cast<std::uint32_t>(rows.size());

  std::vector<char32_t> terminals;
  const auto toSymbols = [&](const std::u32string& text) {
    std::vector<Symbol> symbols;
    symbols.reserve(text.size());
    for (char32_t c : text) {
      const auto found = ids.find(c);
      if (found != ids.end()) {
        symbols.push_back({true, found->second});
      } else {
        symbols.push_back({false, c});  // a code point for now
        terminals.push_back(c);
      }
    }
    return symbols;
  };

  for (std::uint32_t id = 0; id < grammar.nonterminalCount; ++id) {
    for (const std::string& alternative : state.RuleTable.alternatives(rows[id])) {
      Rule rule{id, 1, {}};
      if (alternative != state.EmptySymbol) rule.rhs = toSymbols(decodeUtf8(alternative));
      grammar.rules.push_back(std::move(rule));
    }
  }

  const std::u32string start = decodeUtf8(state.StartSymbol);
  const auto single = start.size() == 1 ? ids.find(start[0]) : ids.end();
  if (single != ids.end()) {
    grammar.start = single->second;
  } else {
    // A start form of several symbols (or none): a root that costs no step.
    grammar.start = grammar.nonterminalCount++;
    grammar.symbols.push_back(0);
    grammar.rules.push_back({grammar.start, 0, toSymbols(start)});
  }

  std::sort(terminals.begin(), terminals.end());
  terminals.erase(std::unique(terminals.begin(), terminals.end()), terminals.end());
  for (Rule& rule : grammar.rules) {
    for (Symbol& symbol : rule.rhs) {
      if (!symbol.nonterminal) {
        symbol.id = static_cast<std::uint32_t>(
            std::lower_bound(terminals.begin(), terminals.end(), symbol.id) - terminals.begin());
      }
    }
  }
  grammar.terminalPoints = std::move(terminals);
  std::sort(grammar.rules.begin(), grammar.rules.end());
  grammar.rules.erase(std::unique(grammar.rules.begin(), grammar.rules.end()), grammar.rules.end());
  return grammar;
}

struct OutOfBudget {};
struct Stopped {};

std::uint64_t hashBytes(std::string_view bytes) {
  std::uint64_t h = 0x9E3779B97F4A7C15ull ^ bytes.size();
  std::size_t i = 0;
  const auto mix = [&](std::uint64_t word) {
    h = (h ^ word) * 0xFF51AFD7ED558CCDull;
    h ^= h >> 32;
  };
  for (; i + 8 <= bytes.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes.data() + i, 8);
    mix(word);
  }
  if (i < bytes.size()) {
    std::uint64_t word = 0;
    std::memcpy(&word, bytes.data() + i, bytes.size() - i);
    mix(word);
  }
  h ^= h >> 29;
  h *= 0xC4CEB9FE1A85EC53ull;
  h ^= h >> 32;
  return h;
}

// Pieces as strings of fixed-width symbol codes in an arena: any length, any
// alphabet. See chain_store.h for the codes.
class BytePieces {
 public:
  static constexpr bool kPacked = false;
  using Candidate = std::string;

  explicit BytePieces(ChainStore& store) : store_(store) {}

  // Terminal codes: ASCII bytes when every terminal is printable ASCII, else
  // base-255 digits 1..255 of the code index.
  void setUp(const std::vector<char32_t>& points) {
    store_.identity =
        std::all_of(points.begin(), points.end(), [](char32_t c) { return c >= 1 && c < 0x80; });
    store_.width = 1;
    if (!store_.identity) {
      std::uint64_t capacity = 255;
      while (capacity < points.size()) capacity *= 255, ++store_.width;
      store_.points = points;
    }
    codes_.resize(points.size());
    for (std::size_t index = 0; index < points.size(); ++index) {
      std::string& code = codes_[index];
      if (store_.identity) {
        code.assign(1, static_cast<char>(points[index]));
      } else {
        code.assign(store_.width, '\0');
        std::size_t rest = index;
        for (std::uint32_t k = store_.width; k-- > 0;) {
          code[k] = static_cast<char>(rest % 255 + 1);
          rest /= 255;
        }
      }
    }
  }

  // The piece being built.
  void clearScratch() { scratch_.clear(); }
  std::size_t scratchMark() const { return scratch_.size(); }
  void truncateScratch(std::size_t mark) { scratch_.resize(mark); }
  void appendCode(std::uint32_t code) { scratch_ += codes_[code]; }
  void appendItem(std::uint32_t id) { scratch_ += store_.piece(id); }
  void copyScratch(Candidate& out) const { out.assign(scratch_); }

  static std::uint32_t hash(const Candidate& piece) {
    return static_cast<std::uint32_t>(hashBytes(piece));
  }
  bool equals(std::uint32_t id, const Candidate& piece) const { return store_.piece(id) == piece; }
  // Stores a new piece as the next id; returns the bytes newly allocated.
  std::uint64_t add(const Candidate& piece, std::uint32_t cost) {
    std::uint64_t allocated = 0;
    const std::uint64_t offset = store_.store(piece, allocated);
    allocated += store_.items.push_back({offset, static_cast<std::uint32_t>(piece.size()), cost});
    return allocated;
  }
  std::size_t size() const { return store_.items.size(); }
  std::uint32_t cost(std::uint32_t id) const { return store_.items[id].cost; }
  void setCost(std::uint32_t id, std::uint32_t cost) { store_.items[id].cost = cost; }
  std::uint64_t symbols(std::uint32_t id) const { return store_.items[id].bytes / store_.width; }

  // Whether `piece` occurs in `target` at a symbol boundary.
  bool within(const Candidate& target, const Candidate& piece) const {
    for (std::size_t at = target.find(piece); at != std::string::npos;
         at = target.find(piece, at + 1)) {
      if (at % store_.width == 0) return true;
    }
    return false;
  }

 private:
  ChainStore& store_;
  std::vector<std::string> codes_;
  std::string scratch_;
};

// Pieces packed into one 64-bit word, first symbol in the top bits, each
// symbol as its rank among the terminals (code index + 1; 0 past the end).
// Comparing words compares pieces, so sorting is sorting numbers. Used when
// the longest chain fits: 32 symbols of two or three terminals, 21 of up to
// seven, and so on.
class PackedPieces {
 public:
  static constexpr bool kPacked = true;
  using Candidate = std::uint64_t;

  explicit PackedPieces(ChainStore& store) : store_(store) {}

  static unsigned bitsFor(std::size_t terminals) {
    unsigned bits = 1;
    while ((std::uint64_t{1} << bits) <= terminals) ++bits;
    return bits;
  }
  static bool fits(std::size_t terminals, std::int64_t longest) {
    return longest >= 0 && static_cast<std::uint64_t>(longest) * bitsFor(terminals) <= 64;
  }

  void setUp(const std::vector<char32_t>& points) {
    bits_ = bitsFor(points.size());
    store_.packed = true;
    store_.bits = bits_;
    store_.setPackedPoints(points);
  }

  void clearScratch() { key_ = 0, length_ = 0; }
  std::size_t scratchMark() const { return length_; }
  void truncateScratch(std::size_t mark) {
    const std::size_t used = bits_ * mark;
    if (used < 64) key_ &= ~(~std::uint64_t{0} >> used);
    length_ = mark;
  }
  void appendCode(std::uint32_t code) {
    key_ |= std::uint64_t{code + 1u} << (64 - bits_ * (length_ + 1));
    ++length_;
  }
  void appendItem(std::uint32_t id) {
    const std::size_t used = bits_ * length_;
    if (used < 64) key_ |= items_[id].key >> used;
    length_ += symbols(id);
  }
  void copyScratch(Candidate& out) const { out = key_; }

  static std::uint32_t hash(Candidate key) {
    key ^= key >> 33;
    key *= 0xFF51AFD7ED558CCDull;
    key ^= key >> 33;
    key *= 0xC4CEB9FE1A85EC53ull;
    key ^= key >> 33;
    return static_cast<std::uint32_t>(key);
  }
  bool equals(std::uint32_t id, Candidate key) const { return items_[id].key == key; }
  std::uint64_t add(Candidate key, std::uint32_t cost) { return items_.push_back({key, cost}); }
  std::size_t size() const { return items_.size(); }
  std::uint32_t cost(std::uint32_t id) const { return items_[id].cost; }
  void setCost(std::uint32_t id, std::uint32_t cost) { items_[id].cost = cost; }
  std::uint64_t symbols(std::uint32_t id) const { return lengthOf(items_[id].key); }
  Candidate key(std::uint32_t id) const { return items_[id].key; }
  void prefetch(std::uint32_t id) const { __builtin_prefetch(&items_[id]); }
  void release() { items_ = {}; }

  bool within(Candidate target, Candidate piece) const {
    const std::uint64_t n = lengthOf(target);
    const std::uint64_t m = lengthOf(piece);
    if (m > n) return false;
    if (m == 0) return true;
    const std::uint64_t mask =
        bits_ * m >= 64 ? ~std::uint64_t{0} : ~(~std::uint64_t{0} >> (bits_ * m));
    for (std::uint64_t at = 0; at + m <= n; ++at) {
      if (((target << (bits_ * at)) & mask) == piece) return true;
    }
    return false;
  }

 private:
  std::uint64_t lengthOf(std::uint64_t key) const {
    return key == 0 ? 0
                    : (64 - static_cast<std::uint64_t>(__builtin_ctzll(key)) + bits_ - 1) / bits_;
  }

#pragma pack(push, 4)
  struct PackedItem {
    std::uint64_t key;
    std::uint32_t cost;
  };
#pragma pack(pop)

  ChainStore& store_;
  ChunkedVector<PackedItem> items_;
  unsigned bits_ = 1;
  std::uint64_t key_ = 0;
  std::size_t length_ = 0;
};

template <class Pieces>
class Engine {
 public:
  Engine(Grammar grammar, const GrammarState& state, const RunControl& control,
         std::uint64_t memoryLimit)
      : grammar_(std::move(grammar)),
        control_(control),
        memoryLimit_(memoryLimit),
        store_(std::make_shared<ChainStore>()),
        pieces_(*store_) {
    maxLength_ = state.MaxChainLength;
    maxDepth_ = state.MaxDepth;
  }

  EngineOutput run() {
    EngineOutput output;
    output.store = store_;
    try {
      search();
      if constexpr (Pieces::kPacked) {
        // Every stored piece of the start symbol is listed; its words are
        // all the list needs.
        const std::size_t listed = tables_[grammar_.start].used;
        account(2 * listed * sizeof(std::uint64_t));
        store_->keys = LargeArray<std::uint64_t>(listed);
        // Items in id order lie in memory in that order.
        std::size_t filled = 0;
        for (std::uint32_t id = 0; id < startItems_.size(); ++id) {
          if (startItems_[id]) store_->keys[filled++] = pieces_.key(id);
        }
        releaseSearch();
        pieces_.release();
        sortKeys(store_->keys, control_.stop);
        return output;
      }
      // Every stored piece of the start symbol is listed.
      const std::size_t listed = tables_[grammar_.start].used;
      account(listed * (sizeof(std::uint32_t) + sortBytesPerPiece()));
      output.sortedIds.reserve(listed);
      for (std::uint64_t entry : tables_[grammar_.start].slots) {
        if (entry != 0)
          output.sortedIds.push_back(static_cast<std::uint32_t>((entry & 0xFFFFFFFFu) - 1));
      }
      // Only the start symbol's pieces are listed; the rest can go now, and
      // the start symbol's table makes room for sorting.
      LargeArray<std::uint64_t> sortSpace = std::move(tables_[grammar_.start].slots);
      releaseSearch();
      sortPieces(*store_, output.sortedIds, std::move(sortSpace), control_.stop);
    } catch (const OutOfBudget&) {
      output.status = RunStatus::kOutOfMemory;
    } catch (const Stopped&) {
      output.status = RunStatus::kCancelled;
    }
    return output;
  }

  // The sentential forms of a least-steps derivation of `chain` (a terminal
  // chain, as code points) in the given mode, or nothing when the limits
  // allow none. Only pieces of the chain itself are computed.
  DerivationOutput derive(const std::u32string& chain, bool rightmost) {
    DerivationOutput output;
    targetMode_ = true;
    if (static_cast<std::int64_t>(chain.size()) > maxLength_) return output;
    setUpCodes();
    pieces_.clearScratch();
    for (char32_t symbol : chain) {
      const auto& points = grammar_.terminalPoints;
      const auto found = std::lower_bound(points.begin(), points.end(), symbol);
      if (found == points.end() || *found != symbol) return output;  // not a terminal
      pieces_.appendCode(static_cast<std::uint32_t>(found - points.begin()));
    }
    pieces_.copyScratch(target_);
    try {
      search();
    } catch (const OutOfBudget&) {
      output.status = RunStatus::kOutOfMemory;
      return output;
    } catch (const Stopped&) {
      output.status = RunStatus::kCancelled;
      return output;
    }
    const std::optional<std::uint32_t> root = find(grammar_.start, target_);
    if (!root) return output;
    struct Entry {
      bool nonterminal;
      std::uint32_t id;    // nonterminal id or terminal code index
      std::uint32_t item;  // the nonterminal's piece in the tree
    };
    std::vector<Entry> form{{true, grammar_.start, *root}};
    const auto text = [&]() {
      std::string out;
      for (const Entry& entry : form) {
        appendUtf8(out, entry.nonterminal ? grammar_.symbols[entry.id]
                                          : grammar_.terminalPoints[entry.id]);
      }
      return out;
    };
    // A root for a start form of several symbols is not a symbol of its own.
    const bool hiddenRoot = grammar_.symbols[grammar_.start] == 0;
    if (!hiddenRoot) output.forms.push_back(text());
    while (true) {
      std::size_t at = form.size();
      for (std::size_t i = 0; i < form.size(); ++i) {
        const std::size_t p = rightmost ? form.size() - 1 - i : i;
        if (form[p].nonterminal) {
          at = p;
          break;
        }
      }
      if (at == form.size()) break;
      const Best& best = best_.at(form[at].item);
      const Rule& rule = grammar_.rules[best.rule];
      std::vector<Entry> replacement;
      std::size_t child = 0;
      for (const Symbol& symbol : rule.rhs) {
        replacement.push_back(
            {symbol.nonterminal, symbol.id, symbol.nonterminal ? best.children[child++] : 0});
      }
      form.erase(form.begin() + static_cast<std::ptrdiff_t>(at));
      form.insert(form.begin() + static_cast<std::ptrdiff_t>(at), replacement.begin(),
                  replacement.end());
      output.forms.push_back(text());
    }
    output.found = true;
    return output;
  }

 private:
  // Frees what only the search needs, once the list has what it needs.
  void releaseSearch() {
    tables_ = decltype(tables_)();
    finals_ = decltype(finals_)();
    freeBlocks_ = decltype(freeBlocks_)();
  }

  void search() {
    setUpCodes();
    computeLowerBounds();
    computeBudgets();
    selectRules();
    lastReport_ = std::chrono::steady_clock::now();
    {
      seed();
      flushOffers();
      while (!pending_.empty()) {
        auto next = pending_.begin();
        const std::uint64_t cost = next->first;
        Bucket batch = std::move(next->second);
        if (cachedBucket_ == &next->second) cachedBucket_ = nullptr;
        pending_.erase(next);
        for (std::size_t b = 0; b < batch.blocks.size(); ++b) {
          const Pending* block = batch.blocks[b].get();
          const std::size_t size = b + 1 < batch.blocks.size() ? kBlock : batch.lastSize;
          for (std::size_t i = 0; i < size; ++i) {
            if (pieces_.cost(block[i].id) == cost) finalize(block[i].nonterminal, block[i].id);
          }
        }
        flushOffers();
        for (auto& block : batch.blocks) freeBlocks_.push_back(std::move(block));
      }
    }
  }

  std::optional<std::uint32_t> find(std::uint32_t nonterminal,
                                    const typename Pieces::Candidate& piece) const {
    const Table& table = tables_[nonterminal];
    if (table.slots.empty()) return std::nullopt;
    const std::uint32_t hash = Pieces::hash(piece);
    const std::size_t mask = table.slots.size() - 1;
    for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
      const std::uint64_t entry = table.slots[slot];
      if (entry == 0) return std::nullopt;
      const auto id = static_cast<std::uint32_t>((entry & 0xFFFFFFFFu) - 1);
      if ((entry >> 32) == hash && pieces_.equals(id, piece)) return id;
    }
  }

  // Item ids are 32 bits; one id is kept free.
  static constexpr std::size_t kMaxItems = 0xFFFFFFFEu;

  struct Pending {
    std::uint32_t nonterminal;
    std::uint32_t id;
  };
  // Items waiting at one cost, in blocks that are reused from batch to batch.
  static constexpr std::size_t kBlock = 8192;
  struct Bucket {
    std::vector<std::unique_ptr<Pending[]>> blocks;  // all full but the last
    std::size_t lastSize = 0;
  };
  struct Table {
    LargeArray<std::uint64_t> slots;  // hash << 32 | (id + 1); 0 is free
    std::size_t used = 0;
  };
  struct Occurrence {
    std::uint32_t rule;
    std::uint32_t position;
  };

  void setUpCodes() {
    if (codesSet_) return;
    codesSet_ = true;
    pieces_.setUp(grammar_.terminalPoints);
  }

  // Fewest steps and fewest symbols of any terminal piece, per nonterminal.
  void computeLowerBounds() {
    minCost_.assign(grammar_.nonterminalCount, kInfinite);
    minLength_.assign(grammar_.nonterminalCount, kInfinite);
    for (bool changed = true; changed;) {
      changed = false;
      for (const Rule& rule : grammar_.rules) {
        std::uint64_t cost = rule.applyCost;
        std::uint64_t length = 0;
        for (const Symbol& symbol : rule.rhs) {
          cost = addSaturating(cost, symbol.nonterminal ? minCost_[symbol.id] : 0);
          length = addSaturating(length, symbol.nonterminal ? minLength_[symbol.id] : 1);
        }
        if (cost < minCost_[rule.lhs]) minCost_[rule.lhs] = cost, changed = true;
        if (length < minLength_[rule.lhs]) minLength_[rule.lhs] = length, changed = true;
      }
    }
  }

  std::uint64_t ruleMinCost(const Rule& rule) const {
    std::uint64_t cost = rule.applyCost;
    for (const Symbol& s : rule.rhs) cost = addSaturating(cost, s.nonterminal ? minCost_[s.id] : 0);
    return cost;
  }
  std::uint64_t ruleMinLength(const Rule& rule) const {
    std::uint64_t length = 0;
    for (const Symbol& s : rule.rhs)
      length = addSaturating(length, s.nonterminal ? minLength_[s.id] : 1);
    return length;
  }
  bool ruleFits(const Rule& rule) const {
    const std::int64_t costBudget = maxCost_[rule.lhs];
    const std::int64_t lengthBudget = maxLen_[rule.lhs];
    if (costBudget < 0 || lengthBudget < 0) return false;
    const std::uint64_t cost = ruleMinCost(rule);
    const std::uint64_t length = ruleMinLength(rule);
    return cost < kInfinite && length < kInfinite &&
           cost <= static_cast<std::uint64_t>(costBudget) &&
           length <= static_cast<std::uint64_t>(lengthBudget);
  }

  // The most steps and symbols a piece of each nonterminal may take and still
  // be part of a listed chain; -1 for nonterminals that can't be.
  void computeBudgets() {
    maxCost_.assign(grammar_.nonterminalCount, -1);
    maxLen_.assign(grammar_.nonterminalCount, -1);
    maxCost_[grammar_.start] = maxDepth_;
    maxLen_[grammar_.start] = maxLength_;
    for (bool changed = true; changed;) {
      changed = false;
      for (const Rule& rule : grammar_.rules) {
        if (!ruleFits(rule)) continue;
        const auto cost = static_cast<std::int64_t>(ruleMinCost(rule));
        const auto length = static_cast<std::int64_t>(ruleMinLength(rule));
        for (const Symbol& symbol : rule.rhs) {
          if (!symbol.nonterminal) continue;
          const std::int64_t costShare =
              maxCost_[rule.lhs] - (cost - static_cast<std::int64_t>(minCost_[symbol.id]));
          const std::int64_t lengthShare =
              maxLen_[rule.lhs] - (length - static_cast<std::int64_t>(minLength_[symbol.id]));
          if (costShare > maxCost_[symbol.id]) maxCost_[symbol.id] = costShare, changed = true;
          if (lengthShare > maxLen_[symbol.id]) maxLen_[symbol.id] = lengthShare, changed = true;
        }
      }
    }
  }

  void selectRules() {
    std::vector<Rule> usable;
    for (Rule& rule : grammar_.rules) {
      if (ruleFits(rule)) usable.push_back(std::move(rule));
    }
    grammar_.rules = std::move(usable);
    occurrences_.assign(grammar_.nonterminalCount, {});
    for (std::uint32_t r = 0; r < grammar_.rules.size(); ++r) {
      const Rule& rule = grammar_.rules[r];
      for (std::uint32_t p = 0; p < rule.rhs.size(); ++p) {
        if (rule.rhs[p].nonterminal) occurrences_[rule.rhs[p].id].push_back({r, p});
      }
    }
    // Finalized pieces are looked up only at positions that a rule walks,
    // i.e. nonterminals sharing a rule with another nonterminal.
    enumerated_.assign(grammar_.nonterminalCount, 0);
    singleNonterminal_.assign(grammar_.rules.size(), 0);
    for (std::size_t r = 0; r < grammar_.rules.size(); ++r) {
      const Rule& rule = grammar_.rules[r];
      const auto nonterminals = std::count_if(rule.rhs.begin(), rule.rhs.end(),
                                              [](const Symbol& s) { return s.nonterminal; });
      singleNonterminal_[r] = nonterminals == 1 ? 1 : 0;
      if (nonterminals < 2) continue;
      for (const Symbol& symbol : rule.rhs) {
        if (symbol.nonterminal) enumerated_[symbol.id] = 1;
      }
    }
    tables_.clear();
    tables_.resize(grammar_.nonterminalCount);
    finals_.assign(grammar_.nonterminalCount, {});
  }

  void seed() {
    for (std::uint32_t r = 0; r < grammar_.rules.size(); ++r) {
      const Rule& rule = grammar_.rules[r];
      if (std::any_of(rule.rhs.begin(), rule.rhs.end(),
                      [](const Symbol& s) { return s.nonterminal; })) {
        continue;
      }
      currentRule_ = r;
      children_.clear();
      pieces_.clearScratch();
      for (const Symbol& symbol : rule.rhs) pieces_.appendCode(symbol.id);
      offer(rule.lhs, rule.applyCost);
    }
  }

  void account(std::uint64_t bytes) {
    used_ += bytes;
    if (used_ > memoryLimit_) throw OutOfBudget{};
  }
  void release(std::uint64_t bytes) { used_ -= std::min(used_, bytes); }

  void tick() {
    if ((++ticks_ & 1023) != 0) return;
    if (control_.stop != nullptr && control_.stop->load(std::memory_order_relaxed)) throw Stopped{};
    const auto now = std::chrono::steady_clock::now();
    if (control_.progress && now - lastReport_ >= std::chrono::milliseconds(100)) {
      lastReport_ = now;
      control_.progress(found_);
    }
  }

  // A candidate piece of `nonterminal` with `cost` steps. Its table slot is
  // fetched from memory now and the lookup done a few candidates later, so
  // that the cache misses of several lookups overlap. Candidates only need
  // to be in place before the next batch of costs is taken.
  void offer(std::uint32_t nonterminal, std::uint64_t cost) {
    tick();
    if (cost > static_cast<std::uint64_t>(maxCost_[nonterminal])) return;
    if (deferredCount_ == kDeferred) {
      lookUp(deferred_[deferredHead_]);
      deferredHead_ = (deferredHead_ + 1) % kDeferred;
      --deferredCount_;
    }
    Deferred& entry = deferred_[(deferredHead_ + deferredCount_) % kDeferred];
    pieces_.copyScratch(entry.piece);
    if (targetMode_ && !pieces_.within(target_, entry.piece)) return;
    Table& table = tables_[nonterminal];
    if (table.slots.empty()) {
      table.slots = LargeArray<std::uint64_t>(16);
      account(16 * sizeof(std::uint64_t));
    }
    const std::uint32_t hash = Pieces::hash(entry.piece);
    __builtin_prefetch(&table.slots[hash & (table.slots.size() - 1)]);
    ++deferredCount_;
    entry.nonterminal = nonterminal;
    entry.hash = hash;
    entry.cost = cost;
    if (targetMode_) {
      entry.rule = currentRule_;
      entry.children = children_;
    }
  }

  void flushOffers() {
    while (deferredCount_ > 0) {
      lookUp(deferred_[deferredHead_]);
      deferredHead_ = (deferredHead_ + 1) % kDeferred;
      --deferredCount_;
    }
  }

  struct Deferred {
    std::uint32_t nonterminal = 0;
    std::uint32_t hash = 0;
    std::uint64_t cost = 0;
    typename Pieces::Candidate piece{};
    std::uint32_t rule = 0;               // the rule applied at the top (derivations only)
    std::vector<std::uint32_t> children;  // its nonterminals' pieces (derivations only)
  };

  // Stores a new piece, or lowers the cost of a known one.
  void lookUp(const Deferred& candidate) {
    Table& table = tables_[candidate.nonterminal];
    const std::uint32_t hash = candidate.hash;
    const std::uint64_t cost = candidate.cost;
    const std::size_t mask = table.slots.size() - 1;
    for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
      const std::uint64_t entry = table.slots[slot];
      if (entry == 0) {
        if (pieces_.size() >= kMaxItems) throw OutOfBudget{};
        const auto id = static_cast<std::uint32_t>(pieces_.size());
        account(pieces_.add(candidate.piece, static_cast<std::uint32_t>(cost)));
        table.slots[slot] = (std::uint64_t{hash} << 32) | (std::uint64_t{id} + 1);
        if (++table.used * 10 > table.slots.size() * 6) grow(table);
        if (targetMode_) best_[id] = {candidate.rule, candidate.children};
        schedule(candidate.nonterminal, id, cost);
        return;
      }
      if ((entry >> 32) == hash) {
        const auto id = static_cast<std::uint32_t>((entry & 0xFFFFFFFFu) - 1);
        if (pieces_.equals(id, candidate.piece)) {
          if (cost < pieces_.cost(id)) {
            pieces_.setCost(id, static_cast<std::uint32_t>(cost));
            if (targetMode_) best_[id] = {candidate.rule, candidate.children};
            schedule(candidate.nonterminal, id, cost);
          }
          return;
        }
      }
    }
  }

  void grow(Table& table) {
    LargeArray<std::uint64_t> bigger(table.slots.size() * 2);
    account(bigger.size() * sizeof(std::uint64_t));
    const std::size_t mask = bigger.size() - 1;
    for (std::uint64_t entry : table.slots) {
      if (entry == 0) continue;
      std::size_t slot = (entry >> 32) & mask;
      while (bigger[slot] != 0) slot = (slot + 1) & mask;
      bigger[slot] = entry;
    }
    release(table.slots.size() * sizeof(std::uint64_t));
    table.slots = std::move(bigger);
  }

  void schedule(std::uint32_t nonterminal, std::uint32_t id, std::uint64_t cost) {
    if (cachedBucket_ == nullptr || cachedCost_ != cost) {
      cachedBucket_ = &pending_[cost];
      cachedCost_ = cost;
    }
    Bucket& bucket = *cachedBucket_;
    if (bucket.blocks.empty() || bucket.lastSize == kBlock) {
      if (freeBlocks_.empty()) {
        account(kBlock * sizeof(Pending));
        freeBlocks_.push_back(std::make_unique_for_overwrite<Pending[]>(kBlock));
      }
      bucket.blocks.push_back(std::move(freeBlocks_.back()));
      freeBlocks_.pop_back();
      bucket.lastSize = 0;
    }
    bucket.blocks.back()[bucket.lastSize++] = {nonterminal, id};
  }

  // The item's cost is final: list it, then combine it with every finalized
  // piece in each rule where its nonterminal occurs.
  void finalize(std::uint32_t nonterminal, std::uint32_t id) {
    tick();
    if (nonterminal == grammar_.start) {
      ++found_;
      if constexpr (Pieces::kPacked) {
        if (startItems_.size() <= id)
          startItems_.resize(std::max<std::size_t>(id + 1, 2 * startItems_.size()));
        startItems_[id] = 1;
      }
    }
    if (enumerated_[nonterminal]) record(nonterminal, id);
    for (const Occurrence& occurrence : occurrences_[nonterminal]) {
      combine(occurrence.rule, occurrence.position, nonterminal, id);
    }
  }

  void record(std::uint32_t nonterminal, std::uint32_t id) {
    const std::uint64_t length = pieces_.symbols(id);
    auto& byLength = finals_[nonterminal];
    if (byLength.size() <= length) byLength.resize(length + 1);
    std::vector<std::uint32_t>& list = byLength[length];
    const std::size_t capacity = list.capacity();
    list.push_back(id);
    if (list.capacity() != capacity) account((list.capacity() - capacity) * sizeof(std::uint32_t));
  }

  // Every combination of finalized pieces for `rule` that holds the new item
  // at `fixed` and nowhere before it (so each combination is made once, when
  // its last piece is finalized). An explicit stack walks the positions.
  void combine(std::uint32_t ruleIndex, std::uint32_t fixed, std::uint32_t newNonterminal,
               std::uint32_t newId) {
    const Rule& rule = grammar_.rules[ruleIndex];
    currentRule_ = ruleIndex;
    const std::size_t k = rule.rhs.size();
    const std::uint64_t newLength = pieces_.symbols(newId);
    const std::uint32_t newCost = pieces_.cost(newId);
    const std::int64_t lengthBudget = maxLen_[rule.lhs];
    const std::int64_t costBudget = maxCost_[rule.lhs] - rule.applyCost;

    if (singleNonterminal_[ruleIndex]) {
      // The new piece with the rule's terminals around it: nothing to walk.
      const std::size_t terminals = k - 1;
      if (static_cast<std::int64_t>(newLength + terminals) > lengthBudget ||
          static_cast<std::int64_t>(newCost) > costBudget) {
        return;
      }
      pieces_.clearScratch();
      for (std::size_t p = 0; p < k; ++p) {
        if (p == fixed) {
          pieces_.appendItem(newId);
        } else {
          pieces_.appendCode(rule.rhs[p].id);
        }
      }
      if (targetMode_) children_.assign(1, newId);
      offer(rule.lhs, std::uint64_t{newCost} + rule.applyCost);
      return;
    }

    // Least length and cost of positions p.. to the end.
    restLength_.assign(k + 1, 0);
    restCost_.assign(k + 1, 0);
    for (std::size_t p = k; p-- > 0;) {
      const Symbol& symbol = rule.rhs[p];
      std::int64_t length = 1;
      std::int64_t cost = 0;
      if (p == fixed) {
        length = static_cast<std::int64_t>(newLength);
        cost = newCost;
      } else if (symbol.nonterminal) {
        length = static_cast<std::int64_t>(minLength_[symbol.id]);
        cost = static_cast<std::int64_t>(minCost_[symbol.id]);
      }
      restLength_[p] = restLength_[p + 1] + length;
      restCost_[p] = restCost_[p + 1] + cost;
    }
    if (restLength_[0] > lengthBudget || restCost_[0] > costBudget) return;

    frames_.resize(k + 1);
    pieces_.clearScratch();
    frames_[0] = {0, 0, 0, 0, 0};
    std::size_t p = 0;
    bool descending = true;
    while (true) {
      if (descending) {
        if (p == k) {
          if (targetMode_) recordChildren(rule, fixed, newId);
          offer(rule.lhs, static_cast<std::uint64_t>(frames_[k].cost) + rule.applyCost);
          descending = false;
          if (p == 0) return;
          --p;
          continue;
        }
        Frame& frame = frames_[p];
        frame.mark = pieces_.scratchMark();
        const Symbol& symbol = rule.rhs[p];
        if (p == fixed || !symbol.nonterminal) {
          std::uint64_t pieceLength = 1;
          std::uint64_t pieceCost = 0;
          if (p == fixed) {
            pieces_.appendItem(newId);
            pieceLength = newLength;
            pieceCost = newCost;
          } else {
            pieces_.appendCode(symbol.id);
          }
          frames_[p + 1].length = frame.length + static_cast<std::int64_t>(pieceLength);
          frames_[p + 1].cost = frame.cost + static_cast<std::int64_t>(pieceCost);
          ++p;
          continue;
        }
        frame.cursorLength = minLength_[symbol.id];
        frame.cursorIndex = 0;
      } else {
        // Back at position p: try its next choice, or go further back.
        Frame& frame = frames_[p];
        pieces_.truncateScratch(frame.mark);
        if (p == fixed || !rule.rhs[p].nonterminal) {
          if (p == 0) return;
          --p;
          continue;
        }
        ++frame.cursorIndex;
      }
      Frame& frame = frames_[p];
      const std::uint32_t nonterminal = rule.rhs[p].id;
      const std::int64_t lengthRoom = lengthBudget - frame.length - restLength_[p + 1];
      const std::int64_t costRoom = costBudget - frame.cost - restCost_[p + 1];
      const auto& byLength = finals_[nonterminal];
      bool found = false;
      while (!found && static_cast<std::int64_t>(frame.cursorLength) <= lengthRoom &&
             frame.cursorLength < byLength.size()) {
        const std::vector<std::uint32_t>& list = byLength[frame.cursorLength];
        while (frame.cursorIndex < list.size()) {
          const std::uint32_t id = list[frame.cursorIndex];
          if (static_cast<std::int64_t>(pieces_.cost(id)) > costRoom) break;
          if (p < fixed && nonterminal == newNonterminal && id == newId) {
            ++frame.cursorIndex;
            continue;
          }
          found = true;
          break;
        }
        if (!found) ++frame.cursorLength, frame.cursorIndex = 0;
      }
      if (!found) {
        descending = false;
        if (p == 0) return;
        --p;
        continue;
      }
      const std::uint32_t chosen = byLength[frame.cursorLength][frame.cursorIndex];
      pieces_.appendItem(chosen);
      frames_[p + 1].length = frame.length + static_cast<std::int64_t>(frame.cursorLength);
      frames_[p + 1].cost = frame.cost + pieces_.cost(chosen);
      ++p;
      descending = true;
      tick();
    }
  }

  void recordChildren(const Rule& rule, std::uint32_t fixed, std::uint32_t newId) {
    children_.clear();
    for (std::size_t p = 0; p < rule.rhs.size(); ++p) {
      if (!rule.rhs[p].nonterminal) continue;
      children_.push_back(
          p == fixed ? newId
                     : finals_[rule.rhs[p].id][frames_[p].cursorLength][frames_[p].cursorIndex]);
    }
  }

  struct Frame {
    std::int64_t length;  // symbols before this position
    std::int64_t cost;    // steps before this position
    std::size_t mark;     // scratch size before this position
    std::size_t cursorLength;
    std::size_t cursorIndex;
  };

  Grammar grammar_;
  const RunControl& control_;
  std::uint64_t memoryLimit_;
  std::shared_ptr<ChainStore> store_;
  Pieces pieces_;
  bool codesSet_ = false;
  std::int64_t maxLength_ = 0;
  std::int64_t maxDepth_ = 0;

  std::vector<std::uint64_t> minCost_, minLength_;
  std::vector<std::int64_t> maxCost_, maxLen_;
  std::vector<std::vector<Occurrence>> occurrences_;
  std::vector<unsigned char> enumerated_;         // nonterminal whose finalized pieces a rule walks
  std::vector<unsigned char> singleNonterminal_;  // rule with exactly one nonterminal
  std::vector<unsigned char> startItems_;         // item ids of the start symbol (packed pieces)
  std::vector<Table> tables_;
  // Finalized items per nonterminal and length, in cost order.
  std::vector<std::vector<std::vector<std::uint32_t>>> finals_;
  std::map<std::uint64_t, Bucket> pending_;
  Bucket* cachedBucket_ = nullptr;  // the bucket of the last cost scheduled
  std::uint64_t cachedCost_ = 0;
  std::vector<std::unique_ptr<Pending[]>> freeBlocks_;

  static constexpr std::size_t kDeferred = 16;
  Deferred deferred_[kDeferred];
  std::size_t deferredHead_ = 0;
  std::size_t deferredCount_ = 0;

  // Derivations: the chain to derive and, per piece, how it was made best.
  struct Best {
    std::uint32_t rule;
    std::vector<std::uint32_t> children;
  };
  bool targetMode_ = false;
  typename Pieces::Candidate target_{};
  std::unordered_map<std::uint32_t, Best> best_;
  std::uint32_t currentRule_ = 0;
  std::vector<std::uint32_t> children_;

  std::vector<Frame> frames_;
  std::vector<std::int64_t> restLength_, restCost_;

  std::uint64_t used_ = 0;
  std::uint64_t ticks_ = 0;
  std::uint64_t found_ = 0;
  std::chrono::steady_clock::time_point lastReport_;
};

#pragma pack(push, 4)
struct KeyedId {
  std::uint64_t key;  // the piece's next symbols, packed; see KeyPacker
  std::uint32_t id;
};
#pragma pack(pop)

// Packs the next few symbols of a piece into 64 bits, most significant
// first, each as its rank among the terminals (1..n; 0 past the end), so
// comparing keys compares the pieces' symbols. Small alphabets fit many
// symbols in one key: 32 of a two-letter alphabet.
class KeyPacker {
 public:
  explicit KeyPacker(const ChainStore& store) : store_(store) {
    std::size_t terminals = store.identity ? 0 : store.points.size();
    if (store.identity) {
      // Ranks of the ASCII bytes that occur in any piece are their order.
      for (std::uint32_t i = 0; i < store.items.size(); ++i) {
        for (char c : store.piece(i)) seen_[static_cast<unsigned char>(c)] = 1;
      }
      for (int b = 0; b < 256; ++b) {
        if (seen_[b] != 0) rank_[b] = static_cast<std::uint32_t>(++terminals);
      }
    }
    bits_ = 1;
    while ((std::uint64_t{1} << bits_) <= terminals) ++bits_;
    perKey_ = 64 / bits_;
  }

  std::size_t symbolsPerKey() const { return perKey_; }

  std::uint64_t key(std::string_view piece, std::size_t depth) const {
    std::uint64_t key = 0;
    const std::size_t width = store_.width;
    std::size_t at = depth * width;
    for (std::size_t j = 0; j < perKey_ && at + width <= piece.size(); ++j, at += width) {
      std::uint64_t rank;
      if (store_.identity) {
        rank = rank_[static_cast<unsigned char>(piece[at])];
      } else {
        rank = 0;
        for (std::size_t k = 0; k < width; ++k) {
          rank = rank * 255 + (static_cast<unsigned char>(piece[at + k]) - 1u);
        }
        ++rank;
      }
      key |= rank << (64 - bits_ * (j + 1));
    }
    return key;
  }

 private:
  const ChainStore& store_;
  unsigned char seen_[256] = {};
  std::uint32_t rank_[256] = {};
  std::size_t bits_ = 1;
  std::size_t perKey_ = 64;
};

}  // namespace

std::size_t sortBytesPerPiece() { return sizeof(KeyedId); }

namespace {

void checkStop(const std::atomic<bool>* stop) {
  if (stop != nullptr && stop->load(std::memory_order_relaxed)) throw Stopped{};
}

// LSD radix sort of 64-bit words, over the bits in which they differ.
void radixSortWords(std::uint64_t* data, std::uint64_t* buffer, std::size_t n,
                    const std::atomic<bool>* stop) {
  // Only the bits in which the words differ need sorting: 11 of them a pass.
  std::uint64_t differing = 0;
  for (std::size_t i = 0; i < n; ++i) differing |= data[i] ^ data[0];
  if (differing == 0) return;
  const int low = __builtin_ctzll(differing);
  const int high = 64 - __builtin_clzll(differing);
  constexpr int kBits = 11;
  constexpr std::size_t kBuckets = std::size_t{1} << kBits;
  const int passes = (high - low + kBits - 1) / kBits;
  std::vector<std::size_t> counts(static_cast<std::size_t>(passes) * kBuckets);
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint64_t word = data[i] >> low;
    for (int pass = 0; pass < passes; ++pass) {
      ++counts[static_cast<std::size_t>(pass) * kBuckets +
               ((word >> (kBits * pass)) & (kBuckets - 1))];
    }
  }
  std::uint64_t* from = data;
  std::uint64_t* to = buffer;
  for (int pass = 0; pass < passes; ++pass) {
    checkStop(stop);
    std::size_t* offsets = counts.data() + static_cast<std::size_t>(pass) * kBuckets;
    std::size_t sum = 0;
    for (std::size_t b = 0; b < kBuckets; ++b) {
      const std::size_t count = offsets[b];
      offsets[b] = sum;
      sum += count;
    }
    const int shift = low + kBits * pass;
    for (std::size_t i = 0; i < n; ++i)
      to[offsets[(from[i] >> shift) & (kBuckets - 1)]++] = from[i];
    std::swap(from, to);
  }
  if (from != data) std::copy(from, from + n, data);
}

}  // namespace

void sortKeys(LargeArray<std::uint64_t>& keys, const std::atomic<bool>* stop) {
  if (keys.size() < 2) return;
  if (keys.size() < 256) {
    std::sort(keys.begin(), keys.end());
    return;
  }
  LargeArray<std::uint64_t> buffer(keys.size());
  radixSortWords(keys.data(), buffer.data(), keys.size(), stop);
}

void sortPieces(const ChainStore& store, std::vector<std::uint32_t>& ids,
                LargeArray<std::uint64_t> space, const std::atomic<bool>* stop) {
  const std::size_t n = ids.size();
  if (n < 2) return;
  const KeyPacker packer(store);
  const std::size_t perKey = packer.symbolsPerKey();
  const auto symbolsOf = [&](std::uint32_t id) { return store.items[id].bytes / store.width; };
  // Reads keys in id order, which is the order the pieces lie in memory.
  {
    std::vector<bool> present(store.items.size());
    for (std::uint32_t id : ids) present[id] = true;
    std::size_t next = 0;
    for (std::uint32_t id = 0; id < present.size(); ++id) {
      if (present[id]) ids[next++] = id;
    }
  }
  if (space.size() * sizeof(std::uint64_t) < n * sizeof(KeyedId)) {
    space = LargeArray<std::uint64_t>((n * sizeof(KeyedId) + 7) / 8);
  }
  KeyedId* keyed = new (space.data()) KeyedId[n];
  for (std::size_t i = 0; i < n; ++i) keyed[i] = {packer.key(store.piece(ids[i]), 0), ids[i]};
  // Ranges still to sort: the pieces of a range agree on their first `depth`
  // symbols and on the key bytes above `digit`.
  struct Range {
    std::size_t begin, end, depth;
    int digit;  // next key byte, 7 (most significant) down to 0; -1: key used up
  };
  std::vector<Range> stack{{0, n, 0, 7}};
  std::size_t sorted = 0;  // elements handled since the last look at `stop`
  while (!stack.empty()) {
    const Range range = stack.back();
    if ((sorted += range.end - range.begin) >= (std::size_t{1} << 20)) {
      checkStop(stop);
      sorted = 0;
    }
    stack.pop_back();
    KeyedId* data = keyed + range.begin;
    const std::size_t count = range.end - range.begin;
    if (range.digit < 0) {
      // Equal keys: the piece that ends within them (at most one, pieces
      // being distinct) comes first, the rest go on with the next symbols.
      std::size_t first = 0;
      for (std::size_t i = 0; i < count; ++i) {
        if (symbolsOf(data[i].id) <= range.depth + perKey) {
          std::swap(data[i], data[0]);
          first = 1;
          break;
        }
      }
      const std::size_t depth = range.depth + perKey;
      for (std::size_t i = first; i < count; ++i) {
        data[i].key = packer.key(store.piece(data[i].id), depth);
      }
      if (count - first > 1) stack.push_back({range.begin + first, range.end, depth, 7});
      continue;
    }
    if (count <= 32) {
      std::sort(data, data + count,
                [](const KeyedId& a, const KeyedId& b) { return a.key < b.key; });
      for (std::size_t group = 0; group < count;) {
        std::size_t groupEnd = group + 1;
        while (groupEnd < count && data[groupEnd].key == data[group].key) ++groupEnd;
        if (groupEnd - group > 1) {
          stack.push_back({range.begin + group, range.begin + groupEnd, range.depth, -1});
        }
        group = groupEnd;
      }
      continue;
    }
    // In-place distribution by one key byte (American flag sort).
    const int shift = 8 * range.digit;
    std::size_t counts[256] = {};
    for (std::size_t i = 0; i < count; ++i) ++counts[(data[i].key >> shift) & 0xFF];
    const std::size_t firstDigit = (data[0].key >> shift) & 0xFF;
    if (counts[firstDigit] == count) {
      stack.push_back({range.begin, range.end, range.depth, range.digit - 1});
      continue;
    }
    std::size_t heads[256];
    std::size_t tails[256];
    std::size_t sum = 0;
    for (int b = 0; b < 256; ++b) heads[b] = sum, sum += counts[b], tails[b] = sum;
    for (std::size_t b = 0; b < 256; ++b) {
      while (heads[b] < tails[b]) {
        KeyedId moving = data[heads[b]];
        std::size_t target = (moving.key >> shift) & 0xFF;
        while (target != b) {
          std::swap(moving, data[heads[target]++]);
          target = (moving.key >> shift) & 0xFF;
        }
        data[heads[b]++] = moving;
      }
    }
    std::size_t begin = range.begin;
    for (int b = 0; b < 256; ++b) {
      if (counts[b] > 1) stack.push_back({begin, begin + counts[b], range.depth, range.digit - 1});
      begin += counts[b];
    }
  }
  for (std::size_t i = 0; i < n; ++i) ids[i] = keyed[i].id;
}

DerivationOutput deriveWithEngine(const GrammarState& state, const std::u32string& chain,
                                  const RunControl& control, std::uint64_t memoryLimit) {
  try {
    Grammar grammar = buildGrammar(state);
    if (control.compactPieces &&
        PackedPieces::fits(grammar.terminalPoints.size(), state.MaxChainLength)) {
      return Engine<PackedPieces>(std::move(grammar), state, control, memoryLimit)
          .derive(chain, state.RightmostMode);
    }
    return Engine<BytePieces>(std::move(grammar), state, control, memoryLimit)
        .derive(chain, state.RightmostMode);
  } catch (const std::bad_alloc&) {
    DerivationOutput output;
    output.status = RunStatus::kOutOfMemory;
    return output;
  }
}

EngineOutput runEngine(const GrammarState& state, const RunControl& control,
                       std::uint64_t memoryLimit) {
  try {
    Grammar grammar = buildGrammar(state);
    if (control.compactPieces &&
        PackedPieces::fits(grammar.terminalPoints.size(), state.MaxChainLength)) {
      return Engine<PackedPieces>(std::move(grammar), state, control, memoryLimit).run();
    }
    return Engine<BytePieces>(std::move(grammar), state, control, memoryLimit).run();
  } catch (const std::bad_alloc&) {
    EngineOutput output;
    output.status = RunStatus::kOutOfMemory;
    return output;
  }
}

}  // namespace chaingen::detail
