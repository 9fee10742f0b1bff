// chaingen-cli: lists the chains of a grammar, as the window's derivation
// buttons do, on standard output.
//
// Exit codes: 0 success, 1 a grammar, file, memory or output fault (message
// on standard error), 2 a usage error; --check and --tree exit with 3 when the
// chain is not listed (--check) or has no such tree (--tree), --compare when
// the two languages differ up to the length, --ambiguous when some listed
// chain has two trees within the limits.
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/grading_messages.h"
#include "cli/grading_task.h"
#include "cli/json_output.h"
#include "cli/messages.h"
#include "grammar/analysis/ambiguity.h"
#include "grammar/analysis/comparison.h"
#include "grammar/analysis/diagnostics.h"
#include "grammar/core/messages.h"
#include "grammar/core/text.h"
#include "grammar/explain/chain_parser.h"
#include "grammar/generation/chain_lengths.h"
#include "grammar/generation/generation_run.h"
#include "grammar_file/grammar_file.h"

namespace {

std::string operator+(std::string_view a, std::string_view b) {
  std::string joined(a);
  joined.append(b);
  return joined;
}

struct Options {
  chaingen::RunInput input = chaingen::sampleInput();
  std::optional<std::string> nonterminals, terminals, start;
  std::vector<chaingen::RuleRow> rules;
  bool rulesGiven = false;
  bool countOnly = false;
  std::optional<std::string> derive;
  std::optional<std::string> check;      // --check CHAIN
  std::optional<std::string> tree;       // --tree CHAIN
  bool secondTree = false;               // --second
  std::optional<std::string> format;     // --format: "text", "dot" or "json"
  bool analyze = false;                  // --analyze
  bool byLength = false;                 // --by-length
  std::optional<std::string> compare;    // --compare FILE
  bool unbounded = false;                // --unbounded
  std::optional<std::size_t> ambiguous;  // --ambiguous [K]: how many chains to show
  std::uint64_t memoryLimit = 0;
  std::optional<std::string> file;
  std::optional<std::string> checkFile;  // --check-file FILE
  std::optional<std::uint64_t> samples;  // --sample N
  std::optional<std::uint64_t> seed;     // --seed S
  std::optional<std::int32_t> atLength;  // --at-length K
  std::optional<std::string> grade;      // --grade REFERENCE
  std::vector<std::string> gradeFiles;   // every argument after it
};

// One row per option: its spellings, its value, its part of the usage line,
// its help and what it does. The usage text and the parser are both made from
// this table, so adding an option is adding a row.
struct Option {
  std::string_view names;     // every spelling, as the help shows them ("-h, --help")
  std::string_view value;     // the value's placeholder; empty for a flag
  std::string_view synopsis;  // the usage line's part; empty when another row's covers it
  std::string_view help;      // '\n' starts a continuation line
  // Applies the option (`name` is the spelling used); returns an exit code
  // when the program should stop.
  std::optional<int> (*apply)(Options& options, std::string_view name, const std::string& value);
  // The value may be left out: then it is taken only inline ("--x=V") or
  // from a next argument made of digits, and is otherwise empty.
  bool valueOptional = false;
};

std::string usage();
int usageError(std::string_view what);

// Options that only keep their value, in `Options` or in its run input.
template <auto field>
std::optional<int> set(Options& options, std::string_view, const std::string& value) {
  options.*field = value;
  return std::nullopt;
}
// Flags that only switch something on in `Options`.
template <auto field>
std::optional<int> turnOn(Options& options, std::string_view, const std::string&) {
  options.*field = true;
  return std::nullopt;
}
template <auto field>
std::optional<int> setInput(Options& options, std::string_view, const std::string& value) {
  options.input.*field = value;
  return std::nullopt;
}

// The positional argument has a row of its own, named without a dash.
constexpr std::string_view kFileArgument = "FILE";

constexpr Option kOptions[] = {
    {"--left, --right", "", "[--left|--right]",
     "левосторонний (по умолчанию) или правосторонний вывод",
     [](Options& o, std::string_view name, const std::string&) -> std::optional<int> {
       o.input.rightmost = name == "--right";
       return std::nullopt;
     }},
    {"--length", "T", "[--length T]", "длина цепочек, читается как поле окна (по умолчанию 5)",
     setInput<&chaingen::RunInput::chainLength>},
    {"--depth", "T", "[--depth T]", "глубина рекурсии: число шагов вывода (по умолчанию 10)",
     setInput<&chaingen::RunInput::depth>},
    {"--empty", "T", "[--empty T]", "пустой символ (по умолчанию #)",
     [](Options& o, std::string_view, const std::string& v) -> std::optional<int> {
       // Several symbols would make one output line stand for two chains.
       if (chaingen::symbolCount(v) > 1) return usageError(chaingen::messages::kEmptySymbolForm);
       o.input.emptySymbol = v;
       return std::nullopt;
     }},
    {"--nonterminals", "T", "[--nonterminals T]", "нетерминальный алфавит (по умолчанию SA)",
     set<&Options::nonterminals>},
    {"--terminals", "T", "[--terminals T]", "терминальный алфавит (по умолчанию ab)",
     set<&Options::terminals>},
    {"--start", "T", "[--start T]", "целевой символ (по умолчанию S)", set<&Options::start>},
    {"--rule", "LEFT=RIGHT", "[--rule LEFT=RIGHT]...",
     "строка таблицы правил; заменяет правила примера; не более 20",
     [](Options& o, std::string_view, const std::string& v) -> std::optional<int> {
       const auto equals = v.find('=');
       if (equals == std::string::npos) return usageError(chaingen::messages::kRuleForm);
       if (o.rules.size() == static_cast<std::size_t>(chaingen::kRuleRows)) {
         return usageError(chaingen::messages::kTooManyRules);
       }
       o.rules.push_back({v.substr(0, equals), v.substr(equals + 1)});
       o.rulesGiven = true;
       return std::nullopt;
     }},
    {"--count", "", "[--count | --by-length | --derive CHAIN | --check CHAIN]",
     "вывести только число цепочек", turnOn<&Options::countOnly>},
    {"--by-length", "", "",
     "вывести число цепочек каждой длины от 0 до длины цепочек,\n"
     "строками «длина число»",
     turnOn<&Options::byLength>},
    {"--derive", "CHAIN", "",
     "вывести кратчайший вывод цепочки CHAIN, по одной\n"
     "сентенциальной форме в строке, в выбранном направлении",
     set<&Options::derive>},
    {"--check", "CHAIN", "",
     "проверить цепочку CHAIN: итог проверки, её кратчайший\n"
     "вывод в выбранном направлении и число деревьев вывода;\n"
     "код выхода 0, если цепочка входит в список, иначе 3",
     set<&Options::check>},
    {"--tree", "CHAIN", "[--tree CHAIN [--second]]",
     "вывести дерево вывода цепочки CHAIN с наименьшим\n"
     "числом шагов; код выхода 3, если такого дерева нет",
     set<&Options::tree>},
    {"--second", "", "",
     "с --tree: второе дерево, самое короткое из деревьев,\n"
     "отличных от первого",
     turnOn<&Options::secondTree>},
    {"--analyze", "", "[--analyze]",
     "вывести замечания о грамматике, по одному в строке:\n"
     "недостижимые, непродуктивные и обнуляемые нетерминалы,\n"
     "циклы, повторные правила, конечен ли язык и т. п.",
     turnOn<&Options::analyze>},
    {"--compare", "FILE2", "[--compare FILE2 [--unbounded]]",
     "сравнить языки этой грамматики и грамматики из файла\n"
     "FILE2 на цепочках до длины цепочек; код выхода 0,\n"
     "если они совпадают, иначе 3",
     set<&Options::compare>},
    {"--ambiguous", "K", "[--ambiguous [K]]",
     "вывести первые K (по умолчанию 100) неоднозначных цепочек\n"
     "списка, самые короткие первыми: у них два дерева вывода\n"
     "в пределах глубины; код выхода 0, если таких нет, иначе 3",
     [](Options& o, std::string_view, const std::string& v) -> std::optional<int> {
       if (v.empty()) {
         o.ambiguous = chaingen::kAmbiguousChainsShown;
         return std::nullopt;
       }
       char* end = nullptr;
       errno = 0;
       // Past every number, strtoull gives its largest (ERANGE): then all are shown.
       const unsigned long long most = std::strtoull(v.c_str(), &end, 10);
       if (*end != '\0' || most == 0 || (errno != 0 && errno != ERANGE) || v.front() == '-' ||
           v.front() == '+' || v.front() == ' ') {
         return usageError(chaingen::messages::kAmbiguousCount);
       }
       o.ambiguous = static_cast<std::size_t>(std::min<unsigned long long>(most, SIZE_MAX));
       return std::nullopt;
     },
     true},
    {"--check-file", "FILE", "[--check-file FILE]",
     "проверить цепочки из файла FILE (- для стандартного ввода),\n"
     "по одной в строке: строка «цепочка<TAB>итог проверки» на\n"
     "каждую; код выхода 0, если все входят в список, иначе 3",
     set<&Options::checkFile>},
    {"--sample", "N", "[--sample N [--seed S] [--at-length K]]",
     "N случайных цепочек каждой длины от 0 до длины цепочек,\n"
     "равновероятно по деревьям вывода; с --grade и --compare:\n"
     "число случайных цепочек на длину за пределом перечисления",
     [](Options& o, std::string_view, const std::string& v) -> std::optional<int> {
       const std::optional<std::uint64_t> count = chaingen::cli::readCount(v, UINT32_MAX);
       if (!count || *count == 0) return usageError(chaingen::messages::kSampleCount);
       o.samples = count;
       return std::nullopt;
     }},
    {"--seed", "S", "", "с --sample: начальное значение случайных чисел (по умолчанию 1)",
     [](Options& o, std::string_view, const std::string& v) -> std::optional<int> {
       o.seed = chaingen::cli::readCount(v, UINT64_MAX / 10);
       if (!o.seed) return usageError(chaingen::messages::kSeedValue);
       return std::nullopt;
     }},
    {"--at-length", "K", "", "с --sample: только цепочки длины K",
     [](Options& o, std::string_view, const std::string& v) -> std::optional<int> {
       const std::optional<std::uint64_t> length =
           chaingen::cli::readCount(v, chaingen::cli::kMaxSampledLength);
       if (!length) return usageError(chaingen::messages::kAtLengthValue);
       o.atLength = static_cast<std::int32_t>(*length);
       return std::nullopt;
     }},
    {"--grade", "REFERENCE", "[--grade REFERENCE FILE...]",
     "сравнить с эталоном REFERENCE каждый файл, названный\n"
     "после него: строка «файл<TAB>итог<TAB>подробности»,\n"
     "итог совпадает, отличается или ошибка; код выхода 0,\n"
     "если все совпадают, 3, если какой-то отличается, 1 при ошибке",
     set<&Options::grade>},
    {"--unbounded", "", "",
     "с --compare: без предела глубины рекурсии (глубина,\n"
     "при которой выводятся все цепочки до этой длины)",
     turnOn<&Options::unbounded>},
    {"--format", "FORMAT", "[--format text|dot|json|csv]",
     "вид вывода: text (по умолчанию); dot (граф Graphviz)\n"
     "для --tree; json для --check, --analyze, --compare,\n"
     "--ambiguous, --check-file и --grade; csv для --grade",
     [](Options& o, std::string_view, const std::string& v) -> std::optional<int> {
       if (v != "text" && v != "dot" && v != "json" && v != "csv") {
         return usageError(chaingen::messages::kFormatValue);
       }
       o.format = v;
       return std::nullopt;
     }},
    {"--memory-limit", "MIB", "[--memory-limit MIB]",
     "предел памяти в МиБ (по умолчанию половина физической памяти)",
     [](Options& o, std::string_view, const std::string& v) -> std::optional<int> {
       char* end = nullptr;
       errno = 0;
       const unsigned long long mib = std::strtoull(v.c_str(), &end, 10);
       if (v.empty() || *end != '\0' || errno != 0 || mib == 0 || v.front() == '-' ||
           mib > (std::uint64_t{1} << 40)) {
         return usageError(chaingen::messages::kMemoryLimit);
       }
       o.memoryLimit = mib << 20;
       return std::nullopt;
     }},
    {kFileArgument, "", "[FILE]", "сначала загрузить грамматику из текстового файла",
     [](Options& o, std::string_view, const std::string& v) -> std::optional<int> {
       if (o.file) return usageError(chaingen::messages::kOneFile);
       o.file = v;
       return std::nullopt;
     }},
    {"-h, --help", "", "", "показать эту справку",
     [](Options&, std::string_view, const std::string&) -> std::optional<int> {
       const std::string text = usage();
       std::fwrite(text.data(), 1, text.size(), stdout);
       return 0;
     }},
    {"--version", "", "", "показать версию",
     [](Options&, std::string_view, const std::string&) -> std::optional<int> {
       std::printf("chaingen-cli %s\n", CHAINGEN_VERSION);
       return 0;
     }},
};

// The row that has `name` among its spellings.
const Option* findOption(std::string_view name) {
  for (const Option& option : kOptions) {
    std::string_view rest = option.names;
    while (!rest.empty()) {
      const std::size_t comma = rest.find(", ");
      if (rest.substr(0, comma) == name) return &option;
      rest = comma == rest.npos ? std::string_view() : rest.substr(comma + 2);
    }
  }
  return nullptr;
}

std::string usage() {
  constexpr std::string_view kProgram = "Использование: chaingen-cli ";
  constexpr std::size_t kIndent = 28;      // symbols in kProgram
  constexpr std::size_t kLineWidth = 84;   // usage lines wrap before this column
  constexpr std::size_t kHelpColumn = 22;  // where the help texts start
  std::string out(kProgram);
  std::size_t column = kIndent;
  bool lineEmpty = true;
  for (const Option& option : kOptions) {
    if (option.synopsis.empty()) continue;
    const std::size_t width = chaingen::symbolCount(option.synopsis);
    if (!lineEmpty && column + 1 + width > kLineWidth) {
      out += '\n';
      out.append(kIndent, ' ');
      column = kIndent;
      lineEmpty = true;
    }
    if (!lineEmpty) out += ' ', ++column;
    out += option.synopsis;
    column += width;
    lineEmpty = false;
  }
  out +=
      "\n\n"
      "Выводит все различные терминальные цепочки контекстно-свободной грамматики\n"
      "в пределах длины цепочек и глубины рекурсии, по возрастанию, по одной в строке.\n"
      "\n";
  for (const Option& option : kOptions) {
    std::string head = "  ";
    head += option.names;
    if (!option.value.empty()) head += ' ', head += option.value;
    head.append(head.size() + 2 > kHelpColumn ? 2 : kHelpColumn - head.size(), ' ');
    out += head;
    for (char c : option.help) {
      out += c;
      if (c == '\n') out.append(kHelpColumn, ' ');
    }
    out += '\n';
  }
  return out;
}

int usageError(std::string_view what) {
  const std::string text = usage();
  std::fprintf(stderr, "chaingen-cli: %.*s\n%s", static_cast<int>(what.size()), what.data(),
               text.c_str());
  return 2;
}

// Parses the arguments; returns an exit code when the program should stop.
std::optional<int> parse(int argc, char** argv, Options& options) {
  bool onlyFiles = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (options.grade) {  // every argument after the reference is a file to grade
      options.gradeFiles.emplace_back(arg);
      continue;
    }
    if (onlyFiles || arg.empty() || arg[0] != '-' || arg == "-") {
      const Option* file = findOption(kFileArgument);
      if (std::optional<int> code = file->apply(options, kFileArgument, std::string(arg))) {
        return code;
      }
      continue;
    }
    if (arg == "--") {
      onlyFiles = true;
      continue;
    }
    std::string_view name = arg;
    std::optional<std::string_view> inlineValue;
    if (const auto equals = arg.find('='); arg.starts_with("--") && equals != arg.npos) {
      name = arg.substr(0, equals);
      inlineValue = arg.substr(equals + 1);
    }
    const Option* option = findOption(name);
    // A flag given a value is not that flag.
    if (option == nullptr || (option->value.empty() && inlineValue)) {
      return usageError(chaingen::messages::kUnknownOption + arg);
    }
    std::string value;
    const auto digits = [](std::string_view text) {
      return !text.empty() &&
             std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    if (option->valueOptional) {
      if (inlineValue) {
        value = *inlineValue;
        if (value.empty()) return usageError(name + chaingen::messages::kNeedsValue);
      } else if (i + 1 < argc && digits(argv[i + 1])) {
        value = argv[++i];
      }
    } else if (!option->value.empty()) {
      if (inlineValue) {
        value = *inlineValue;
      } else if (i + 1 < argc) {
        value = argv[++i];
      } else {
        return usageError(name + chaingen::messages::kNeedsValue);
      }
      // Chains are written as UTF-8, so the grammar must be UTF-8 too.
      if (!chaingen::isValidUtf8(value)) return usageError(name + chaingen::messages::kNotUtf8);
      // A symbol that is a line break would make one output line two chains.
      constexpr std::string_view kGrammarOptions[] = {"--nonterminals", "--terminals", "--start",
                                                      "--rule", "--empty"};
      if (value.find_first_of("\r\n") != std::string::npos &&
          std::find(std::begin(kGrammarOptions), std::end(kGrammarOptions), name) !=
              std::end(kGrammarOptions)) {
        return usageError(name + chaingen::messages::kLineBreak);
      }
    }
    if (std::optional<int> code = option->apply(options, name, value)) return code;
  }
  if (options.file && options.rulesGiven) return usageError(chaingen::messages::kRuleWithFile);
  // At most one of the things to do besides listing.
  const std::pair<std::string_view, bool> tasks[] = {
      {"--count", options.countOnly},
      {"--derive", options.derive.has_value()},
      {"--check", options.check.has_value()},
      {"--tree", options.tree.has_value()},
      {"--analyze", options.analyze},
      {"--by-length", options.byLength},
      {"--compare", options.compare.has_value()},
      {"--ambiguous", options.ambiguous.has_value()},
      {"--check-file", options.checkFile.has_value()},
      {"--sample", options.samples.has_value() && !options.grade && !options.compare},
      {"--grade", options.grade.has_value()}};
  for (std::size_t a = 0; a < std::size(tasks); ++a) {
    for (std::size_t b = a + 1; b < std::size(tasks); ++b) {
      if (tasks[a].second && tasks[b].second) {
        return usageError(chaingen::messages::incompatible(tasks[b].first, tasks[a].first));
      }
    }
  }
  if (options.secondTree && !options.tree) return usageError(chaingen::messages::kSecondAlone);
  if (options.format == "dot" && !options.tree) return usageError(chaingen::messages::kDotAlone);
  if (options.format == "json" && !options.check && !options.analyze && !options.compare &&
      !options.ambiguous && !options.checkFile && !options.grade) {
    return usageError(chaingen::messages::kJsonAlone);
  }
  if (options.format == "csv" && !options.grade) return usageError(chaingen::messages::kCsvAlone);
  if ((options.seed || options.atLength) && !options.samples && !options.grade) {
    return usageError(chaingen::messages::kSeedAlone);
  }
  if (options.grade && (options.gradeFiles.empty() || options.file)) {
    return usageError(chaingen::messages::kGradeNeedsFiles);
  }
  if (options.unbounded && !options.compare) {
    return usageError(chaingen::messages::kUnboundedAlone);
  }
  return std::nullopt;
}

// Loads a grammar file into `input` as the window would right after
// start-up; prints the fault and returns 1 when it cannot.
std::optional<int> loadFile(const std::string& path, chaingen::RunInput& input) {
  chaingen::GrammarState state;
  const chaingen::RunInput sample = chaingen::sampleInput();
  state.Nonterminals = sample.nonterminals;
  state.Terminals = sample.terminals;
  state.StartSymbol = sample.startSymbol;
  chaingen::LoadedRules loaded = chaingen::loadGrammarFile(path, state);
  if (loaded.error) {
    std::fprintf(stderr, "%s\n", loaded.error->c_str());
    return 1;
  }
  input.nonterminals = state.Nonterminals;
  input.terminals = state.Terminals;
  input.startSymbol = state.StartSymbol;
  input.rules = std::move(loaded.rows);
  return std::nullopt;
}

// A live count of chains found on a terminal's standard error.
class ProgressLine {
 public:
  ProgressLine() : enabled_(isatty(STDERR_FILENO) == 1) {}
  void show(std::uint64_t found) {
    if (!enabled_) return;
    std::lock_guard lock(mutex_);
    std::fprintf(stderr, "\r%.*s%llu", static_cast<int>(chaingen::messages::kFound.size()),
                 chaingen::messages::kFound.data(), static_cast<unsigned long long>(found));
    std::fflush(stderr);
    shown_ = true;
  }
  void clear() {
    std::lock_guard lock(mutex_);
    if (shown_) std::fputs("\r\033[K", stderr), std::fflush(stderr);
    shown_ = false;
  }

