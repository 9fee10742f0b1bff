// Saving grammars and chains: random grammars round-trip through the loader
// or are refused exactly when the plain format would load them differently;
// the refusals' messages; files on disk.
#include "grammar_file/grammar_writer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <random>

#include "grammar/core/text.h"
#include "grammar/generation/generation_run.h"
#include "grammar_file/grammar_file.h"
#include "test_support.h"

namespace chaingen {
namespace {

using test::printable;
using test::TempDir;

// The rows a run reads, each left cell cut to its first symbol.
std::vector<RuleRow> rowsARunReads(const RunInput& input) {
  std::vector<RuleRow> rows;
  for (std::size_t r = 0; r < input.rules.size() && r < static_cast<std::size_t>(kRuleRows); ++r) {
    const RuleRow& row = input.rules[r];
    if (row.left.empty() || row.right.empty()) continue;
    rows.push_back({encodeUtf8(decodeUtf8(row.left).substr(0, 1)), row.right});
  }
  return rows;
}

// The format written with no checks at all.
std::string plainText(const RunInput& input) {
  std::string text =
      "VN=" + input.nonterminals + "\nVT=" + input.terminals + "\nS0=" + input.startSymbol + "\n";
  for (const RuleRow& row : rowsARunReads(input)) text += row.left + "=" + row.right + "\n";
  return text;
}

// What loading `text` gives, as the fields of a run.
RunInput load(const std::string& text, const RunInput& fieldsFrom) {
  GrammarState state;
  const LoadedRules loaded = readGrammarLines(splitLines(decodeGrammarBytes(text)), state);
  RunInput input = fieldsFrom;
  input.nonterminals = state.Nonterminals;
  input.terminals = state.Terminals;
  input.startSymbol = state.StartSymbol;
  input.rules.clear();
  for (const RuleRow& row : loaded.rows) {
    if (!row.left.empty() || !row.right.empty()) input.rules.push_back(row);
  }
  if (loaded.error) input.startSymbol = "(loader: " + *loaded.error + ")";
  return input;
}

// What a run makes of the input: its fault, or its rule table.
std::string meaning(const RunInput& input) {
  GrammarState state;
  if (std::optional<std::string> fault = readGrammar(input, state)) return *fault;
  std::string table;
  for (int row = 1; row <= state.RuleTable.rowCount(); ++row) {
    for (const std::string& rhs : state.RuleTable.alternatives(row)) {
      table += std::to_string(row) + ":" + rhs + "\n";
    }
  }
  return table;
}

// A loaded left cell is the same when it is the same text, or when a longer
// cell was cut to its first symbol and both name the same rule-table row.
bool sameLeft(const std::string& original, const std::string& loaded, const std::string& alphabet) {
  if (original == loaded) return true;
  const std::u32string symbols = decodeUtf8(alphabet);
  const std::size_t row = positionOf(symbols, decodeUtf8(original));
  return row != 0 && row == positionOf(symbols, decodeUtf8(loaded));
}

// Loading `text` gives back the alphabets, the start symbol, the rows a run
// reads and what a run makes of them.
bool loadsTheSame(const std::string& text, const RunInput& input) {
  const RunInput loaded = load(text, input);
  std::vector<RuleRow> want;
  for (std::size_t r = 0; r < input.rules.size() && r < static_cast<std::size_t>(kRuleRows); ++r) {
    if (!input.rules[r].left.empty() && !input.rules[r].right.empty())
      want.push_back(input.rules[r]);
  }
  const bool sameRows =
      std::equal(want.begin(), want.end(), loaded.rules.begin(), loaded.rules.end(),
                 [&](const RuleRow& a, const RuleRow& b) {
                   return sameLeft(a.left, b.left, input.nonterminals) && a.right == b.right;
                 });
  return loaded.nonterminals == input.nonterminals && loaded.terminals == input.terminals &&
         loaded.startSymbol == input.startSymbol && sameRows && meaning(loaded) == meaning(input);
}

// Text of up to `most` pieces; the troublesome ones (keys, line breaks, a
// byte that is not UTF-8) only when `trouble` is set, and rarely.
std::string randomText(std::mt19937& random, int most, bool trouble) {
  static const char* const kPlain[] = {"S", "A", "Ж", "я", "=", "V", "N",
                                       "T", "0", " ", "a", "b", "#"};
  static const char* const kTrouble[] = {"VN=", "VT=", "S0=", "\n", "\r", "\xFF"};
  const int count = std::uniform_int_distribution<int>(0, most)(random);
  std::string text;
  for (int i = 0; i < count; ++i) {
    text += trouble && random() % 25 == 0 ? kTrouble[random() % std::size(kTrouble)]
                                          : kPlain[random() % std::size(kPlain)];
  }
  return text;
}

RunInput randomGrammar(std::mt19937& random) {
  const bool trouble = random() % 2 == 0;
  RunInput input = sampleInput();
  input.nonterminals = randomText(random, 4, trouble);
  input.terminals = randomText(random, 4, trouble);
  input.startSymbol = randomText(random, 2, trouble);
  input.rules.clear();
  const int rows = std::uniform_int_distribution<int>(0, 22)(random);
  for (int r = 0; r < rows; ++r) {
    // Mostly one symbol on the left, as the grid holds it.
    std::string left =
        random() % 8 != 0 ? randomText(random, 1, trouble) : randomText(random, 2, trouble);
    input.rules.push_back({std::move(left), randomText(random, 4, trouble)});
  }
  return input;
}

TEST(GrammarWriterTest, RandomGrammarsRoundTripOrAreRefusedForAReason) {
  std::mt19937 random(3);
  int saved = 0, refused = 0;
  for (int round = 0; round < 4000; ++round) {
    const RunInput input = randomGrammar(random);
    const GrammarFileText file = grammarFileText(input);
    const std::string plain = plainText(input);
    if (file.error) {
      ++refused;
      EXPECT_TRUE(file.text.empty());
      EXPECT_FALSE(loadsTheSame(plain, input))
          << "refused without need: " << printable(plain) << ": " << *file.error;
    } else {
      ++saved;
      EXPECT_EQ(printable(file.text), printable(plain));
      EXPECT_TRUE(loadsTheSame(file.text, input)) << "loads differently: " << printable(file.text);
    }
  }
  // Both kinds were seen often enough to mean something.
  EXPECT_GT(saved, 1000);
  EXPECT_GT(refused, 500);
}

TEST(GrammarWriterTest, CyrillicAndEqualsSignsAreWrittenAsTheLoaderReadsThem) {
  RunInput input = sampleInput();
  input.nonterminals = "Ж=";
  input.terminals = "я=";
  input.startSymbol = "Ж";
  input.rules = {{"Ж", "=я"}, {"", "lost"}, {"=", "я="}, {"Ж", ""}, {"Ж=", "="}};
  const GrammarFileText file = grammarFileText(input);
  ASSERT_FALSE(file.error) << *file.error;
  EXPECT_EQ(file.text, "VN=Ж=\nVT=я=\nS0=Ж\nЖ==я\n==я=\nЖ==\n");
  EXPECT_TRUE(loadsTheSame(file.text, input));
}

TEST(GrammarWriterTest, RefusalsSayWhy) {
  const auto refusal = [](void (*change)(RunInput&)) {
    RunInput input = sampleInput();
    change(input);
    return grammarFileText(input).error.value_or("(saved)");
  };
  EXPECT_EQ(refusal([](RunInput& in) { in.terminals = "aVN=b"; }),
            "Грамматику нельзя сохранить: строка файла \"VT=aVN=b\" содержит \"VN=\" и "
            "загрузилась бы иначе");
  EXPECT_EQ(refusal([](RunInput& in) { in.rules[1].right = "aS0="; }),
            "Грамматику нельзя сохранить: строка файла \"S=aS0=\" содержит \"S0=\" и "
            "загрузилась бы иначе");
  EXPECT_EQ(refusal([](RunInput& in) { in.nonterminals = "S\nA"; }),
            "Грамматику нельзя сохранить: нетерминальный алфавит содержит перевод строки или "
            "нулевой символ");
  EXPECT_EQ(refusal([](RunInput& in) { in.rules[2].right = "a\xFF"; }),
            "Грамматику нельзя сохранить: правило в строке 3 не в кодировке UTF-8");
  // A longer left cell is saved as its first symbol only when that names the
  // same row: in "ASAB" the cell AB starts at 3, but A is row 1.
  EXPECT_EQ(refusal([](RunInput& in) {
              in.nonterminals = "ASAB";
              in.rules = {{"S", "a"}, {"AB", "b"}};
            }),
            "Грамматику нельзя сохранить: левая часть \"AB\" (правило в строке 2) не сводится "
            "к одному символу");
  EXPECT_EQ(refusal([](RunInput& in) {
              in.nonterminals = "SAS";
              in.rules = {{"SA", "a"}, {"AS", "b"}};
            }),
            "(saved)");
}

TEST(GrammarWriterTest, SavedFilesLoadBackAndReplaceOldOnes) {
  const TempDir dir;
  const std::string path = dir.write("grammar.txt", "old contents");
  ::chmod(path.c_str(), 0640);
  RunInput input = sampleInput();
  input.nonterminals = "SЖ";
  input.rules = {{"S", "Жa"}, {"Ж", "b"}};
  ASSERT_EQ(saveGrammarFile(path, input), std::nullopt);
  const FileLines lines = readGrammarFile(path);
  ASSERT_FALSE(lines.error);
  std::string text;
  for (const std::string& line : lines.lines) text += line + "\n";
  EXPECT_TRUE(loadsTheSame(text, input));
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);  // a replaced file keeps its mode
  // No temporary file is left beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);

  const std::string nowhere = (dir.path() / "no_such_folder" / "g.txt").string();
  EXPECT_EQ(saveGrammarFile(nowhere, input), "Не удалось записать файл " + nowhere);
}

TEST(GrammarWriterTest, ChainsAreSavedOneALine) {
  const TempDir dir;
  RunInput input = sampleInput();
  input.nonterminals = "S";
  input.terminals = "ая";
  input.rules = {{"S", "аS"}, {"S", "я"}, {"S", "#"}};
  input.chainLength = "2";
  GrammarState state;
  const RunResult run = runGeneration(input, state);
  ASSERT_EQ(run.status, RunStatus::kOk);
  EXPECT_EQ(chainsFileText(run.chains), "#\nа\nаа\nая\nя\n");
  const std::string path = (dir.path() / "chains.txt").string();
  ASSERT_EQ(saveChainsFile(path, run.chains), std::nullopt);
  std::ifstream file(path, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), "#\nа\nаа\nая\nя\n");
}

}  // namespace
}  // namespace chaingen
