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

struct Family {
  const char* name;
  const char* letters;  // in byte order
  int start;
  bool empty;                     // the empty chain is listed (as "#")
  int (*step)(int state, char c);  // the next state, or kNone
  bool (*accepts)(int state);
  int (*least)(int state);  // fewest symbols to an accepted state
};

// Dyck words: the state is the number of open parentheses.
int dyckStep(int open, char c, char opening) {
  if (c == opening) return open + 1;
  return open > 0 ? open - 1 : kNone;
}

// Expressions: state = open * 2 + (1 when an operand comes next).
int expressionStep(int state, char c) {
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

const Family kFamilies[] = {
    {"binary", "ab", 0, false, [](int, char) { return 0; }, [](int) { return true; },
     [](int) { return 0; }},
    {"dyck", "()", 0, true, [](int s, char c) { return dyckStep(s, c, '('); },
     [](int s) { return s == 0; }, [](int s) { return s; }},
    {"dyck-ab", "ab", 0, false, [](int s, char c) { return dyckStep(s, c, 'a'); },
     [](int s) { return s == 0; }, [](int s) { return s; }},
    {"expressions", "()*+a", 1, false, expressionStep, [](int s) { return s == 0; },
     [](int s) { return s / 2 + s % 2; }},
};

}  // namespace

int main(int argc, char** argv) {
  const Family* family = nullptr;
  for (const Family& known : kFamilies) {
    if (argc == 3 && std::strcmp(argv[1], known.name) == 0) family = &known;
  }
  const long longest = argc == 3 ? std::strtol(argv[2], nullptr, 10) : 0;
  if (family == nullptr || longest < 1 || longest > 1000) {
    std::fprintf(stderr,
                 "usage: chaingen-family-writer binary|dyck|dyck-ab|expressions N (1 to 1000)\n");
    return 2;
  }
  constexpr std::size_t kBuffer = std::size_t{1} << 20;
  std::string buffer;
  buffer.reserve(kBuffer + 2048);
  const auto flush = [&] {
    for (std::size_t done = 0; done < buffer.size();) {
      const ssize_t wrote = write(STDOUT_FILENO, buffer.data() + done, buffer.size() - done);
      if (wrote <= 0) std::exit(1);
      done += static_cast<std::size_t>(wrote);
    }
    buffer.clear();
  };
  const std::size_t letters = std::strlen(family->letters);
  const auto limit = static_cast<std::size_t>(longest);
  struct Frame {
    int state;
    std::size_t next;  // the next letter to try
  };
  std::vector<Frame> stack{{family->start, 0}};
  std::string chain;
  if (family->empty && family->accepts(family->start)) buffer += "#\n";
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (chain.size() == limit || top.next == letters) {
      stack.pop_back();
      if (!chain.empty()) chain.pop_back();
      continue;
    }
    const char c = family->letters[top.next++];
    const int state = family->step(top.state, c);
    if (state == kNone || chain.size() + 1 + static_cast<std::size_t>(family->least(state)) > limit) {
      continue;
    }
    chain += c;
    stack.push_back({state, 0});
    if (family->accepts(state)) {
      buffer += chain;
      buffer += '\n';
      if (buffer.size() >= kBuffer) flush();
    }
  }
  flush();
  return 0;
}
