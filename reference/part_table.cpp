// The table of every part of a chain; see part_table.h.
#include "reference/part_table.h"

#include <utility>

namespace chaingen::reference::table {

ChainTable::ChainTable(const Grammar& grammar, std::u32string chain, bool countTrees,
                       std::uint64_t ceiling)
    : grammar_(grammar),
      chain_(std::move(chain)),
      n_(static_cast<std::uint32_t>(chain_.size())),
      side_(std::size_t{n_} + 1),
      ceiling_(ceiling) {
  std::size_t slots = grammar_.names.size();
  for (const Rule& rule : grammar_.rules) {
    slotOfPrefix_.push_back(slots);
    slots += rule.right.size() + 1;
  }
  const std::size_t cells = slots * side_ * side_;
  steps_.assign(cells, kNoTree);
  if (countTrees) {
    count_.assign(cells, 0);
    infinite_.assign(cells, 0);
  }
  for (std::uint32_t a = 0; a < grammar_.names.size(); ++a) items_.push_back({true, a});
  for (std::uint32_t r = 0; r < grammar_.rules.size(); ++r) {
    for (std::uint32_t k = 0; k <= grammar_.rules[r].right.size(); ++k) {
      items_.push_back({false, r, k});
    }
  }
  for (std::uint32_t length = 0; length <= n_; ++length) {
    for (std::uint32_t i = 0; i + length <= n_; ++i) {
      for (Item& item : items_) item.i = i, item.l = i + length;
      settleSteps();
      if (countTrees) countPart();
    }
  }
}

// The index of the first way that costs what the item costs.
int ChainTable::firstWay(const Item& item) const {
  int index = 0, found = -1;
  const Steps want = steps(item);
  forEachWay(item, [&](const Way& way) {
    if (found < 0 && stepsOf(way) == want) found = index;
    ++index;
  });
  return found;
}

Way ChainTable::wayAt(const Item& item, int wanted) const {
  Way result;
  int index = 0;
  forEachWay(item, [&](const Way& way) {
    if (index++ == wanted) result = way;
  });
  return result;
}

// The part's ways over shorter parts (a terminal, or a split inside the
// part) once, then those over the part itself until nothing changes.
void ChainTable::settleSteps() {
  for (const Item& item : items_) {
    if (!item.complete) steps_[cell(item)] = prefixStepsOverShorterParts(item);
  }
  for (bool changed = true; changed;) {
    changed = false;
    for (const Item& item : items_) {
      Steps least = steps_[cell(item)];
      forEachWay(
          item, [&](const Way& way) { least = std::min(least, stepsOf(way)); }, true);
      if (least < steps_[cell(item)]) steps_[cell(item)] = least, changed = true;
    }
  }
}

Steps ChainTable::prefixStepsOverShorterParts(const Item& prefix) const {
  const auto [complete, r, k, i, l] = prefix.key();
  if (k == 0) return i == l ? 0 : kNoTree;
  const Symbol& symbol = grammar_.rules[r].right[k - 1];
  if (!symbol.nonterminal) {
    return l > i && chain_[l - 1] == symbol.id ? steps_[prefixCell(r, k - 1, i, l - 1)] : kNoTree;
  }
  const Steps* before = &steps_[prefixCell(r, k - 1, i, 0)];   // by right end
  const Steps* last = &steps_[completeCell(symbol.id, 0, l)];  // by left end
  Steps least = kNoTree;
  for (std::uint32_t j = i + 1; j < l; ++j) {
    if (before[j] != kNoTree && last[j] != kNoTree && before[j] + last[j] < least) {
      least = before[j] + last[j];
    }
  }
  return least == kNoTree ? kNoTree : std::min(least, kStepsCap);
}

// After the part's steps: which of its items have infinitely many trees,
// then the counts of the others, over shorter parts once and over the part
// itself until nothing changes.
void ChainTable::countPart() {
  const std::vector<Item>& items = items_;
  std::vector<char>& has = has_;
  std::vector<std::uint64_t>& shorter = shorter_;
  has.assign(items.size(), 0);
  shorter.assign(items.size(), 0);
  for (std::size_t x = 0; x < items.size(); ++x) has[x] = steps(items[x]) != kNoTree;
  for (std::size_t x = 0; x < items.size(); ++x) {
    if (has[x] && !items[x].complete) countOverShorterParts(items[x], shorter[x]);
  }
  markCycles();
  for (bool changed = true; changed;) {
    changed = false;
    for (std::size_t x = 0; x < items.size(); ++x) {
      if (!has[x] || infinite(items[x])) continue;
      bool any = false;
      forEachWay(
          items[x],
          [&](const Way& way) {
            if (!derivable(way)) return;
            for (int p = 0; p < way.partCount; ++p) any = any || infinite(way.parts[p]);
          },
          true);
      if (any) infinite_[cell(items[x])] = 1, changed = true;
    }
  }
  for (bool changed = true; changed;) {
    changed = false;
    for (std::size_t x = 0; x < items.size(); ++x) {
      if (!has[x] || infinite(items[x])) continue;
      std::uint64_t total = shorter[x];
      forEachWay(
          items[x],
          [&](const Way& way) {
            if (!derivable(way)) return;
            std::uint64_t product = 1;
            for (int p = 0; p < way.partCount; ++p) {
              product = std::min(product * count(way.parts[p]), ceiling_);
            }
            total = std::min(total + product, ceiling_);
          },
          true);
      if (total != count_[cell(items[x])]) count_[cell(items[x])] = total, changed = true;
    }
  }
}

// A derivable prefix's trees over shorter parts: their count, and whether
// one of those ways has a part with infinitely many trees.
void ChainTable::countOverShorterParts(const Item& prefix, std::uint64_t& total) {
  const auto [complete, r, k, i, l] = prefix.key();
  if (k == 0) {
    total = 1;  // the prefix of no symbols over the empty part
    return;
  }
  const Symbol& symbol = grammar_.rules[r].right[k - 1];
  if (!symbol.nonterminal) {
    if (l > i && chain_[l - 1] == symbol.id) {
      total = count_[prefixCell(r, k - 1, i, l - 1)];
      infinite_[cell(prefix)] = infinite_[prefixCell(r, k - 1, i, l - 1)];
    }
    return;
  }
  const std::size_t before = prefixCell(r, k - 1, i, 0), last = completeCell(symbol.id, 0, l);
  bool any = false;
  for (std::uint32_t j = i + 1; j < l; ++j) {
    if (steps_[before + j] == kNoTree || steps_[last + j] == kNoTree) continue;
    if (infinite_[before + j] != 0 || infinite_[last + j] != 0) any = true;
    // Both counts are at most the ceiling, below 2^32: the product fits.
    total += count_[before + j] * count_[last + j];
    if (total > ceiling_) total = ceiling_;
  }
  if (any) infinite_[cell(prefix)] = 1;
}

// Marks the derivable items of the part (`has_`, by slot) that lie on a
// cycle of it: each uses the next in a way whose parts all have trees.
void ChainTable::markCycles() {
  const std::vector<Item>& items = items_;
  const std::vector<char>& has = has_;
  std::vector<std::vector<std::size_t>>& uses = uses_;
  uses.resize(items.size());
  for (auto& list : uses) list.clear();
  for (std::size_t x = 0; x < items.size(); ++x) {
    if (!has[x]) continue;
    forEachWay(
        items[x],
        [&](const Way& way) {
          if (!derivable(way)) return;
          for (int p = 0; p < way.partCount; ++p) {
            const Item& part = way.parts[p];
            if (part.i == items[x].i && part.l == items[x].l) uses[x].push_back(slotOf(part));
          }
        },
        true);
  }
  for (std::size_t x = 0; x < items.size(); ++x) {
    if (uses[x].empty()) continue;
    std::vector<bool> seen(items.size(), false);
    std::vector<std::size_t> stack = uses[x];
    while (!stack.empty()) {
      const std::size_t y = stack.back();
      stack.pop_back();
      if (y == x) {
        infinite_[cell(items[x])] = 1;
        break;
      }
      if (seen[y]) continue;
      seen[y] = true;
      stack.insert(stack.end(), uses[y].begin(), uses[y].end());
    }
  }
}

}  // namespace chaingen::reference::table
