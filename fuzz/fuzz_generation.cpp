// libFuzzer target: whole generation runs on arbitrary grammars. The input's
// first byte picks the limits and the mode; the rest is lines: nonterminals,
// terminals, start symbol, empty symbol, then rule rows "LEFT=RIGHT". Besides
// the sanitizers it checks that the list is sorted and free of duplicates,
// that both directions and both piece representations agree, that listed
// chains have derivations, and that the ambiguous chains are listed ones.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "grammar/analysis/ambiguity.h"
#include "grammar/core/text.h"
#include "grammar/explain/derivation.h"
#include "grammar/generation/generation_run.h"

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
  if (size == 0) return 0;
  const std::uint8_t limits = data[0];
  const std::vector<std::string> parts =
      lines(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
  RunInput input;
  const auto part = [&](std::size_t i) { return i < parts.size() ? parts[i] : std::string(); };
  input.nonterminals = part(0);
  input.terminals = part(1);
  input.startSymbol = part(2);
  input.emptySymbol = part(3);
  input.chainLength = std::to_string(limits % 10);       // 0 is refused, as typed
  input.depth = std::to_string((limits / 10) % 14 + 1);  // 1..14
  for (std::size_t i = 4; i < parts.size() && input.rules.size() < kRuleRows; ++i) {
    const std::size_t equals = parts[i].find('=');
    if (equals == std::string::npos) {
      input.rules.push_back({parts[i], ""});
    } else {
      input.rules.push_back({parts[i].substr(0, equals), parts[i].substr(equals + 1)});
    }
  }

  const bool utf8 =
      isValidUtf8(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));

  RunControl control;
  control.memoryLimit = 256u << 20;
  std::vector<std::string> first, firstAmbiguous;
  bool haveFirst = false, haveAmbiguous = false;
  for (const bool compact : {true, false}) {
    for (const bool rightmost : {false, true}) {
      control.compactPieces = compact;
      input.rightmost = rightmost;
      GrammarState state;
      const RunResult result = runGeneration(input, state, control);
      require(result.status == RunStatus::kOk || result.status == RunStatus::kInvalidGrammar ||
              result.status == RunStatus::kOutOfMemory);
      if (result.status != RunStatus::kOk) {
        require(!result.message.empty());
        continue;
      }
      const std::vector<std::string> chains = result.chains.toVector();
      require(result.chainCount == chains.size());
      // Code point order. (Bytes that are not UTF-8 are kept as they are, and
      // two of them side by side can read back as one character, so the
      // order is checked on UTF-8 input only.)
      for (std::size_t i = 1; utf8 && i < chains.size(); ++i) require(chains[i - 1] < chains[i]);
      for (std::size_t i = 1; i < chains.size(); ++i) require(chains[i - 1] != chains[i]);
      if (!haveFirst) {
        first = chains;
        haveFirst = true;
      } else {
        require(chains == first);
      }
      if (utf8 && !chains.empty()) {  // texts read back as the same symbols
        for (const std::string& chain : {chains.front(), chains.back()}) {
          const Derivation derivation = deriveChain(state, chain, control);
          require(derivation.status != RunStatus::kOk || derivation.found);
          require(!derivation.found || derivation.forms.back() == chain);
        }
      }
      if (rightmost) continue;
      // Ambiguous chains are listed ones with two trees within the depth,
      // and both representations find the same.
      const Ambiguity ambiguity = findAmbiguousChains(state, SIZE_MAX, control);
      require(ambiguity.status == RunStatus::kOk || ambiguity.status == RunStatus::kOutOfMemory);
      if (ambiguity.status != RunStatus::kOk) continue;
      std::vector<std::string> ambiguous;
      for (const AmbiguousChain& chain : ambiguity.chains) {
        require(std::binary_search(chains.begin(), chains.end(), chain.chain) || !utf8);
        require(chain.steps <= chain.secondSteps && chain.secondSteps <= state.MaxDepth);
        require(!chain.trees || *chain.trees >= 2);
        ambiguous.push_back(chain.chain);
      }
      require(ambiguity.total == ambiguous.size());
      // Their order is code point order, checked on UTF-8 input only, as the
      // list's is; otherwise both representations find the same chains.
      if (!utf8) std::sort(ambiguous.begin(), ambiguous.end());
      if (!haveAmbiguous) {
        firstAmbiguous = ambiguous;
        haveAmbiguous = true;
      } else {
        require(ambiguous == firstAmbiguous);
      }
    }
  }
  return 0;
}
