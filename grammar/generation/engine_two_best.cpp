// The 2-best run's end of a search: the start symbol's pieces that have two
// distinct trees within the limits, how many, and the first of them as text
// in list order. The engine for 2-best runs is instantiated here.
#include <algorithm>
#include <string>

#include "grammar/generation/engine_search.h"

namespace chaingen::detail {

// Runs the search, then lists the start symbol's pieces whose second-best entry has `final == 2`.
// Packed pieces are ordered by length and word, so `firstPacked` keeps the first `most` in a heap
// and makes text for those alone. Byte pieces are ordered by length and text, so `firstBytes`
// makes text for all of them before it sorts and cuts. Both append through `addAmbiguous`, and
// both set `total` to the full number of matches, however small `most` is.
template <PieceRepresentation Pieces, Task kTask>
AmbiguousPieces Engine<Pieces, kTask>::ambiguous(std::size_t most) {
  AmbiguousPieces output;
  try {
    search();
    if constexpr (Pieces::kPacked) {
      firstPacked(most, output);
    } else {
      firstBytes(most, output);
    }
  } catch (const OutOfBudget&) {
    // A throw can come halfway through the listing, so the partial total and pieces are dropped
    // before the status is set.
    output = {};
    output.status = RunStatus::kOutOfMemory;
  } catch (const Cancelled&) {
    output = {};
    output.status = RunStatus::kCancelled;
  }
  return output;
}

template <PieceRepresentation Pieces, Task kTask>
void Engine<Pieces, kTask>::firstPacked(std::size_t most, AmbiguousPieces& output) {
  if constexpr (Pieces::kPacked) {
    struct Key {
      std::uint64_t symbols, word;
      std::uint32_t id;
    };
    const auto before = [](const Key& a, const Key& b) {
      return a.symbols != b.symbols ? a.symbols < b.symbols : a.word < b.word;
    };
    std::vector<Key> first;  // a heap, the last of them on top
    for (std::uint32_t id = 0; id < startItems_.size(); ++id) {
      if ((id & 0xFFFFF) == 0) checkStop(control_.stop);
      if (!startItems_[id] || second_.items[id].final != 2) continue;
      ++output.total;
      // With `most` zero the heap stays empty, and the `else if` below would read `front()` of
      // nothing.
      if (most == 0) continue;
      const Key key{pieces_.symbols(id), pieces_.key(id), id};
      if (first.size() < most) {
        budget_.charge(sizeof(Key));
        first.push_back(key);
        std::push_heap(first.begin(), first.end(), before);
      } else if (before(key, first.front())) {
        // The top is the last piece kept, so a smaller key takes its place. With `most` 2 and
        // lengths 3, 1, 2, the 2 evicts the 3 and leaves 1 and 2.
        std::pop_heap(first.begin(), first.end(), before);
        first.back() = key;
        std::push_heap(first.begin(), first.end(), before);
      }
    }
    // Leaves the keys ascending, which is the order the loop below appends them in.
    std::sort_heap(first.begin(), first.end(), before);
    for (const Key& key : first) addAmbiguous(key.id, output);
  }
}

template <PieceRepresentation Pieces, Task kTask>
void Engine<Pieces, kTask>::firstBytes(std::size_t most, AmbiguousPieces& output) {
  if constexpr (!Pieces::kPacked) {
    std::vector<std::uint32_t> ids;
    tables_[grammar_.start].forEachId([&](std::uint32_t id) {
      if (second_.items[id].final == 2) ids.push_back(id);
    });
    budget_.charge(ids.size() * sizeof(std::uint32_t));
    output.total = ids.size();
    // In id order, a rope's listed parts are bytes already when it is
    // turned into bytes itself.
    std::sort(ids.begin(), ids.end());
    for (std::size_t i = 0; i < ids.size(); ++i) {
      if ((i & 1023) == 0) checkStop(control_.stop);
      addAmbiguous(ids[i], output);
    }
    // Never more than there are: `most` 10 with 4 pieces gives 4, which keeps the sort's middle
    // iterator in range.
    const auto shown = static_cast<std::ptrdiff_t>(std::min(most, output.pieces.size()));
    std::partial_sort(output.pieces.begin(), output.pieces.begin() + shown, output.pieces.end(),
                      [](const AmbiguousPieces::Piece& a, const AmbiguousPieces::Piece& b) {
                        return a.symbols != b.symbols ? a.symbols < b.symbols : a.text < b.text;
                      });
    output.pieces.resize(static_cast<std::size_t>(shown));
  }
}

template <PieceRepresentation Pieces, Task kTask>
void Engine<Pieces, kTask>::addAmbiguous(std::uint32_t id, AmbiguousPieces& output) {
  std::string text;
  if constexpr (Pieces::kPacked) {
    store_->appendPackedText(pieces_.key(id), text);
  } else {
    budget_.charge(pieces_.settle(id));
    store_->appendText(store_->piece(id), text);
  }
  // Charged before the push, while `text` still has its size; the move below empties it.
  budget_.charge(text.size() + sizeof(AmbiguousPieces::Piece));
  output.pieces.push_back(
      {std::move(text), pieces_.symbols(id), pieces_.cost(id), second_.items[id].cost});
}

// The member templates above are defined only in this source file, so other files link against
// these two instantiations.
template class Engine<PackedPieces, Task::kAmbiguity>;
template class Engine<BytePieces, Task::kAmbiguity>;

}  // namespace chaingen::detail
