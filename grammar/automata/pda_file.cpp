// Reading and writing the pushdown automaton file (the format is in
// pda_file.h): key lines first gathered with their line numbers, then read
// in a fixed order, then the transitions, each fault naming its line.
#include "grammar/automata/pda_file.h"

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <vector>

#include "grammar/core/text.h"

namespace chaingen {
namespace {

// Reads an automaton from text and writes one back. readPda cuts the text into numbered lines and
// hands them to Reader, which sorts them into key lines and transitions, reads the keys in order
// of dependence and then the transitions against them. A problem is thrown as Fault and caught in
// readPda, so a half-read automaton is never returned. writePda produces the same line forms, and
// looksLikePda only glances at line beginnings.
constexpr std::array<std::string_view, 8> kKeys = {"states",      "alphabet", "stack",  "start",
                                                   "stack-start", "finals",   "accept", "empty"};

// Both views point into the text given to readPda, so a Line is good only while that text lives.
// Numbers start at 1 and count blank and comment lines too.
struct Line {
  int number = 0;
  std::string_view text;
  std::string_view comment;  // the comment line right before it, without `//`
};

// Carries the finished message from any depth of the reading up to readPda, the one place that
// catches it.
struct Fault {
  std::string text;
};

// Never returns, which is why callers go on to use the checked value right after the call.
[[noreturn]] void fail(int line, const std::string& what) {
  throw Fault{"строка " + std::to_string(line) + ": " + what};
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// A carriage return is cut only at the end, so lines ending in CR LF read like those ending in LF.
std::string_view trim(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && (isBlank(text.back()) || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

std::vector<std::string> words(std::string_view text) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && isBlank(text[i])) ++i;
    const std::size_t begin = i;
    while (i < text.size() && !isBlank(text[i])) ++i;
    // Trailing blanks leave an empty stretch at the end, which must not become a word.
    if (i > begin) out.emplace_back(text.substr(begin, i - begin));
  }
  return out;
}

std::string quoted(std::string_view text) { return "«" + std::string(text) + "»"; }

// The key of a key line, or nothing.
std::optional<std::string_view> keyOf(std::string_view line) {
  const std::size_t colon = line.find(':');
  // Only a known key before the first colon makes a key line, so a colon can still be an input
  // symbol: in `q : Z -> p Z` the part before it is q, and the line goes on to be a transition.
  if (colon == line.npos) return std::nullopt;
  const std::string_view key = trim(line.substr(0, colon));
  if (std::find(kKeys.begin(), kKeys.end(), key) == kKeys.end()) return std::nullopt;
  return key;
}

// The one symbol of a word, or a fault naming `what`.
char32_t oneSymbol(int line, const std::string& word, std::string_view what) {
  // Counts characters and not bytes: ⊥ takes three bytes and passes as one symbol. An empty word
  // has none and is a fault.
  const std::u32string symbols = decodeUtf8(word);
  if (symbols.size() != 1)
    fail(line, std::string(what) + " должен быть одним символом: " + quoted(word));
  return symbols[0];
}

// Single characters written together, each once.
std::u32string alphabetOf(int line, std::string_view value, std::string_view key) {
  std::u32string symbols;
  for (char32_t c : decodeUtf8(value)) {
    // Blanks may separate symbols, so `a b` and `ab` give the same alphabet.
    if (c == U' ' || c == U'\t') continue;
    if (symbols.find(c) != symbols.npos) {
      std::string symbol;
      appendUtf8(symbol, c);
      fail(line, "символ " + quoted(symbol) + " повторяется в строке «" + std::string(key) + ":»");
    }
    symbols += c;
  }
  return symbols;
}

// Good for one read: the key lines pile up in keys_ and the finished automaton is moved out at the
// end. The keys and transitions are views into the input, while the automaton holds its own
// strings.
class Reader {
 public:
  PushdownAutomaton read(const std::vector<Line>& lines);

 private:
  void gather(const std::vector<Line>& lines);
  const Line& required(std::string_view key) const;
  void readKeys();
  void readStates();
  void readTransition(const Line& line);
  std::uint32_t state(int line, const std::string& name) const;
  // Expects a key line, which is sure to have a colon; later colons belong to the value.
  std::string_view value(const Line& line) const {
    return trim(line.text.substr(line.text.find(':') + 1));
  }

