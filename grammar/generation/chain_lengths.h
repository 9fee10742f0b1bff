// Chains per length: how many of a run's listed chains have each length.
#pragma once

#include <cstdint>
#include <vector>

#include "grammar/generation/chain_list.h"

namespace chaingen {

// counts[n] is the number of listed chains of n symbols, for n from 0 to
// `maxChainLength` (longer chains, which a run never lists, are not counted).
// The empty chain, listed under the empty symbol's text, has length 0.
std::vector<std::uint64_t> chainsPerLength(const ChainList& chains, std::int32_t maxChainLength);

// The same from 0 up to the longest listed chain only, so that a length
// limit of two billion costs no memory.
std::vector<std::uint64_t> chainsPerListedLength(const ChainList& chains);

}  // namespace chaingen
