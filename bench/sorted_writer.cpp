// chaingen-sorted-writer: the floor for listing S -> aS | bS | a | b. It
// walks every chain over {a, b} of 1 to N symbols in sorted order (as
// chaingen-cli lists them) and writes each as a line through a 1 MiB buffer.
//
//   chaingen-sorted-writer N
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
  const long longest = argc == 2 ? std::strtol(argv[1], nullptr, 10) : 0;
  if (longest < 1 || longest > 62) {
    std::fprintf(stderr, "usage: chaingen-sorted-writer N (1 to 62)\n");
    return 2;
  }
  constexpr std::size_t kBuffer = std::size_t{1} << 20;
  std::string buffer;
  buffer.reserve(kBuffer + 128);
  const auto flush = [&] {
    for (std::size_t done = 0; done < buffer.size();) {
      const ssize_t wrote = write(STDOUT_FILENO, buffer.data() + done, buffer.size() - done);
      if (wrote <= 0) std::exit(1);
      done += static_cast<std::size_t>(wrote);
    }
    buffer.clear();
  };
  // In sorted order each chain is the one before with an 'a' added, or,
  // when that is too long, with its trailing b's dropped and the last a
  // turned into b.
  std::string chain = "a";
  for (;;) {
    buffer += chain;
    buffer += '\n';
    if (buffer.size() >= kBuffer) flush();
    if (chain.size() < static_cast<std::size_t>(longest)) {
      chain += 'a';
      continue;
    }
    while (!chain.empty() && chain.back() == 'b') chain.pop_back();
    if (chain.empty()) break;
    chain.back() = 'b';
  }
  flush();
  return 0;
}
