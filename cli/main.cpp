// chaingen-cli: lists the chains of a grammar, as the window's derivation
// buttons do, on standard output.
//
// Exit codes: 0 success, 1 a grammar, file or memory fault (message on
// standard error), 2 a usage error.
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "grammar/generation_run.h"
#include "grammar/messages.h"
#include "grammar/text.h"
#include "grammar_file/grammar_file.h"

namespace {

constexpr std::string_view kUsage =
    "Использование: chaingen-cli [--left|--right] [--length T] [--depth T] [--empty T]\n"
    "                            [--nonterminals T] [--terminals T] [--start T]\n"
    "                            [--rule LEFT=RIGHT]... [--count | --derive CHAIN]\n"
    "                            [--memory-limit MIB] [FILE]\n"
    "\n"
    "Выводит все различные терминальные цепочки контекстно-свободной грамматики\n"
    "в пределах длины цепочек и глубины рекурсии, по возрастанию, по одной в строке.\n"
    "\n"
    "  --left, --right     левосторонний (по умолчанию) или правосторонний вывод\n"
    "  --length T          длина цепочек, читается как поле окна (по умолчанию 5)\n"
    "  --depth T           глубина рекурсии: число шагов вывода (по умолчанию 10)\n"
    "  --empty T           пустой символ (по умолчанию #)\n"
    "  --nonterminals T    нетерминальный алфавит (по умолчанию SA)\n"
    "  --terminals T       терминальный алфавит (по умолчанию ab)\n"
    "  --start T           целевой символ (по умолчанию S)\n"
    "  --rule LEFT=RIGHT   строка таблицы правил; заменяет правила примера; не более 20\n"
    "  --count             вывести только число цепочек\n"
    "  --derive CHAIN      вывести кратчайший вывод цепочки CHAIN, по одной\n"
    "                      сентенциальной форме в строке, в выбранном направлении\n"
    "  --memory-limit MIB  предел памяти в МиБ (по умолчанию половина физической памяти)\n"
    "  FILE                сначала загрузить грамматику из текстового файла\n"
    "  -h, --help          показать эту справку\n"
    "  --version           показать версию\n";

// Messages of the command line itself.
namespace text {
constexpr std::string_view kOneFile = "можно указать только один файл FILE";
constexpr std::string_view kNeedsValue = ": нужно значение";
constexpr std::string_view kRuleForm = "--rule: нужно LEFT=RIGHT";
constexpr std::string_view kTooManyRules = "можно задать не более 20 правил";
constexpr std::string_view kMemoryLimit = "--memory-limit: нужно положительное число МиБ";
constexpr std::string_view kUnknownOption = "неизвестный параметр ";
constexpr std::string_view kRuleWithFile = "--rule нельзя использовать вместе с FILE";
constexpr std::string_view kDeriveWithCount = "--derive и --count несовместимы";
constexpr std::string_view kFound = "Найдено цепочек: ";
constexpr std::string_view kNotUtf8 = ": значение не в кодировке UTF-8";
constexpr std::string_view kCannotWrite = "не удалось записать результат: ";
}  // namespace text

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
  std::uint64_t memoryLimit = 0;
  std::optional<std::string> file;
};

int usageError(std::string_view what) {
  std::fprintf(stderr, "chaingen-cli: %.*s\n%.*s", static_cast<int>(what.size()), what.data(),
               static_cast<int>(kUsage.size()), kUsage.data());
  return 2;
}

bool isUtf8(std::string_view value) {
  const std::u32string symbols = chaingen::decodeUtf8(value);
  return chaingen::encodeUtf8(symbols) == value &&
         std::none_of(symbols.begin(), symbols.end(),
                      [](char32_t c) { return c >= 0xDC80 && c <= 0xDCFF; });
}

// Parses the arguments; returns an exit code when the program should stop.
std::optional<int> parse(int argc, char** argv, Options& options) {
  bool onlyFiles = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (onlyFiles || arg.empty() || arg[0] != '-' || arg == "-") {
      if (options.file) return usageError(text::kOneFile);
      options.file = std::string(arg);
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
    const auto value = [&]() -> std::optional<std::string> {
      if (inlineValue) return std::string(*inlineValue);
      if (i + 1 >= argc) return std::nullopt;
      return std::string(argv[++i]);
    };
    const auto flag = [&]() { return !inlineValue.has_value(); };

    if (name == "-h" || name == "--help") {
      std::fwrite(kUsage.data(), 1, kUsage.size(), stdout);
      return 0;
    }
    if (name == "--version") {
      std::printf("chaingen-cli %s\n", CHAINGEN_VERSION);
      return 0;
    }
    if ((name == "--left" || name == "--right") && flag()) {
      options.input.rightmost = name == "--right";
    } else if (name == "--count" && flag()) {
      options.countOnly = true;
    } else if (name == "--length" || name == "--depth" || name == "--empty" ||
               name == "--nonterminals" || name == "--terminals" || name == "--start" ||
               name == "--rule" || name == "--memory-limit" || name == "--derive") {
      std::optional<std::string> text = value();
      if (!text) return usageError(name + text::kNeedsValue);
      // Chains are written as UTF-8, so the grammar must be UTF-8 too.
      if (!isUtf8(*text)) return usageError(name + text::kNotUtf8);
      if (name == "--length") {
        options.input.chainLength = *text;
      } else if (name == "--depth") {
        options.input.depth = *text;
      } else if (name == "--empty") {
        options.input.emptySymbol = *text;
      } else if (name == "--nonterminals") {
        options.nonterminals = *text;
      } else if (name == "--terminals") {
        options.terminals = *text;
      } else if (name == "--start") {
        options.start = *text;
      } else if (name == "--derive") {
        options.derive = *text;
      } else if (name == "--rule") {
        const auto equals = text->find('=');
        if (equals == std::string::npos) return usageError(text::kRuleForm);
        if (options.rules.size() == static_cast<std::size_t>(chaingen::kRuleRows)) {
          return usageError(text::kTooManyRules);
        }
        options.rules.push_back({text->substr(0, equals), text->substr(equals + 1)});
        options.rulesGiven = true;
      } else {
        char* end = nullptr;
        errno = 0;
        const unsigned long long mib = std::strtoull(text->c_str(), &end, 10);
        if (text->empty() || *end != '\0' || errno != 0 || mib == 0 || text->front() == '-' ||
            mib > (std::uint64_t{1} << 40)) {
          return usageError(text::kMemoryLimit);
        }
        options.memoryLimit = mib << 20;
      }
    } else {
      return usageError(text::kUnknownOption + arg);
    }
  }
  if (options.file && options.rulesGiven) return usageError(text::kRuleWithFile);
  if (options.derive && options.countOnly) return usageError(text::kDeriveWithCount);
  return std::nullopt;
}

