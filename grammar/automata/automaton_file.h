// The automaton file: UTF-8 text, one fact a line. Blank lines and lines
// starting with "//" are ignored; the key lines are
//   states: q0 q1 q2     words separated by blanks
//   alphabet: ab         single characters written together
//   start: q0
//   finals: q2           zero or more words
//   empty: #             optional, the symbol that stands for ε (default "#")
// and every other line is a transition "q0 a q1": source, symbol, target.
// Reading text and reading a file are separate; writing gives text that
// reads back as the same automaton.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "grammar/automata/automaton.h"

namespace chaingen {

struct AutomatonFileResult {
  std::optional<FiniteAutomaton> automaton;  // set when the text is read
  std::string message;                       // Russian, naming the line, otherwise
  int line = 0;                              // the faulty line, from 1; 0 for the whole text
};

AutomatonFileResult readAutomatonText(std::string_view text);
// The most bytes an automaton file may hold (a 10^6-state DFA takes about
// 50 MB); a longer file, or an endless device, is refused with a message.
inline constexpr std::size_t kMaxAutomatonFileBytes = std::size_t{256} << 20;
// Reads the file's bytes into `bytes`; the message when it cannot.
std::optional<std::string> readAutomatonBytes(const std::string& path, std::string& bytes);
// Reads the file at `path` (UTF-8 bytes) and then its text.
AutomatonFileResult readAutomatonFile(const std::string& path);

// The automaton as file text: the key lines, then one transition a line in
// the automaton's order.
std::string writeAutomatonText(const FiniteAutomaton& automaton);

// Whether `text` looks like an automaton file rather than a grammar file: it
// has a "states:" key line.
bool looksLikeAutomatonText(std::string_view text);

}  // namespace chaingen
