// chaingen-family-writer: the floor for listing a family of grammars. It
// enumerates the family's language directly, every chain of at most N
// symbols in sorted order (as chaingen-cli lists them, the empty chain as
// "#"), and writes each as a line through a 1 MiB buffer.
//
//   chaingen-family-writer FAMILY N
//
// Families, each a language and the grammars that have it:
//   binary       {a,b}+: S -> SS|a|b, S -> aS|bS|a|b, S -> Sa|Sb|a|b
//   dyck         balanced ( and ), the empty chain too: S -> (S)S | #
//   dyck-ab      balanced a and b, not empty: S -> aSb | ab | SS
//   expressions  a, +, * and parentheses: E -> E+T | T, T -> T*F | F,
//                F -> (E) | a; and E -> E+E | E*E | (E) | a
//
// The chains come from a depth-first walk over prefixes, letters in byte
// order, a prefix before its extensions: that is the sorted order. Each
// family is a small automaton over a state (the open parentheses, and for
// expressions whether an operand comes next), with the fewest symbols that
// finish a prefix, so the walk only enters prefixes that end in a chain.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kNone = -1;

// Each family: its letters in byte order, its start state, whether the
// empty chain is listed, the move on a letter (kNone: no chain goes on so),
// whether a state ends a chain, and the fewest symbols from a state to one
// that does. Templates, so that the walk is as fast as a writer can be.
struct Binary {
  static constexpr const char* kLetters = "ab";
  static constexpr int kStart = 0;
  static constexpr bool kEmpty = false;
  static int step(int, char) { return 0; }
  static bool accepts(int) { return true; }
  static int least(int) { return 0; }
};

// Dyck words: the state is the number of open parentheses.
template <char kOpen, char kClose, bool kWithEmpty>
struct Dyck {
  static constexpr char kLetterPair[3] = {kOpen, kClose, '\0'};
  static constexpr const char* kLetters = kLetterPair;
  static constexpr int kStart = 0;
  static constexpr bool kEmpty = kWithEmpty;
  static int step(int open, char c) {
    if (c == kOpen) return open + 1;
    return open > 0 ? open - 1 : kNone;
  }
  static bool accepts(int open) { return open == 0; }
  static int least(int open) { return open; }
};

// Expressions: state = open parentheses * 2 + (1 when an operand comes next).
struct Expressions {
  static constexpr const char* kLetters = "()*+a";
  static constexpr int kStart = 1;
  static constexpr bool kEmpty = false;
  static int step(int state, char c) {
    const int open = state / 2;
    if (state % 2 == 1) {
      if (c == 'a') return open * 2;
      if (c == '(') return (open + 1) * 2 + 1;
      return kNone;
    }
    if (c == '+' || c == '*') return open * 2 + 1;
    if (c == ')' && open > 0) return (open - 1) * 2;
    return kNone;
  }
  static bool accepts(int state) { return state == 0; }
  static int least(int state) { return state / 2 + state % 2; }
};

class Output {
 public:
  Output() { buffer_.reserve(kBuffer + 2048); }
  void line(const std::string& chain) {
    buffer_ += chain;
    buffer_ += '\n';
    if (buffer_.size() >= kBuffer) flush();
  }
  void flush() {
    for (std::size_t done = 0; done < buffer_.size();) {
      const ssize_t wrote = write(STDOUT_FILENO, buffer_.data() + done, buffer_.size() - done);
      if (wrote <= 0) std::exit(1);
      done += static_cast<std::size_t>(wrote);
    }
    buffer_.clear();
  }

 private:
  static constexpr std::size_t kBuffer = std::size_t{1} << 20;
  std::string buffer_;
};

template <class Family>
void writeFamily(std::size_t limit) {
  Output out;
  const std::size_t letters = std::strlen(Family::kLetters);
  struct Frame {
    int state;
    std::size_t next;  // the next letter to try
  };
  std::vector<Frame> stack{{Family::kStart, 0}};
  std::string chain;
  if (Family::kEmpty && Family::accepts(Family::kStart)) out.line("#");
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (chain.size() == limit || top.next == letters) {
      stack.pop_back();
      if (!chain.empty()) chain.pop_back();
      continue;
    }
    const char c = Family::kLetters[top.next++];
    const int state = Family::step(top.state, c);
    if (state == kNone ||
        chain.size() + 1 + static_cast<std::size_t>(Family::least(state)) > limit) {
      continue;
    }
    chain += c;
    stack.push_back({state, 0});
    if (Family::accepts(state)) out.line(chain);
  }
  out.flush();
}

}  // namespace

int main(int argc, char** argv) {
  const std::string family = argc == 3 ? argv[1] : "";
  const long longest = argc == 3 ? std::strtol(argv[2], nullptr, 10) : 0;
  const auto limit = static_cast<std::size_t>(longest);
  if (longest >= 1 && longest <= 1000) {
    if (family == "binary") return writeFamily<Binary>(limit), 0;
    if (family == "dyck") return writeFamily<Dyck<'(', ')', true>>(limit), 0;
    if (family == "dyck-ab") return writeFamily<Dyck<'a', 'b', false>>(limit), 0;
    if (family == "expressions") return writeFamily<Expressions>(limit), 0;
  }
  std::fprintf(stderr,
               "usage: chaingen-family-writer binary|dyck|dyck-ab|expressions N (1 to 1000)\n");
  return 2;
}
