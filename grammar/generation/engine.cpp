// The engine's entry points: the grammar's lowering in the engine's sorted
// view (lowered here only when the caller has no lowering to give), the
// answers that need no search (no_search.h), and the choice of piece
// representation for the search (engine_search.h).
#include "grammar/generation/engine.h"

#include <optional>

#include "grammar/core/run_control.h"
#include "grammar/generation/engine_search.h"
#include "grammar/generation/no_search.h"

namespace chaingen::detail {
namespace {

template <class Output>
Output outOfMemory() {
  Output output;
  output.status = RunStatus::kOutOfMemory;
  return output;
}

// `work` on the grammar lowered from `state`; out of memory when lowering
// runs out.
template <class Output, class Work>
Output withLowering(const GrammarState& state, Work&& work) {
  std::optional<WorkbenchGrammar> lowered;
  try {
    lowered = lowerGrammar(state);
  } catch (const std::bad_alloc&) {
    return outOfMemory<Output>();
  }
  return work(*lowered);
}

// Runs `work` on the engine that suits the grammar's terminals and the length
// limit: packed words when every piece fits one, strings otherwise.
template <Task kTask, class Output, class Work>
Output withEngine(Grammar grammar, const GrammarState& state, const RunControl& control,
                  std::uint64_t memoryLimit, Work&& work) {
  try {
    if (control.compactPieces &&
        PackedPieces::fits(grammar.terminalPoints.size(), state.MaxChainLength)) {
      Engine<PackedPieces, kTask> engine(std::move(grammar), state, control, memoryLimit);
      return work(engine);
    }
    Engine<BytePieces, kTask> engine(std::move(grammar), state, control, memoryLimit);
    return work(engine);
  } catch (const std::bad_alloc&) {
    return outOfMemory<Output>();
  }
}

}  // namespace

EngineOutput runEngine(const GrammarState& state, const WorkbenchGrammar& lowered,
                       const RunControl& control, std::uint64_t memoryLimit, Answer answer) {
  std::optional<Grammar> grammar;
  try {
    grammar = buildGrammar(lowered);
    if (std::optional<EngineOutput> answered =
            answerWithoutSearch(*grammar, state, control, memoryLimit, answer)) {
      return std::move(*answered);
    }
  } catch (const std::bad_alloc&) {
    return outOfMemory<EngineOutput>();
  }
  return withEngine<Task::kList, EngineOutput>(
      std::move(*grammar), state, control, memoryLimit,
      [answer](auto& engine) { return engine.list(answer == Answer::kCount); });
}

EngineOutput runEngine(const GrammarState& state, const RunControl& control,
                       std::uint64_t memoryLimit, Answer answer) {
  return withLowering<EngineOutput>(state, [&](const WorkbenchGrammar& lowered) {
    return runEngine(state, lowered, control, memoryLimit, answer);
  });
}

AmbiguousPieces ambiguousWithEngine(const GrammarState& state, const WorkbenchGrammar& lowered,
                                    const RunControl& control, std::uint64_t memoryLimit,
                                    std::size_t most) {
  std::optional<Grammar> grammar;
  try {
    grammar = buildGrammar(lowered);
  } catch (const std::bad_alloc&) {
    return outOfMemory<AmbiguousPieces>();
  }
  return withEngine<Task::kAmbiguity, AmbiguousPieces>(
      std::move(*grammar), state, control, memoryLimit,
      [most](auto& engine) { return engine.ambiguous(most); });
}

AmbiguousPieces ambiguousWithEngine(const GrammarState& state, const RunControl& control,
                                    std::uint64_t memoryLimit, std::size_t most) {
  return withLowering<AmbiguousPieces>(state, [&](const WorkbenchGrammar& lowered) {
    return ambiguousWithEngine(state, lowered, control, memoryLimit, most);
  });
}

}  // namespace chaingen::detail
