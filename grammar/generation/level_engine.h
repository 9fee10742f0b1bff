// Listing by lengths: the pieces of every node (level_plan.h) built one
// length at a time instead of cheapest first. Internal to the core.
//
// For L = 0, 1, ..., MaxChainLength and each node in the plan's order, the
// node's pieces of exactly L symbols, each with its fewest steps, are the
// merge (level_merge.h) of its contributions: products of the levels of
// shorter lengths, and copies of other nodes' level L (their sources come
// first in the order). Why that gives each piece its least cost: take a
// cheapest tree of a piece of L symbols; at its root rule either two or
// more symbols of the right side are not empty, so the split between the
// prefix before the last such symbol and the rest gives two shorter
// parts, a product; or one symbol takes all L and the others are empty,
// each at its least empty cost in a cheapest tree, a copy. Each part of a
// cheapest tree is a cheapest tree of its own piece, so induction on the
// length and then on the order gives every cost. A piece is kept only
// within its node's limits, which every subtree of a listed chain's
// cheapest tree keeps (rule_plans.h): the pruning loses no chain.
//
// The list is the start symbol's levels merged: keys of different lengths
// compare as their chains, since a shorter key is padded with zero ranks.
// A count needs only the levels' sizes. A level that no longer piece needs
// and that only the start symbol's level of the same length reads (through
// unit rules, say) is not stored: its offers are made inside the reader's;
// the start symbol's own such levels are merged straight into the list.
// Packed keys of one or two words (two for chains past 64 bits, whole
// symbols in each word, as the chain store keeps them), and step limits
// below 2^16. With two-word keys, the levels of lengths that fit one word
// keep and merge one-word keys; the list keeps second words only when a
// listed chain passes one word.
#pragma once

#include <cstdint>
#include <optional>

#include "grammar/core/grammar_state.h"
#include "grammar/core/run_control.h"
#include "grammar/generation/engine.h"
#include "grammar/generation/engine_grammar.h"

namespace chaingen::detail {

// Whether `listByLevels` takes the grammar.
bool levelsApply(const Grammar& grammar, const GrammarState& state, const RunControl& control);

// The list (or the count, and by length) by lengths; nothing when the
// grammar is not one it takes. `grammar` is the lowering of `state`.
std::optional<EngineOutput> listByLevels(const Grammar& grammar, const GrammarState& state,
                                         const RunControl& control, std::uint64_t memoryLimit,
                                         Answer answer);

}  // namespace chaingen::detail