 private:
  bool enabled_;
  bool shown_ = false;
  std::mutex mutex_;
};

// The fault of work on one chain that ended early.
int stopped(chaingen::RunStatus status) {
  const std::string_view text = status == chaingen::RunStatus::kCancelled
                                    ? chaingen::messages::kCancelled
                                    : chaingen::messages::kOutOfMemory;
  std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
  return 1;
}

// The grammar for work on one chain; prints its fault and gives nothing when
// it has one.
std::optional<chaingen::GrammarState> readState(const Options& options) {
  chaingen::GrammarState state;
  if (std::optional<std::string> fault = chaingen::readGrammar(options.input, state)) {
    std::fprintf(stderr, "%s\n", fault->c_str());
    return std::nullopt;
  }
  return state;
}

// Writes `buffer` to standard output; `flush` also sends it on, so that a
// failure shows here.
bool writeAll(const std::string& buffer, bool flush = true) {
  return std::fwrite(buffer.data(), 1, buffer.size(), stdout) == buffer.size() &&
         (!flush || std::fflush(stdout) == 0);
}

// Says why the output could not be written (right after the failing call).
int cannotWrite() {
  std::fprintf(stderr, "chaingen-cli: %.*s%s\n",
               static_cast<int>(chaingen::messages::kCannotWrite.size()),
               chaingen::messages::kCannotWrite.data(), std::strerror(errno));
  return 1;
}

// --derive: the derivation of one chain.
int derive(const Options& options) {
  const std::optional<chaingen::GrammarState> state = readState(options);
  if (!state) return 1;
  chaingen::RunControl control;
  control.memoryLimit = options.memoryLimit;
  const chaingen::Derivation derivation = chaingen::deriveChain(*state, *options.derive, control);
  if (derivation.status != chaingen::RunStatus::kOk) return stopped(derivation.status);
  if (!derivation.found) {
    std::fprintf(stderr, "%.*s\n", static_cast<int>(chaingen::messages::kNotDerivable.size()),
                 chaingen::messages::kNotDerivable.data());
    return 1;
  }
  std::string out;
  for (const std::string& form : derivation.forms) out += form + "\n";
  return writeAll(out) ? 0 : cannotWrite();
}

// --check and --tree: the explanation of one chain.
int explain(const Options& options) {
  const std::optional<chaingen::GrammarState> read = readState(options);
  if (!read) return 1;
  const chaingen::GrammarState& state = *read;
  chaingen::RunControl control;
  control.memoryLimit = options.memoryLimit;
  const std::string& chain = options.check ? *options.check : *options.tree;
  const chaingen::ChainExplanation explanation = chaingen::explainChain(state, chain, control);
  if (explanation.status != chaingen::RunStatus::kOk) return stopped(explanation.status);
  const chaingen::ChainCheck& check = explanation.check;
  if (options.format == "json") {
    std::vector<std::string> forms;
    if (chaingen::isDerivable(check)) {
      const chaingen::TreeDerivation derivation =
          chaingen::deriveTree(explanation.tree, state.RightmostMode, state.EmptySymbol, control);
      if (derivation.status != chaingen::RunStatus::kOk) return stopped(derivation.status);
      forms.push_back(derivation.start);
      for (const chaingen::DerivationStep& step : derivation.steps) forms.push_back(step.form);
    }
    if (!writeAll(chaingen::cli::checkJson(chain, check, forms))) return cannotWrite();
    return check.verdict == chaingen::Verdict::kListed ? 0 : 3;
  }
  std::string out;
  if (options.tree) {
    const chaingen::ParseTree& tree = options.secondTree ? explanation.second : explanation.tree;
    if (tree.empty()) {
      // No tree, or only one: say why on standard error.
      const std::string why = chaingen::isDerivable(check) ? chaingen::treeCountText(check.trees)
                                                           : chaingen::verdictText(check);
      std::fprintf(stderr, "%s\n", why.c_str());
      return 3;
    }
    out = options.format == "dot" ? chaingen::treeDot(tree) : chaingen::treeText(tree);
  } else {
    out = chaingen::verdictText(check) + "\n";
    if (chaingen::isDerivable(check)) {
      const chaingen::TreeDerivation derivation =
          chaingen::deriveTree(explanation.tree, state.RightmostMode, state.EmptySymbol, control);
      if (derivation.status != chaingen::RunStatus::kOk) return stopped(derivation.status);
      out += derivation.start + "\n";
      for (const chaingen::DerivationStep& step : derivation.steps) out += step.form + "\n";
      out += chaingen::treeCountText(check.trees) + "\n";
    }
  }
  if (!writeAll(out)) return cannotWrite();
  if (options.tree) return 0;
  return check.verdict == chaingen::Verdict::kListed ? 0 : 3;
}

// --analyze: the findings, one a line, or as JSON.
int analyze(const Options& options) {
  chaingen::RunControl control;
  control.memoryLimit = options.memoryLimit;
  const chaingen::AnalysisResult result = chaingen::analyzeGrammar(options.input, control);
  if (result.status == chaingen::RunStatus::kInvalidGrammar) {
    std::fprintf(stderr, "%s\n", result.message.c_str());
    return 1;
  }
  if (result.status != chaingen::RunStatus::kOk) return stopped(result.status);
  std::string out;
  if (options.format == "json") {
    out = chaingen::cli::analysisJson(result.analysis);
  } else {
    for (const chaingen::Diagnostic& diagnostic : result.analysis.diagnostics) {
      out += chaingen::describe(diagnostic, result.analysis) + "\n";
    }
  }
  return writeAll(out) ? 0 : cannotWrite();
}

// --ambiguous: the listed chains with two trees within the limits, shortest
// first, each with the number of all its trees; or that there is none.
int ambiguous(const Options& options) {
  const std::optional<chaingen::GrammarState> state = readState(options);
  if (!state) return 1;
  ProgressLine progress;
  chaingen::RunControl control;
  control.memoryLimit = options.memoryLimit;
  control.progress = [&progress](std::uint64_t found) { progress.show(found); };
  const chaingen::Ambiguity found =
      chaingen::findAmbiguousChains(*state, *options.ambiguous, control);
  progress.clear();
  if (found.status != chaingen::RunStatus::kOk) return stopped(found.status);
  // The number of each chain's trees (with no step limit) comes from the
  // chain parser; only the trees' steps are needed from it otherwise.
  control.progress = nullptr;
  chaingen::ExplainOptions counting;
  counting.buildTrees = false;
  std::vector<chaingen::TreeCount> trees;
  for (const chaingen::AmbiguousChain& chain : found.chains) {
    const chaingen::ChainExplanation explanation =
        chaingen::explainChain(*state, chain.chain, control, counting);
    if (explanation.status != chaingen::RunStatus::kOk) return stopped(explanation.status);
    trees.push_back(explanation.check.trees);
  }
  std::string out;
  if (options.format == "json") {
    out = chaingen::cli::ambiguityJson(found, trees);
  } else {
    for (std::size_t i = 0; i < found.chains.size(); ++i) {
      out += chaingen::messages::ambiguousLine(found.chains[i].chain,
                                               chaingen::treeCountText(trees[i]),
                                               found.chains[i].steps, found.chains[i].secondSteps);
    }
    out += found.total == 0 ? std::string(chaingen::messages::kNoAmbiguous)
                            : chaingen::messages::ambiguousTotal(found.total);
    out += "\n";
  }
  if (!writeAll(out)) return cannotWrite();
  return found.total == 0 ? 0 : 3;
}

// --compare: this grammar against the one in FILE2, with this one's empty
// symbol, limits and direction (the file holds none of them).
int compare(const Options& options) {
  const std::optional<chaingen::GrammarState> first = readState(options);
  if (!first) return 1;
  chaingen::RunInput secondInput = options.input;
  if (std::optional<int> code = loadFile(*options.compare, secondInput)) return *code;
  chaingen::GrammarState second;
  if (std::optional<std::string> fault = chaingen::readGrammar(secondInput, second)) {
    std::fprintf(stderr, "%s\n", chaingen::messages::secondGrammar(*fault).c_str());
    return 1;
  }
  ProgressLine progress;
  chaingen::RunControl control;
  control.memoryLimit = options.memoryLimit;
  control.progress = [&progress](std::uint64_t found) { progress.show(found); };
  chaingen::CompareOptions compareOptions;
  compareOptions.unboundedDepth = options.unbounded;
  const chaingen::GrammarComparison comparison =
      chaingen::compareGrammars(*first, second, compareOptions, control);
  progress.clear();
  if (comparison.status != chaingen::RunStatus::kOk) return stopped(comparison.status);
  std::string out;
  if (options.format == "json") {
    out = chaingen::cli::comparisonJson(comparison);
  } else {
    for (const std::string& line : chaingen::describe(comparison)) out += line + "\n";
  }
  if (!writeAll(out)) return cannotWrite();
  return comparison.agree() ? 0 : 3;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (std::optional<int> code = parse(argc, argv, options)) return *code;
  if (options.file) {
    if (std::optional<int> code = loadFile(*options.file, options.input)) return *code;
  }
  if (options.nonterminals) options.input.nonterminals = *options.nonterminals;
  if (options.terminals) options.input.terminals = *options.terminals;
  if (options.start) options.input.startSymbol = *options.start;
  if (options.rulesGiven) options.input.rules = options.rules;

  if (options.checkFile || options.samples || options.grade) {
    chaingen::cli::GradingRequest request;
    request.input = options.input;
    request.nonterminals = options.nonterminals;
    request.terminals = options.terminals;
    request.start = options.start;
    if (options.rulesGiven) request.rules = options.rules;
    request.memoryLimit = options.memoryLimit;
    request.format = options.format.value_or("text");
    request.samples = options.samples.value_or(chaingen::cli::kDefaultSamples);
    request.seed = options.seed.value_or(1);
    request.atLength = options.atLength;
    if (options.checkFile) return chaingen::cli::checkFile(request, *options.checkFile);
    if (options.grade)
      return chaingen::cli::gradeFiles(request, *options.grade, options.gradeFiles);
    if (options.compare) return chaingen::cli::compareSampled(request, *options.compare);
    return chaingen::cli::sampleChains(request);
  }
  if (options.derive) return derive(options);
  if (options.check || options.tree) return explain(options);
  if (options.analyze) return analyze(options);
  if (options.compare) return compare(options);
  if (options.ambiguous) return ambiguous(options);

  ProgressLine progress;
  chaingen::RunControl control;
  control.memoryLimit = options.memoryLimit;
  control.progress = [&progress](std::uint64_t found) { progress.show(found); };
  chaingen::GrammarState state;
  chaingen::RunResult result = chaingen::runGeneration(options.input, state, control);
  progress.clear();
  if (result.status != chaingen::RunStatus::kOk) {
    std::fprintf(stderr, "%s\n", result.message.c_str());
    return 1;
  }

  std::string buffer;
  bool written = true;
  if (options.countOnly) {
    buffer = std::to_string(result.chainCount) + "\n";
  } else if (options.byLength) {
    // Counts are kept only up to the longest listed chain and the lines go
    // out a block at a time, so a length limit of two billion costs no memory.
    std::int32_t longest = 0;
    std::string chain;
    for (std::size_t i = 0; i < result.chains.size(); ++i) {
      chain.clear();
      result.chains.appendTo(i, chain);
      longest = std::max(longest, static_cast<std::int32_t>(chaingen::symbolCount(chain)));
    }
    const std::vector<std::uint64_t> counts =
        chaingen::chainsPerLength(result.chains, std::min(longest, state.MaxChainLength));
    constexpr std::size_t kLinesPerWrite = 1 << 16;
    const auto lines = static_cast<std::size_t>(std::max(state.MaxChainLength, 0)) + 1;
    for (std::size_t length = 0; length < lines && written; ++length) {
      buffer += std::to_string(length) + " " +
                std::to_string(length < counts.size() ? counts[length] : 0) + "\n";
      if ((length + 1) % kLinesPerWrite == 0) {
        written = writeAll(buffer, false);
        buffer.clear();
      }
    }
  } else {
    constexpr std::size_t kChainsPerWrite = 1 << 16;
    for (std::size_t i = 0; i < result.chains.size() && written; i += kChainsPerWrite) {
      buffer.clear();
      result.chains.appendLines(i, i + kChainsPerWrite, buffer);
      written = writeAll(buffer, false);
    }
    buffer.clear();
  }
  if (!written || !writeAll(buffer)) return cannotWrite();
  return 0;
}