  std::map<std::string_view, Line> keys_;
  std::vector<Line> transitions_;
  PushdownAutomaton a_;
};

// Only sorts the lines, without reading their values, so key lines may come in any order and
// transitions may stand before the alphabets they use.
void Reader::gather(const std::vector<Line>& lines) {
  for (const Line& line : lines) {
    // The key test comes first, so a key line whose value contains an arrow is not taken for a
    // transition.
    if (const std::optional<std::string_view> key = keyOf(line.text)) {
      if (keys_.contains(*key)) {
        fail(line.number, "строка «" + std::string(*key) + ":» уже была в строке " +
                              std::to_string(keys_[*key].number));
      }
      keys_[*key] = line;
    } else if (line.text.find("->") != line.text.npos) {
      transitions_.push_back(line);
    } else {
      fail(line.number,
           "ожидалась строка «ключ: значение» или переход «q a Z -> p XY»: " + quoted(line.text));
    }
  }
}

const Line& Reader::required(std::string_view key) const {
  const auto found = keys_.find(key);
  // A missing line has no number to give, so this fault is thrown without one.
  if (found == keys_.end()) throw Fault{"В файле нет строки «" + std::string(key) + ": …»"};
  return found->second;
}

void Reader::readStates() {
  const Line& line = required("states");
  for (const std::string& name : words(value(line))) {
    // Such names would clash with the arrow of a transition, or make a transition that starts with
    // them look like a key line.
    if (name == "->" || keyOf(name))
      fail(line.number, "недопустимое имя состояния " + quoted(name));
    if (a_.stateId(name)) fail(line.number, "состояние " + quoted(name) + " названо дважды");
    // Ids follow the order in the file: `states: p q r` gives 0, 1 and 2.
    a_.states.push_back(name);
  }
  if (a_.states.empty()) fail(line.number, "не задано ни одного состояния");
}

std::uint32_t Reader::state(int line, const std::string& name) const {
  const std::optional<std::uint32_t> id = a_.stateId(name);
  if (!id) fail(line, "неизвестное состояние " + quoted(name));
  return *id;
}

void Reader::readKeys() {
  // The states come first because the start and final states are looked up among them by name.
  readStates();
  // Read before the alphabets, which are checked against this symbol. Without the line the
  // automaton's default stays.
  if (keys_.contains("empty")) {
    const Line& line = keys_["empty"];
    a_.empty = oneSymbol(line.number, std::string(value(line)), "пустой символ");
  }
  for (std::string_view key : {"alphabet", "stack"}) {
    const Line& line = required(key);
    std::u32string& symbols = key == "alphabet" ? a_.alphabet : a_.stackAlphabet;
    symbols = alphabetOf(line.number, value(line), key);
    // If it were also an ordinary symbol, a transition could not tell reading that symbol from
    // reading nothing.
    if (symbols.find(a_.empty) != symbols.npos) {
      fail(line.number, "пустой символ не может входить в алфавит");
    }
  }
  const Line& start = required("start");
  const std::vector<std::string> startWords = words(value(start));
  if (startWords.size() != 1) fail(start.number, "начальное состояние должно быть одно");
  a_.start = state(start.number, startWords[0]);
  const Line& stackStart = required("stack-start");
  a_.stackStart =
      oneSymbol(stackStart.number, std::string(value(stackStart)), "начальный символ магазина");
  // The start symbol is what the first move pops, and transitions may pop only symbols of the
  // stack alphabet.
  if (a_.stackAlphabet.find(a_.stackStart) == std::u32string::npos) {
    fail(stackStart.number, "начальный символ магазина не входит в алфавит магазина");
  }
  // This line is optional; without it, or with no names on it, there are no final states.
  if (keys_.contains("finals")) {
    const Line& line = keys_["finals"];
    for (const std::string& name : words(value(line)))
      a_.finals.push_back(state(line.number, name));
    // Naming a final state twice is allowed here. With states q0 q1 q2, `finals: q2 q0 q2` becomes
    // 0, 2, which keeps the list ascending and free of repeats.
    std::sort(a_.finals.begin(), a_.finals.end());
    a_.finals.erase(std::unique(a_.finals.begin(), a_.finals.end()), a_.finals.end());
  }
  const Line& accept = required("accept");
  if (value(accept) == "final-state") {
    a_.acceptance = PdaAcceptance::kFinalState;
  } else if (value(accept) == "empty-stack") {
    a_.acceptance = PdaAcceptance::kEmptyStack;
  } else {
    fail(accept.number, "ожидалось «accept: final-state» или «accept: empty-stack»");
  }
}

void Reader::readTransition(const Line& line) {
  const std::vector<std::string> w = words(line.text);
  // Counts the arrow as a word: `q a Z -> p XY` has q, a, Z, the arrow, p and XY at positions 0 to
  // 5.
  if (w.size() != 6 || w[3] != "->") {
    fail(line.number, "переход пишется «q a Z -> p XY»: " + quoted(line.text));
  }
  PdaTransition t;
  t.from = state(line.number, w[0]);
  const char32_t input = oneSymbol(line.number, w[1], "входной символ");
  // Tested before the alphabet, which never holds the empty symbol. For an ε-move the input stays
  // unset.
  if (input != a_.empty) {
    if (a_.alphabet.find(input) == std::u32string::npos) {
      fail(line.number, "символ " + quoted(w[1]) + " не входит во входной алфавит");
    }
    t.input = input;
  }
  t.pop = oneSymbol(line.number, w[2], "символ магазина");
  // This also refuses the empty symbol, so each transition read pops exactly one real symbol.
  if (a_.stackAlphabet.find(t.pop) == std::u32string::npos) {
    fail(line.number, "символ " + quoted(w[2]) + " не входит в алфавит магазина");
  }
  t.to = state(line.number, w[4]);
  const std::u32string push = decodeUtf8(w[5]);
  // Only the empty symbol standing alone means pushing nothing. Mixed with others, as in `X#` when
  // # is the empty symbol, it fails the alphabet check below.
  if (push != std::u32string(1, a_.empty)) {
    for (char32_t c : push) {
      if (a_.stackAlphabet.find(c) == std::u32string::npos) {
        std::string symbol;
        appendUtf8(symbol, c);
        fail(line.number, "символ " + quoted(symbol) + " не входит в алфавит магазина");
      }
    }
    t.push = push;
  }
  t.origin = line.comment;
  a_.transitions.push_back(std::move(t));
}

PushdownAutomaton Reader::read(const std::vector<Line>& lines) {
  gather(lines);
  readKeys();
  // Transitions are read last, since they need the states, both alphabets and the empty symbol.
  for (const Line& line : transitions_) readTransition(line);
  return std::move(a_);
}

}  // namespace

PdaReadResult readPda(std::string_view text) {
  // A byte order mark would otherwise stick to the first word and hide its key.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  // Checked once for the whole text, so the decoding further on works on valid UTF-8.
  if (!isValidUtf8(text)) return {std::nullopt, "Файл автомата не в кодировке UTF-8"};
  std::vector<Line> lines;
  int number = 0;
  std::string_view comment;
  // The second condition lets an empty text through once; it yields no lines, and the fault then
  // comes from the missing keys.
  while (!text.empty() || number == 0) {
    const std::size_t end = std::min(text.find('\n'), text.size());
    const std::string_view line = trim(text.substr(0, end));
    ++number;
    // Uses the comment left by the previous line, so it must run before the update below.
    if (!line.empty() && !line.starts_with("//")) lines.push_back({number, line, comment});
    // Any line that is not a comment clears it, blank ones included, so a comment belongs only to
    // the line right under it. Of several in a row the last one counts.
    comment = line.starts_with("//") ? trim(line.substr(2)) : std::string_view();
    // Skips the line break as well; the bound covers a last line without one.
    text.remove_prefix(std::min(end + 1, text.size()));
    if (text.empty()) break;
  }
  try {
    return {Reader().read(lines), {}};
  } catch (const Fault& fault) {
    return {std::nullopt, fault.text};
  }
}

// Expects valid ids in start, finals and transitions, as names are looked up without a check.
std::string writePda(const PushdownAutomaton& a) {
  std::string out = "states:";
  for (const std::string& name : a.states) out += " " + name;
  out += "\nalphabet: " + encodeUtf8(a.alphabet) + "\nstack: " + encodeUtf8(a.stackAlphabet);
  out += "\nstart: " + a.states[a.start] + "\nstack-start: ";
  appendUtf8(out, a.stackStart);
  out += "\nfinals:";
  for (std::uint32_t f : a.finals) out += " " + a.states[f];
  out += a.acceptance == PdaAcceptance::kFinalState ? "\naccept: final-state"
                                                    : "\naccept: empty-stack";
  out += "\nempty: ";
  appendUtf8(out, a.empty);
  out += "\n";
  for (const PdaTransition& t : a.transitions) {
    // The origin goes right above its transition, where readPda picks it up again; an empty one
    // gets no line.
    if (!t.origin.empty()) out += "// " + t.origin + "\n";
    out += a.transitionText(t) + "\n";
  }
  return out;
}

// A quick guess from one telling line: a true result doesn't mean that readPda will accept the
// text.
bool looksLikePda(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    const std::size_t end = std::min(text.find('\n', begin), text.size());
    const std::string_view line = trim(text.substr(begin, end - begin));
    if (line.starts_with("stack-start:") || line.starts_with("stack:")) return true;
    // May step past the end after a last line without a break, which simply ends the loop.
    begin = end + 1;
  }
  return false;
}

}  // namespace chaingen
