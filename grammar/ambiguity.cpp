// Ambiguity within the limits: the engine's 2-best run, ordered shortest
// first; see ambiguity.h.
#include "grammar/ambiguity.h"

#include <algorithm>

#include "grammar/engine.h"
#include "grammar/text.h"

namespace chaingen {

// Runs the engine's 2-best search, then picks the `most` shortest ambiguous chains out of all it
// found. The sort moves small keys that carry an index into the found pieces, so a piece's text is
// moved out only when it is shown, while the total counts every piece.
Ambiguity findAmbiguousChains(const GrammarState& state, std::size_t most,
                              const RunControl& control) {
  detail::AmbiguousPieces found =
      detail::ambiguousWithEngine(state, control, memoryLimitOf(control));
  Ambiguity ambiguity;
  ambiguity.status = found.status;
  if (found.status != RunStatus::kOk) return ambiguity;
  ambiguity.total = found.pieces.size();
  // Shortest first, then by code point, as the list orders chains.
  struct Keyed {
    std::uint64_t symbols;
    std::u32string points;
    std::size_t index;
  };
  std::vector<Keyed> order;
  order.reserve(found.pieces.size());
  for (std::size_t i = 0; i < found.pieces.size(); ++i) {
    order.push_back({found.pieces[i].symbols, decodeUtf8(found.pieces[i].text), i});
  }
  const std::size_t shown = std::min(most, order.size());
  const auto before = [](const Keyed& a, const Keyed& b) {
    return a.symbols != b.symbols ? a.symbols < b.symbols : a.points < b.points;
  };
  // Only the first `shown` keys are put in order; the rest stay unsorted and are not read.
  std::partial_sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(shown), order.end(),
                    before);
  for (std::size_t i = 0; i < shown; ++i) {
    detail::AmbiguousPieces::Piece& piece = found.pieces[order[i].index];
    // Each index occurs once in `order`, so no text is moved from twice.
    ambiguity.chains.push_back({piece.text.empty() ? state.EmptySymbol : std::move(piece.text),
                                piece.steps, piece.secondSteps});
  }
  return ambiguity;
}

}  // namespace chaingen
