// chaingen-loader-bench: what loading a grammar file costs, in memory and
// time, for files near the size limit: the loader alone, and the loader with
// the validation that a run does next.
//
// Each case runs in a fresh process of this program, which resets its peak
// resident size (/proc/self/clear_refs) before the work and reads it (VmHWM)
// after, so the figure is what the work itself added, shown as a multiple of
// the file size.
//
//   chaingen-loader-bench [--quick]
//
// --quick uses files of a few hundred kilobytes (a smoke test).

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "grammar/core/text.h"
#include "grammar/generation/generation_run.h"
#include "grammar_file/grammar_file.h"

namespace {

namespace fs = std::filesystem;

// What a child reports back through its pipe.
struct Report {
  long addedKiB = -1;  // peak resident size added by the work
  double seconds = 0;
  bool ok = false;  // the load (and the validation, when asked) ended as expected
};

long peakKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with("VmHWM:")) return std::strtol(line.c_str() + 6, nullptr, 10);
  }
  return -1;
}

bool resetPeak() { return static_cast<bool>(std::ofstream("/proc/self/clear_refs") << "5"); }

Report measure(const std::string& path, bool valid, bool validate) {
  Report report;
  if (!resetPeak()) return report;
  const long before = peakKiB();
  const auto start = std::chrono::steady_clock::now();
  chaingen::GrammarState state;
  chaingen::LoadedRules loaded = chaingen::loadGrammarFile(path, state);
  report.ok = loaded.error.has_value() != valid;
  if (valid && report.ok && validate) {
    chaingen::RunInput input = chaingen::sampleInput();
    input.nonterminals = std::move(state.Nonterminals);
    input.terminals = std::move(state.Terminals);
    input.startSymbol = std::move(state.StartSymbol);
    input.rules = std::move(loaded.rows);
    chaingen::GrammarState validated;
    report.ok = !chaingen::readGrammar(input, validated).has_value();
  }
  report.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  report.addedKiB = peakKiB() - before;
  return report;
}

// Runs the measurement in a fresh process of this program, whose heap holds
// nothing yet, so that what the work allocates shows in its peak.
Report inFreshProcess(const std::string& path, bool valid, bool validate) {
  const std::string command = "/proc/" + std::to_string(getpid()) + "/exe --measure " + path +
                              (valid ? " valid" : " invalid") + (validate ? " validate" : " load");
  Report report;
  FILE* child = popen(command.c_str(), "r");
  if (child == nullptr) return report;
  int ok = 0;
  if (std::fscanf(child, "%ld %lf %d", &report.addedKiB, &report.seconds, &ok) == 3) {
    report.ok = ok == 1;
  }
  pclose(child);
  return report;
}

struct Case {
  std::string name;
  std::string bytes;
  bool valid = true;  // false: loading stops at a malformed rule line
};

std::vector<Case> cases(std::size_t size) {
  std::vector<Case> all;
  all.push_back({"line feeds only", std::string(size - 1, '\n'), false});
  all.push_back({"one rule line", "VN=S\nVT=a\nS0=S\nS=" + std::string(size - 20, 'a') + "\n"});

  // Rule lines of 60 Cyrillic letters: as UTF-8, and as Windows-1251.
  const std::u32string letters = U"абвгдежзиклмнопрстуфхцчшщыэюя";
  std::string utf8 = "VN=S\nVT=" + chaingen::encodeUtf8(letters) + "\nS0=S\n";
  std::string cp1251 = "VN=S\r\nVT=";
  for (unsigned char c = 0xE0; c != 0; ++c) cp1251.push_back(static_cast<char>(c));
  cp1251 += "\r\nS0=S\r\n";
  for (unsigned line = 0; utf8.size() + 130 < size; ++line) {
    utf8 += "S=";
    for (unsigned i = 0; i < 60; ++i)
      chaingen::appendUtf8(utf8, letters[(line + i) % letters.size()]);
    utf8 += "\n";
  }
  all.push_back({"UTF-8 Cyrillic rules", std::move(utf8)});
  while (cp1251.size() + 70 < size) {
    cp1251 += "S=";
    for (unsigned i = 0; i < 60; ++i) cp1251.push_back(static_cast<char>(0xE0 + (i * 7) % 32));
    cp1251 += "\r\n";
  }
  all.push_back({"Windows-1251 Cyrillic rules", std::move(cp1251)});
  // "…" is one byte in Windows-1251 and three in UTF-8: the widest decoding.
  all.push_back(
      {"Windows-1251 ellipses", "VN=S\nVT=\x85\nS0=S\nS=" + std::string(size - 20, '\x85')});

  // A 100,000-symbol alphabet and a rule that uses every symbol of it.
  std::u32string alphabet;
  for (char32_t c = 0x10000; alphabet.size() < 100'000; ++c) alphabet.push_back(c);
  const std::u32string rule(alphabet.rbegin(), alphabet.rend());
  all.push_back({"long alphabet, long rule", "VN=S\nVT=" + chaingen::encodeUtf8(alphabet) +
                                                 "\nS0=S\nS=" + chaingen::encodeUtf8(rule) + "\n"});
  return all;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::string_view(argv[1]) == "--measure") {
    const Report report = measure(argv[2], std::string_view(argv[3]) == "valid",
                                  std::string_view(argv[4]) == "validate");
    std::printf("%ld %f %d\n", report.addedKiB, report.seconds, report.ok ? 1 : 0);
    return 0;
  }
  const bool quick = argc > 1 && std::string_view(argv[1]) == "--quick";
  const std::size_t size = quick ? std::size_t{256} << 10 : chaingen::kMaxGrammarFileBytes;
  const fs::path dir =
      fs::temp_directory_path() / ("chaingen-loader-bench." + std::to_string(getpid()));
  fs::create_directories(dir);

  std::printf("%-30s %9s | %-22s | %-22s\n", "file", "size MiB", "load: peak added, time",
              "load + validate");
  bool ok = true;
  for (const Case& c : cases(size)) {
    const std::string path = (dir / "grammar.txt").string();
    std::ofstream(path, std::ios::binary) << c.bytes;
    const double mib = static_cast<double>(c.bytes.size()) / (1 << 20);
    std::printf("%-30s %9.2f", c.name.c_str(), mib);
    for (const bool validate : {false, true}) {
      const Report report = inFreshProcess(path, c.valid, validate);
      ok = ok && report.ok;
      const double ratio = static_cast<double>(report.addedKiB) / 1024 / mib;
      std::printf(" | %5.2fx size %7.3f s%s", ratio, report.seconds, report.ok ? "" : " FAILED");
    }
    std::printf("\n");
  }
  fs::remove_all(dir);
  return ok ? 0 : 1;
}
