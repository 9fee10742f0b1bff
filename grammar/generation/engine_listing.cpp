// The listing's end of a search: the start symbol's pieces as the sorted
// list (packed words, or arena pieces sorted by their bytes), or only their
// number. The engine for listing is instantiated here.
#include <algorithm>

#include "grammar/generation/engine_search.h"
#include "grammar/generation/radix_sort.h"

namespace chaingen::detail {

template <PieceRepresentation Pieces, Task kTask>
EngineOutput Engine<Pieces, kTask>::list(bool countOnly) {
  EngineOutput output;
  output.store = store_;
  try {
    search();
    // The queue is empty now; its blocks go before the list is made.
    queue_.release();
    // Every stored piece of the start symbol is listed.
    const std::size_t listed =
        rules_.distinct[grammar_.start] ? startStored_ : tables_[grammar_.start].used();
    if (countOnly && !emptyListed_) {
      output.counted = listed;
    } else if constexpr (Pieces::kPacked) {
      listPacked(listed);
    } else {
      listBytes(listed, output.sortedIds);
    }
  } catch (const OutOfBudget&) {
    output.status = RunStatus::kOutOfMemory;
  } catch (const Cancelled&) {
    output.status = RunStatus::kCancelled;
  }
  return output;
}

template <PieceRepresentation Pieces, Task kTask>
void Engine<Pieces, kTask>::listPacked(std::size_t listed) {
  if constexpr (Pieces::kPacked) {
    std::size_t filled = listedCount_;
    budget_.charge((listed - filled) * sizeof(std::uint64_t));
    if (listedKeys_.empty()) {
      store_->keys = LargeArray<std::uint64_t>(listed);
    } else {
      // The words listed during the search come first; the rest follow.
      store_->keys = std::move(listedKeys_);
      store_->keys.truncate(listed);
    }
    // Items in id order lie in memory in that order.
    for (std::uint32_t id = 0; id < startItems_.size(); ++id) {
      if (startItems_[id]) store_->keys[filled++] = pieces_.key(id);
    }
    releaseSearch();
    pieces_.release();
    sortKeys(store_->keys, control_.stop);
  }
}

template <PieceRepresentation Pieces, Task kTask>
void Engine<Pieces, kTask>::listBytes(std::size_t listed, std::vector<std::uint32_t>& ids) {
  if constexpr (!Pieces::kPacked) {
    budget_.charge(listed * (sizeof(std::uint32_t) + sortBytesPerPiece()));
    ids.reserve(listed);
    // In id order, a rope's listed parts are bytes already when it is
    // turned into bytes itself.
    if (rules_.distinct[grammar_.start]) {
      for (std::uint32_t id = 0; id < startItems_.size(); ++id) {
        if (startItems_[id]) ids.push_back(id);
      }
    } else {
      tables_[grammar_.start].forEachId([&](std::uint32_t id) { ids.push_back(id); });
      std::sort(ids.begin(), ids.end());
    }
    for (std::size_t i = 0; i < ids.size(); ++i) {
      if ((i & 4095) == 0) checkStop(control_.stop);
      budget_.charge(pieces_.settle(ids[i]));
    }
    // The rest of the search can go now, and the start symbol's table
    // makes room for sorting.
    LargeArray<std::uint64_t> sortSpace = tables_[grammar_.start].takeSlots();
    releaseSearch();
    sortPieces(*store_, ids, std::move(sortSpace), control_.stop);
  }
}

template class Engine<PackedPieces, Task::kList>;
template class Engine<BytePieces, Task::kList>;

}  // namespace chaingen::detail
