// chaingen-lr-bench: LALR(1) and canonical LR(1) tables, side by side with
// bison.
//
//   chaingen-lr-bench --cli PATH [--bison PATH] [--grammar FILE] [--quick]
//
// Whole processes on the same grammar file (an expression-and-statement
// grammar of about 100 rules): `chaingen-cli FILE --all-rules --lr lalr1` (and
// lr1) with its output thrown away, against `bison -fsyntax-only` on the same
// rules written as a .y file (with `%define lr.type canonical-lr` for LR(1)).
// Then, in this process, the LR(1) automaton of grammars made to have many
// states: expressions with many precedence levels inside several kinds of
// brackets, each kind giving every level's states lookaheads of their own.
// Each row checks that both sides agree: chaingen's state count is bison's
// less one (bison has a state of its own for shifting end of input).
//
// --quick runs each process a few times and the small sizes: a smoke test.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "bench/bench_support.h"
#include "grammar/core/text.h"
#include "grammar/core/workbench_grammar.h"
#include "grammar/parsing/lr_table.h"
#include "grammar_file/grammar_file.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Runs a program with its output to /dev/null; gives its exit code, or -1.
int runQuiet(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The median wall time of `runs` runs of a whole process.
double medianSeconds(const std::vector<std::string>& args, int runs, int& code) {
  std::vector<double> times;
  for (int r = 0; r < runs; ++r) {
    const auto begin = Clock::now();
    code = runQuiet(args);
    times.push_back(std::chrono::duration<double>(Clock::now() - begin).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

std::string capture(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
    pclose(pipe);
  }
  return out;
}

// The grammar file's rules as a bison grammar: each terminal a character
// token, each nonterminal a name of its own.
std::string bisonGrammar(const chaingen::WorkbenchGrammar& g, bool canonical) {
  auto name = [&g](std::uint32_t a) { return "n" + std::to_string(a); };
  std::string out = canonical ? "%define lr.type canonical-lr\n" : "";
  out += "%start " + name(g.start) + "\n%%\n";
  for (const chaingen::GrammarRule& rule : g.rules) {
    if (rule.duplicate) continue;
    out += name(rule.left) + ":";
    for (const chaingen::GrammarSymbol& s : rule.right) {
      if (s.nonterminal) {
        out += " " + name(s.id);
      } else {
        const char c = static_cast<char>(s.id);
        out += c == '\'' || c == '\\' ? std::string(" '\\") + c + "'" : std::string(" '") + c + "'";
      }
    }
    out += " ;\n";
  }
  return out;
}

// The number of states in bison's report, or -1.
int bisonStates(const std::string& bison, const std::string& y, const std::string& dir) {
  const std::string report = dir + "/report.output";
  capture(bison + " --report=states -o " + dir + "/out.c --report-file=" + report + " " + y +
          " 2>/dev/null");
  std::ifstream in(report);
  std::string line;
  int last = -1;
  const std::regex stateLine("^State ([0-9]+)$");
  std::smatch m;
  while (std::getline(in, line)) {
    if (std::regex_match(line, m, stateLine)) last = std::stoi(m[1]);
  }
  return last + 1;
}

// Expressions with `levels` precedence levels (one operator each) inside
// `brackets` kinds of brackets.
chaingen::RunInput levelsGrammar(int levels, int brackets) {
  chaingen::RunInput input = chaingen::sampleInput();
  input.allRules = true;
  input.rules.clear();
  std::u32string nonterminals, terminals;
  auto nt = [](int k) { return static_cast<char32_t>(0x0410 + k); };  // А, Б, ...
  auto op = [](int k) { return static_cast<char32_t>(0x2200 + k); };  // ∀, ∁, ...
  const char32_t open[] = {U'(', U'[', U'{', U'<', U'⟨', U'⟦'};
  const char32_t close[] = {U')', U']', U'}', U'>', U'⟩', U'⟧'};
  auto text = [](std::u32string s) { return chaingen::encodeUtf8(s); };
  for (int k = 0; k <= levels; ++k) nonterminals += nt(k);
  for (int k = 0; k < levels; ++k) {
    terminals += op(k);
    input.rules.push_back({text({nt(k)}), text({nt(k), op(k), nt(k + 1)})});
    input.rules.push_back({text({nt(k)}), text({nt(k + 1)})});
  }
  terminals += U'x';
  input.rules.push_back({text({nt(levels)}), "x"});
  for (int b = 0; b < brackets; ++b) {
    terminals += open[b];
    terminals += close[b];
    input.rules.push_back({text({nt(levels)}), text({open[b], nt(0), close[b]})});
  }
  input.nonterminals = text(nonterminals);
  input.terminals = text(terminals);
  input.startSymbol = text({nt(0)});
  return input;
}

}  // namespace

int main(int argc, char** argv) {
  bool quick = false;
  std::string cli, bison = "bison", grammar = CHAINGEN_BENCH_GRAMMAR;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--quick") {
      quick = true;
    } else if (arg == "--cli" && i + 1 < argc) {
      cli = argv[++i];
    } else if (arg == "--bison" && i + 1 < argc) {
      bison = argv[++i];
    } else if (arg == "--grammar" && i + 1 < argc) {
      grammar = argv[++i];
    } else {
      std::fprintf(
          stderr,
          "usage: chaingen-lr-bench --cli PATH [--bison PATH] [--grammar FILE] [--quick]\n");
      return 2;
    }
  }
  if (cli.empty()) {
    std::fprintf(stderr, "chaingen-lr-bench: --cli PATH is needed\n");
    return 2;
  }
  const int runs = quick ? 3 : 41;
  bool agree = true;

  chaingen::RunInput input = chaingen::sampleInput();
  chaingen::GrammarState state;
  chaingen::LoadedRules loaded = chaingen::loadGrammarFile(
      grammar, state, chaingen::FileKinds::kAny, chaingen::RuleRows::kAll);
  if (loaded.error) {
    std::fprintf(stderr, "%s\n", loaded.error->c_str());
    return 1;
  }
  input.nonterminals = state.Nonterminals;
  input.terminals = state.Terminals;
  input.startSymbol = state.StartSymbol;
  input.rules = loaded.rows;
  input.allRules = true;
  if (std::optional<std::string> fault = chaingen::readGrammar(input, state)) {
    std::fprintf(stderr, "%s\n", fault->c_str());
    return 1;
  }
  const chaingen::WorkbenchGrammar g = chaingen::lowerGrammar(state, &input);
  const chaingen::ParsingGrammar pg = chaingen::parsingGrammar(g);
  const chaingen::FirstFollow ff = chaingen::firstFollow(pg);

  char dirTemplate[] = "/tmp/chaingen-lr-bench-XXXXXX";
  const char* dir = mkdtemp(dirTemplate);
  if (dir == nullptr) {
    std::perror("mkdtemp");
    return 1;
  }
  const bool haveBison = runQuiet({bison, "--version"}) == 0;
  const std::size_t slash = grammar.rfind('/');
  std::printf("Grammar: %s, %zu rules\n",
              (slash == std::string::npos ? grammar : grammar.substr(slash + 1)).c_str(),
              pg.rules.size() - 1);
  std::printf(
      "| table | states (chaingen / bison) | chaingen-cli --lr | bison -fsyntax-only | ratio |\n");
  std::printf("|---|---|---|---|---|\n");
  for (const chaingen::LrKind kind : {chaingen::LrKind::kLalr1, chaingen::LrKind::kLr1}) {
    const bool canonical = kind == chaingen::LrKind::kLr1;
    const std::size_t states = chaingen::lrParser(pg, ff, kind).automaton.states.size();
    const std::string y = std::string(dir) + (canonical ? "/lr1.y" : "/lalr1.y");
    std::ofstream(y) << bisonGrammar(g, canonical);
    int code = 0;
    const double ours = medianSeconds(
        {cli, grammar, "--all-rules", "--lr", std::string(chaingen::lrKindName(kind))}, runs, code);
    if (code != 0 && code != 3) {
      std::fprintf(stderr, "chaingen-cli exited with %d\n", code);
      agree = false;
    }
    std::string theirsText = "-", ratioText = "-", bisonStatesText = "-";
    if (haveBison) {
      const int theirStates = bisonStates(bison, y, dir);
      bisonStatesText = std::to_string(theirStates);
      if (theirStates != static_cast<int>(states) + 1) {
        std::fprintf(stderr, "%zu states against bison's %d\n", states, theirStates);
        agree = false;
      }
      const double theirs = medianSeconds({bison, "-fsyntax-only", y}, runs, code);
      theirsText = chaingen::bench::formatSeconds(theirs);
      char ratio[32];
      std::snprintf(ratio, sizeof ratio, "%.2f×", ours / theirs);
      ratioText = ratio;
    }
    std::printf("| %s | %zu / %s | %s | %s | %s |\n",
                std::string(chaingen::lrKindTitle(kind)).c_str(), states, bisonStatesText.c_str(),
                chaingen::bench::formatSeconds(ours).c_str(), theirsText.c_str(),
                ratioText.c_str());
  }

  // The same grammar's tables in this process: what the whole-process rows
  // spend on the tables themselves, against starting, reading and writing.
  for (const chaingen::LrKind kind : {chaingen::LrKind::kLalr1, chaingen::LrKind::kLr1}) {
    std::vector<double> times;
    for (int r = 0; r < runs; ++r) {
      const auto begin = Clock::now();
      const chaingen::FirstFollow sets = chaingen::firstFollow(pg);
      const chaingen::LrParser parser = chaingen::lrParser(pg, sets, kind);
      times.push_back(std::chrono::duration<double>(Clock::now() - begin).count());
      if (parser.automaton.states.empty()) agree = false;
    }
    std::sort(times.begin(), times.end());
    std::printf("%s tables of the file in this process: %s\n",
                std::string(chaingen::lrKindTitle(kind)).c_str(),
                chaingen::bench::formatSeconds(times[times.size() / 2]).c_str());
  }

  std::printf("\nIn this process: canonical LR(1) of expressions with many levels in brackets\n");
  std::printf(
      "| levels × brackets | rules | LR(1) states | LR(1) time | LALR(1) states | LALR(1) time "
      "|\n");
  std::printf("|---|---|---|---|---|---|\n");
  const std::vector<std::pair<int, int>> sizes =
      quick ? std::vector<std::pair<int, int>>{{8, 2}}
            : std::vector<std::pair<int, int>>{{20, 3}, {40, 4}, {100, 6}, {250, 6}, {480, 6}};
  for (const auto& [levels, brackets] : sizes) {
    const chaingen::RunInput made = levelsGrammar(levels, brackets);
    chaingen::GrammarState madeState;
    if (std::optional<std::string> fault = chaingen::readGrammar(made, madeState)) {
      std::fprintf(stderr, "%s\n", fault->c_str());
      return 1;
    }
    const chaingen::ParsingGrammar mpg =
        chaingen::parsingGrammar(chaingen::lowerGrammar(madeState, &made));
    const chaingen::FirstFollow mff = chaingen::firstFollow(mpg);
    auto timed = [&](chaingen::LrKind kind, std::size_t& states, bool& deterministic) {
      const auto begin = Clock::now();
      const chaingen::LrParser parser = chaingen::lrParser(mpg, mff, kind);
      const double seconds = std::chrono::duration<double>(Clock::now() - begin).count();
      states = parser.automaton.states.size();
      deterministic = parser.table.deterministic();
      return seconds;
    };
    std::size_t lr1States = 0, lalrStates = 0;
    bool lr1Clean = false, lalrClean = false;
    const double lr1 = timed(chaingen::LrKind::kLr1, lr1States, lr1Clean);
    const double lalr = timed(chaingen::LrKind::kLalr1, lalrStates, lalrClean);
    if (!lr1Clean || !lalrClean) {
      std::fprintf(stderr, "%d × %d has conflicts\n", levels, brackets);
      agree = false;
    }
    std::printf("| %d × %d | %zu | %zu | %s | %zu | %s |\n", levels, brackets, mpg.rules.size() - 1,
                lr1States, chaingen::bench::formatSeconds(lr1).c_str(), lalrStates,
                chaingen::bench::formatSeconds(lalr).c_str());
  }
  std::string cleanup = std::string("rm -rf ") + dir;
  if (std::system(cleanup.c_str()) != 0) std::fprintf(stderr, "could not remove %s\n", dir);
  if (!agree) {
    std::fprintf(stderr, "chaingen-lr-bench: the two sides disagree\n");
    return 1;
  }
  return 0;
}
