// Counting the chains of a finite language by fingerprints; see
// chain_count.h.
#include "grammar/analysis/chain_count.h"

#include <algorithm>

#include "grammar/core/mod61.h"

namespace chaingen::detail {
namespace {

// Counts the distinct chains of a finite language with sets of fixed-size fingerprints instead of
// texts. `countChains` takes the components from last to first; for each useful rule that leaves
// its component, `Counter::rightSide` multiplies out finished languages, and `PrintSet` drops the
// duplicates. One memory budget inside the `Counter` serves all the sets, so it has to outlive
// them. Passing the cap, the work limit or the memory, or a stop request, ends the count early
// with an answer instead of an exception.
constexpr std::uint64_t kBases[2] = {0x1d8e4e27c47d124fULL % kMod61,
                                     0x0b5ad4eceda1ce2aULL % kMod61};
// Pairs combined before the count gives up (some seconds).
constexpr std::uint64_t kWorkLimit = 400'000'000;
// Longest chain whose powers of the bases are kept.
constexpr std::uint64_t kLongestCounted = std::uint64_t{1} << 22;

struct Print {
  std::uint64_t length = 0;
  std::uint64_t hash[2] = {0, 0};
  bool operator==(const Print&) const = default;
};

// A set of fingerprints: open addressing over indices into `items`.
class PrintSet {
 public:
  explicit PrintSet(MemoryBudget& budget) : budget_(budget) {}
  PrintSet(const PrintSet&) = delete;
  PrintSet& operator=(const PrintSet&) = delete;
  ~PrintSet() { budget_.refund(bytes_); }

  void insert(const Print& print) {
    // Keeps the table at most half full, so the probing below always meets an empty slot. With 16
    // slots the ninth print makes it grow, as 2 * 9 > 16.
    if (2 * (items_.size() + 1) > slots_.size()) grow();
    std::size_t slot = slotOf(print);
    while (slots_[slot] != kEmpty) {
      if (items_[slots_[slot]] == print) return;
      // The mask wraps round because the size is a power of two: 16, then doubled.
      slot = (slot + 1) & (slots_.size() - 1);
    }
    // The index is taken before the print is appended, so it names the place the print is about to
    // get.
    slots_[slot] = static_cast<std::uint32_t>(items_.size());
    items_.push_back(print);
  }
  const std::vector<Print>& items() const { return items_; }
  // Empties the set; keeps its table unless it was far larger than its use.
  void clear() {
    if (4 * items_.size() + 64 < slots_.size()) {
      budget_.refund(bytes_);
      bytes_ = 0;
      slots_ = {};
      items_ = {};
      return;
    }
    items_.clear();
    // The slots hold indices into `items_`, so the two have to be emptied together.
    std::fill(slots_.begin(), slots_.end(), kEmpty);
  }

 private:
  static constexpr std::uint32_t kEmpty = 0xFFFFFFFFu;

  std::size_t slotOf(const Print& print) const {
    return static_cast<std::size_t>((print.hash[0] ^ (print.hash[1] * 0x9e3779b97f4a7c15ULL)) &
                                    (slots_.size() - 1));
  }
  void grow() {
    const std::size_t size = std::max<std::size_t>(16, 2 * slots_.size());
    // Half a print for each slot, as at most half the slots are used: 16 slots cost 16 * (4 + 12)
    // = 256 bytes.
    const std::uint64_t bytes = size * (sizeof(std::uint32_t) + sizeof(Print) / 2);
    // Charges only what goes beyond the earlier charge. `bytes_` changes after the charge, so the
    // destructor refunds only what was charged.
    budget_.charge(bytes - std::min(bytes, bytes_));
    bytes_ = std::max(bytes, bytes_);
    items_.reserve(size / 2);
    slots_.assign(size, kEmpty);
    // The items are distinct already, so putting them back needs no test for equality.
    for (std::uint32_t i = 0; i < items_.size(); ++i) {
      std::size_t slot = slotOf(items_[i]);
      while (slots_[slot] != kEmpty) slot = (slot + 1) & (size - 1);
      slots_[slot] = i;
    }
  }

  MemoryBudget& budget_;
  std::vector<Print> items_;
  std::vector<std::uint32_t> slots_;
  std::uint64_t bytes_ = 0;
};

struct TooMuchWork {};

class Counter {
 public:
  Counter(std::uint64_t longest, std::uint64_t cap, const RunControl& control)
      : cap_(cap), control_(control), budget_(memoryLimitOf(control)), joined_(budget_) {
    // Paid for before the tables are made: 16 bytes for each length, about 64 MiB at
    // `kLongestCounted`.
    budget_.charge((longest + 1) * 2 * sizeof(std::uint64_t));
    for (int k = 0; k < 2; ++k) {
      powers_[k].resize(longest + 1);
      powers_[k][0] = 1;
      for (std::uint64_t n = 1; n <= longest; ++n) {
        powers_[k][n] = mulMod61(powers_[k][n - 1], kBases[k]);
      }
    }
  }