// Loads FILE as the window would right after start-up.
std::optional<int> loadFile(Options& options) {
  chaingen::FileLines file = chaingen::readGrammarFile(*options.file);
  if (file.error) {
    std::fprintf(stderr, "%s\n", file.error->c_str());
    return 1;
  }
  chaingen::GrammarState state;
  const chaingen::RunInput sample = chaingen::sampleInput();
  state.Nonterminals = sample.nonterminals;
  state.Terminals = sample.terminals;
  state.StartSymbol = sample.startSymbol;
  chaingen::LoadedRules loaded = chaingen::readGrammarLines(file.lines, state);
  if (loaded.error) {
    std::fprintf(stderr, "%s\n", loaded.error->c_str());
    return 1;
  }
  options.input.nonterminals = state.Nonterminals;
  options.input.terminals = state.Terminals;
  options.input.startSymbol = state.StartSymbol;
  options.input.rules = std::move(loaded.rows);
  return std::nullopt;
}

// A live count of chains found on a terminal's standard error.
class ProgressLine {
 public:
  ProgressLine() : enabled_(isatty(STDERR_FILENO) == 1) {}
  void show(std::uint64_t found) {
    if (!enabled_) return;
    std::lock_guard lock(mutex_);
    std::fprintf(stderr, "\r%.*s%llu", static_cast<int>(text::kFound.size()), text::kFound.data(),
                 static_cast<unsigned long long>(found));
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

// --derive: the derivation of one chain.
int derive(const Options& options) {
  chaingen::GrammarState state;
  if (std::optional<std::string> fault = chaingen::readGrammar(options.input, state)) {
    std::fprintf(stderr, "%s\n", fault->c_str());
    return 1;
  }
  chaingen::RunControl control;
  control.memoryLimit = options.memoryLimit;
  const chaingen::Derivation derivation = chaingen::deriveChain(state, *options.derive, control);
  if (derivation.status != chaingen::RunStatus::kOk) {
    std::fprintf(stderr, "%.*s\n", static_cast<int>(chaingen::messages::kOutOfMemory.size()),
                 chaingen::messages::kOutOfMemory.data());
    return 1;
  }
  if (!derivation.found) {
    std::fprintf(stderr, "%.*s\n", static_cast<int>(chaingen::messages::kNotDerivable.size()),
                 chaingen::messages::kNotDerivable.data());
    return 1;
  }
  for (const std::string& form : derivation.forms) std::printf("%s\n", form.c_str());
  return std::fflush(stdout) == 0 ? 0 : 1;
}

bool writeAll(const std::string& buffer) {
  return std::fwrite(buffer.data(), 1, buffer.size(), stdout) == buffer.size();
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (std::optional<int> code = parse(argc, argv, options)) return *code;
  if (options.file) {
    if (std::optional<int> code = loadFile(options)) return *code;
  }
  if (options.nonterminals) options.input.nonterminals = *options.nonterminals;
  if (options.terminals) options.input.terminals = *options.terminals;
  if (options.start) options.input.startSymbol = *options.start;
  if (options.rulesGiven) options.input.rules = options.rules;

  if (options.derive) return derive(options);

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
  } else {
    constexpr std::size_t kChainsPerWrite = 1 << 16;
    for (std::size_t i = 0; i < result.chains.size() && written; i += kChainsPerWrite) {
      buffer.clear();
      result.chains.appendLines(i, i + kChainsPerWrite, buffer);
      written = writeAll(buffer);
    }
    buffer.clear();
  }
  written = written && writeAll(buffer) && std::fflush(stdout) == 0;
  if (!written) {
    std::fprintf(stderr, "chaingen-cli: %.*s%s\n", static_cast<int>(text::kCannotWrite.size()),
                 text::kCannotWrite.data(), std::strerror(errno));
    return 1;
  }
  return 0;
}
