// Reading and writing the automaton file. The key lines are read as they
// come; the transitions are kept with their line numbers and checked once
// every key is known, so the keys may come in any order.
#include "grammar/automata/automaton_file.h"

#include <fstream>
#include <sstream>
#include <unordered_map>
#include <unordered_set>

#include "grammar/automata/messages.h"
#include "grammar/core/text.h"

namespace chaingen {

namespace msg = automata_messages;

namespace {

// Runs of spaces and tabs separate words, so a blank at either end gives no empty word. The words
// are views into the line's bytes and stay usable while those bytes live.
std::vector<std::string_view> words(std::string_view line) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    const std::size_t begin = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    if (i > begin) out.push_back(line.substr(begin, i - begin));
  }
  return out;
}

// Mixes the three fields that operator== compares, so equal transitions hash alike. The multiplied
// symbol may wrap around, which unsigned arithmetic allows.
struct TransitionHash {
  std::size_t operator()(const Transition& t) const {
    return std::hash<std::uint64_t>{}((std::uint64_t{t.from} << 32 | t.to) ^
                                      (std::uint64_t{t.symbol} * 0x9E3779B97F4A7C15ULL));
  }
};

struct PendingTransition {
  int line;
  std::string_view from, symbol, to;
};

// Works in two phases: line() takes the lines in order, then finish() resolves names that may have
// been used before their key came. The views kept here, the keys of ids among them, point into the
// text given to readAutomatonText, so a Reader must not outlive it. After a failure fault holds
// the message and the automaton is left half built.
struct Reader {
  FiniteAutomaton automaton;
  std::unordered_set<std::string> keysSeen;
  std::unordered_map<std::string_view, std::uint32_t> ids;
  std::vector<std::string_view> startWords, finalWords;
  int startLine = 0, finalsLine = 0;
  std::u32string alphabetText;
  int alphabetLine = 0;
  std::vector<PendingTransition> transitions;
  AutomatonFileResult fault;

  // Returns false so that a check can record the fault and stop in one statement.
  bool fail(int line, std::string_view what) {
    fault.line = line;
    fault.message = line > 0 ? msg::atLine(line, what) : std::string(what);
    return false;
  }

  bool key(int line, std::string_view name, const std::vector<std::string_view>& rest,
           std::string_view after) {
    if (!keysSeen.insert(std::string(name)).second) return fail(line, msg::keyTwice(name));
    if (name == "states") {
      if (rest.empty()) return fail(line, msg::kNoStatesWords);
      ids.reserve(rest.size());
      automaton.states.reserve(rest.size());
      for (std::string_view word : rest) {
        // The id is the size before the state is added: in "states: q0 q1", q1 gets 1. A failed
        // emplace means the name is taken.
        if (!ids.emplace(word, static_cast<std::uint32_t>(automaton.states.size())).second) {
          return fail(line, msg::stateTwice(word));
        }
        automaton.addState(std::string(word));
      }
    } else if (name == "alphabet") {
      // Checked later by alphabet(), since the line naming the empty symbol may still follow.
      alphabetText = decodeUtf8(after);
      alphabetLine = line;
    } else if (name == "start") {
      if (rest.empty()) return fail(line, msg::kNoStartWord);
      if (rest.size() > 1) return fail(line, msg::kTwoStarts);
      startWords = rest;
      startLine = line;
    } else if (name == "finals") {
      finalWords = rest;
      finalsLine = line;
    } else {  // empty
      if (rest.size() != 1 || symbolCount(rest[0]) != 1) return fail(line, msg::kEmptyOneSymbol);
      automaton.emptySymbol = std::string(rest[0]);
    }
    return true;
  }

  bool line(int number, std::string_view text) {
    const std::vector<std::string_view> parts = words(text);
    // The test for no words must come first: on a blank line find_first_not_of gives npos, and
    // substr would throw.
    if (parts.empty() || text.substr(text.find_first_not_of(" \t")).starts_with("//")) return true;
    static constexpr std::string_view kKeys[] = {
        "states:", "alphabet:", "start:", "finals:", "empty:"};
    for (std::string_view k : kKeys) {
      // The whole first word must match, so "start:q0" without a blank is no key and fails below
      // as a transition of one word.
      if (parts[0] == k) {
        const std::vector<std::string_view> rest(parts.begin() + 1, parts.end());
        const std::size_t at = text.find(k) + k.size();
        return key(number, k.substr(0, k.size() - 1), rest, text.substr(at));
      }
    }
    if (parts.size() != 3) return fail(number, msg::kTransitionShape);
    transitions.push_back({number, parts[0], parts[1], parts[2]});
    return true;
  }

  std::uint32_t state(std::string_view name) const {
    auto found = ids.find(name);
    return found == ids.end() ? kNoState : found->second;
  }

  // Keeps the symbols in the order given and skips blanks, so "ab" and "a b" mean the same. An
  // alphabet without symbols passes.
  bool alphabet() {
    for (char32_t symbol : alphabetText) {
      if (symbol == U' ' || symbol == U'\t') continue;
      std::string text;
      appendUtf8(text, symbol);
      // A transition on this symbol could otherwise mean either ε or the letter.
      if (text == automaton.emptySymbol) return fail(alphabetLine, msg::kEmptyInAlphabet);
      for (char32_t seen : automaton.alphabet) {
        if (seen == symbol) return fail(alphabetLine, msg::alphabetSymbolTwice(text));
      }
      automaton.alphabet.push_back(symbol);
    }
    return true;
  }

