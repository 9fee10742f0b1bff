// libFuzzer target: every transformation on arbitrary grammars, in the input
// format of fuzz_generation (the first byte picks the chain length; then the
// lines: nonterminals, terminals, start symbol, empty symbol, rule rows
// "LEFT=RIGHT", every row read). Besides the sanitizers it checks that a
// refusal has its message, that each result has the shape its
// transformation promises, writes and reads back, and lists the same chains
// as the original.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "grammar/core/text.h"
#include "grammar/core/workbench_grammar.h"
#include "grammar/transform/classification.h"
#include "grammar/transform/transformations.h"

namespace {

using namespace chaingen;

void require(bool condition) {
  if (!condition) __builtin_trap();
}

std::vector<std::string> lines(std::string_view text) {
  std::vector<std::string> out;
  while (!text.empty() || out.empty()) {
    const std::size_t end = text.find('\n');
    out.emplace_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0 || size > 4096) return 0;
  const std::vector<std::string> parts =
      lines(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
  RunInput input;
  const auto part = [&](std::size_t i) { return i < parts.size() ? parts[i] : std::string(); };
  input.nonterminals = part(0);
  input.terminals = part(1);
  input.startSymbol = part(2);
  input.emptySymbol = part(3);
  input.chainLength = std::to_string(data[0] % 6 + 1);
  input.depth = "10";
  input.allRules = true;
  for (std::size_t i = 4; i < parts.size() && input.rules.size() < 40; ++i) {
    const std::size_t equals = parts[i].find('=');
    if (equals == std::string::npos) continue;
    input.rules.push_back({parts[i].substr(0, equals), parts[i].substr(equals + 1)});
  }
  GrammarState state;
  if (readGrammar(input, state)) return 0;
  const TransformGrammar original = fromWorkbench(lowerGrammar(state, &input));

  const bool utf8 =
      isValidUtf8(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
  RunControl control;
  control.memoryLimit = 256u << 20;
  for (Transformation t : allTransformations()) {
    const TransformResult result = applyTransformations(original, {{t}});
    if (result.error) {
      require(!result.error->empty());
      continue;
    }
    const GrammarClassification c = classifyGrammar(result.grammar);
    if (t == Transformation::kReduce) require(c.reduced);
    if (t == Transformation::kCnf) require(c.cnf);
    if (t == Transformation::kGnf) require(c.gnf && !c.leftRecursive);
    if (t == Transformation::kLeftRecursion) require(!c.leftRecursive);
    // The check reads the result back from its text, which holds only for
    // UTF-8: the window, the loader and the command line hand the core
    // nothing else (bytes that are not UTF-8 are kept one by one, and two of
    // them side by side can read back as one character).
    if (!utf8) continue;
    const GrammarComparison check = checkLanguage(input, result.grammar, 0, control);
    // A result that does not read back is reported as the second grammar's fault.
    require(check.status != RunStatus::kInvalidGrammar || check.failedGrammar == 2);
    require(check.status != RunStatus::kOk || check.agree());
  }
  return 0;
}
