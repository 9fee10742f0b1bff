// Two listing runs side by side, then one merge of the sorted lists.
#include "grammar/analysis/comparison.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <mutex>
#include <new>
#include <optional>
#include <thread>

#include "grammar/analysis/sufficient_depth.h"
#include "grammar/core/messages.h"
#include "grammar/core/text.h"
#include "grammar/core/workbench_grammar.h"
#include "grammar/generation/chain_list.h"

namespace chaingen {
namespace {

// Each grammar's lowering.
using Lowered = std::array<const WorkbenchGrammar*, 2>;

// The cast matters where char is signed: a byte such as 0xC3 would be negative there and pass the
// test as if it were ASCII.
bool isAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Compares two chains by code point, the lists' order. UTF-8 bytes sort the
// same way, except where bytes that are not UTF-8 (kept one symbol each) are
// involved, so the symbols are decoded from the last ASCII byte before the
// first difference on (an ASCII byte always ends a symbol).
int compareChains(std::string_view a, std::string_view b) {
  const std::size_t common = std::min(a.size(), b.size());
  std::size_t d = 0;
  while (d < common && a[d] == b[d]) ++d;
  // The end of the text counts as ASCII, since no symbol can run past it; this lets a chain that
  // is a prefix of the other take the byte path below.
  const auto ascii = [](std::string_view text, std::size_t i) {
    return i >= text.size() || static_cast<unsigned char>(text[i]) < 0x80;
  };
  // Bytes decide when the first difference starts a symbol in both chains and is ASCII or the end
  // in both. For "ab" and "ac", d is 1, the shared "a" ends a symbol, and b < c gives -1. With no
  // difference in the common part, the shorter chain sorts first.
  if ((d == 0 || ascii(a, d - 1)) && ascii(a, d) && ascii(b, d)) {
    if (d == common) return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
    return static_cast<unsigned char>(a[d]) < static_cast<unsigned char>(b[d]) ? -1 : 1;
  }
  // The bytes before d are equal in both chains, so one start p serves both. For C3 A9 against C3
  // A8, d is 1 and a[0] is not ASCII, so p goes back to 0 and the decoded symbols E9 and E8 give
  // 1.
  std::size_t p = d;
  while (p > 0 && !ascii(a, p - 1)) --p;
  const int order = decodeUtf8(a.substr(p)).compare(decodeUtf8(b.substr(p)));
  return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

std::size_t lengthOf(std::string_view chain) {
  return isAscii(chain) ? chain.size() : symbolCount(chain);
}

// The shortest few chains seen, shortest first; chains come in list order,
// so equal lengths stay in that order.
class Shortest {
 public:
  explicit Shortest(std::size_t keep) : keep_(keep) {}
  // Whether a chain of `length` symbols would be kept.
  bool wants(std::size_t length) const {
    // The test for zero comes first because back() on an empty vector is undefined. A full list
    // takes strictly shorter chains, so among equal lengths the earlier ones stay: with two kept,
    // of lengths 1 and 3, another 3 is refused and a 2 pushes the 3 out.
    return keep_ != 0 && (kept_.size() < keep_ || length < kept_.back().first);
  }
  void offer(std::size_t length, std::string_view chain) {
    if (!wants(length)) return;
    // upper_bound finds the place after the entries of equal length, which is what keeps them in
    // the order they were offered.
    const auto place =
        std::upper_bound(kept_.begin(), kept_.end(), length,
                         [](std::size_t value, const auto& entry) { return value < entry.first; });
    kept_.insert(place, {length, std::string(chain)});
    if (kept_.size() > keep_) kept_.pop_back();
  }
  // Moves the texts out and leaves the entries behind with their lengths, so call it once, after
  // the last offer.
  std::vector<std::string> take() {
    std::vector<std::string> chains;
    for (auto& entry : kept_) chains.push_back(std::move(entry.second));
    return chains;
  }

 private:
  std::size_t keep_;
  std::vector<std::pair<std::size_t, std::string>> kept_;
};

// Each grammar's state with the comparison's length and, for an unbounded
// depth, the depth that covers it; each grammar's depth in `comparison`.
std::array<GrammarState, 2> comparedStates(const GrammarState& first, const GrammarState& second,
                                           const Lowered& lowered, const CompareOptions& options,
                                           GrammarComparison& comparison) {
  // Works on copies, because the length and perhaps the depth are overwritten; the callers' states
  // keep their own limits.
  std::array<GrammarState, 2> states{first, second};
  for (std::size_t k = 0; k < 2; ++k) {
    GrammarState& state = states[k];
    state.MaxChainLength = comparison.maxChainLength;
    // The sufficient depth depends on the length, so the comparison's length must be in place
    // first. When there is no such depth, an unbounded comparison runs with the largest int32 and
    // depthCoversLength stays false.
    const std::optional<std::int32_t> enough = sufficientDepth(*lowered[k], state.MaxChainLength);
    if (options.unboundedDepth)
      state.MaxDepth = enough.value_or(std::numeric_limits<std::int32_t>::max());
    comparison.grammars[k].depth = state.MaxDepth;
    comparison.grammars[k].depthCoversLength = enough && state.MaxDepth >= *enough;
  }
  return states;
}

// The two runs, side by side, each within half the budget; progress is
// their sum.
std::array<RunResult, 2> listBoth(const std::array<GrammarState, 2>& states, const Lowered& lowered,
                                  const RunControl& control, bool firstKept) {
  std::mutex progressMutex;
  std::array<std::atomic<std::uint64_t>, 2> found{};
  const std::uint64_t budget = memoryLimitOf(control) / 2;
  std::array<RunControl, 2> controls;
  for (std::size_t k = 0; k < 2; ++k) {
    controls[k].stop = control.stop;
    // Halving a budget of 1 gives 0, so the limit is held at 1 or more. Both runs can hold their
    // lists at the same time, hence a half for each.
    controls[k].memoryLimit = std::max<std::uint64_t>(budget, 1);
    controls[k].compactPieces = control.compactPieces;
    if (control.progress) {
      // k is captured by value because the loop variable is gone when the run calls this; the rest
      // is captured by reference and outlives both runs. The counts are atomic since one thread
      // reads what the other stores, and the mutex keeps the two threads from entering the
      // caller's callback together.
      controls[k].progress = [&, k](std::uint64_t chains) {
        found[k].store(chains);
        std::lock_guard lock(progressMutex);
        control.progress(found[0].load() + found[1].load());
      };
    }
  }
  std::array<RunResult, 2> runs;
  // With the first listing already at hand, runs[0] stays as constructed, so the caller must read
  // neither its status nor its chains.
  if (firstKept) {
    runs[1] = generateChains(states[1], *lowered[1], controls[1]);
    return runs;
  }
  // The second grammar runs on its own thread and the first on the calling one. The threads write
  // different elements of runs, and the join must come before the return because the thread refers
  // to locals of this function.
  std::thread other([&] { runs[1] = generateChains(states[1], *lowered[1], controls[1]); });
  runs[0] = generateChains(states[0], *lowered[0], controls[0]);
  other.join();
  return runs;
}

// The merge of the two sorted lists into the counts and shortest examples
// of `comparison`; false when stopped. The empty chain sits at its text's
// place in each list; it is compared apart, because the two grammars may
// show it differently.
bool mergeListings(const ChainList& a, const ChainList& b, const GrammarState& first,
                   const GrammarState& second, const CompareOptions& options,
                   const RunControl& control, GrammarComparison& comparison) {
  std::array<Shortest, 2> shortest{Shortest(options.examples), Shortest(options.examples)};
  const std::optional<std::size_t> emptyA = a.emptyChainIndex();
  const std::optional<std::size_t> emptyB = b.emptyChainIndex();
  comparison.grammars[0].chainCount = a.size();
  comparison.grammars[1].chainCount = b.size();
  std::uint64_t onlyA = 0, onlyB = 0, both = 0;
  if (emptyA && emptyB) {
    ++both;
  } else if (emptyA) {
    ++onlyA, shortest[0].offer(0, first.EmptySymbol);
  } else if (emptyB) {
    ++onlyB, shortest[1].offer(0, second.EmptySymbol);
  }
  // Packed lists over the same terminals compare by their keys, and a
  // chain's text is made only when it is kept as an example.
  const bool byKeys = a.sharesKeysWith(b);
  std::string textA, textB;
  std::uint64_t keyA = 0, keyB = 0;
  std::size_t i = 0, j = 0;
  const auto load = [byKeys](const ChainList& list, std::optional<std::size_t> empty,
                             std::size_t& index, std::string& text, std::uint64_t& key) {
    // The empty chain has already been counted, so its index is stepped over; otherwise it would
    // be counted twice. The index is moved in place, which leaves the caller's i or j at the chain
    // that was loaded.
    if (empty && index == *empty) ++index;
    if (index >= list.size()) return false;
    if (byKeys) {
      key = list.keyAt(index);
    } else {
      text.clear();
      list.appendTo(index, text);
    }
    return true;
  };
  const auto keep = [&](Shortest& kept, const ChainList& list, std::size_t index,
                        const std::string& text) {
    // When comparing by keys the text buffers are not filled, so the length and the text must come
    // from the list by index.
    if (!byKeys) return kept.offer(lengthOf(text), text);
    const std::size_t length = list.symbolsAt(index);
    if (kept.wants(length)) kept.offer(length, list.at(index));
  };
  bool hasA = load(a, emptyA, i, textA, keyA);
  bool hasB = load(b, emptyB, j, textB, keyB);
  for (std::size_t step = 0; hasA || hasB; ++step) {
    // Looks for a stop request at step 0 and then every 65536 steps, which keeps the check cheap
    // on long lists. After a stop the chain counts are set but the merge's counts and examples are
    // not, so check the status first.
    if ((step & 0xFFFF) == 0 && stopRequested(control.stop)) {
      comparison.status = RunStatus::kCancelled;
      comparison.message = std::string(messages::kCancelled);
      return false;
    }
    // An exhausted list counts as the greater side, so the rest of the other list falls to its own
    // count.
    int order = !hasB ? -1 : (!hasA ? 1 : 0);
    if (hasA && hasB) {
      order = byKeys ? (keyA < keyB ? -1 : (keyA > keyB ? 1 : 0)) : compareChains(textA, textB);
    }
    if (order == 0) {
      ++both;
    } else if (order < 0) {
      ++onlyA;
      keep(shortest[0], a, i, textA);
    } else {
      ++onlyB;
      keep(shortest[1], b, j, textB);
    }
    // The smaller side moves on, and both do when equal. For lists x, y and y, z: x goes to onlyA,
    // y to both, then the first list has ended and z goes to onlyB.
    if (order <= 0) ++i, hasA = load(a, emptyA, i, textA, keyA);
    if (order >= 0) ++j, hasB = load(b, emptyB, j, textB, keyB);
  }
  // Each listed chain is counted once, the empty one included, so for either grammar inBoth plus
  // onlyHere equals its chainCount.
  comparison.inBoth = both;
  comparison.grammars[0].onlyHere = onlyA;
  comparison.grammars[1].onlyHere = onlyB;
  for (std::size_t k = 0; k < 2; ++k) {
    comparison.grammars[k].shortestOnlyHere = shortest[k].take();
  }
  return true;
}

}  // namespace

// Lowers both grammars and hands them to the overload below, without a listing cache. Running out
// of memory here is reported with the number of the grammar being lowered, 1 or 2.
GrammarComparison compareGrammars(const GrammarState& first, const GrammarState& second,
                                  const CompareOptions& options, const RunControl& control) {
  std::array<std::optional<WorkbenchGrammar>, 2> lowered;
  const std::array<const GrammarState*, 2> states{&first, &second};
  for (std::size_t k = 0; k < 2; ++k) {
    try {
      lowered[k] = lowerGrammar(*states[k]);
    } catch (const std::bad_alloc&) {
      GrammarComparison comparison;
      comparison.status = RunStatus::kOutOfMemory;
      comparison.message = std::string(messages::kOutOfMemory);
      comparison.failedGrammar = static_cast<int>(k + 1);
      return comparison;
    }
  }
  return compareGrammars(first, *lowered[0], second, *lowered[1], options, control);
}

GrammarComparison compareGrammars(const GrammarState& first, const WorkbenchGrammar& firstLowered,
                                  const GrammarState& second, const WorkbenchGrammar& secondLowered,
                                  const CompareOptions& options, const RunControl& control,
                                  ListingCache* firstListings) {
  const Lowered lowered{&firstLowered, &secondLowered};
  GrammarComparison comparison;
  // A length of 0 or less in the options means the first grammar's own; the second grammar's
  // length is replaced in either case.
  comparison.maxChainLength =
      options.maxChainLength > 0 ? options.maxChainLength : first.MaxChainLength;
  comparison.unboundedDepth = options.unboundedDepth;
  const std::array<GrammarState, 2> states =
      comparedStates(first, second, lowered, options, comparison);
  // The lookup uses the adjusted limits, not those of `first`, because they are the ones the
  // listing is made with.
  const ChainList* keptFirst =
      firstListings ? firstListings->find(states[0].MaxChainLength, states[0].MaxDepth) : nullptr;
  std::array<RunResult, 2> runs = listBoth(states, lowered, control, keptFirst != nullptr);
  // A kept listing has no run to check. If both runs fail, the first grammar's failure is the one
  // reported.
  for (std::size_t k = 0; k < 2; ++k) {
    if (k == 0 && keptFirst) continue;
    if (runs[k].status == RunStatus::kOk) continue;
    comparison.status = runs[k].status;
    comparison.message = runs[k].message;
    comparison.failedGrammar = static_cast<int>(k + 1);
    return comparison;
  }
  // The listing is moved into the cache, so from here on it must be read through keptFirst and not
  // from runs[0]. It stays there even if the merge is then stopped.
  if (firstListings && !keptFirst) {
    keptFirst = &firstListings->keep(states[0].MaxChainLength, states[0].MaxDepth,
                                     std::move(runs[0].chains));
  }
  // The returned flag can be dropped, because a stopped merge has already put its status and
  // message into the comparison.
  mergeListings(keptFirst ? *keptFirst : runs[0].chains, runs[1].chains, first, second, options,
                control, comparison);
  return comparison;
}

const ChainList* ListingCache::find(std::int32_t maxChainLength, std::int32_t maxDepth) const {
  // Both limits must match exactly; a listing made for a greater length is not cut down to serve a
  // smaller one. The key holds no grammar, so one cache must serve a single first grammar.
  for (const Kept& kept : kept_) {
    if (kept.maxChainLength == maxChainLength && kept.maxDepth == maxDepth) return &kept.chains;
  }
  return nullptr;
}

const ChainList& ListingCache::keep(std::int32_t maxChainLength, std::int32_t maxDepth,
                                    ChainList chains) {
  // Does not look for an entry with the same limits, so call it after find has returned null; of
  // two such entries, find would return the earlier.
  kept_.push_back({maxChainLength, maxDepth, std::move(chains)});
  return kept_.back().chains;
}

std::vector<std::string> describe(const GrammarComparison& comparison) {
  namespace m = messages;
  std::vector<std::string> lines;
  std::string line(comparison.agree() ? m::kLanguagesAgree : m::kLanguagesDiffer);
  lines.push_back(line + std::to_string(comparison.maxChainLength));
  const std::string depths = std::to_string(comparison.grammars[0].depth) +
                             std::string(m::kCompareAnd) +
                             std::to_string(comparison.grammars[1].depth);
  line = m::kCompareDepth;
  if (comparison.unboundedDepth) {
    line += m::kCompareUnbounded;
    lines.push_back(line + " (" + depths + ")");
  } else {
    lines.push_back(line + depths);
  }
  line = m::kInBoth;
  lines.push_back(line + std::to_string(comparison.inBoth));
  for (std::size_t k = 0; k < 2; ++k) {
    const ComparedGrammar& grammar = comparison.grammars[k];
    line = k == 0 ? m::kOnlyFirst : m::kOnlySecond;
    lines.push_back(line + std::to_string(grammar.onlyHere));
    for (const std::string& chain : grammar.shortestOnlyHere) lines.push_back("  " + chain);
    // An ellipsis line tells that there are more chains than examples: 12 chains with 10 examples
    // end with it, and 3 chains with no examples give it alone.
    if (grammar.onlyHere > grammar.shortestOnlyHere.size()) lines.push_back("  …");
  }
  return lines;
}

}  // namespace chaingen
