// The engine's entry points: the grammar lowered for the engine, the
// answers that need no search (no_search.h), and the choice of piece
// representation for the search (engine_search.h).
#include "grammar/generation/engine.h"

#include <optional>

#include "grammar/core/run_control.h"
#include "grammar/generation/engine_search.h"
#include "grammar/generation/no_search.h"

namespace chaingen::detail {
namespace {

// Runs `work` on the engine that suits the grammar's terminals and the length
// limit: packed words when every piece fits one, strings otherwise.
// `built` is the grammar's lowering when the caller has it already.
template <Task kTask, class Output, class Work>
Output withEngine(const GrammarState& state, const RunControl& control, std::uint64_t memoryLimit,
                  Work&& work, std::optional<Grammar> built = std::nullopt) {
  try {
    Grammar grammar = built ? std::move(*built) : buildGrammar(state);
    if (control.compactPieces &&
        PackedPieces::fits(grammar.terminalPoints.size(), state.MaxChainLength)) {
      Engine<PackedPieces, kTask> engine(std::move(grammar), state, control, memoryLimit);
      return work(engine);
    }
    Engine<BytePieces, kTask> engine(std::move(grammar), state, control, memoryLimit);
    return work(engine);
  } catch (const std::bad_alloc&) {
    Output output;
    output.status = RunStatus::kOutOfMemory;
    return output;
  }
}

}  // namespace

EngineOutput runEngine(const GrammarState& state, const RunControl& control,
                       std::uint64_t memoryLimit, Answer answer) {
  std::optional<Grammar> grammar;
  try {
    grammar = buildGrammar(state);
    if (std::optional<EngineOutput> answered =
            answerWithoutSearch(*grammar, state, control, memoryLimit, answer)) {
      return std::move(*answered);
    }
  } catch (const std::bad_alloc&) {
    EngineOutput output;
    output.status = RunStatus::kOutOfMemory;
    return output;
  }
  return withEngine<Task::kList, EngineOutput>(
      state, control, memoryLimit,
      [answer](auto& engine) { return engine.list(answer == Answer::kCount); }, std::move(grammar));
}

AmbiguousPieces ambiguousWithEngine(const GrammarState& state, const RunControl& control,
                                    std::uint64_t memoryLimit, std::size_t most) {
  return withEngine<Task::kAmbiguity, AmbiguousPieces>(
      state, control, memoryLimit, [most](auto& engine) { return engine.ambiguous(most); });
}

}  // namespace chaingen::detail