  bool finish() {
    // The other two keys may be missing. With these three present, key() has ensured at least one
    // state and exactly one start word, so startWords[0] exists.
    for (std::string_view k : {"states", "alphabet", "start"}) {
      if (!keysSeen.contains(std::string(k))) return fail(0, msg::missingKey(k));
    }
    if (!alphabet()) return false;
    automaton.start = state(startWords[0]);
    if (automaton.start == kNoState) return fail(startLine, msg::unknownState(startWords[0]));
    for (std::string_view word : finalWords) {
      const std::uint32_t id = state(word);
      if (id == kNoState) return fail(finalsLine, msg::unknownState(word));
      automaton.finals[id] = true;
    }
    automaton.transitions.reserve(transitions.size());
    for (const PendingTransition& t : transitions) {
      const std::uint32_t from = state(t.from), to = state(t.to);
      if (from == kNoState) return fail(t.line, msg::unknownState(t.from));
      if (to == kNoState) return fail(t.line, msg::unknownState(t.to));
      if (symbolCount(t.symbol) != 1) return fail(t.line, msg::kSymbolOneCharacter);
      char32_t symbol = kEpsilon;
      // The empty symbol becomes kEpsilon and skips the alphabet check, which it could not pass.
      if (t.symbol != automaton.emptySymbol) {
        std::size_t i = 0;
        symbol = nextSymbol(t.symbol, i);
        bool known = false;
        for (char32_t a : automaton.alphabet) known = known || a == symbol;
        if (!known) return fail(t.line, msg::symbolOutsideAlphabet(t.symbol));
      }
      automaton.transitions.push_back({from, symbol, to});
    }
    // A transition written twice is one transition.
    std::unordered_set<Transition, TransitionHash> seen;
    seen.reserve(automaton.transitions.size());
    // insert gives false for a repeat, so one copy stays. The set is captured by reference so that
    // copies of the predicate share it.
    std::erase_if(automaton.transitions,
                  [&](const Transition& t) { return !seen.insert(t).second; });
    return true;
  }
};

}  // namespace

AutomatonFileResult readAutomatonText(std::string_view text) {
  if (!isValidUtf8(text)) return {std::nullopt, std::string(msg::kNotUtf8), 0};
  // A byte order mark would stick to the first word, and a first line "states:" would not match
  // its key.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  Reader reader;
  int number = 0;
  std::size_t at = 0;
  // With <=, empty text or text ending in a line break gives a last blank line, which line()
  // ignores; at then becomes size + 1 and the loop ends.
  while (at <= text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(at, end - at);
    if (line.ends_with('\r')) line.remove_suffix(1);
    ++number;
    if (!reader.line(number, line)) return reader.fault;
    at = end + 1;
  }
  if (!reader.finish()) return reader.fault;
  AutomatonFileResult result;
  result.automaton = std::move(reader.automaton);
  return result;
}

AutomatonFileResult readAutomatonFile(const std::string& path) {
  std::string bytes;
  if (std::optional<std::string> fault = readAutomatonBytes(path, bytes)) {
    return {std::nullopt, *fault, 0};
  }
  // The result owns its strings, so it may outlive bytes.
  return readAutomatonText(bytes);
}

std::optional<std::string> readAutomatonBytes(const std::string& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return msg::cannotOpen(path);
  // Read a block at a time, so that an endless device such as /dev/zero
  // ends with a message instead of taking all memory.
  bytes.clear();
  std::string block(std::size_t{1} << 20, '\0');
  while (in) {
    // The last read may come up short and set the fail state, yet gcount still tells how many
    // bytes arrived, so they are appended before the loop tests the stream again.
    in.read(block.data(), static_cast<std::streamsize>(block.size()));
    bytes.append(block.data(), static_cast<std::size_t>(in.gcount()));
    if (bytes.size() > kMaxAutomatonFileBytes) return msg::fileTooLarge();
  }
  // Reaching the end of the file also ends the loop; bad() singles out a read error.
  if (in.bad()) return msg::cannotOpen(path);
  return std::nullopt;
}

std::string writeAutomatonText(const FiniteAutomaton& automaton) {
  std::string out = "states:";
  for (const std::string& name : automaton.states) out += " " + name;
  out += automaton.alphabet.empty() ? "\nalphabet:" : "\nalphabet: ";
  for (char32_t symbol : automaton.alphabet) appendUtf8(out, symbol);
  out += "\nstart: " + automaton.states[automaton.start] + "\nfinals:";
  for (std::uint32_t id = 0; id < automaton.stateCount(); ++id) {
    if (automaton.finals[id]) out += " " + automaton.states[id];
  }
  out += "\n";
  // The reader assumes # when this line is absent, so another symbol has to be named for the
  // ε-transitions to read back.
  if (automaton.emptySymbol != "#") out += "empty: " + automaton.emptySymbol + "\n";
  // The 8 covers two blanks, a line break and a symbol of up to four bytes: "q0 a q1" counts 2 + 2
  // + 8 = 12 for the 8 bytes written.
  std::size_t size = out.size();
  for (const Transition& t : automaton.transitions) {
    size += automaton.states[t.from].size() + automaton.states[t.to].size() + 8;
  }
  out.reserve(size);
  for (const Transition& t : automaton.transitions) {
    out += automaton.states[t.from];
    out += ' ';
    if (t.symbol == kEpsilon) {
      out += automaton.emptySymbol;
    } else {
      appendUtf8(out, t.symbol);
    }
    out += ' ';
    out += automaton.states[t.to];
    out += '\n';
  }
  return out;
}

// Searches line by line because the keys may come in any order. Nothing else is checked, so a text
// that passes may still fail to read.
bool looksLikeAutomatonText(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    const std::vector<std::string_view> parts = words(text.substr(at, end - at));
    if (!parts.empty() && parts[0] == "states:") return true;
    at = end + 1;
  }
  return false;
}

}  // namespace chaingen
