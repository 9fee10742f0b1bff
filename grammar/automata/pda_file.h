// The pushdown automaton file: plain UTF-8 text, one fact a line.
//
//   // aⁿbⁿ, accepted by empty stack
//   states: q
//   alphabet: ab
//   stack: ZA
//   start: q
//   stack-start: Z
//   finals:
//   accept: empty-stack
//   empty: #
//   q a Z -> q AZ
//   q a A -> q AA
//   q b A -> q #
//
// Blank lines and lines starting with `//` are ignored. Key lines are
// `key: value`; state names are words (runs of non-blank characters); the
// alphabets are single characters written together; `empty:` (default `#`)
// and `finals:` may be left out. A transition is source state, input symbol
// or the empty symbol, popped stack symbol, `->`, target state, the pushed
// string (first character on top) or the empty symbol. Keys may come in any
// order, before or after the transitions. A fault names its line.
//
// The writer puts each transition's origin on a comment line before it; the
// reader takes a comment line right before a transition as its origin, so
// that reading a written file gives back the same automaton, origins too.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "grammar/automata/pda.h"

namespace chaingen {

struct PdaReadResult {
  std::optional<PushdownAutomaton> automaton;
  std::string error;  // "строка 7: …" when there is no automaton
};

// Reads the text of an automaton file (UTF-8, optional byte order mark).
PdaReadResult readPda(std::string_view text);

// The file text of `automaton`.
std::string writePda(const PushdownAutomaton& automaton);

// Whether `text` looks like an automaton file: some key line of the format.
bool looksLikePda(std::string_view text);

}  // namespace chaingen