  struct MoreThanCap {};

  // The chains of one rule's right side; throws MoreThanCap once too many.
  std::vector<Print> rightSide(const GrammarRule& rule,
                               const std::vector<std::vector<Print>>& languageOf,
                               const Components& parts) {
    // Starts from the empty chain alone, which is also the result for an empty right side.
    std::vector<Print> chains{Print{}};
    for (const GrammarSymbol& symbol : rule.right) {
      if (!symbol.nonterminal) {
        // Codes start at 1, so no symbol hashes to zero. With ids 0 and 1 in a row and base B, the
        // hash is 1 * B + 2.
        const std::uint64_t code = symbol.id + 1;
        // Adding the same terminal to different chains keeps them different, so no set is needed
        // here.
        for (Print& chain : chains) chain = concat(chain, Print{1, {code, code}});
        continue;
      }
      const std::vector<Print>& next = languageOf[parts.of[symbol.id]];
      joined_.clear();
      for (const Print& left : chains) {
        charge(next.size());
        for (const Print& right : next) joined_.insert(concat(left, right));
        // Tested after each left chain, so the set passes the cap by at most one `next` before the
        // work ends.
        if (joined_.items().size() > cap_) throw MoreThanCap{};
      }
      chains.assign(joined_.items().begin(), joined_.items().end());
    }
    return chains;
  }

  // Work of `pairs` more concatenations; checks the stop flag now and then.
  void charge(std::uint64_t pairs) {
    work_ += pairs;
    if (work_ > kWorkLimit) throw TooMuchWork{};
    if (work_ - lastCheck_ >= 65536) {
      lastCheck_ = work_;
      checkStop(control_.stop);
    }
  }

  MemoryBudget& budget() { return budget_; }

 private:
  Print concat(const Print& a, const Print& b) const {
    Print joined;
    joined.length = a.length + b.length;
    for (int k = 0; k < 2; ++k) {
      // Shifts a's hash by b's length, then adds b's. The power exists only while `b.length` is at
      // most `longest`.
      joined.hash[k] = addMod61(mulMod61(a.hash[k], powers_[k][b.length]), b.hash[k]);
    }
    return joined;
  }

  std::uint64_t cap_;
  const RunControl& control_;
  // Declared before `joined_`, which holds a reference to it and refunds it on destruction.
  MemoryBudget budget_;
  PrintSet joined_;  // the next prefix's chains, reused
  std::vector<std::uint64_t> powers_[2];
  std::uint64_t work_ = 0;
  std::uint64_t lastCheck_ = 0;
};

}  // namespace

ChainCount countChains(const WorkbenchGrammar& grammar, const std::vector<bool>& usefulRule,
                       const Components& parts, std::uint64_t longest, std::uint64_t cap,
                       const RunControl& control) {
  if (longest > kLongestCounted) return {};
  try {
    Counter counter(longest, cap, control);
    std::vector<std::vector<Print>> languageOf(parts.members.size());
    // Sinks first: a component's rules that leave it use finished languages.
    for (std::size_t c = parts.members.size(); c-- > 0;) {
      PrintSet language(counter.budget());
      for (const std::uint32_t member : parts.members[c]) {
        for (const std::uint32_t r : grammar.rulesOf[member]) {
          const GrammarRule& rule = grammar.rules[r];
          // With no cycle that grows a chain, a rule that stays in its component only passes on
          // chains its members already have, so it is skipped and the members share one set. For A
          // → B | a and B → A | b, both get {a, b}.
          const bool leaves =
              std::none_of(rule.right.begin(), rule.right.end(), [&](const GrammarSymbol& symbol) {
                return symbol.nonterminal && parts.of[symbol.id] == c;
              });
          if (!usefulRule[r] || !leaves) continue;
          for (const Print& chain : counter.rightSide(rule, languageOf, parts)) {
            language.insert(chain);
          }
          if (language.items().size() > cap) return {ChainCount::Kind::kMoreThan, cap};
        }
      }
      // This copy is charged on top of the set and not refunded, because the components still to
      // come read it.
      counter.budget().charge(language.items().size() * sizeof(Print));
      languageOf[c] = language.items();
    }
    return {ChainCount::Kind::kExact, languageOf[parts.of[grammar.start]].size()};
  } catch (const Counter::MoreThanCap&) {
    return {ChainCount::Kind::kMoreThan, cap};
  } catch (const TooMuchWork&) {
    return {};
  } catch (const RunStopped&) {
    return {};
  } catch (const std::bad_alloc&) {
    return {};
  }
}

}  // namespace chaingen::detail
