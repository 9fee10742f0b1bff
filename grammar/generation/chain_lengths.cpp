// Chains per length, counted over the list one chain at a time: from the
// packed keys where the list has them (a block at a time), from the text
// otherwise.
#include "grammar/generation/chain_lengths.h"

#include <algorithm>
#include <string>

#include "grammar/core/text.h"

namespace chaingen {

std::vector<std::uint64_t> chainsPerListedLength(const ChainList& chains) {
  std::vector<std::uint64_t> counts;
  const std::optional<std::size_t> empty = chains.emptyChainIndex();
  const bool packed = chains.sharesKeysWith(chains);
  std::string text;
  if (packed) {
    // The keys a block at a time: a list made on demand reads them faster
    // so than one by one.
    std::vector<std::uint64_t> keys(std::size_t{1} << 12);
    const auto countKeys = [&](std::size_t first, std::size_t last) {
      for (std::size_t from = first; from < last; from += keys.size()) {
        const std::size_t to = std::min(last, from + keys.size());
        chains.keysAt(from, to, keys.data());
        for (std::size_t i = 0; i < to - from; ++i) {
          const std::size_t length = chains.symbolsOf(keys[i]);
          if (length >= counts.size()) counts.resize(length + 1, 0);
          ++counts[length];
        }
      }
    };
    countKeys(0, empty ? *empty : chains.size());
    if (empty) {
      if (counts.empty()) counts.resize(1, 0);
      ++counts[0];
      countKeys(*empty + 1, chains.size());
    }
    return counts;
  }
  for (std::size_t index = 0; index < chains.size(); ++index) {
    std::size_t length = 0;
    if (empty && *empty == index) {
      length = 0;
    } else {
      text.clear();
      chains.appendTo(index, text);
      const bool ascii = std::all_of(text.begin(), text.end(),
                                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
      length = ascii ? text.size() : symbolCount(text);
    }
    if (length >= counts.size()) counts.resize(length + 1, 0);
    ++counts[length];
  }
  return counts;
}

std::vector<std::uint64_t> chainsPerLength(const ChainList& chains, std::int32_t maxChainLength) {
  std::vector<std::uint64_t> counts = chainsPerListedLength(chains);
  counts.resize(static_cast<std::size_t>(std::max(maxChainLength, 0)) + 1, 0);
  return counts;
}

}  // namespace chaingen
